// A spectrum made of the isotope patterns of a few formulas, the pattern of each scaled to its weight: a
// spectrum to rate structures against whose fragments are known.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "kernel/foundation/vek_1d.h"
#include "spectra/cluster.h"
#include "spectra/empform.h"
#include "spectra/program_tables.h"
#include "spectra/transpec.h"

namespace bench_support {

inline TranSpec PatternSpectrum(const std::vector<std::pair<const char*, float>>& parts) {
  std::map<int, float> peaks;
  for (const auto& [formula, weight] : parts) {
    const cluster pattern(EmpForm(program_atoms, formula));
    for (unsigned k = pattern.first; k <= pattern.last; ++k) peaks[static_cast<int>(k)] += weight * pattern.value(k);
  }
  VEK_1D<int32_t> masses;
  VEK_1D<float> values;
  const int n = static_cast<int>(peaks.size());
  masses.ReAlloc(KPOS, n);
  values.ReAlloc(KPOS, n);
  masses.x1_used = values.x1_used = n;
  int i = 0;
  for (const auto& [mass, v] : peaks) {
    ++i;
    masses(KPOS, i) = mass;
    values(KPOS, i) = v;
  }
  TranSpec spectrum;
  spectrum.SetPeaks(1, masses, values, 1, static_cast<uint32_t>(n));
  return spectrum;
}

}  // namespace bench_support
