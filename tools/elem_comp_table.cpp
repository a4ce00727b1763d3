// elem_comp_table: the element composition pipeline on real spectra. For every spectrum of the JCAMP-DX
// file, ElemComp with the atom table's default bounds and no class information generates the candidate
// molecular formulas of the spectrum's nominal mass, rates each by the match value and suggests the best
// (reliability 100: the best by rating, at most -c of them). The table shows whether the true formula
// (index column formula) is among the candidates and among the suggested formulas, and its position.
//
//   elem_comp_table [-n N] [-c N] [-j FILE.jdx] [-i index.tsv] [-v]
//
//   -n N   only the first N spectra
//   -c N   suggest at most N formulas (default 10, at most 50)
//   -v     one line per spectrum
//
// The built-in atom table (C H Br Cl F I N O P S Si) is used from a temporary installation folder.
// Exit codes: 0 done, 2 the files cannot be read, 3 usage.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "classify/class_info.h"
#include "classify/elem_comp.h"
#include "ei_eval_support.h"
#include "kernel/foundation/ms_paths.h"
#include "spectra/atomtab.h"
#include "spectra/empform.h"
#include "spectra/peak_spectrum.h"
#include "spectra/reliability_table.h"
#include "spectra/specin.h"

namespace {

// 1-based position of the formula with the true counts, 0 when absent.
int Position(const std::vector<EmpForm>& list, const EmpForm& truth) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].counts == truth.counts) return static_cast<int>(i + 1);
  return 0;
}

double Median(std::vector<int> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

}  // namespace

int main(int argc, char** argv) {
  int limit = 0, count = 10;
  bool verbose = false;
  std::string jdx = "/work/shared/data/ei-spectra/spectra.jdx";
  std::string index = "/work/shared/data/ei-spectra/index.tsv";
  for (int opt; (opt = getopt(argc, argv, "n:c:j:i:v")) != -1;) {
    switch (opt) {
      case 'n': limit = std::atoi(optarg); break;
      case 'c': count = std::atoi(optarg); break;
      case 'j': jdx = optarg; break;
      case 'i': index = optarg; break;
      case 'v': verbose = true; break;
      default:
        std::fprintf(stderr, "usage: elem_comp_table [-n N] [-c N] [-j FILE.jdx] [-i index.tsv] [-v]\n");
        return 3;
    }
  }
  atomtab atoms;
  const ei_eval::TempInstallation installation("elem_comp_table", "ec", atoms);
  if (!installation.ok()) return 2;
  const auto truths = ei_eval::ReadIndex(index);
  if (truths.empty() || !std::filesystem::exists(jdx)) {
    std::fprintf(stderr, "elem_comp_table: cannot read %s or %s\n", jdx.c_str(), index.c_str());
    return 2;
  }
  specin reader(atoms, jdx);
  ReliabilityTable rel;
  const std::vector<ClassInfo> none;
  int spectra = 0, skipped = 0, inCandidates = 0, inSuggested = 0, first = 0;
  std::vector<int> positions, candidatePositions;
  if (verbose) std::printf("%6s %-14s %5s %6s %9s %9s  %s\n", "ident", "formula", "mass", "cands", "cand-pos", "sugg-pos", "first suggested");
  while (limit == 0 || spectra < limit) {
    spectrum s;
    if (!reader.read(s)) break;
    const auto t = truths.find(s.ident);
    EmpForm truth;
    if (t == truths.end() || !ei_eval::Parse(atoms, t->second.formula, truth)) {
      ++skipped;
      continue;
    }
    ++spectra;
    std::ostringstream trace;
    ElemComp e;
    e.AddMass(t->second.mass);
    e.Init(atoms, s, rel, none, 100, count, trace);
    e.GenerateCandidates(trace);
    if (e.FirstCandidate())
      while (!e.CandidatesDone()) e.RateNextCandidate();
    e.SelectSuggested(trace);
    const int cp = Position(e.rated, truth), sp = Position(e.suggested, truth);
    if (cp > 0) {
      ++inCandidates;
      candidatePositions.push_back(cp);
    }
    if (sp > 0) {
      ++inSuggested;
      positions.push_back(sp);
    }
    first += sp == 1;
    if (verbose)
      std::printf("%6u %-14s %5u %6u %9d %9d  %s\n", s.ident, t->second.formula.c_str(), t->second.mass, e.n_candidates, cp,
                  sp, e.suggested.empty() ? "-" : e.suggested[0].ToString().c_str());
  }
  std::printf("spectra %d (skipped %d: element outside the atom table or no index entry)\n", spectra, skipped);
  std::printf("true formula among the candidates   %4d (%5.1f%%), median position %.1f\n", inCandidates,
              spectra ? 100.0 * inCandidates / spectra : 0.0, Median(candidatePositions));
  std::printf("true formula among the %2d suggested %4d (%5.1f%%), median position %.1f\n", count, inSuggested,
              spectra ? 100.0 * inSuggested / spectra : 0.0, Median(positions));
  std::printf("true formula suggested first        %4d (%5.1f%%)\n", first, spectra ? 100.0 * first / spectra : 0.0);
  return 0;
}
