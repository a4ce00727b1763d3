// A spectrum of the shared EI spectra beside the checkout.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/spectra_document.h"
#include "app/transpec_win.h"

namespace app_testing {

// The spectrum of that ident; nullopt when the shared spectra are not there or do not hold it.
inline std::optional<TranSpecWin> SharedEiSpectrum(uint32_t ident) {
  const std::string jdx = std::string(KARVEN_SHARED_DATA) + "/ei-spectra/spectra.jdx";
  if (!std::filesystem::exists(jdx)) return std::nullopt;
  SpectraDocument doc;
  if (!doc.Import(jdx)) return std::nullopt;
  for (uint32_t i = 1; i <= doc.count(); ++i)
    if (doc.spectrum(i).ident == ident) return doc.spectrum(i);
  return std::nullopt;
}

}  // namespace app_testing
