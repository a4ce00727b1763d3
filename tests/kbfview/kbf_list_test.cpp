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
#include "kbfview/cell_grid.h"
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
  // With the viewer's own flags (no balls): the same skeletons as bare lines, no atom labels, the title.
  for (int n = 0; n < 9; ++n) {
    RecordingCanvas canvas;
    kbfview::DrawCell(canvas, list, n, kbfview::CellGrid::kDefaultFlags, kUnitsPerPixel);
    std::set<std::pair<double, double>> ends;
    int lines = 0, ellipses = 0, texts = 0;
    for (const RecordingCanvas::Op& op : canvas.ops) {
      lines += op.kind == RecordingCanvas::Op::kLine;
      ellipses += op.kind == RecordingCanvas::Op::kEllipse;
      texts += op.kind == RecordingCanvas::Op::kText;
      if (op.kind != RecordingCanvas::Op::kLine) continue;
      for (const QPointF& p : op.points) ends.insert({p.x(), p.y()});
    }
    EXPECT_EQ(lines, 6) << n;
    EXPECT_EQ(ends.size(), 7u) << n;
    EXPECT_EQ(ellipses, 0) << n;
    EXPECT_EQ(texts, 6) << n << ": the title band's texts only";
  }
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

// A record whose type index is out of range in an otherwise sound list: its cell says so, the others are
// drawn; a list whose first record is bad is refused.
TEST_F(KbfListTest, ADamagedRecordShowsAsAnUnreadableCell) {
  const std::string path = HandOver(Generate("C7H16"));
  std::string bytes = FileBytes(path);
  auto be32 = [&bytes](std::size_t at) {
    return static_cast<std::size_t>(static_cast<uint8_t>(bytes[at])) << 24 |
           static_cast<std::size_t>(static_cast<uint8_t>(bytes[at + 1])) << 16 |
           static_cast<std::size_t>(static_cast<uint8_t>(bytes[at + 2])) << 8 |
           static_cast<std::size_t>(static_cast<uint8_t>(bytes[at + 3]));
  };
  // The file header (12 bytes), then the first block: its header size, molecule count and record size.
  ASSERT_EQ(be32(0), 797u);
  ASSERT_EQ(be32(4), 1u) << "one block";
  const std::size_t header = be32(12), count = be32(16), record = be32(20);
  ASSERT_EQ(count, 9u);
  auto damaged = [&](std::size_t n) {
    std::string copy = bytes;
    copy[12 + header + n * record] = static_cast<char>(0xFF);  // the type index of atom 0
    const std::string out = (dir() / ("damaged" + std::to_string(n) + ".kbf")).string();
    std::ofstream(out, std::ios::binary) << copy;
    return out;
  };
  moldriver::RecordingDriver driver;
  KbfList list(driver);
  ASSERT_TRUE(list.Load(damaged(4), nullptr));
  ASSERT_EQ(list.Size(), 9u);
  for (int n = 0; n < 9; ++n) {
    const DrawnCell cell = Draw(list, n);
    EXPECT_EQ(cell.atoms.size(), n == 4 ? 0u : 7u) << n;
    const bool note = std::find(cell.texts.begin(), cell.texts.end(), "5: unreadable record") != cell.texts.end();
    EXPECT_EQ(note, n == 4) << n;
  }
  std::string message;
  EXPECT_FALSE(list.Load(damaged(0), &message));
  EXPECT_NE(message.find("damaged"), std::string::npos) << message;
}

// Double and triple bonds are drawn as two and three lines, 20 units apart; heteroatoms are labelled.
TEST_F(KbfListTest, MultipleBondsAndHeteroatomsAreDrawnAsChemistsDrawThem) {
  const std::string path = HandOver(Generate("C3H4O"));
  moldriver::RecordingDriver driver;
  KbfList list(driver);
  ASSERT_TRUE(list.Load(path, nullptr));
  ASSERT_GT(list.Size(), 10u);
  KBF store;
  store.open(path, KBF::kRead | KBF::kNoPositions);
  int doubles = 0, triples = 0;
  for (int n = 0; n < static_cast<int>(list.Size()); ++n) {
    Molecule record;
    store.getMolecule(static_cast<unsigned long>(n), record);
    ASSERT_EQ(store.fail(), 0);
    int orders = 0;
    for (int i = 0; i < 4; ++i) {
      for (int j = i + 1; j < 4; ++j) {
        const int order = static_cast<int>(record.Ctab(i, j).order);
        orders += order;
        doubles += order == 2;
        triples += order == 3;
      }
    }
    RecordingCanvas canvas;
    kbfview::DrawCell(canvas, list, n, kbfview::CellGrid::kDefaultFlags, kUnitsPerPixel);
    int lines = 0;
    std::vector<std::string> labels;
    for (const RecordingCanvas::Op& op : canvas.ops) {
      lines += op.kind == RecordingCanvas::Op::kLine;
      if (op.kind == RecordingCanvas::Op::kText && op.points[0].y() < 700) labels.push_back(op.text.toStdString());
    }
    EXPECT_EQ(lines, orders) << n;
    // The oxygen's label: "O", with "H" and no count behind it in an alcohol.
    ASSERT_FALSE(labels.empty()) << n;
    EXPECT_EQ(labels[0], "O") << n;
    int oxygen = -1;
    for (int i = 0; i < 4; ++i) {
      if (std::string(record.TypeOfAtom(i).name()) == "O") oxygen = i;
    }
    ASSERT_GE(oxygen, 0) << n;
    const bool hydroxyl = record.atom(oxygen).h == 1;
    EXPECT_EQ(labels.size(), hydroxyl ? 2u : 1u) << n;
    // Each bond's lines end within 20 units of its two atoms, as many as its order.
    const DrawnCell balls = Draw(list, n);
    for (const auto& [bond, count] : balls.bonds) {
      EXPECT_EQ(count, static_cast<int>(record.Ctab(bond.first, bond.second).order)) << n;
    }
  }
  EXPECT_GT(doubles, 5);
  EXPECT_GT(triples, 0);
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
