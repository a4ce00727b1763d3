// The formula and spectrum tools' window tests: spectra of the shared EI data when they are beside the
// checkout, and pictures of the windows for looking at them.
#pragma once

#include <QCoreApplication>
#include <QWidget>

#include <cstdlib>
#include <optional>
#include <string>

#include "app_fixture.h"
#include "shared_spectrum.h"

namespace app_testing {

class ToolsTest : public AppTest {
 protected:
  // The spectrum of that ident from the shared EI spectra; nullopt when they are not beside the checkout.
  static std::optional<TranSpecWin> SharedSpectrum(uint32_t ident) { return SharedEiSpectrum(ident); }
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
