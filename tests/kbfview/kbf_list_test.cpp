// The list viewer's reading and drawing of hand-over files, as the workbench writes them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "gui/recording_canvas.h"
#include "gui/structure_drawer.h"
#include "kbf/kbf.h"
#include "kbfview/cell_drawing.h"
#include "kbfview/kbf_list.h"
#include "kbfview_fixture.h"
#include "moldriver/recording_driver.h"

namespace {

using kbfview::KbfList;
using kbfview_testing::DrawnCell;
using kbfview_testing::FileBytes;
using kbfview_testing::ReadCell;

constexpr double kUnitsPerPixel = 7.0;

DrawnCell Draw(KbfList& list, int cell) {
  RecordingCanvas canvas;
  kbfview::DrawCell(canvas, list, cell, StructureDrawer::kDefaultFlags, kUnitsPerPixel);
  return ReadCell(canvas);
}

// The sorted degrees of a drawn skeleton.
std::vector<int> Degrees(const DrawnCell& cell) {
  std::vector<int> degree(cell.atoms.size(), 0);
  for (const auto& [bond, lines] : cell.bonds) {
    ++degree[static_cast<std::size_t>(bond.first)];
    ++degree[static_cast<std::size_t>(bond.second)];
  }
  std::sort(degree.begin(), degree.end());
  return degree;
}

// True while some file descriptor of this process refers to the file.
bool HeldOpen(const std::string& path) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    std::error_code e;
    if (std::filesystem::equivalent(std::filesystem::read_symlink(entry.path(), e), path, e)) return true;
  }
  return false;
}

class KbfListTest : public kbfview_testing::HandoverTest {};

// The nine heptanes come in file order, numbered from 1, each with its formula and the skeleton of its
// record; together they are the nine heptanes of chemistry, told apart here by their degree sequences.
TEST_F(KbfListTest, TheNineHeptanesAreDrawnInFileOrderWithTheirSkeletons) {
  const std::string path = HandOver(Generate("C7H16"));
  moldriver::RecordingDriver driver;
  KbfList list(driver);
  std::string message;
  ASSERT_TRUE(list.Load(path, &message)) << message;
  ASSERT_EQ(list.Size(), 9u);

  KBF store;
  store.open(path, KBF::kRead | KBF::kNoPositions);
  std::multiset<std::vector<int>> degrees;
  for (int n = 0; n < 9; ++n) {
    const DrawnCell cell = Draw(list, n);
    ASSERT_EQ(cell.atoms.size(), 7u) << n;
    EXPECT_EQ(cell.bonds.size(), 6u) << n;
    for (const auto& [bond, lines] : cell.bonds) EXPECT_EQ(lines, 1) << n;
    // The title band: formula C7H16, then the empty name, then the number.
    const std::vector<std::string> title(cell.texts.end() - 6, cell.texts.end());
    EXPECT_EQ(title, (std::vector<std::string>{"C", "7", "H", "16", "", std::to_string(n + 1)})) << n;
    // The drawn skeleton is the record's, atom by atom in the drawing's order.
    Molecule record;
    store.getMolecule(static_cast<unsigned long>(n), record);
    ASSERT_EQ(store.fail(), 0);
    for (int i = 0; i < 7; ++i) {
      for (int j = i + 1; j < 7; ++j) {
        EXPECT_EQ(cell.bonds.count({i, j}), record.Ctab(i, j).order > 0 ? 1u : 0u) << n << ": " << i << "-" << j;
      }
    }
    degrees.insert(Degrees(cell));
  }
  // n-heptane; 2- and 3-methylhexane and 3-ethylpentane; 2,2- and 3,3-dimethylpentane; 2,3- and
  // 2,4-dimethylpentane; 2,2,3-trimethylbutane.
  const std::multiset<std::vector<int>> heptanes = {
      {1, 1, 2, 2, 2, 2, 2}, {1, 1, 1, 2, 2, 2, 3}, {1, 1, 1, 2, 2, 2, 3}, {1, 1, 1, 2, 2, 2, 3},
      {1, 1, 1, 1, 2, 2, 4}, {1, 1, 1, 1, 2, 2, 4}, {1, 1, 1, 1, 2, 3, 3}, {1, 1, 1, 1, 2, 3, 3},
      {1, 1, 1, 1, 1, 3, 4}};
  EXPECT_EQ(degrees, heptanes);
  // Every record was laid out once, and no atoms overlap in a cell.
  EXPECT_EQ(driver.Calls().size(), 9u);
  for (int n = 0; n < 9; ++n) {
    const DrawnCell cell = Draw(list, n);
    for (std::size_t i = 0; i < cell.atoms.size(); ++i) {
      for (std::size_t j = i + 1; j < cell.atoms.size(); ++j) {
        EXPECT_GT(std::hypot(cell.atoms[i].x() - cell.atoms[j].x(), cell.atoms[i].y() - cell.atoms[j].y()), 60.0)
            << n << ": " << i << ", " << j;
      }
    }
  }
}

// A ranked hand-over names each structure by its match: the name stands in the cell's title band.
TEST_F(KbfListTest, RankedListsShowTheMatchAsTheName) {
  const std::vector<KarvenSession::Structure> structures = Generate("C5H12");
  ASSERT_EQ(structures.size(), 3u);
  const std::vector<structure_handover::Item> items = {
      {structures[2].get(), 1.25f}, {structures[0].get(), 7.5f}, {structures[1].get(), 60.0f}};
  ASSERT_EQ(structure_handover::View(items, true, launcher_), "");
  moldriver::RecordingDriver driver;
  KbfList list(driver);
  ASSERT_TRUE(list.Load(ms_paths.tmp_kbf_file, nullptr));
  ASSERT_EQ(list.Size(), 3u);
  const char* names[] = {"98.750", "92.500", "40.000"};
  for (int n = 0; n < 3; ++n) {
    const DrawnCell cell = Draw(list, n);
    const std::vector<std::string> title(cell.texts.end() - 6, cell.texts.end());
    EXPECT_EQ(title, (std::vector<std::string>{"C", "5", "H", "12", names[n], std::to_string(n + 1)})) << n;
  }
}

// The file is read whole and closed: the workbench may delete and rewrite it while the cells stay.
TEST_F(KbfListTest, TheFileIsClosedAfterLoadingAndMayBeRewritten) {
  const std::string path = HandOver(Generate("C7H16"));
  moldriver::RecordingDriver driver;
  KbfList list(driver);
  ASSERT_TRUE(list.Load(path, nullptr));
  EXPECT_FALSE(HeldOpen(path));
  const DrawnCell before = Draw(list, 4);
  ASSERT_TRUE(std::filesystem::remove(path));
  HandOver(Generate("C4H10"));
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(list.Size(), 9u);
  for (int n = 0; n < 9; ++n) EXPECT_EQ(Draw(list, n).atoms.size(), 7u) << n;
  const DrawnCell after = Draw(list, 4);
  EXPECT_EQ(after.atoms, before.atoms);
  EXPECT_EQ(after.bonds, before.bonds);
  // A record laid out before stays as it was, one never shown is read from the copy in memory.
  KbfList again(driver);
  ASSERT_TRUE(again.Load(path, nullptr));
  EXPECT_EQ(again.Size(), 2u);
}

// Files that are no KBF list: a message with the store's reason, an empty list.
TEST_F(KbfListTest, FilesThatAreNoListGiveAMessageAndAnEmptyList) {
  const std::string good = FileBytes(HandOver(Generate("C7H16")));
  ASSERT_GT(good.size(), 100u);
  const struct {
    const char* name;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"text.kbf", "C7H16\nnot a molecule list\n", "no KBF molecule list"},
      {"empty.kbf", "", "empty"},
      {"short.kbf", good.substr(0, good.size() / 2), "damaged"},
      {"header.kbf", good.substr(0, 10), "damaged"},
      {"short text.kbf", "C7H16\n", "no KBF molecule list"},
  };
  moldriver::RecordingDriver driver;
  for (const auto& c : cases) {
    const std::string path = (dir() / c.name).string();
    std::ofstream(path, std::ios::binary) << c.bytes;
    KbfList list(driver);
    std::string message;
    EXPECT_FALSE(list.Load(path, &message)) << c.name;
    EXPECT_EQ(list.Size(), 0u) << c.name;
    EXPECT_NE(message.find(path), std::string::npos) << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << c.name << ": " << message;
    EXPECT_EQ(list.Cell(0), nullptr);
  }
  KbfList list(driver);
  std::string message;
  EXPECT_FALSE(list.Load((dir() / "missing.kbf").string(), &message));
  EXPECT_NE(message.find("cannot be opened"), std::string::npos) << message;
  EXPECT_FALSE(list.Load(dir().string(), &message));
  EXPECT_NE(message.find("a folder"), std::string::npos) << message;
  EXPECT_TRUE(driver.Calls().empty());
}

}  // namespace
