// The editor's main window with its settings in a temporary "karven.ini", recorded messages and scripted file
// dialogs, and the real molecule driver.
#include "editor/editor_main_window.h"

#include <QApplication>
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "editor/atom_entry.h"
#include "editor/editor_app.h"
#include "editor_fixture.h"
#include "editor/preview_window.h"
#include "gui/file_picker.h"
#include "gui/ini_file.h"
#include "gui/screenshot.h"
#include "gui/user_messages.h"
#include "kbf/kbf_molecule.h"
#include "moldriver/zugriff.h"

namespace {

using namespace editor_menu;

// Adds nothing to the fixture; it only gives these tests their own suite name.
class MainWindowTest : public editor_testing::EditorWindowTest {};

TEST_F(MainWindowTest, AFreshSettingsFileGivesTheDefaults) {
  auto w = Open();
  DrawWindow* d = w->drawWindow();
  EXPECT_FALSE(d->IsGridShown());
  EXPECT_FALSE(d->IsSnapOn());
  EXPECT_EQ(d->DisplayMode(), 1);
  // There is one cell more than there are grid points, so 20 points give 21 cells, even while the
  // grid is hidden.
  EXPECT_EQ(d->GridCellsX(), 21);
  EXPECT_EQ(d->GridCellsY(), 21);
  EXPECT_EQ(w->AtomEntries(), atom_entry::BuiltInEntries());
  EXPECT_EQ(w->atomCombo()->currentText().toStdString(), "C         4");
  // Without a file the title ends in a blank; with one, the path follows that blank in square
  // brackets.
  EXPECT_EQ(w->windowTitle().toStdString(), "Drafo 3.5 ");
  EXPECT_FALSE(w->Action(kGrid)->isChecked());
  EXPECT_FALSE(w->Action(kSnap)->isChecked());
  EXPECT_EQ(w->preview()->Representation(), 887);
  // The grid once switched on has 20 x 20 points.
  w->RunCommand(kGrid);
  EXPECT_TRUE(d->IsGridShown());
  EXPECT_EQ(d->GridCellsX(), 21);
}

// The inner block destroys the first window before the second Open() replaces the settings object
// it uses.
TEST_F(MainWindowTest, ATypedEntryDrawsItsAtomIsKeptAndListedAtTheNextStart) {
  {
    auto w = Open();
    Type(*w, "Si 4");
    Click(*w, 0, 0);
    const EditModel& m = w->drawWindow()->model();
    ASSERT_EQ(m.AtomCount(), 1);
    EXPECT_STREQ(m.AtomName(0), "Si");
    EXPECT_EQ(m.Type(m.AtomTypeIndex(0)).valence, 4);
    // Seven built-in entries and the typed one. The entry is kept as typed, without the padding
    // that the built-in "C         4" has.
    EXPECT_EQ(w->AtomEntries().size(), 8u);
    EXPECT_EQ(w->AtomEntries().back(), "Si 4");
    EXPECT_TRUE(Messages().empty());
    // The drawing has changed, so closing asks about saving. No discards the molecule, yet the
    // settings are still written, as the next read shows.
    messages_.choices.push_back(UserMessages::Answer::kNo);
    ASSERT_TRUE(w->CloseEditor());
  }
  // Each user entry is written with a blank after it, the last one included.
  EXPECT_EQ(Read("UserAtoms"), "Si 4 ");
  auto again = Open();
  EXPECT_EQ(again->AtomEntries().size(), 8u);
  EXPECT_EQ(again->AtomEntries().back(), "Si 4");
}

TEST_F(MainWindowTest, InvalidEntriesAreToldAndDrawNothing) {
  auto w = Open();
  struct Case {
    const char* entry;
    // 13 is just above the upper limit of 12. A lone "4" is taken as a valency without a name, so
    // it gives the same message as an empty entry.
    const char* message;
  } cases[] = {{"Se 13", "An atoms valency must be in [1,12]"}, {"4", "Name of atom missing"}, {"", "Name of atom missing"}};
  for (const Case& c : cases) {
    // The recorder keeps adding messages, so it is emptied for each case to leave exactly the one
    // expected.
    messages_.entries.clear();
    Type(*w, c.entry);
    Click(*w, 1000, 1000);
    EXPECT_EQ(Messages(), std::vector<std::string>{c.message}) << c.entry;
    EXPECT_EQ(w->drawWindow()->model().AtomCount(), 0) << c.entry;
    EXPECT_EQ(w->AtomEntries().size(), 7u) << c.entry;
  }
  // A known type name wins over the typed valence.
  Type(*w, "N 5");
  Click(*w, 1000, 1000);
  const EditModel& m = w->drawWindow()->model();
  ASSERT_EQ(m.AtomCount(), 1);
  EXPECT_EQ(m.AtomTypeIndex(0), 3) << "the built-in N";
  EXPECT_EQ(m.Type(3).valence, 3);
  // The wildcard entry draws the type "X".
  Type(*w, "X         ?");
  Click(*w, -1000, -1000);
  EXPECT_EQ(m.AtomTypeIndex(1), EditModel::kWildcard);
}

TEST_F(MainWindowTest, EqualUserEntriesBecomeOneAfterAButtonClick) {
  // Seven built-in entries and three user entries make ten at the start, the repeated "Si 4"
  // included. The button click then leaves nine, and the first "Si 4" keeps its place before "Se
  // 2".
  Settings("UserAtoms=Si 4 Se 2 Si 4 \n");
  auto w = Open();
  EXPECT_EQ(w->AtomEntries().size(), 10u);
  Press(*w, kShrink);
  std::vector<std::string> expected = atom_entry::BuiltInEntries();
  expected.insert(expected.end(), {"Si 4", "Se 2"});
  EXPECT_EQ(w->AtomEntries(), expected);
}

TEST_F(MainWindowTest, SnappingWithoutAGridSizeUsesTwentyByTwenty) {
  // The first number of GridStyle shows the grid, the second turns snapping on. GridSize is absent
  // on purpose, so the default has to serve the snapping too.
  Settings("GridStyle=0 1\n");
  auto w = Open();
  DrawWindow* d = w->drawWindow();
  EXPECT_FALSE(d->IsGridShown());
  EXPECT_TRUE(d->IsSnapOn());
  EXPECT_TRUE(w->Action(kSnap)->isChecked());
  EXPECT_FALSE(w->Action(kGrid)->isChecked());
  // ButtonDown() takes drawing coordinates directly, so no pixel rounding enters the expected
  // position. The click at (10, 10) must move to the snap point (326, 326).
  d->ButtonDown(QPointF(10, 10), Qt::LeftButton);
  ASSERT_EQ(d->model().AtomCount(), 1);
  EXPECT_EQ(d->model().AtomPosition(0), (ModelPoint{326, 326}));
}

TEST_F(MainWindowTest, SettingsComeBackAsWrittenAWindowLeftOfTheScreenIncluded) {
  // PosSize holds x, y, width and height. UserAtoms is left out here, but closing the window
  // writes it too, which is why five keys are counted afterwards.
  Settings("PosSize=-20 -30 700 520\nGridSize=10 5\nGridStyle=1 1\nEnableBalls=0\n");
  {
    auto w = Open();
    EXPECT_EQ(w->pos(), QPoint(-20, -30));
    EXPECT_EQ(w->size(), QSize(700, 520));
    EXPECT_EQ(w->gridSize(), QSize(10, 5));
    EXPECT_TRUE(w->drawWindow()->IsGridShown());
    // 10 by 5 points give 11 by 6 cells. The unequal numbers would reveal swapped directions.
    EXPECT_EQ(w->drawWindow()->GridCellsX(), 11);
    EXPECT_EQ(w->drawWindow()->GridCellsY(), 6);
    EXPECT_EQ(w->drawWindow()->DisplayMode(), 0);
    ASSERT_TRUE(w->CloseEditor()) << "an unchanged drawing closes without a question";
  }
  EXPECT_TRUE(messages_.entries.empty());
  EXPECT_EQ(Read("PosSize"), "-20 -30 700 520");
  EXPECT_EQ(Read("GridSize"), "10 5");
  EXPECT_EQ(Read("GridStyle"), "1 1");
  EXPECT_EQ(Read("EnableBalls"), "0");
  // The five keys in their order.
  IniFile f(ini_path_);
  f.SelectGroup("DRAFO");
  ASSERT_EQ(f.KeyCount(), 5);
  const char* order[] = {"UserAtoms", "PosSize", "GridSize", "GridStyle", "EnableBalls"};
  // The file kept the keys it had in its order; a fresh file gets them in the order written.
  std::remove(ini_path_.c_str());
  {
    auto w = Open();
    ASSERT_TRUE(w->CloseEditor());
  }
  IniFile fresh(ini_path_);
  fresh.SelectGroup("DRAFO");
  ASSERT_EQ(fresh.KeyCount(), 5);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(fresh.KeyName(k), order[k]);
  EXPECT_EQ(fresh.Read("EnableBalls"), "1");
  EXPECT_EQ(fresh.Read("GridStyle"), "0 0");
}

TEST_F(MainWindowTest, ClosingAChangedDrawingAsksAndCancelKeepsTheWindow) {
  auto w = Open();
  Click(*w, 0, 0);
  messages_.choices.push_back(UserMessages::Answer::kCancel);
  // Cancel must stop the close before any setting is written. GridSize serves as the sign of that,
  // since a completed close writes it even when the file was new.
  EXPECT_FALSE(w->CloseEditor());
  EXPECT_TRUE(w->isVisible());
  ASSERT_EQ(messages_.entries.size(), 1u);
  EXPECT_EQ(messages_.entries[0].text, "Save current molecule ?");
  EXPECT_EQ(Read("GridSize"), "") << "nothing written";
  EXPECT_EQ(w->drawWindow()->model().AtomCount(), 1);
}

TEST_F(MainWindowTest, PlusHOnTwoBondedCarbonsAddsSixHydrogensAndRepaints) {
  auto w = Open();
  Click(*w, -1500, 0);
  Click(*w, 1500, 0);
  // Clicking the last atom again ends the chain; the two carbons stay joined by one single bond.
  Click(*w, 1500, 0);
  const QImage before = w->drawWindow()->grab().toImage();
  Press(*w, kAddHydrogens);
  const EditModel& m = w->drawWindow()->model();
  // Each carbon has valency 4 and uses 1 for the bond, so 3 hydrogens go to each: 2 + 6 = 8 atoms.
  // The carbons keep the indices 0 and 1, as the hydrogens are added after them.
  ASSERT_EQ(m.AtomCount(), 8);
  int hydrogens = 0;
  for (int i = 0; i < m.AtomCount(); ++i) hydrogens += m.AtomTypeIndex(i) == EditModel::kHydrogen;
  EXPECT_EQ(hydrogens, 6);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(m.BondSum(i), 4);
  EXPECT_TRUE(Messages().empty());
  // Every hydrogen stands apart from the others and from the carbons: the layout placed them.
  for (int i = 0; i < m.AtomCount(); ++i) {
    // With j below i each pair is compared once and no atom with itself. Hydrogens left on top of
    // each other would have a distance of 0.
    for (int j = 0; j < i; ++j) {
      const ModelPoint a = m.AtomPosition(i), b = m.AtomPosition(j);
      EXPECT_GT(std::hypot(a.x - b.x, a.y - b.y), 200) << i << " " << j;
    }
  }
  QApplication::sendPostedEvents();
  const QImage after = w->drawWindow()->grab().toImage();
  EXPECT_NE(before, after);
}

TEST_F(MainWindowTest, ArrangeOnAnUnconnectedDrawingSaysSoAndChangesNothing) {
  auto w = Open();
  Click(*w, -3000, 0);
  Click(*w, -1000, 0);
  // Ends the chain, so that the next click starts a separate atom instead of bonding to this one.
  // The result is a bonded pair and a lone carbon.
  Click(*w, -1000, 0);
  Click(*w, 2000, 2000);
  Click(*w, 2000, 2000);
  const std::vector<ModelPoint> before = Points(w->drawWindow()->model());
  Press(*w, kArrange);
  EXPECT_EQ(Messages(), std::vector<std::string>{"The molecule cannot be arranged\nsince it is not connected."});
  EXPECT_EQ(Points(w->drawWindow()->model()), before);
}

TEST_F(MainWindowTest, TheSizeButtonsRefuseADrawingThatWouldLeaveTheSquare) {
  auto w = Open();
  // Exact coordinates matter for the sums below, so the atoms are placed through ButtonDown() and
  // not by mouse clicks that round to pixels.
  w->drawWindow()->ButtonDown(QPointF(-4600, 0), Qt::LeftButton);
  w->drawWindow()->ButtonDown(QPointF(4600, 0), Qt::LeftButton);
  const std::vector<ModelPoint> wide = Points(w->drawWindow()->model());
  Press(*w, kEnlarge);
  // 9200 x 1.1 = 10120 would pass the limit, so the button must leave both atoms where they are.
  EXPECT_EQ(Points(w->drawWindow()->model()), wide) << "9200 x 1.1 reaches 10000";
  Press(*w, kShrink);
  const std::vector<ModelPoint> shrunk = Points(w->drawWindow()->model());
  // Shrinking multiplies by 0.95: 4600 x 0.95 = 4370. The width is now 8740, and 8740 x 1.1 = 9614
  // fits, so the next enlargement is accepted and gives 4370 x 1.1 = 4807.
  EXPECT_EQ(shrunk[0], (ModelPoint{-4370, 0}));
  EXPECT_EQ(shrunk[1], (ModelPoint{4370, 0}));
  Press(*w, kEnlarge);
  const std::vector<ModelPoint> grown = Points(w->drawWindow()->model());
  EXPECT_EQ(grown[0].x, -4807);
  EXPECT_EQ(grown[1].x, 4807);
}

TEST_F(MainWindowTest, AnOpenEventOpensItsFileAndOtherEventsDoNothing) {
  // A drawn and saved file to open.
  const std::string path = dir_.filePath("water.kbf").toStdString();
  {
    auto w = Open();
    Type(*w, "O         2");
    Click(*w, 0, 0);
    Press(*w, kAddHydrogens);
    w->nameField()->setText("water");
    // The answer for the file dialog has to be queued before SaveAs() asks for it.
    picker_.answers.push_back(path);
    ASSERT_TRUE(w->SaveAs());
    ASSERT_TRUE(w->CloseEditor());
  }
  auto w = Open();
  // Another event name with a valid path, then the right name with an empty path: neither may
  // touch the drawing or bring up a file.
  EditorAppEvent(*w, "Close", path);
  EditorAppEvent(*w, "Open", "");
  EXPECT_EQ(w->drawWindow()->model().AtomCount(), 0);
  EXPECT_EQ(w->windowTitle().toStdString(), "Drafo 3.5 ");
  EditorAppEvent(*w, "Open", path);
  // Water is one oxygen and two hydrogens in the drawing, while atomC() of the same molecule in
  // the preview is 1.
  EXPECT_EQ(w->drawWindow()->model().AtomCount(), 3);
  EXPECT_EQ(w->windowTitle().toStdString(), "Drafo 3.5 [" + path + "]");
  EXPECT_EQ(w->nameField()->text().toStdString(), "water");
  ASSERT_NE(w->preview()->molecule(), nullptr);
  EXPECT_EQ(w->preview()->molecule()->atomC(), 1u);
  // Loading a file must not count as a change, or closing straight afterwards would ask about
  // saving.
  EXPECT_TRUE(w->drawWindow()->Unchanged());
}

TEST_F(MainWindowTest, OptionsStartedWithoutSplashAndTheirFiles) {
  // "s.png" belongs to --screenshot and must not end up among the files, although it stands
  // between two of them.
  const EditorOptions plain = ParseEditorOptions({"a.kbf", "--screenshot", "s.png", "b.kbf"}, nullptr);
  EXPECT_TRUE(plain.splash);
  EXPECT_EQ(plain.files, (QStringList{"a.kbf", "b.kbf"}));
  EXPECT_EQ(plain.screenshot, "s.png");
  EXPECT_FALSE(ParseEditorOptions({"--no-splash"}, nullptr).splash);
  // The second argument also turns the splash off when it holds text. An empty string has the same
  // effect as a null pointer: the splash stays on.
  EXPECT_FALSE(ParseEditorOptions({}, "1").splash);
  EXPECT_TRUE(ParseEditorOptions({}, "").splash);
  EXPECT_TRUE(ParseEditorOptions({"--help"}, nullptr).help);
  EXPECT_TRUE(ParseEditorOptions({"--version"}, nullptr).version);
  EXPECT_FALSE(ParseEditorOptions({"--bogus"}, nullptr).error.isEmpty());
  // After "--" an argument is a file name even if it begins with dashes.
  EXPECT_EQ(ParseEditorOptions({"--", "--odd.kbf"}, nullptr).files, QStringList{"--odd.kbf"});
}

// Pictures of the main window; KARVEN_SCREENSHOT_DIR keeps them for a look.
TEST_F(MainWindowTest, Screenshots) {
  const char* keep = std::getenv("KARVEN_SCREENSHOT_DIR");
  // An unset or empty variable selects the temporary folder, whose pictures disappear with the
  // fixture.
  const QString folder = keep != nullptr && *keep != '\0' ? QString(keep) : dir_.path();
  auto w = Open();
  ASSERT_TRUE(Screenshot(w.get(), folder + "/main_window_empty.png"));
  // A cyclohexane ring with a hydroxypropyl chain, drawn by hand, arranged and copied to the preview.
  const double r = 1500;
  // Seven clicks for six corners: k = 0 is at 90 degrees and k = 6 at 450, the same place, which
  // closes the ring. The centre is at (-1500, 0), so the top atom, where drawing continues, is at
  // (-1500, 1500).
  for (int k = 0; k <= 6; ++k) {
    const double a = (90 + 60 * k) * 3.14159265358979 / 180.0;
    Click(*w, r * std::cos(a) - 1500, r * std::sin(a));
  }
  // The chain goes on from the ring's top atom.
  Click(*w, 0, 2300);
  Click(*w, 1500, 1500);
  Click(*w, 3000, 2300);
  // The second click on this atom ends the carbon chain, so the element can be changed before the
  // next one starts.
  Click(*w, 3000, 2300);
  Type(*w, "O         2");
  // Starts a new chain at the existing carbon. The oxygen itself is placed by the next click, and
  // the one after that ends the chain.
  Click(*w, 3000, 2300);
  Click(*w, 4500, 1500);
  Click(*w, 4500, 1500);
  Press(*w, kAddHydrogens);
  Press(*w, kArrange);
  w->nameField()->setText("cyclohexylpropanol");
  picker_.answers.push_back(dir_.filePath("cyclohexylpropanol.kbf").toStdString());
  ASSERT_TRUE(w->SaveAs()) << "the preview shows what was saved";
  EXPECT_TRUE(Messages().empty()) << (Messages().empty() ? "" : Messages()[0]);
  ASSERT_TRUE(Screenshot(w.get(), folder + "/main_window_ring_chain.png"));
  // Reading the picture back checks that the file holds a valid image, not just that saving
  // reported success.
  const QImage image(folder + "/main_window_ring_chain.png");
  ASSERT_FALSE(image.isNull());
}

}  // namespace
