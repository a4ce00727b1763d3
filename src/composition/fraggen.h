// The fragment formulas that may explain a stretch of a spectrum, with the mass range over which their
// isotope patterns are fitted. Built either for one peak group and a candidate molecular formula (every
// sub-formula of the candidate at a mass of the group that carries intensity) or for the whole spectrum
// and the fragment formulas a generated structure collected.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "kernel/foundation/lists.h"
#include "spectra/empform.h"

class atomtab;
class cluster;
class spectrum;

class fraggen {
 public:
  // Observed intensity below this mass is never fitted: it belongs to the instrument, not the compound.
  static constexpr uint32_t kLowestMass = 10;

  uint32_t lastMass = 0;
  uint32_t firstMass = 0;
  uint32_t count = 0;
  std::vector<EmpForm> fragments;  // in the order found: by increasing mass, then the enumerator's order
  EmpForm parent;
  const spectrum* spec = nullptr;
  const cluster* group = nullptr;

  // Group variant: the sub-formulas of `candidate` (itself included) whose nominal mass carries intensity
  // in `g` and whose double-bond equivalent is not negative.
  fraggen(const cluster& g, const EmpForm& candidate);
  // Structure variant (the list is a structure's fragment formulas): the formulas of `structureFragments` whose nominal mass carries intensity in `s`
  // above its threshold; the fit range is the whole spectrum.
  fraggen(const spectrum& s, LinList<EmpForm>& structureFragments, atomtab& atoms);
  fraggen(const fraggen&) = delete;
  fraggen& operator=(const fraggen&) = delete;

  // The observed intensity at mass m (0 below kLowestMass and outside the group or spectrum).
  double intensity(uint32_t m) const;
};

// "\n<count> possible fragments of <parent>\n<f1,f2,...>\n".
std::ostream& operator<<(std::ostream& out, const fraggen& f);
