/*
 * Checks how ViewerStart turns file names into calls on its ViewerFileTarget and how it treats
 * names handed over by another start. OnUserEvent acts on one name at once, choosing between
 * optimising and displaying. OnAppEvent takes a list separated by line feeds, holds its first name
 * until LoopStarted and posts directly after that. The fixture only records what is posted and
 * does not feed it back to OnUserEvent, so the two halves are tested apart.
 */
#include "viewer/viewer_start.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gui/user_messages.h"
#include "kbf/kbf.h"
#include "support/temp_dir_test.h"
#include "viewer/viewer_app.h"

namespace {

// Both kinds of call go into one list, so the tests check their order as well as their arguments.
// The number at the end of a display entry is the file kind: 1 for KBF lists, 2 for MDL files.
struct RecordingTarget : ViewerFileTarget {
  std::vector<std::string> calls;
  int OptimizeKbfFile(const std::string& path) override {
    calls.push_back("optimize " + path);
    return 0;
  }
  int DisplayFile(const std::string& path, int kind) override {
    calls.push_back("display " + path + " " + std::to_string(kind));
    return 0;
  }
};

class ViewerStartTest : public testing_support::TempDirTest {
 protected:
  // A KBF list of one methane with the given stored energy.
  std::string Methane(const std::string& name, float energy) {
    Molecule m;
    // The three sizes match the counts set next: two atom types, one atom and four hydrogens.
    m.allocate(2, 1, 4);
    m.setTypeC(2);
    m.setAtomC(1);
    m.setHC(4);
    m.atomType(0).set("C", 4, 0, 1);
    m.atomType(1).set("H", 1, 0, 4);
    m.clearCtab();
    m.atom(0).set(0, 4, 0);
    m.init3D();
    // The points lie in a row at x = 0, 1, 2 and 3, which is no real methane shape; the tests
    // depend only on the stored energy.
    for (int k = 0; k < 4; ++k) m.HFV3D(k).set(static_cast<float>(k), 1, 0);
    m.setEnergy(energy);
    std::string path = (dir() / name).string();
    KBF kbf;
    kbf.open(path, KBF::kCreate | KBF::k3D);
    kbf.addMolecule(m);
    kbf.close();
    // An ASSERT cannot stand here, because it returns without a value and this function returns a
    // string.
    EXPECT_EQ(kbf.fail(), 0);
    return path;
  }

  RecordingTarget target;
  RecordingUserMessages messages;
  std::vector<std::string> posted;
  // Declared last because its initialiser uses the members above: they are constructed before it
  // and destroyed after it.
  ViewerStart start{target, messages, [this](const std::string& name) { posted.push_back(name); }};
};

TEST_F(ViewerStartTest, TheStoredEnergyChoosesOptimisationOrDisplay) {
  std::string unplaced = Methane("unplaced.kbf", -1.0f);
  std::string placed = Methane("placed.kbf", 12.5f);
  std::string zero = Methane("zero.kbf", 0.0f);
  std::string broken = (dir() / "broken.kbf").string();
  std::ofstream(broken, std::ios::binary) << "no molecule list";
  EXPECT_FLOAT_EQ(ReadStoredEnergy(unplaced), -1.0f);
  EXPECT_FLOAT_EQ(ReadStoredEnergy(placed), 12.5f);
  // A file that is no KBF list reads as energy 0, the same as a stored zero, and so falls on the
  // display side.
  EXPECT_FLOAT_EQ(ReadStoredEnergy(broken), 0.0f);
  for (const std::string& p : {unplaced, placed, zero, broken, (dir() / "missing.kbf").string()}) {
    start.OnUserEvent(p);
  }
  // Of the five names only the one with energy -1 is optimised; 0, 12.5, the unreadable file and
  // the missing one are all displayed as kind 1, without a message.
  EXPECT_EQ(target.calls, (std::vector<std::string>{"optimize " + unplaced, "display " + placed + " 1",
                                                    "display " + zero + " 1", "display " + broken + " 1",
                                                    "display " + (dir() / "missing.kbf").string() + " 1"}));
  EXPECT_TRUE(messages.entries.empty());
}

TEST_F(ViewerStartTest, MdlFilesAreShownByTheirNameWhateverTheirCase) {
  // The names are not created as files, so the kind can come only from the extension. In
  // "dir.kbf/c.Mol" the folder's own ending must not count.
  for (const char* name : {"a.sdf", "b.SDF", "dir.kbf/c.Mol", "d.sd"}) start.OnUserEvent(name);
  // Only the last extension decides, so "e.sdf.kbf" is kind 1, and "sdf" without a dot has no
  // extension at all.
  start.OnUserEvent("e.sdf.kbf");
  start.OnUserEvent("sdf");
  EXPECT_EQ(target.calls, (std::vector<std::string>{"display a.sdf 2", "display b.SDF 2", "display dir.kbf/c.Mol 2",
                                                    "display d.sd 2", "display e.sdf.kbf 1", "display sdf 1"}));
}

TEST_F(ViewerStartTest, OnlyTheFirstNameOfAHandOverIsOpened) {
  start.OnAppEvent("first.kbf\nsecond.kbf\nthird.sdf");
  EXPECT_EQ(start.startFile(), "first.kbf");
  EXPECT_TRUE(posted.empty()) << "before the loop runs nothing is posted";
  start.LoopStarted();
  EXPECT_EQ(posted, std::vector<std::string>{"first.kbf"});
  // The loop is running now, so the name is posted at once. The list begins with an empty name,
  // which is skipped in favour of "later.kbf".
  start.OnAppEvent("\nlater.kbf\nmore.kbf\n");
  EXPECT_EQ(posted, (std::vector<std::string>{"first.kbf", "later.kbf"}));
  EXPECT_TRUE(messages.entries.empty());
}

TEST_F(ViewerStartTest, AHandOverWithoutNamesSaysSo) {
  for (const char* names : {"", "\n", "\n\n"}) {
    // Fresh messages for each case, so that the count of one below belongs to this hand-over
    // alone.
    RecordingUserMessages said;
    ViewerStart s(target, said, [this](const std::string& name) { posted.push_back(name); });
    s.OnAppEvent("old.kbf");
    // A hand-over without names also drops the pending "old.kbf", which is why LoopStarted has
    // nothing to post.
    s.OnAppEvent(names);
    EXPECT_EQ(s.startFile(), "");
    ASSERT_EQ(said.entries.size(), 1u);
    EXPECT_EQ(said.entries[0].text, "No input file!");
    s.LoopStarted();
  }
  EXPECT_TRUE(posted.empty());
  EXPECT_TRUE(target.calls.empty());
}

TEST(ViewerProgramFolder, IsTheFolderOfTheRunningExecutable) {
  std::string folder = ViewerProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  // Compares the files themselves and not the path texts, so links in the path do no harm. The
  // test binary must be called test_viewer for this to hold.
  EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::path(folder) / "test_viewer",
                                          std::filesystem::read_symlink("/proc/self/exe")));
}

}  // namespace
