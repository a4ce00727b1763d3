/*
 * Checks how atom type and background colours are read from the settings, edited and stored again,
 * first on ColorSelection alone and then through its modal dialog. Fixture tests work on a
 * karven.ini in a temporary folder, and what was stored is read back through a new IniFile rather
 * than the object that wrote it. A scripted chooser takes the place of the colour picker, so its
 * answers must be listed in the order in which the edits ask for them.
 */
#include "viewer/color_table.h"

#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <fstream>

#include "gui/ini_file.h"
#include "gui/user_messages.h"
#include "support/gui_harness.h"
#include "support/temp_dir_test.h"
#include "viewer/color_selection_dialog.h"

namespace {

// The order counts: the names are compared as a sequence, and the dialog test relies on row 3
// being CL.
const std::vector<std::string> kDefaults = {"C", "O", "H", "CL", "F", "BR", "B", "N", "P", "I", "S", "SI"};

// A chooser that answers from a list and remembers what it was shown.
struct ScriptedChooser {
  // Used up from the front, one per call; nullopt stands for a cancelled choice. A test must
  // supply at least as many as there are calls, since front() on an empty vector is undefined.
  std::vector<std::optional<QColor>> answers;
  // The colour each call started from, in call order; its size also tells whether an edit reached
  // the chooser at all.
  std::vector<QColor> shown;
  ColorChooser Get() {
    // Captures this, so the ScriptedChooser has to outlive the function it returns.
    return [this](const QColor& initial, QWidget*) {
      shown.push_back(initial);
      std::optional<QColor> answer = answers.front();
      answers.erase(answers.begin());
      return answer;
    };
  }
};

class ColorTableTest : public testing_support::TempDirTest {
 protected:
  std::string Path() const { return (dir() / "karven.ini").string(); }
  void WriteFile(const std::string& text) const { std::ofstream(Path(), std::ios::binary) << text; }
  // Opens the settings anew on each call and lists the keys of the colour group in their stored
  // order; empty when nothing was stored.
  std::vector<std::string> Keys() const {
    IniFile ini(Path());
    ini.SelectGroup(kViewerColorsGroup);
    std::vector<std::string> keys;
    for (int i = 0; i < ini.KeyCount(); ++i) keys.push_back(ini.KeyName(i));
    return keys;
  }
};

TEST(StoredColor, ComponentsAreSixteenBit) {
  QRgba64 c = ParseStoredColor("0 0 65535").rgba64();
  EXPECT_EQ(c.red(), 0);
  EXPECT_EQ(c.green(), 0);
  EXPECT_EQ(c.blue(), 65535);
  // Any run of blanks separates components. In "70000 -5 x" the first is held to 65535, the second
  // to 0, and the word reads as 0, as do components that are absent.
  struct Case {
    const char* text;
    quint16 r, g, b;
  } cases[] = {{"  1 2 3 ", 1, 2, 3},   {"257  514   771", 257, 514, 771}, {"70000 -5 x", 65535, 0, 0},
               {"12", 12, 0, 0},        {"", 0, 0, 0}};
  for (const Case& k : cases) {
    QRgba64 q = ParseStoredColor(k.text).rgba64();
    EXPECT_EQ(q.red(), k.r) << k.text;
    EXPECT_EQ(q.green(), k.g) << k.text;
    EXPECT_EQ(q.blue(), k.b) << k.text;
  }
  EXPECT_EQ(StoredColorText(QColor::fromRgba64(1, 40000, 65535)), "1 40000 65535");
  EXPECT_EQ(StoredColorText(QColor(Qt::white)), "65535 65535 65535");
}

TEST_F(ColorTableTest, FirstRunListsTheDefaultsInWhiteAndWritesThirteenKeys) {
  IniFile ini(Path());
  ColorSelection selection;
  selection.LoadColors(ini);
  EXPECT_EQ(selection.names(), kDefaults);
  for (const QColor& c : selection.colors()) EXPECT_EQ(c, QColor(Qt::white));
  selection.SetBackground(QColor::fromRgba64(0, 0, 65535));
  ASSERT_TRUE(selection.StoreColors(ini));
  // Background comes first because loading takes the types by position, from the second key on.
  std::vector<std::string> expected = {"Background"};
  expected.insert(expected.end(), kDefaults.begin(), kDefaults.end());
  EXPECT_EQ(Keys(), expected);
  IniFile again(Path());
  again.SelectGroup(kViewerColorsGroup);
  EXPECT_EQ(again.Read("Background"), "0 0 65535");
  EXPECT_EQ(again.Read("SI"), "65535 65535 65535");
}

TEST_F(ColorTableTest, TypesAreKeysTwoToThirteenAndOtherKeysStay) {
  // The first key is deliberately not called Background: it is passed over for its place, not its
  // name, so the types start at T0.
  std::string group = "[RotascoColors]\nFirst=1 1 1\n";
  for (int i = 0; i < 12; ++i) group += "T" + std::to_string(i) + "=" + std::to_string(i) + " 0 0\n";
  group += "Extra=9 9 9\n";
  WriteFile(group);
  IniFile ini(Path());
  ColorSelection selection;
  selection.LoadColors(ini);
  ASSERT_EQ(selection.names().size(), 12u);
  EXPECT_EQ(selection.names()[0], "T0");
  EXPECT_EQ(selection.names()[11], "T11");
  EXPECT_EQ(selection.colors()[7].rgba64().red(), 7);
  ScriptedChooser chooser{{QColor::fromRgba64(100, 200, 300)}, {}};
  RecordingUserMessages messages;
  selection.EditAtomColor(3, chooser.Get(), messages);
  ASSERT_TRUE(selection.StoreColors(ini));
  IniFile again(Path());
  again.SelectGroup(kViewerColorsGroup);
  EXPECT_EQ(again.Read("First"), "1 1 1");
  EXPECT_EQ(again.Read("Extra"), "9 9 9");
  EXPECT_EQ(again.Read("T3"), "100 200 300");
  EXPECT_EQ(again.Read("T4"), "4 0 0");
  // Fourteen keys were there before (First, T0 to T11, Extra); storing adds Background, which the
  // group lacked.
  EXPECT_EQ(again.KeyCount(), 15);
}

// Three keys are fewer than the thirteen of a full group, so the stored ones are dropped as well:
// C comes back white, not as 1 2 3.
TEST_F(ColorTableTest, AShortGroupGivesTheDefaults) {
  WriteFile("[RotascoColors]\nBackground=0 0 0\nC=1 2 3\nO=4 5 6\n");
  IniFile ini(Path());
  ColorSelection selection;
  selection.LoadColors(ini);
  EXPECT_EQ(selection.names(), kDefaults);
  EXPECT_EQ(selection.colors()[0], QColor(Qt::white));
}

TEST_F(ColorTableTest, EditingChangesOnlyWhatTheChooserConfirms) {
  IniFile ini(Path());
  ColorSelection selection;
  selection.LoadColors(ini);
  // Three answers serve four edits, because the one with index 12 never asks: the cancel goes to
  // type 2, red to type 5 and green to the background.
  ScriptedChooser chooser{{std::nullopt, QColor(Qt::red), QColor(Qt::green)}, {}};
  RecordingUserMessages messages;
  selection.EditAtomColor(2, chooser.Get(), messages);  // cancelled
  EXPECT_EQ(selection.colors()[2], QColor(Qt::white));
  // The preview moves to the type being edited even when the choice is cancelled.
  EXPECT_EQ(selection.previewIndex(), 2);
  selection.EditAtomColor(12, chooser.Get(), messages);  // beyond the types: a beep only
  ASSERT_EQ(messages.entries.size(), 1u);
  EXPECT_EQ(messages.entries[0].kind, RecordingUserMessages::Entry::kBeep);
  EXPECT_EQ(chooser.shown.size(), 1u);
  selection.EditAtomColor(5, chooser.Get(), messages);
  EXPECT_EQ(selection.colors()[5], QColor(Qt::red));
  selection.SetBackground(Qt::black);
  selection.EditBackground(chooser.Get());
  EXPECT_EQ(selection.background(), QColor(Qt::green));
  EXPECT_EQ(chooser.shown.back(), QColor(Qt::black));
  // Row 40 does not exist, so the preview stays on 5, where the last atom edit left it.
  selection.OnSelect(40);
  EXPECT_EQ(selection.previewIndex(), 5);
  selection.OnSelect(0);
  EXPECT_EQ(selection.previewIndex(), 0);
}

TEST_F(ColorTableTest, CancelWritesNothingAndOkStoresTheGroup) {
  ScriptedChooser chooser{{QColor(Qt::blue), QColor(Qt::yellow)}, {}};
  RecordingUserMessages messages;
  IniFile ini(Path());
  {
    // Set up before RunColorSelection, which does not return until the dialog is closed.
    testing_support::ModalAnswer cancel([](QDialog* d) {
      auto* dialog = static_cast<ColorSelectionDialog*>(d);
      // Takes the blue answer, which leaves yellow for the second dialog; the edit is then thrown
      // away by reject().
      dialog->atomEditButton()->click();
      dialog->reject();
    });
    EXPECT_FALSE(RunColorSelection(nullptr, ini, Qt::black, chooser.Get(), messages));
    EXPECT_TRUE(cancel.answered());
  }
  EXPECT_TRUE(Keys().empty());
  {
    testing_support::ModalAnswer ok([](QDialog* d) {
      auto* dialog = static_cast<ColorSelectionDialog*>(d);
      EXPECT_EQ(dialog->windowTitle(), "Color selection");
      EXPECT_EQ(dialog->typeList()->count(), 12);
      dialog->typeList()->setCurrentRow(3);
      QListWidgetItem* item = dialog->typeList()->item(3);
      // Emitting the signal by hand replaces a real double click, and row 3 makes yellow the
      // colour of CL.
      Q_EMIT dialog->typeList()->itemDoubleClicked(item);
      dialog->accept();
    });
    std::optional<QColor> background = RunColorSelection(nullptr, ini, Qt::darkGray, chooser.Get(), messages);
    ASSERT_TRUE(background);
    // The background was not edited, so the colour passed in comes back and is stored with the
    // types.
    EXPECT_EQ(*background, QColor(Qt::darkGray));
  }
  IniFile again(Path());
  again.SelectGroup(kViewerColorsGroup);
  EXPECT_EQ(again.KeyCount(), 13);
  EXPECT_EQ(again.KeyName(0), "Background");
  EXPECT_EQ(again.Read("CL"), StoredColorText(QColor(Qt::yellow)));
  EXPECT_EQ(again.Read("Background"), StoredColorText(QColor(Qt::darkGray)));
}

TEST_F(ColorTableTest, ColoursThatCannotBeSavedAreToldAndNotApplied) {
  ScriptedChooser chooser{{QColor(Qt::blue)}, {}};
  RecordingUserMessages messages;
  // The settings would have to lie in a folder that is a file.
  std::ofstream(dir() / "plain") << "a file\n";
  // A path below a regular file can be neither opened nor created, so storing fails whatever the
  // user's rights.
  IniFile ini((dir() / "plain" / "karven.ini").string());
  testing_support::ModalAnswer ok([](QDialog* d) {
    static_cast<ColorSelectionDialog*>(d)->backgroundEditButton()->click();
    d->accept();
  });
  // The dialog was accepted with blue as background, yet no colour is returned, so the caller has
  // nothing to apply.
  EXPECT_FALSE(RunColorSelection(nullptr, ini, Qt::black, chooser.Get(), messages));
  EXPECT_TRUE(ok.answered());
  ASSERT_EQ(messages.entries.size(), 1u);
  EXPECT_EQ(messages.entries[0].text, "The colours cannot be saved in " + ini.path() + "!");
}

}  // namespace
