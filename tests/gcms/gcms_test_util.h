// Spectra for the GC/MS interpretation tests.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "gcms/fuzzy.h"
#include "spectra/peak_spectrum.h"

namespace gcms_testing {

// A spectrum of the given (mass, intensity) peaks; with a retention index it carries GC data whose third
// value is that index.
inline spectrum Spectrum(const std::vector<std::pair<int, float>>& peaks, std::optional<float> ri = std::nullopt) {
  std::vector<peak> source;
  for (const auto& [m, i] : peaks) source.push_back({m, i});
  spectrum s;
  s.SetPeaks(source, "out of memory");
  if (ri) s.gcData = std::array<float, 6>{0.0f, 0.0f, *ri, 0.0f, 0.0f, 0.0f};
  return s;
}

// n-Decane as a 70 eV spectrum shows it: the CkH2k+1 series 43, 57, 71, 85 strongest, the CkH2k ions
// rising to their maximum at 56 and falling after it, the molecular ion at 142.
inline std::vector<std::pair<int, float>> DecanePeaks() {
  return {{13, 0.1f},  {14, 0.5f},  {15, 1.0f},   {27, 20.0f}, {28, 3.0f},  {29, 20.0f}, {41, 29.0f},
          {42, 12.0f}, {43, 100.0f}, {55, 12.0f}, {56, 17.0f}, {57, 87.0f}, {69, 5.0f},  {70, 12.0f},
          {71, 43.0f}, {83, 3.0f},  {84, 5.0f},   {85, 26.0f}, {97, 2.0f},  {98, 4.0f},  {99, 5.0f},
          {111, 0.5f}, {112, 2.0f}, {113, 3.0f},  {125, 0.1f}, {126, 0.5f}, {127, 0.5f}, {139, 0.1f},
          {140, 0.2f}, {141, 0.5f}, {142, 8.0f},  {143, 1.0f}};
}

// A fuzzy truth value of x.
inline Fuzzy F(float x) {
  Fuzzy f;
  f.Set(x);
  return f;
}

}  // namespace gcms_testing
