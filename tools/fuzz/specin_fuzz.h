// The spectrum file readers on any bytes, written to a file of the given kind in the working folder.
// Every record read must leave a spectrum whose arrays and peak groups agree with each other.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

#include "kernel/foundation/ms_paths.h"
#include "spectra/atomtab.h"
#include "spectra/peak_spectrum.h"
#include "spectra/specin.h"

namespace specin_fuzz {

inline void Check(const spectrum& s) {
  // Empty, or one entry per mass 0..highest mass (a record whose peaks were all refused keeps mass 0 only).
  if (!s.intensities.empty() && s.intensities.size() != s.highestMass + 1u) __builtin_trap();
  if (s.thresholds.size() != s.intensities.size()) __builtin_trap();
  if (s.groups.size() != s.groupCount + 1u && !(s.groupCount == 0 && s.groups.size() <= 1)) __builtin_trap();
  unsigned previous = 0;
  for (unsigned g = 1; g <= s.groupCount; ++g) {
    const cluster& c = s.group(g);
    if (c.first <= previous || c.last < c.first || c.last > s.highestMass) __builtin_trap();
    if (s.intensity(c.first) <= s.threshold(c.first)) __builtin_trap();
    if (c.last - c.first + 1 > spectrum::kMaxGroupSpan && s.threshold(c.first) <= 1.0f) __builtin_trap();
    previous = c.last;
  }
  for (size_t i = 1; i < s.peaks.size(); ++i)
    if (s.peaks[i].mass < 1 || static_cast<uint32_t>(s.peaks[i].mass) > s.highestMass) __builtin_trap();
  if (s.structurePresent && s.structure.symbols.size() != s.structure.n + 1u && s.structure.ok) __builtin_trap();
}

inline int Run(const char* name, const uint8_t* data, size_t size) {
  static atomtab table = [] {
    atomtab t;
    ms_paths.continue_fl = true;
    t.read_default();
    return t;
  }();
  ms_paths.continue_fl = true;
  {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  specin in(table, name);
  spectrum s;
  for (int records = 0; records < 64 && in.read(s); ++records) Check(s);
  Check(s);
  return 0;
}

}  // namespace specin_fuzz
