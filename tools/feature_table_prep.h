// Reading classifiers looks their feature codes up in a table that the feature computation prepares on its first
// spectrum; any valid spectrum does. The tools that read classifiers without a spectrum of their own prepare it
// with a one-peak spectrum.
#pragma once

#include <cstdint>

#include "classify/spectral_features.h"
#include "kernel/foundation/vek_1d.h"
#include "spectra/transpec.h"

inline bool PrepareFeatureTable(SpecFeat& features) {
  VEK_1D<int32_t> m;
  VEK_1D<float> in;
  m.ReAlloc(__FILE__, __LINE__, 1);
  in.ReAlloc(__FILE__, __LINE__, 1);
  m(__FILE__, __LINE__, 1) = 43;
  in(__FILE__, __LINE__, 1) = 999.0f;
  m.x1_used = in.x1_used = 1;
  TranSpec t;
  t.SetPeaks(1, m, in, 1, 1);
  return features.SetSpectrum(t);
}
