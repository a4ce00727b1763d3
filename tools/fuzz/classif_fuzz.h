// Shared body of the classifier-file fuzz targets: every classifier read from the input must survive a
// copy unchanged and evaluate to a finite or refused value on a fixed spectrum.
#pragma once

#include <cmath>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>

#include "classify/class_erg.h"
#include "classify/classif.h"
#include "classify/spectral_features.h"
#include "spectra/transpec.h"

inline SpecFeat& FuzzFeatures() {
  static SpecFeat f;
  static TranSpec t = [] {
    TranSpec s;
    VEK_1D<int32_t> m;
    VEK_1D<float> in;
    const int masses[] = {15, 27, 29, 31, 39, 41, 43, 57, 71, 77, 91, 105, 120, 148, 149};
    const int n = sizeof masses / sizeof masses[0];
    m.ReAlloc(__FILE__, __LINE__, n);
    in.ReAlloc(__FILE__, __LINE__, n);
    for (int i = 1; i <= n; ++i) {
      m(__FILE__, __LINE__, i) = masses[i - 1];
      in(__FILE__, __LINE__, i) = static_cast<float>((i * 37) % 100 + 1);
    }
    m.x1_used = in.x1_used = n;
    s.SetPeaks(1, m, in, 1, n);
    return s;
  }();
  if (!f.SetSpectrum(t)) __builtin_trap();
  return f;
}

// Floats compare exactly, so a NaN that a binary file may hold makes a classifier unequal to its copy.
inline bool HasNaN(const Classif& c) {
  for (const auto* v : {&c.lim1_prec, &c.lim1_aux, &c.lim1_low, &c.lim1_high, &c.lim2_prec, &c.lim2_aux, &c.lim2_low,
                        &c.lim2_high, &c.weight})
    for (float x : *v)
      if (std::isnan(x)) return true;
  return false;
}

inline int FuzzClassifiers(const uint8_t* data, size_t size, uint8_t mode) {
  SpecFeat& features = FuzzFeatures();
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  for (int k = 0; k < 64 && in; ++k) {
    Classif c;
    c.SetFeatures(features);
    c.SetMode(mode);
    in >> c;
    if (!c.IsValid()) continue;
    Classif copy;
    copy = c;
    if (!HasNaN(c) && !(copy == c)) __builtin_trap();
    ClassErg r;
    if (r.Set(copy, 50.0f)) {
      if (r.yes && r.no) __builtin_trap();
      if (r.precision < 0) __builtin_trap();
      std::ostringstream out;
      out << r;
    }
    // A classifier may spoil the shared table (unknown code); prepare it again for the next one.
    FuzzFeatures();
  }
  return 0;
}
