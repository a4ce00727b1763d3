// The shared EI spectra beside the checkout, read without a document: every valid record of the JCAMP-DX
// file, in rising ident (of equal idents the one read first).
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "spectra/peak_spectrum.h"
#include "spectra/program_tables.h"
#include "spectra/specin.h"
#include "spectra/transpec.h"

namespace workbench_testing {

inline std::string SharedEiFile() { return std::string(KARVEN_SHARED_DATA) + "/ei-spectra/spectra.jdx"; }

// Empty when the shared spectra are not there.
inline std::vector<TranSpec> SharedEiSpectra() {
  std::vector<TranSpec> out;
  if (!std::filesystem::exists(SharedEiFile())) return out;
  specin reader(program_atoms, SharedEiFile());
  spectrum s;
  TranSpec t;
  while (reader.read(s))
    if (s.to_transpec(t) && t.valid) out.push_back(t);
  std::stable_sort(out.begin(), out.end(), [](const TranSpec& a, const TranSpec& b) { return a.ident < b.ident; });
  return out;
}

// The spectrum of that ident; nullopt when the shared spectra are not there or do not hold it.
inline std::optional<TranSpec> SharedEiSpectrum(uint32_t ident) {
  for (TranSpec& t : SharedEiSpectra())
    if (t.ident == ident) return t;
  return std::nullopt;
}

}  // namespace workbench_testing
