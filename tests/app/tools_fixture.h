// The formula and spectrum tools' window tests: spectra of the shared EI data when they are beside the
// checkout, and pictures of the windows for looking at them.
#pragma once

#include <QCoreApplication>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/spectra_document.h"
#include "app_fixture.h"

namespace app_testing {

class ToolsTest : public AppTest {
 protected:
  // The spectrum of that ident from the shared EI spectra; nullopt when they are not beside the checkout.
  static std::optional<TranSpecWin> SharedSpectrum(uint32_t ident) {
    const std::string jdx = std::string(KARVEN_SHARED_DATA) + "/ei-spectra/spectra.jdx";
    if (!std::filesystem::exists(jdx)) return std::nullopt;
    SpectraDocument doc;
    if (!doc.Import(jdx)) return std::nullopt;
    for (uint32_t i = 1; i <= doc.count(); ++i)
      if (doc.spectrum(i).ident == ident) return doc.spectrum(i);
    return std::nullopt;
  }
  // Saves the window's picture when KARVEN_SHOTS names a folder (for looking at it, not for the test).
  static void Shot(QWidget& w, const char* name) {
    const char* folder = std::getenv("KARVEN_SHOTS");
    if (folder == nullptr) return;
    w.show();
    QCoreApplication::processEvents();
    w.grab().save(QString::fromStdString(std::string(folder) + "/" + name));
  }
};

}  // namespace app_testing
