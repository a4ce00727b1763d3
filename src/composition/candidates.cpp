#include "composition/candidates.h"

#include <algorithm>

#include "composition/formula_walk.h"
#include "spectra/atomtab.h"
#include "spectra/cluster.h"
#include "spectra/formgen.h"
#include "spectra/peak_spectrum.h"

namespace {
float LargestValue(const cluster& c) {
  const unsigned m = c.max_mass();
  return m == 0 ? 0.0f : c.value(m);
}
}  // namespace

GroupCandidates::GroupCandidates(const spectrum& s, uint32_t i, atomtab& table, uint32_t m,
                                 const unsigned* lowerBounds, const unsigned* upperBounds, uint32_t dbeMin,
                                 uint32_t dbeMax)
    : atom_table(&table), lower(lowerBounds), upper(upperBounds), dbemin(dbeMin), dbemax(dbeMax) {
  const uint32_t k = s.groupCount;
  if (i > k) {
    mol_ion = true;
    if (i - 1 >= 1 && i - 1 <= k) group = &s.group(i - 1);
  } else if (i >= 1) {
    group = &s.group(i);
  }
  const bool holdsM = group != nullptr && !group->empty() && group->first <= m && m <= group->last;
  if (holdsM) mol_ion = true;
  // Without a group there is nothing to take masses, pattern or limits from: the object stays empty.
  no_pattern = group == nullptr || group->last == 0 || group->first == group->last ||
               !(LargestValue(*group) > 1.0f) || (i > k && !holdsM);
  too_light = group == nullptr || group->last <= 10;
  zero_lower.assign(table.count + 1, 0u);
  kept.setLen(mol_ion ? kMolIonKept : kFragmentKept);
  ion_type = EmpForm::kOEI;
  if (mol_ion) {
    try_masses[0] = m;
    try_count = 1;
  } else {
    ChooseMasses();
  }
}

void GroupCandidates::ChooseMasses() {
  try_count = 0;
  if (group == nullptr) return;
  cluster copy(*group);
  unsigned a = copy.max_mass();
  const float half = 0.5f * copy.value(a);
  while (a != 0 && copy.value(a) >= half && try_count < 2) {
    try_masses[try_count++] = a;
    copy.zero_at(a);
    a = copy.max_mass();
  }
}

template <class Visit>
void GroupCandidates::Enumerate(uint32_t mass, const unsigned* lowerBounds, uint32_t dmin, uint32_t dmax,
                                int ionType, bool withPattern, Visit visit) {
  EmpForm f(*atom_table);
  FormulaWalk walk(*atom_table, lowerBounds, upper, static_cast<int>(mass), static_cast<int>(mass),
                   2LL * dmin, 2LL * dmax, ionType);
  if (walk.usable()) {
    walk.Run([&] {
      const std::vector<unsigned>& c = walk.counts();
      f.counts.assign(c.begin(), c.end());
      f.n = atom_table->count;
      f.valid = true;
      f.value = EmpForm::kNoValue;
      f.mass = walk.mass();
      if (!f.TestRestrictions()) return;
      f.ionType = EmpForm::kUnset;
      f.DbeInRange(dmin, dmax);  // sets the ion type; the walk met the range already
      visit(f, withPattern ? &walk.Pattern() : nullptr);
    });
    return;
  }
  formgen gen(static_cast<int>(mass), *atom_table, lowerBounds, upper);
  PatternBuffer p;
  for (bool more = gen.first(); more; more = gen.next()) {
    gen.get(f);
    if (!f.TestRestrictions()) continue;
    f.ionType = EmpForm::kUnset;
    if (!f.DbeInRange(dmin, dmax) || (ionType != 0 && f.ionType != ionType)) continue;
    if (withPattern) p.assign(cluster(f));
    visit(f, withPattern ? &p : nullptr);
  }
}

void GroupCandidates::Generate() {
  if (too_light || (no_pattern && !mol_ion) || upper == nullptr) return;
  const uint32_t dmin = mol_ion ? dbemin : 0u;
  const uint32_t dmax = mol_ion ? dbemax : kNoBound;
  const unsigned* lowerBounds = mol_ion ? lower : atom_table->lower.data();
  if (lowerBounds == nullptr) lowerBounds = zero_lower.data();
  const int required = mol_ion ? ion_type : 0;

  if (mol_ion && no_pattern) {
    // Thousands of formulas of one value: inserted largest first, each goes in at the head, so filling the
    // ordered list costs no walk along it.
    std::vector<EmpForm> found;
    for (uint32_t t = 0; t < try_count; ++t) {
      Enumerate(try_masses[t], lowerBounds, dmin, dmax, required, false, [&](EmpForm& f, const PatternBuffer*) {
        f.value = 0.0f;
        found.push_back(f);
      });
    }
    std::stable_sort(found.begin(), found.end(), [](const EmpForm& a, const EmpForm& b) { return b < a; });
    for (const EmpForm& f : found) unrated.insert(f);
    return;
  }
  const cluster g(*group);
  scaled_.assign(g);
  const float top = LargestValue(g);
  if (top != 0.0f) scaled_.scale(1.0f / top);
  for (uint32_t t = 0; t < try_count; ++t) {
    const unsigned* lo = t + 1 == try_count ? lowerBounds : zero_lower.data();
    // The double-bond test is cheap and the rating is not: a formula that cannot be kept is not rated.
    Enumerate(try_masses[t], lo, dmin, dmax, required, true, [&](EmpForm& f, const PatternBuffer* pattern) {
      RateWith(f, *pattern);
      kept.insert(f);
    });
  }
}

float GroupCandidates::RateWith(EmpForm& formula, const PatternBuffer& p) {
  work_.assign(scaled_);
  if (!p.empty()) {
    const unsigned b = p.first;
    const float p0 = p.value(b);
    const unsigned hydrogens = formula.CountOf("H");
    for (unsigned h = hydrogens + 1; h-- > 0;) {
      if (h >= b) continue;  // that loss would reach mass 0
      const float v = work_.value(b - h);
      if (v == 0.0f) continue;
      work_.add_multiple_shifted(p, h, -(v / p0));
    }
  }
  formula.value = work_.norm();
  return formula.value;
}

float GroupCandidates::Rate(EmpForm& formula) {
  cluster g(*group);
  const float top = LargestValue(g);
  if (top != 0.0f) g.scale(1.0f / top);
  cluster p(formula);
  if (!p.empty()) {
    const unsigned b = p.first;
    const float p0 = p.value(b);
    const unsigned hydrogens = formula.CountOf("H");
    for (unsigned h = hydrogens + 1; h-- > 0;) {
      if (h >= b) continue;  // that loss would reach mass 0
      const float v = g.value(b - h);
      if (v == 0.0f) continue;
      p.shift(static_cast<int>(h));
      g.add_multiple(p, -(v / p0));
      p.shift(-static_cast<int>(h));
    }
  }
  formula.value = g.norm();
  return formula.value;
}

void GroupCandidates::Prune(float a, float b) {
  if (kept.getCard() < 2) return;
  const ListElem<EmpForm>* e = kept.getHead();
  const float best = e->value.value;
  float before = best;
  for (e = e->next; e != nullptr; e = e->next) {
    const float v = e->value.value;
    if (v < a * best && v < b * before) {
      before = v;
      continue;
    }
    const EmpForm cut = e->value;
    kept.removeFrom(cut);
    return;
  }
}

EmpFormLists::EmpFormLists(uint32_t count, atomtab& table) : lists(count), n(count), merged(0), atom_table(&table) {}

bool EmpFormLists::Insert(uint32_t i, const EmpForm& formula) {
  if (i < 1 || i > n) return false;
  return lists[i - 1].insert(formula);
}

void EmpFormLists::Merge() {
  merged.setLen(kMergedKept);
  if (n == 0) return;
  OrdList<EmpForm>& ion = lists[n - 1];
  for (bool more = ion.first(); more && !ion.atEnd();) {
    EmpForm* r = ion.next();
    if (r == nullptr) break;
    const long double v = static_cast<long double>(FragmentScore(*r)) + 100.0L * r->value;
    r->value = static_cast<float>(v);
    merged.insert(*r);
  }
}

float EmpFormLists::FragmentScore(const EmpForm& r) {
  float s = static_cast<float>(n);
  if (n < 3) return s;
  for (uint32_t j = 2; j <= n - 1; ++j) {
    for (const ListElem<EmpForm>* e = lists[j - 1].getHead(); e != nullptr; e = e->next) {
      if (r.ContainsProperly(e->value)) {
        s -= 1.0f - e->value.value;
        break;
      }
    }
  }
  return s;
}

void CandidatesForMass(const spectrum& s, atomtab& table, uint32_t m, const unsigned* lowerBounds,
                       const unsigned* upperBounds, uint32_t dbeMin, uint32_t dbeMax, int ionType,
                       std::vector<EmpForm>& out) {
  const uint32_t k = s.groupCount;
  EmpFormLists lists(k + 1, table);
  for (uint32_t i = 1; i <= k + 1; ++i) {
    GroupCandidates gc(s, i, table, m, lowerBounds, upperBounds, dbeMin, dbeMax);
    gc.ion_type = ionType;
    gc.Generate();
    if (i <= k) gc.Prune(2.0f, 1.5f);
    OrdList<EmpForm>& result = gc.Result();
    for (const ListElem<EmpForm>* e = result.getHead(); e != nullptr; e = e->next) lists.Insert(i, e->value);
  }
  lists.Merge();
  for (const ListElem<EmpForm>* e = lists.merged.getHead(); e != nullptr; e = e->next) out.push_back(e->value);
}
