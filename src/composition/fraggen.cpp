/*
 * Lists the formulas that could account for observed peaks. One constructor enumerates a
 * candidate's sub-formulas mass by mass within a peak group, the other filters a ready list
 * against a spectrum. Both ask intensity() whether a mass counts, and it reads whichever source
 * the initializer list has set. The source is kept as a pointer, so it must outlive the object.
 */
#include "composition/fraggen.h"

#include <algorithm>
#include <new>
#include <ostream>
#include <vector>

#include "kernel/foundation/ms_paths.h"
#include "spectra/atomtab.h"
#include "spectra/cluster.h"
#include "spectra/formgen.h"
#include "spectra/peak_spectrum.h"

fraggen::fraggen(const cluster& g, const EmpForm& candidate)
    : lastMass(g.last), firstMass(g.first), parent(candidate), group(&g) {
  atomtab* table = candidate.table;
  if (table == nullptr || g.empty()) return;
  const unsigned k = table->count;
  std::vector<unsigned> lower, upper;
  try {
    lower.assign(k + 1, 0u);
    upper.assign(k + 1, 0u);
  } catch (const std::bad_alloc&) {
    FatalError("out of memory (verify)");
    return;
  }
  EmpForm parentCopy(candidate);
  // Bounds are indexed from 1 and counts from 0, so element e takes counts[e - 1]; elements beyond
  // the end of counts get an upper bound of 0.
  for (unsigned e = 1; e <= k; ++e) upper[e] = e <= parentCopy.counts.size() ? parentCopy.counts[e - 1] : 0u;

  const uint32_t b = g.last;
  EmpForm found(*table);
  for (uint32_t m = kLowestMass; m <= b; ++m) {
    if (intensity(m) == 0.0) continue;
    formgen gen(static_cast<int>(m), *table, lower.data(), upper.data());
    for (bool more = gen.first(); more; more = gen.next()) {
      gen.get(found);
      found.ionType = EmpForm::kUnset;
      if (found.DbeNonNeg()) {
        fragments.push_back(found);
        ++count;
      }
      // The range grows by every enumerated formula with a nonempty pattern, including those the
      // test above left out of the list.
      const cluster pattern(found);
      if (pattern.empty()) continue;
      firstMass = std::min(firstMass, pattern.first);
      lastMass = std::max(lastMass, pattern.last);
    }
  }
}

fraggen::fraggen(const spectrum& s, LinList<EmpForm>& structureFragments, atomtab& atoms)
    : lastMass(s.highestMass), firstMass(1), parent(atoms, 0), spec(&s) {
  parent.value = EmpForm::kNoValue;
  for (bool more = structureFragments.first(); more && !structureFragments.atEnd();) {
    EmpForm* f = structureFragments.next();
    if (f == nullptr) break;
    if (f->mass == 0) f->CalcMass();
    // Skipping masses of 0 or less keeps a negative one from wrapping to a huge value in the cast
    // below.
    if (f->mass <= 0) continue;
    const uint32_t m = static_cast<uint32_t>(f->mass);
    if (m <= s.highestMass && intensity(m) != 0.0) {
      fragments.push_back(*f);
      ++count;
    }
  }
}

double fraggen::intensity(uint32_t m) const {
  if (spec != nullptr) {
    if (m < kLowestMass || m > spec->highestMass) return 0.0;
    const float v = spec->intensity(m);
    // A peak exactly at its threshold still counts.
    return v >= spec->threshold(m) ? v : 0.0;
  }
  if (group != nullptr) {
    if (m < kLowestMass || group->last < kLowestMass) return 0.0;
    return group->value(m);
  }
  FatalError("in fraggen: neither spectrum nor cluster");
  return 0.0;
}

std::ostream& operator<<(std::ostream& out, const fraggen& f) {
  out << "\n" << f.count << " possible fragments of " << f.parent << "\n<";
  bool firstOne = true;
  for (const EmpForm& e : f.fragments) {
    if (!firstOne) out << ",";
    out << e;
    firstOne = false;
  }
  return out << ">\n";
}
