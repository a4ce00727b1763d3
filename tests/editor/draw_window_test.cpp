// The drawing square driven by mouse events as the platform delivers them (QTest, offscreen).
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "editor/atom_entry.h"
#include "editor/draw_window.h"
#include "editor/message_texts.h"
#include "gui/user_messages.h"

namespace {

// 701 pixels: 20 logical units a pixel, every pixel centre an integral point of the square.
constexpr int kPixels = 701;

// Fixture that shows a drawing window and clicks on it in logical coordinates. Members are built
// in the order of declaration, so messages exists before the window receives its address and is
// destroyed after it.
struct DrawWindowTest : testing::Test {
  RecordingUserMessages messages;
  DrawWindow window{nullptr, &messages, nullptr};
  std::string entry = "C         4";

  void SetUp() override {
    window.resize(kPixels, kPixels);
    // The link reads entry when it is called, so a test picks the next atom by assigning entry
    // between clicks. A refused entry puts its message into the same recorder that the window
    // uses.
    window.SetAtomEntryLink([this] {
      static const std::vector<std::string> entries = atom_entry::BuiltInEntries();
      const atom_entry::Checked c = atom_entry::CheckEntry(entry, entries);
      if (!c.message.empty()) messages.Message(c.message);
      return DrawWindow::AtomEntry{c.name, c.valence};
    });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  // Takes logical units from -7000 to 7000 with y up and gives widget pixels with y down. One
  // pixel covers 20 units, so a test position is only as exact as that.
  QPoint Pixel(double x, double y) const { return window.ToPixel(QPointF(x, y)); }
  void Left(double x, double y) { QTest::mouseClick(&window, Qt::LeftButton, {}, Pixel(x, y)); }
  void Right(double x, double y) { QTest::mouseClick(&window, Qt::RightButton, {}, Pixel(x, y)); }
  // Presses on (x0, y0), moves the pointer to (vx, vy), then to (x1, y1), and releases there.
  void Drag(double x0, double y0, double vx, double vy, double x1, double y1) {
    // The stop at (vx, vy) lets a test lead the pointer away from the atom before the release
    // point is reached.
    QTest::mousePress(&window, Qt::LeftButton, {}, Pixel(x0, y0));
    QTest::mouseMove(&window, Pixel(vx, vy));
    QTest::mouseMove(&window, Pixel(x1, y1));
    QTest::mouseRelease(&window, Qt::LeftButton, {}, Pixel(x1, y1));
  }
  const EditModel& model() const { return window.model(); }
  ModelPoint At(int i) const { return model().AtomPosition(i); }
};

TEST_F(DrawWindowTest, PixelCentresMapOntoTheSquareWithYUp) {
  EXPECT_EQ(window.ToLogical(QPoint(0, 0)), QPointF(-7000, 7000));
  EXPECT_EQ(window.ToLogical(QPoint(kPixels - 1, kPixels - 1)), QPointF(7000, -7000));
  EXPECT_EQ(window.ToLogical(QPoint(350, 350)), QPointF(0, 0));
  // x is (2000 + 7000) / 20 = 450, and y counts from the top, (7000 + 3000) / 20 = 500.
  EXPECT_EQ(Pixel(2000, -3000), QPoint(450, 500));
}

TEST_F(DrawWindowTest, ThreeClicksAndTheFirstAtomCloseARingAndAFifthEndsTheChain) {
  Left(-2000, -1000);
  Left(2000, -1000);
  Left(0, 2000);
  ASSERT_EQ(model().AtomCount(), 3);
  // Each new atom is bonded to the chain's start and then becomes the start itself, so after three
  // clicks it is atom 2.
  EXPECT_EQ(window.ChainStart(), 2);
  EXPECT_TRUE(window.BandActive());
  EXPECT_EQ(model().Bond(0, 2), 0) << "the ring is still open";
  Left(-1950, -1020);  // on the first atom, within its circle
  EXPECT_EQ(model().AtomCount(), 3) << "no new atom on an atom";
  EXPECT_EQ(model().Bond(0, 1), 1);
  EXPECT_EQ(model().Bond(1, 2), 1);
  EXPECT_EQ(model().Bond(2, 0), 1);
  EXPECT_EQ(window.ChainStart(), 0);
  EXPECT_TRUE(window.BandActive());
  EXPECT_EQ(window.BandStart(), QPointF(-2000, -1000)) << "the band starts at the atom, not at the click";
  // A click on the atom where the chain starts ends the chain and adds neither an atom nor a bond.
  Left(-2000, -1000);
  EXPECT_EQ(window.ChainStart(), -1);
  EXPECT_FALSE(window.BandActive());
  EXPECT_EQ(model().AtomCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(model().BondSum(i), 2);
}

TEST_F(DrawWindowTest, TheBandFollowsThePointerWhileAChainIsOpen) {
  Left(0, 0);
  // No button is held here: an open chain is enough for the band to follow the pointer.
  QTest::mouseMove(&window, Pixel(3000, 1000));
  EXPECT_EQ(window.BandStart(), QPointF(0, 0));
  EXPECT_EQ(window.BandEnd(), QPointF(3000, 1000));
}

TEST_F(DrawWindowTest, LeftClickOnABondRaisesItsOrderAndRightClickLowersItToNothing) {
  Left(-2000, 0);
  Left(2000, 0);
  // The chain has to be closed first, or the next click would be taken as its continuation and not
  // as a click on the bond.
  Left(2000, 0);  // ends the chain
  ASSERT_EQ(model().Bond(0, 1), 1);
  Left(0, 60);  // on the bond, off its line by 60
  EXPECT_EQ(model().Bond(0, 1), 2);
  // This click and the next raise the order from 2 to 4, which uses up all four valences of both
  // carbons.
  Left(0, -60);
  Left(0, 0);
  EXPECT_EQ(model().Bond(0, 1), 4);
  Left(0, 0);
  EXPECT_EQ(model().Bond(0, 1), 4) << "a fifth bond between two carbons is refused";
  EXPECT_EQ(messages.entries.back().kind, RecordingUserMessages::Entry::kBeep);
  for (int expected : {3, 2, 1, 0}) {
    Right(0, 0);
    EXPECT_EQ(model().Bond(0, 1), expected);
  }
  EXPECT_EQ(model().AtomCount(), 2) << "the atoms stay";
  Right(0, 0);
  EXPECT_EQ(model().AtomCount(), 2) << "a right click on empty space does nothing";
  EXPECT_EQ(model().Bond(0, 1), 0);
}

TEST_F(DrawWindowTest, RightClickDeletesAnAtomWithItsHydrogenAndFreeValenceAndTheChainGoesOn) {
  Left(-3000, 0);  // 0
  entry = "H         1";
  Left(-3000, 2000);  // 1: H on atom 0
  Left(-3000, 2000);  // ends the chain
  entry = "FV        1";
  Left(-3000, -2000);  // 2
  // With the chain open at the free valence, a click on atom 0 bonds the two without a new atom
  // and moves the chain's start to atom 0.
  Left(-3000, 0);      // bonds FV to atom 0, chain at 0
  Left(-3000, 0);      // ends it
  entry = "C         4";
  Left(-3000, 0);  // chain from atom 0
  Left(0, 0);      // 3
  Left(3000, 0);   // 4, the chain's start now
  ASSERT_EQ(model().AtomCount(), 5);
  ASSERT_EQ(model().Bond(0, 1), 1);
  ASSERT_EQ(model().Bond(0, 2), 1);
  ASSERT_EQ(window.ChainStart(), 4);
  // Atoms 0, 1 and 2 vanish together and the later ones move down: 3 becomes 0 and 4 becomes 1.
  // The chain's start has to be renumbered in the same way, from 4 to 1.
  Right(-3000, 0);
  ASSERT_EQ(model().AtomCount(), 2) << "the carbon went with its hydrogen and its free valence";
  EXPECT_EQ(At(0), (ModelPoint{0, 0}));
  EXPECT_EQ(At(1), (ModelPoint{3000, 0}));
  EXPECT_EQ(model().Bond(0, 1), 1);
  EXPECT_EQ(window.ChainStart(), 1) << "the chain still starts at the atom at (3000, 0)";
  EXPECT_TRUE(window.BandActive());
  Left(3000, 3000);
  EXPECT_EQ(model().Bond(1, 2), 1) << "the chain went on from its atom";
  // Deleting the chain's own start ends the chain.
  Right(3000, 3000);
  EXPECT_EQ(window.ChainStart(), -1);
  EXPECT_FALSE(window.BandActive());
}

TEST_F(DrawWindowTest, DraggingAnAtomFarEnoughMovesItAndAReleaseNearAnythingLeavesIt) {
  Left(-3000, 0);
  Left(3000, 0);
  Left(3000, 0);  // two bonded atoms, no chain
  // The rows build on each other, since every drag starts where the last successful one left the
  // atom. After the first row the bond runs from (-3000, 3000) to (3000, 0), which puts (0, 1500)
  // exactly on its middle.
  struct Case {
    double to_x, to_y;
    bool moves;
    const char* what;
  } cases[] = {
      {-3000, 3000, true, "far from everything"},
      {-3000, 3140, false, "within 200 of its old place"},
      {3050, 0, false, "on the other atom"},
      {0, 1500, false, "on the bond"},
      {-4000, -2000, true, "far from everything again"},
  };
  double from_x = -3000, from_y = 0;
  for (const Case& c : cases) {
    // Out over empty space first, so that the move starts, unless the release is to stay near the atom.
    const bool near = std::hypot(c.to_x - from_x, c.to_y - from_y) < DrawWindow::kMoveDistance;
    // A far target is reached by way of (0, 6000). For a near one the stop is the target itself,
    // so the pointer never leaves the neighbourhood of the old place.
    Drag(from_x, from_y, near ? c.to_x : 0, near ? c.to_y : 6000, c.to_x, c.to_y);
    const ModelPoint expected = c.moves ? ModelPoint{int(c.to_x), int(c.to_y)} : ModelPoint{int(from_x), int(from_y)};
    EXPECT_EQ(At(0), expected) << c.what;
    EXPECT_EQ(At(1), (ModelPoint{3000, 0})) << c.what;
    EXPECT_FALSE(window.Moving()) << c.what;
    // A refused move leaves the start as it was, which keeps the next row's drag on the atom.
    if (c.moves) from_x = c.to_x, from_y = c.to_y;
  }
  EXPECT_EQ(model().Bond(0, 1), 1);
  EXPECT_EQ(window.ChainStart(), -1) << "a drag ends the chain";
}

TEST_F(DrawWindowTest, SnappingPlacesClicksOnTheGridByTheIntegerFormula) {
  window.SetGrid(20, 20);
  // Snapping does not depend on the grid being visible.
  window.ShowGrid(false);
  window.SetSnap(true);
  EXPECT_EQ(window.GridCellsX(), 21);
  Left(10, 10);
  Left(-7000, -7000);
  ASSERT_EQ(model().AtomCount(), 2);
  // The step is 14000 div 21 = 666. For 10 the formula gives (10 + 333 + 7000) div 666 = 11, and
  // 11 * 666 - 7000 = 326.
  EXPECT_EQ(At(0), (ModelPoint{326, 326}));
  EXPECT_EQ(At(1), (ModelPoint{-7000, -7000}));
  // The drawn grid point beside the snap target.
  EXPECT_EQ(DrawWindow::GridPosition(11, 21), 333);
  // A table of the formula v' = step * ((v + step div 2 + 7000) div step) - 7000 with step = 666.
  struct Case {
    // The pair -6668 and -6667 straddles a switch between cells: 665 div 666 is 0 and 666 div 666
    // is 1. At the upper edge 6999 lands on cell 21, at 6986, because 21 * 666 is 13986 and not
    // 14000.
    int v, snapped;
  } cases[] = {{0, 326}, {332, 326}, {-340, -340}, {6999, 6986}, {-6668, -7000}, {-6667, -6334}};
  for (const Case& c : cases) {
    EXPECT_EQ(window.SnapToGrid(QPointF(c.v, c.v)), QPointF(c.snapped, c.snapped)) << c.v;
  }
}

TEST_F(DrawWindowTest, AnInvalidEntryBlocksTheClickAndAnyClickClearsTheUnchangedFlag) {
  EXPECT_TRUE(window.Unchanged());
  entry = "  ";
  Left(0, 0);
  // The text comes from the link's own check. The window gets an empty name with an invalid
  // valence and places nothing.
  EXPECT_EQ(testing_support::MessageTexts(messages), std::vector<std::string>{"Name of atom missing"});
  EXPECT_EQ(model().AtomCount(), 0);
  EXPECT_FALSE(window.Unchanged()) << "even a click that changed nothing";
  window.Reset();
  EXPECT_TRUE(window.Unchanged());
  entry = "C         4";
  // After Reset the drawing is empty, so this right click has nothing to delete and still clears
  // the flag.
  Right(0, 0);
  EXPECT_FALSE(window.Unchanged());
}

}  // namespace
