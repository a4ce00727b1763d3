/*
 * Narrows atom count and double-bond bounds, then collects the formulas that fit the masses to
 * try, rates them against the spectrum and suggests the best. Init must come first, as it stores
 * the pointers and bounds that the later steps use. GenerateCandidates fills the ordered candidate
 * list, FirstCandidate resets the cursor, and each rating moves one formula into the ordered rated
 * list. SelectSuggested then compares those values with the limits of the reliability table. The
 * tables and the spectrum are only pointed to, so they must outlive the object.
 */
#include "classify/elem_comp.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "classify/class_info.h"
#include "composition/candidates.h"
#include "composition/nlpql.h"
#include "spectra/atomtab.h"
#include "spectra/peak_spectrum.h"
#include "spectra/reliability_table.h"

namespace {
// Inserts before the first formula e with f <= e in the formula order (value, then counts), as the
// ordered lists do: formulas of equal value, common among candidates whose molecular-ion group has no
// usable pattern, stay in the order of their counts instead of the reverse order of their arrival.
void InsertOrdered(std::vector<EmpForm>& list, const EmpForm& f) {
  auto it = std::lower_bound(list.begin(), list.end(), f, [](const EmpForm& a, const EmpForm& b) { return a < b; });
  list.insert(it, f);
}
}  // namespace

void ElemComp::AddMass(uint32_t m) { masses.insert(std::upper_bound(masses.begin(), masses.end(), m), m); }

bool ElemComp::Init(atomtab& table, const spectrum& s, ReliabilityTable& rel, const std::vector<ClassInfo>& infos,
                    float rely, int maxCount, std::ostream& trace) {
  atom_table = &table;
  spec = &s;
  rel_table = &rel;
  reliability = rely;
  max_count = maxCount;
  ok = false;
  narrowed = false;
  dbemin = 0;
  dbemax = kNoBound;
  // Elements are numbered from 1, hence the extra entry; index 0 is unused.
  lower.assign(table.count + 1, 0);
  upper.assign(table.count + 1, 0);
  for (unsigned j = 1; j <= table.count; ++j) {
    // An element for which the atom table has no bound gets 0 to 0 and so cannot occur in a
    // formula.
    lower[j] = j < table.lower.size() ? table.lower[j] : 0;
    upper[j] = j < table.upper.size() ? table.upper[j] : 0;
  }
  // Must follow the defaults above, because class information can only tighten bounds that already
  // exist.
  CalcBorders(infos, trace);
  // A mass added before Init takes precedence. Otherwise the first source that has one is used:
  // the known formula, the stated molecular weight, then the upper end of the last peak group.
  // Fractions are cut off, so 180.9 becomes 180.
  if (masses.empty()) {
    EmpForm f = s.formula;
    if (f.table != nullptr && f.NumElements() > 0) {
      if (f.mass == 0) f.CalcMass();
      AddMass(static_cast<uint32_t>(f.mass));
    } else if (s.molWeight != 0) {
      AddMass(static_cast<uint32_t>(s.molWeight));
    } else if (s.groupCount > 0) {
      AddMass(s.group(s.groupCount).max_mass());
    }
  }
  ok = true;
  return true;
}

void ElemComp::ApplySum(const std::vector<std::string>& elem, const std::vector<uint32_t>& lo,
                        const std::vector<uint32_t>& hi) {
  // Bounds only move inwards: 0 to 20 combined with 2 to 30 gives 2 to 20. This makes the order of
  // the class entries irrelevant.
  auto narrow = [this](unsigned j, uint32_t a, uint32_t b) {
    if (a > lower[j]) {
      lower[j] = a;
      narrowed = true;
    }
    if (b < upper[j]) {
      upper[j] = b;
      narrowed = true;
    }
  };
  for (std::size_t i = 0; i < elem.size(); ++i) {
    // "E" stands for every element that the same list does not name itself.
    if (elem[i] == "E") {
      for (unsigned j = 1; j <= atom_table->count; ++j)
        if (std::find(elem.begin(), elem.end(), atom_table->symbol[j]) == elem.end()) narrow(j, lo[i], hi[i]);
      continue;
    }
    // Two-character entries are looked up whole, others by their first character. Symbols the atom
    // table does not have are ignored.
    const std::string sym = elem[i].size() == 2 ? elem[i] : elem[i].substr(0, 1);
    if (sym.empty() || !atom_table->has_sym(sym)) continue;
    narrow(atom_table->get_nu_by_sym(sym), lo[i], hi[i]);
  }
}

void ElemComp::ApplyDbe(uint32_t lo, uint32_t hi) {
  if (lo > dbemin) {
    dbemin = lo;
    narrowed = true;
  }
  if (hi < dbemax) {
    dbemax = hi;
    narrowed = true;
  }
}

void ElemComp::PrintBounds(std::ostream& trace, const std::vector<unsigned>& b) const {
  EmpForm f(*atom_table);
  for (unsigned j = 1; j <= atom_table->count; ++j) f.CountAt(j) = b[j];
  f.value = 0;
  f.mass = 0;
  trace << f;
}

bool ElemComp::CalcBorders(const std::vector<ClassInfo>& infos, std::ostream& trace) {
  trace << "CalcBorders\n";
  for (const ClassInfo& c : infos) {
    // An entry counts only when exactly one of its two sides is switched on; with both or neither
    // it changes nothing.
    if (c.use_sum1 && !c.use_sum2) {
      ApplySum(c.sum1_elem, c.sum1_min, c.sum1_max);
      ApplyDbe(c.dbe1_min, c.dbe1_max);
    } else if (c.use_sum2 && !c.use_sum1) {
      ApplySum(c.sum2_elem, c.sum2_min, c.sum2_max);
      ApplyDbe(c.dbe2_min, c.dbe2_max);
    }
  }
  trace << "lower bound:";
  PrintBounds(trace, lower);
  trace << "\nupper bound:";
  PrintBounds(trace, upper);
  trace << "\ndbemin:" << dbemin << "\ndbemax:" << dbemax << '\n';
  return true;
}

bool ElemComp::GenerateCandidates(std::ostream&) {
  candidates.clear();
  n_candidates = 0;
  std::vector<EmpForm> found;
  for (uint32_t m : masses) {
    found.clear();
    CandidatesForMass(*spec, *atom_table, m, lower.data(), upper.data(), dbemin, dbemax, ion_type, found);
    for (const EmpForm& f : found) {
      InsertOrdered(candidates, f);
      ++n_candidates;
    }
  }
  return true;
}

bool ElemComp::FirstCandidate() {
  rated.clear();
  cursor_ = 0;
  return !candidates.empty();
}

EmpForm ElemComp::RateNextCandidate() {
  if (CandidatesDone()) return EmpForm();
  EmpForm f = candidates[cursor_];
  return RateNextCandidate(matchvalue_clusters(*spec, f));
}

bool ElemComp::RateNextCandidate(const std::atomic<int>* stop, EmpForm& ratedCopy) {
  if (CandidatesDone()) return false;
  EmpForm f = candidates[cursor_];
  const float v = matchvalue_clusters(*spec, f, stop);
  // Leaving before the cursor moves lets the same candidate be rated again later.
  if (FitStopped(v)) return false;
  ratedCopy = RateNextCandidate(v);
  return true;
}

EmpForm ElemComp::RateNextCandidate(float matchValue) {
  if (CandidatesDone() || FitStopped(matchValue)) return EmpForm();
  EmpForm f = candidates[cursor_++];
  const double v = matchValue;
  double c = spec->cluster_norm();
  if (c == 0) c = 1;
  // Smaller is better. A match value of 0.04 with norm 2 gives 100 * 0.2 / 2 = 10; negative match
  // values count as 0.
  f.value = static_cast<float>(100.0 * std::sqrt(std::max(0.0, v)) / c);
  InsertOrdered(rated, f);
  return f;
}

bool ElemComp::SelectSuggested(std::ostream& trace) {
  // Values from 50 to 99 lose their fraction, so 75.8 becomes 75. Apart from exactly 100,
  // everything else, such as 30 or 99.5, falls back to 50.
  int s = 50;
  if (reliability == 100.0f)
    s = 100;
  else if (reliability >= 50 && reliability <= 99)
    s = static_cast<int>(reliability);
  uint32_t c = max_count >= 1 && max_count <= kMaxSuggested ? static_cast<uint32_t>(max_count) : 0;
  suggested.clear();

  // At 100 the reliability table is not consulted: the rated formulas are taken in order, up to c
  // when a limit is set.
  if (s == 100) {
    n_suggested = 0;
    reliability_used = 0;
    for (const EmpForm& f : rated) {
      if (c != 0 && n_suggested >= c) break;
      suggested.push_back(f);
      ++n_suggested;
    }
    return true;
  }
  uint32_t h[100] = {};
  for (int r = 50; r <= 99; ++r) {
    const float limit = rel_table->Value(static_cast<unsigned>(r));
    // h[r] counts the rated formulas within the limit for reliability r.
    for (const EmpForm& f : rated) h[r] += f.value <= limit;
  }
  int r = s;
  while (r <= 99 && h[r] < 1) ++r;
  bool none = r > 99;
  if (!none) {
    // Without a limit, the count at the first level that has any formula becomes the limit. With
    // one, too many formulas at that level mean no suggestion at all, not a shortened list.
    if (c == 0) c = h[r];
    if (h[r] > c) none = true;
  }
  if (none) {
    n_suggested = 0;
    reliability_used = 0;
    trace << "\nno Bruttoformula suggested\n";
    ok = true;
    return true;
  }
  while (r < 99 && h[r + 1] <= c) ++r;
  // r has been raised as long as the next level still kept to c. With c = 3 and counts 1, 3, 4 at
  // levels 70, 71, 72, a start at 70 ends at 71 with three formulas.
  const float limit = rel_table->Value(static_cast<unsigned>(r));
  n_suggested = h[r];
  reliability_used = static_cast<uint32_t>(r);
  trace << "\n" << h[r] << " Buttoformula suggested";
  for (const EmpForm& f : rated)
    if (f.value <= limit) {
      trace << f;
      suggested.push_back(f);
    }
  trace << "\nreliability:" << r << "%\n";
  ok = true;
  return true;
}
