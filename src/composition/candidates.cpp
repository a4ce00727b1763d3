#include "composition/candidates.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The counts of a formula over at most 16 elements, a byte each. The merge tests each of the molecular
// ion's formulas (hundreds of thousands when its group has no pattern) against every fragment formula;
// packed, a test is two byte-wise compares.
struct PackedCounts {
  alignas(16) uint8_t c[16] = {};
};

// False when the formula has a count above 255: such a formula is tested the long way.
bool Pack(const EmpForm& f, unsigned elements, PackedCounts& out) {
  for (unsigned i = 0; i < elements; ++i) {
    const unsigned v = f.Count(i);
    if (v > 255) return false;
    out.c[i] = static_cast<uint8_t>(v);
  }
  return true;
}

// EmpForm::ContainsProperly on packed counts.
inline bool ContainsProperly(const PackedCounts& a, const PackedCounts& b) {
#if defined(__SSE2__)
  const __m128i x = _mm_load_si128(reinterpret_cast<const __m128i*>(a.c));
  const __m128i y = _mm_load_si128(reinterpret_cast<const __m128i*>(b.c));
  const int atLeast = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(x, y), x));
  const int equal = _mm_movemask_epi8(_mm_cmpeq_epi8(x, y));
  return atLeast == 0xFFFF && equal != 0xFFFF;
#else
  bool greater = false;
  for (unsigned i = 0; i < 16; ++i) {
    if (a.c[i] < b.c[i]) return false;
    greater = greater || a.c[i] > b.c[i];
  }
  return greater;
#endif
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
      if (!visit(f, withPattern ? &walk.Pattern() : nullptr)) walk.Stop();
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
    if (!visit(f, withPattern ? &p : nullptr)) break;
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
    for (uint32_t t = 0; t < try_count && !unrated_cut; ++t) {
      Enumerate(try_masses[t], lowerBounds, dmin, dmax, required, false, [&](EmpForm& f, const PatternBuffer*) {
        if (found.size() >= kUnratedKept) {
          unrated_cut = true;
          return false;
        }
        f.value = 0.0f;
        found.push_back(f);
        return true;
      });
    }
    // Their order is sorted, not the formulas themselves: a formula copies its counts on every move.
    std::vector<uint32_t> order(found.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&found](uint32_t a, uint32_t b) { return found[b] < found[a]; });
    for (const uint32_t i : order) unrated.insert(found[i]);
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
      return true;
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
  // The fragment formulas of the middle lists, packed once, in FragmentScore's order; `ends[j]` is one
  // past list j's last one.
  const unsigned elements = atom_table->count;
  bool packed = elements <= 16;
  std::vector<PackedCounts> fragments;
  std::vector<float> fragmentValues;
  std::vector<std::size_t> ends;
  for (uint32_t j = 2; packed && n >= 3 && j <= n - 1; ++j) {
    for (const ListElem<EmpForm>* e = lists[j - 1].getHead(); packed && e != nullptr; e = e->next) {
      fragments.emplace_back();
      packed = Pack(e->value, elements, fragments.back());
      fragmentValues.push_back(e->value.value);
    }
    ends.push_back(fragments.size());
  }
  auto score = [&](const EmpForm& r) {
    PackedCounts p;
    if (!packed || r.Elements() != elements || !Pack(r, elements, p)) return FragmentScore(r);
    float s = static_cast<float>(n);
    std::size_t from = 0;
    for (const std::size_t end : ends) {
      for (std::size_t f = from; f < end; ++f) {
        if (ContainsProperly(p, fragments[f])) {
          s -= 1.0f - fragmentValues[f];
          break;
        }
      }
      from = end;
    }
    return s;
  };
  OrdList<EmpForm>& ion = lists[n - 1];
  for (bool more = ion.first(); more && !ion.atEnd();) {
    EmpForm* r = ion.next();
    if (r == nullptr) break;
    const long double v = static_cast<long double>(score(*r)) + 100.0L * r->value;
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
    // The result is in the list's own order already: copied whole, not inserted one by one, which would
    // walk the growing list for each of the molecular ion's hundreds of thousands of unrated formulas.
    lists.lists[i - 1] = gc.Result();
  }
  lists.Merge();
  for (const ListElem<EmpForm>* e = lists.merged.getHead(); e != nullptr; e = e->next) out.push_back(e->value);
}
