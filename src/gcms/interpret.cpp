#include <cmath>
#include <ostream>
#include <string>

#include "gcms/ms_int.h"

int ms_int::Crosspoint(int a, float ri) {
  if (!(ri > 0.0f)) return 0;
  const float steps = (100.0f * static_cast<float>(a) - ri) * 0.028169014f + 0.499f;
  // Any retention index from a file: a count beyond the int range means "many".
  if (!(std::fabs(steps) < 1e9f)) return steps < 0 ? -1000000000 : 1000000000;
  return static_cast<int>(steps);
}

std::string ms_int::OneMethylName(const result& r) {
  std::string name;
  for (int i = 2; i <= 11; ++i) {
    if (r.Get(i) < 0.5f) continue;
    if (name.size() > 2) name += "+";
    name += std::to_string(i) + "methyl";
  }
  return name;
}

std::string ms_int::TwoMethylName(const result& r) {
  // The first position on its own, then a file for both methyl groups named by every position.
  std::string name;
  for (int i = 2; i <= 11; ++i) {
    if (r.Get(i) >= 0.5f) {
      name = std::to_string(i) + "methyl";
      break;
    }
  }
  if (name.size() > 2) name += "+";
  for (int i = 2; i <= 11; ++i)
    if (r.Get(i) >= 0.5f) name += std::to_string(i);
  return name + "methyl";
}

void ms_int::Interpret(result& r, std::ostream& report, int a) {
  ChainLength(r, report);
  BranchingPoint(r, report, a);
  TwoMethyl(r, report);
  ThreeMethyl(r, report);

  const int end = End();
  if (a != end) {
    report << "C-Anzahl nicht richtig erkannt. Molionenpeak nicht vorhanden." << std::endl;
    return;
  }
  report << "Alkankette mit " << end << " Kohlenstoffatome." << std::endl;
  // Appended piece by piece: a literal prepended to a temporary string (insert at 0) is taken by GCC 12 at -O2 for
  // an overlapping copy (-Wrestrict).
  std::string formula = "C";
  formula += std::to_string(end);
  formula += 'H';
  formula += std::to_string(2 * rows);
  const int cp = Crosspoint(a, ri);

  if (r.Get(0) == 1.0f && (ri <= 0.0f || cp == 0)) {
    Progress() << "Summenformel:" << formula << std::endl;
    Proposal(std::to_string(end) + "alkan", report, formula, runDir_);
    return;
  }
  Progress() << "Crosspoint" << cp << a << std::endl;

  const bool branched = r.Get(1) >= 0.5f && ri > 0.0f;
  if (branched && cp == 1) {
    report << "1--Methyl--Verzweigung mit " << a - 1 << " Hauptkettenkohlenstoffatome." << std::endl;
    Proposal(OneMethylName(r), report, formula, runDir_);
  }
  if (branched && cp == 2) {
    report << "2--Methyl--Verzweigung mit " << a - 2 << " Hauptkettenkohlenstoffatome." << std::endl;
    Proposal(TwoMethylName(r), report, formula, runDir_);
    report << "Anwendung der 2mal Methyl. " << std::endl;
  }
}
