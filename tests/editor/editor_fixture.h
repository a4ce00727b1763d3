// An editor main window over a temporary "karven.ini", with recorded messages, scripted file dialogs, a
// recording help opener and the real molecule driver.
#pragma once

#include <QComboBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "editor/editor_ini.h"
#include "editor/editor_main_window.h"
#include "editor/message_texts.h"
#include "gui/file_picker.h"
#include "gui/ini_file.h"
#include "gui/launcher.h"
#include "gui/user_messages.h"
#include "moldriver/zugriff.h"

namespace editor_testing {

// The fixture owns everything a window points to, so a window made by Open() must be destroyed
// before the fixture is. Local windows in a test body meet that rule.
class EditorWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ini_path_ = dir_.filePath("karven.ini").toStdString();
  }

  // A new EditorIni replaces the old one, which an earlier window still points to. Let that window
  // go out of scope before calling Open() again.
  std::unique_ptr<EditorMainWindow> Open() {
    ini_ = std::make_unique<EditorIni>(ini_path_);
    EditorServices s;
    s.ini = ini_.get();
    s.messages = &messages_;
    s.picker = &picker_;
    s.driver = &driver_;
    s.urls = &urls_;
    s.help_folder = "/opt/karven/html/drafo/";
    auto w = std::make_unique<EditorMainWindow>(s);
    w->show();
    // An EXPECT, because an ASSERT cannot return from a function that has a result.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    return w;
  }
  // Truncates the whole file, so a second call replaces the first. The unnamed stream is closed at
  // the end of the statement, so Open() finds the complete text.
  void Settings(const std::string& text) { std::ofstream(ini_path_) << "[DRAFO]\n" << text; }
  std::string Read(const std::string& key) {
    IniFile f(ini_path_);
    f.SelectGroup("DRAFO");
    return f.Read(key);
  }
  std::vector<std::string> Messages() const { return testing_support::MessageTexts(messages_); }
  std::string Path(const char* name) const { return dir_.filePath(name).toStdString(); }

  static void Type(EditorMainWindow& w, const std::string& entry) {
    w.atomCombo()->setCurrentText(QString::fromStdString(entry));
  }
  // Takes drawing coordinates. Going through whole pixels can shift the point a little, so tests
  // of exact positions call ButtonDown() instead.
  static void Click(EditorMainWindow& w, double x, double y, Qt::MouseButton b = Qt::LeftButton) {
    DrawWindow* d = w.drawWindow();
    QTest::mouseClick(d, b, {}, d->ToPixel(QPointF(x, y)));
  }
  static void Press(EditorMainWindow& w, int id) { w.button(id)->click(); }
  // Two bonded carbons with their hydrogens, laid out.
  static void Ethane(EditorMainWindow& w) {
    Click(w, -1500, 0);
    Click(w, 1500, 0);
    Click(w, 1500, 0);
    Press(w, editor_menu::kAddHydrogens);
  }
  // A copy by value, to be compared with the drawing after a later command.
  static std::vector<ModelPoint> Points(const EditModel& m) {
    std::vector<ModelPoint> p;
    for (int i = 0; i < m.AtomCount(); ++i) p.push_back(m.AtomPosition(i));
    return p;
  }

  QTemporaryDir dir_;
  std::string ini_path_;
  std::unique_ptr<EditorIni> ini_;
  RecordingUserMessages messages_;
  RecordingFilePicker picker_;
  RecordingUrlOpener urls_;
  ZUGRIFF driver_;
};

}  // namespace editor_testing
