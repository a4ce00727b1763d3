/*
 * Expresses the residual of a fragment fit as a percentage of the spectrum's norm.
 */
#include "workbench/structure_rating.h"

#include <algorithm>
#include <cmath>

#include "composition/fraggen.h"
#include "workbench/structure_handover.h"
#include "composition/nlpql.h"
#include "spectra/molecule_mm.h"
#include "spectra/peak_spectrum.h"

// A positive intensity is asked for as well, since a threshold of 0 would let empty masses pass.
bool RatableSpectrum(const spectrum& s) {
  for (uint32_t m = fraggen::kLowestMass; m <= s.highestMass && m < s.intensities.size(); ++m)
    if (s.intensities[m] > 0.0f && s.intensities[m] >= s.threshold(m)) return true;
  return false;
}

float StructureRating(const spectrum& s, MOLECULE_MM& structure, atomtab& atoms, const std::atomic<int>* stop) {
  const fraggen problem(s, structure.fragmentFormulas, atoms);
  const float fit = fit_fragments(s, problem, stop);
  // Real ratings cannot be negative because the residual is clamped at 0, which leaves -1 free as
  // the stop mark. A residual of 4 with norm 10 rates 20.
  if (FitStopped(fit)) return -1.0f;
  const double residual = fit;
  return static_cast<float>(100.0 * std::sqrt(std::max(residual, 0.0)) / s.norm());
}

std::string MatchText(float rating) { return structure_handover::RankedName(rating); }
