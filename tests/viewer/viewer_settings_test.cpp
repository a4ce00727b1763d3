/*
 * Drives ReadViewerSettings and WriteViewerSettings with small ini files in a temporary folder,
 * and carries a window's geometry through them with WindowStateOf and ApplyWindowState. The
 * reading tests write the raw text, open it with IniFile and look at the state and flags filled
 * in. The writing tests open a second IniFile on the same path, so that what they check has gone
 * through the file and not just through the object that wrote it.
 */
#include "viewer/viewer_settings.h"

#include <QMainWindow>

#include <gtest/gtest.h>

#include <fstream>

#include "gui/ini_file.h"
#include "support/temp_dir_test.h"

namespace {

class ViewerSettingsTest : public testing_support::TempDirTest {
 protected:
  std::string Path() const { return (dir() / "karven.ini").string(); }
  void WriteFile(const std::string& text) const { std::ofstream(Path(), std::ios::binary) << text; }
};

TEST_F(ViewerSettingsTest, AnEmptyGroupGivesTheDefaults) {
  // The only key stands in the neighbouring group RotascoColors, so a reader that searched beyond
  // Rotasco would switch the atom names on.
  WriteFile("[Rotasco]\n[RotascoColors]\nAtomnames=Yes\n");
  IniFile ini(Path());
  ViewerWindowState state;
  // The state starts with values that differ from the defaults, so a reader that touched only the
  // keys it found would leave them set and fail.
  state.maximized = state.hasSize = true;
  ViewerDisplayFlags flags{true, false, true, true};
  ReadViewerSettings(ini, state, flags);
  EXPECT_FALSE(state.maximized || state.minimized || state.hasSize || state.hasPosition);
  EXPECT_FALSE(flags.showAtomNames);
  EXPECT_TRUE(flags.hideHydrogens);
  EXPECT_FALSE(flags.showBalls);
  EXPECT_FALSE(flags.centralProjection);
}

TEST_F(ViewerSettingsTest, OnlyTheExactWordsCountAsYesAndCentral) {
  // The comparison is exact: another case or a blank before the word counts as not Yes, just as an
  // empty value does.
  struct Case {
    const char* value;
    bool yes;
  } cases[] = {{"Yes", true}, {"yes", false}, {"YES", false}, {" Yes", false}, {"No", false}, {"", false}};
  for (const Case& c : cases) {
    WriteFile(std::string("[Rotasco]\nAtomnames=") + c.value + "\nHydrogens=" + c.value + "\nBalls=" + c.value +
              "\nMaximize=" + c.value + "\n");
    IniFile ini(Path());
    ViewerWindowState state;
    ViewerDisplayFlags flags;
    ReadViewerSettings(ini, state, flags);
    EXPECT_EQ(flags.showAtomNames, c.yes) << c.value;
    // The key says whether hydrogens are shown while the flag says whether they are hidden, so
    // Hydrogens=Yes gives false and every other value here gives true.
    EXPECT_EQ(flags.hideHydrogens, !c.yes) << c.value;
    EXPECT_EQ(flags.showBalls, c.yes) << c.value;
    EXPECT_EQ(state.maximized, c.yes) << c.value;
  }
  // The first element spells out std::pair because the list's element type is deduced from it; the
  // bare braces after it convert to that type.
  for (auto [value, central] : {std::pair{"Central", true}, {"central", false}, {"Parallel", false}}) {
    WriteFile(std::string("[Rotasco]\nProjection=") + value + "\n");
    IniFile ini(Path());
    ViewerWindowState state;
    ViewerDisplayFlags flags;
    ReadViewerSettings(ini, state, flags);
    EXPECT_EQ(flags.centralProjection, central) << value;
  }
}

TEST_F(ViewerSettingsTest, SavedWhileMaximisedKeepsTheOlderWindowKeys) {
  WriteFile("[Rotasco]\nMaximize=No\nMinimize=No\nSize=640 480\nPosition=10 20\n");
  IniFile ini(Path());
  ViewerWindowState state;
  // With maximized set, the 1900 and 3 put into the state below must not reach the file: Size
  // stays 640 480 and Position stays 10 20.
  state.maximized = true;
  state.width = 1900;
  state.x = 3;
  ViewerDisplayFlags flags;
  flags.showBalls = true;
  ASSERT_TRUE(WriteViewerSettings(ini, state, flags));
  IniFile again(Path());
  again.SelectGroup("Rotasco");
  EXPECT_EQ(again.Read("Maximize"), "Yes");
  EXPECT_EQ(again.Read("Minimize"), "No");
  EXPECT_EQ(again.Read("Size"), "640 480");
  EXPECT_EQ(again.Read("Position"), "10 20");
  EXPECT_EQ(again.Read("Balls"), "Yes");
  EXPECT_EQ(again.Read("Hydrogens"), "No");  // hidden by default
  EXPECT_EQ(again.Read("Projection"), "Parallel");
  ViewerWindowState read;
  ReadViewerSettings(again, read, flags);
  EXPECT_TRUE(read.maximized);
  // The file still holds a valid Size and Position, but with Maximize=Yes the reader reports
  // neither.
  EXPECT_FALSE(read.hasSize || read.hasPosition);
}

TEST_F(ViewerSettingsTest, AWindowPartlyOffTheScreenComesBackThere) {
  QMainWindow window;
  window.resize(500, 300);
  // Negative coordinates must keep their sign through the text "-20 -30" and back, without being
  // moved onto the screen.
  window.move(-20, -30);
  ViewerWindowState state = WindowStateOf(window);
  EXPECT_EQ(state.x, -20);
  EXPECT_EQ(state.y, -30);
  IniFile ini(Path());
  ASSERT_TRUE(WriteViewerSettings(ini, state, ViewerDisplayFlags()));
  IniFile again(Path());
  again.SelectGroup("Rotasco");
  EXPECT_EQ(again.Read("Position"), "-20 -30");
  EXPECT_EQ(again.Read("Size"), "500 300");

  ViewerWindowState read;
  ViewerDisplayFlags flags;
  ReadViewerSettings(again, read, flags);
  QMainWindow restored;
  ApplyWindowState(restored, read);
  EXPECT_EQ(restored.pos(), QPoint(-20, -30));
  EXPECT_EQ(restored.size(), QSize(500, 300));
}

TEST_F(ViewerSettingsTest, SizeAndPositionThatAreNoNumberPairsAreIgnored) {
  for (const char* value : {"", "640", "640 x", "a 4", "-640 480"}) {
    WriteFile(std::string("[Rotasco]\nSize=") + value + "\nPosition=" + value + "\n");
    IniFile ini(Path());
    ViewerWindowState state;
    ViewerDisplayFlags flags;
    ReadViewerSettings(ini, state, flags);
    EXPECT_FALSE(state.hasSize) << value;
    // "-640 480" is the one value that parses as two numbers: a negative width makes it useless as
    // a size, but a position may be negative.
    EXPECT_EQ(state.hasPosition, std::string(value) == "-640 480") << value;
  }
  // Blanks around and between the numbers are skipped, unlike the blank in " Yes", so this still
  // gives 800 by 600 at 5, 7.
  WriteFile("[Rotasco]\nSize=  800   600 \nPosition= 5 7\n");
  IniFile ini(Path());
  ViewerWindowState state;
  ViewerDisplayFlags flags;
  ReadViewerSettings(ini, state, flags);
  EXPECT_TRUE(state.hasSize && state.hasPosition);
  EXPECT_EQ(state.width, 800);
  EXPECT_EQ(state.height, 600);
  EXPECT_EQ(state.x, 5);
  EXPECT_EQ(state.y, 7);
}

}  // namespace
