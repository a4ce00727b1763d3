// The GUI test harness itself: modal dialogs answered, the watchdog, mnemonics, message boxes.
#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <thread>

#include "gui/file_picker.h"
#include "gui/mnemonics.h"
#include "gui/screenshot.h"
#include "gui/user_messages.h"
#include "gui/window_placement.h"
#include "support/gui_harness.h"

namespace {

using testing_support::ModalAnswer;

// Presses a standard button as a user would, so the result comes from the box's own handling. The
// assertion ends only this helper when the dialog is not a message box.
void Click(QDialog* dialog, QMessageBox::StandardButton which) {
  auto* box = qobject_cast<QMessageBox*>(dialog);
  ASSERT_NE(box, nullptr);
  box->button(which)->click();
}

TEST(QtUserMessages, QueriesAreAnsweredThroughTheirButtons) {
  QtUserMessages messages(nullptr, "drafo");
  for (const bool yes : {true, false}) {
    // The answer has to exist before Query is called, because Query blocks in its dialog until a
    // button is pressed.
    ModalAnswer answer([yes](QDialog* d) { Click(d, yes ? QMessageBox::Yes : QMessageBox::No); });
    EXPECT_EQ(messages.Query("Save the molecule ?"), yes);
    EXPECT_TRUE(answer.answered());
  }
  QString shown;
  // The text is copied out while the box is open, and pressing OK then lets Message return.
  ModalAnswer ok([&shown](QDialog* d) {
    shown = qobject_cast<QMessageBox*>(d)->text();
    Click(d, QMessageBox::Ok);
  });
  messages.Message("The molecule cannot be saved\nThe disk is full");
  EXPECT_EQ(shown.toStdString(), "The molecule cannot be saved\nThe disk is full");
}

// One queued answer serves the first query; the second finds the queue empty and gets false.
// Queries, messages and beeps share one list in the order of the calls, so the message is entry 2
// and the beep entry 3.
TEST(RecordingUserMessages, AnswersFromItsQueueThenNo) {
  RecordingUserMessages messages;
  messages.answers = {true};
  EXPECT_TRUE(messages.Query("a"));
  EXPECT_FALSE(messages.Query("b"));
  messages.Message("c");
  messages.Beep();
  ASSERT_EQ(messages.entries.size(), 4u);
  EXPECT_EQ(messages.entries[2].kind, RecordingUserMessages::Entry::kMessage);
  EXPECT_EQ(messages.entries[2].text, "c");
  EXPECT_EQ(messages.entries[3].kind, RecordingUserMessages::Entry::kBeep);
}

// No dialog opens here: the two queued answers go to Open and Save, and Folder, with the queue
// used up, gets nullopt. The requests are recorded whether or not an answer was left.
TEST(RecordingFilePicker, RecordsTheStartFolderAndAnswersInOrder) {
  RecordingFilePicker picker;
  picker.answers = {std::string("/data/a.kbf"), std::nullopt};
  EXPECT_EQ(picker.Open("Open", "/data/", "KBF files (*.kbf)"), "/data/a.kbf");
  EXPECT_EQ(picker.Save("Save as", "/data/b.kbf", ""), std::nullopt);
  EXPECT_EQ(picker.Folder("Folder", "/sub/"), std::nullopt);
  ASSERT_EQ(picker.requests.size(), 3u);
  EXPECT_EQ(picker.requests[0].start, "/data/");
  EXPECT_EQ(picker.requests[2].kind, "folder");
}

TEST(QtFilePicker, OpensInTheStartFolderAndReturnsTheChoiceOrNothing) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString start = dir.filePath("spectra");
  ASSERT_TRUE(QDir().mkpath(start));
  {
    QFile f(start + "/a.kbf");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  QtFilePicker picker(nullptr);
  QString shown_folder;
  {
    // The inner scope ends this answer before the cancelling one below is made, so the two do not
    // compete for a dialog.
    ModalAnswer choose([&shown_folder](QDialog* d) {
      auto* fd = qobject_cast<QFileDialog*>(d);
      ASSERT_NE(fd, nullptr);
      shown_folder = fd->directory().absolutePath();
      fd->selectFile("a.kbf");
      // accept is protected in QFileDialog, so it is called by name through the meta-object
      // system.
      QMetaObject::invokeMethod(fd, "accept");
    });
    const auto chosen = picker.Open("Open", start.toStdString(), "KBF files (*.kbf)");
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(QDir(start).filePath("a.kbf").toStdString(), *chosen);
  }
  EXPECT_EQ(shown_folder, QDir(start).absolutePath());
  ModalAnswer cancel([](QDialog* d) { d->reject(); });
  // A cancelled dialog gives nullopt, not an empty path.
  EXPECT_EQ(picker.Folder("Folder", start.toStdString()), std::nullopt);
  EXPECT_TRUE(cancel.answered());
}

TEST(WindowPlacement, CenterOnScreenPutsTheWindowInTheMiddleOfTheScreen) {
  QDialog dialog;
  dialog.resize(200, 100);
  CenterOnScreen(&dialog);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // The centres may differ by up to 2 pixels, x and y differences added together, which leaves
  // room for integer rounding.
  EXPECT_LE((dialog.geometry().center() - screen.center()).manhattanLength(), 2);
  EXPECT_EQ(dialog.size(), QSize(200, 100));
}

// A test that waits in a dialog nobody closes fails, and the dialog is closed, instead of hanging.
TEST(GuiWatchdog, FailsATestThatWaitsInAModalDialogAndClosesIt) {
  // exec blocks this thread, so the watchdog is fired from a second one. The macro catches only
  // failures reported on the current thread, so the watchdog's failure has to be raised here, not
  // on the thread that fires it. The join comes before the thread object goes out of scope, since
  // destroying a joinable thread ends the program.
  EXPECT_NONFATAL_FAILURE(
      {
        QDialog dialog;
        std::thread fire([] { testing_support::FireGuiWatchdog(); });
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
        fire.join();
      },
      "ran past its limit");
}

TEST(Mnemonics, TildeMarksTheMnemonicAndControlsGetPlainAccessibleNames) {
  EXPECT_EQ(MnemonicText("~Draw balls").toStdString(), "&Draw balls");
  EXPECT_EQ(MnemonicText("E~xit").toStdString(), "E&xit");
  // A literal ampersand is doubled because Qt would otherwise take it for a mnemonic mark.
  EXPECT_EQ(MnemonicText("Save & ~quit").toStdString(), "Save && &quit");
  EXPECT_EQ(PlainText("~Edit...").toStdString(), "Edit...");

  QCheckBox box;
  SetControlText(&box, "~Draw balls");
  EXPECT_EQ(box.text().toStdString(), "&Draw balls");
  EXPECT_EQ(box.accessibleName().toStdString(), "Draw balls");
  QLineEdit edit;
  QLabel label;
  // With a buddy given, the accessible name goes to the edit field, which has no text of its own
  // to describe it.
  SetControlText(&label, "~X:", &edit);
  EXPECT_EQ(label.buddy(), &edit);
  EXPECT_EQ(edit.accessibleName().toStdString(), "X:");
  QGroupBox group;
  SetControlText(&group, "Grid");
  EXPECT_EQ(group.title().toStdString(), "Grid");
}

TEST(Screenshot, OptionIsTakenFromTheArgumentsAndTheWindowSavedAsPng) {
  QStringList args{"drafo", "a.kbf", "--screenshot", "shot.png", "b.kbf"};
  // The option and its value are both removed, so the remaining arguments can be read as file
  // names.
  EXPECT_EQ(TakeScreenshotOption(&args).toStdString(), "shot.png");
  EXPECT_EQ(args, (QStringList{"drafo", "a.kbf", "b.kbf"}));
  args = {"rotasco", "--screenshot=x.png"};
  EXPECT_EQ(TakeScreenshotOption(&args).toStdString(), "x.png");
  EXPECT_EQ(args, QStringList{"rotasco"});
  // An option without a value is still removed, and the path comes back empty.
  args = {"rotasco", "--screenshot"};
  EXPECT_EQ(TakeScreenshotOption(&args).toStdString(), "");
  EXPECT_EQ(args, QStringList{"rotasco"});

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QDialog dialog;
  dialog.resize(120, 80);
  new QPushButton("OK", &dialog);
  const QString path = dir.filePath("shot.png");
  ASSERT_TRUE(Screenshot(&dialog, path));
  QImage image(path);
  ASSERT_FALSE(image.isNull());
  // The dialog was never shown, yet the picture has the size set by resize.
  EXPECT_EQ(image.size(), QSize(120, 80));
  // Missing folders are not created for a picture; the call returns false.
  EXPECT_FALSE(Screenshot(&dialog, dir.filePath("no/such/folder/shot.png")));
}

}  // namespace
