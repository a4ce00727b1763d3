// The formula and spectrum tools' window tests: spectra of the shared EI data when they are beside the
// checkout, and pictures of the windows for looking at them.
#pragma once

#include <QCoreApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QWidget>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <optional>
#include <string>
#include <vector>

#include "app/dialog_factory.h"
#include "app_fixture.h"
#include "gui/file_picker.h"
#include "shared_spectrum.h"

namespace app_testing {

class ToolsTest : public AppTest {
 protected:
  // The spectrum of that ident from the shared EI spectra; nullopt when they are not beside the checkout.
  static std::optional<TranSpecWin> SharedSpectrum(uint32_t ident) { return SharedEiSpectrum(ident); }
  // The entries of a context menu, each of which must be enabled.
  static std::vector<std::string> Texts(QMenu* menu) {
    std::vector<std::string> out;
    for (QAction* a : menu->actions()) {
      out.push_back(a->text().toStdString());
      EXPECT_TRUE(a->isEnabled()) << out.back();
    }
    return out;
  }
  // Chooses the entry of that text.
  static void Trigger(QMenu* menu, const char* entry) {
    for (QAction* a : menu->actions())
      if (a->text() == QString::fromUtf8(entry)) return a->trigger();
    ADD_FAILURE() << "no entry " << entry;
  }
  // Chooses "KARVEN" and then "Save" (the picker answering `path`): the generator opens once with
  // `formulas`, and the file holds each of them.
  static void ExpectKarvenAndSave(QMenu* menu, const RecordingDialogFactory& dialogs, const RecordingFilePicker& picker,
                                  const std::string& path, const std::vector<std::string>& formulas) {
    Trigger(menu, "KARVEN");
    ASSERT_EQ(dialogs.generator_calls.size(), 1u);
    EXPECT_EQ(dialogs.generator_calls[0].formulas, formulas);
    Trigger(menu, "Save");
    ASSERT_EQ(picker.requests.size(), 1u);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    for (const std::string& f : formulas) EXPECT_NE(text.str().find(f), std::string::npos) << f;
  }
  // Saves the window's picture when KARVEN_SHOTS names a folder (for looking at it, not for the test).
  static void Shot(QWidget& w, const char* name) {
    const char* folder = std::getenv("KARVEN_SHOTS");
    if (folder == nullptr) return;
    w.show();
    QCoreApplication::processEvents();
    w.grab().save(QString::fromStdString(std::string(folder) + "/" + name));
  }
  // The same with a context menu opened in the middle of `over` (a child of `w`): the window's picture
  // with the menu's on top, as the screen shows them.
  static void ShotWithMenu(QWidget& w, QMenu& menu, QWidget& over, const char* name) {
    const char* folder = std::getenv("KARVEN_SHOTS");
    if (folder == nullptr) return;
    w.show();
    QCoreApplication::processEvents();
    const QPoint at = over.mapTo(&w, over.rect().center());
    QImage picture = w.grab().toImage();
    menu.popup(w.mapToGlobal(at));
    QCoreApplication::processEvents();
    {
      QPainter painter(&picture);
      painter.drawPixmap(at, menu.grab());
    }
    menu.hide();
    picture.save(QString::fromStdString(std::string(folder) + "/" + name));
  }
};

}  // namespace app_testing
