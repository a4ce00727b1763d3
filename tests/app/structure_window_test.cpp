/*
 * Checks how a structure is fitted into a window, painted, and picked and dragged with the mouse.
 * Tests of the drawing logic paint a StructurePicture onto a recording canvas and read the
 * operations; tests of the window render an image or send mouse events. Fitting overwrites the
 * atoms' coordinates: they start in layout units and become pixels in InitGeometry or at the
 * window's first paint. Tests that paint a bare picture without fitting therefore place the atoms
 * in pixels from the start. Colours and symbols depend on the global element table, which the
 * fixture loads.
 */
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "app/molecule_window.h"
#include "app/structure_picture.h"
#include "app_fixture.h"
#include "gui/recording_canvas.h"
#include "gui/user_messages.h"
#include "kernel/molecule/molecule.h"
#include "kernel/substructure/substr_inp.h"
#include "molgraph/atom.h"
#include "molgraph/atom_type.h"
#include "molgraph/bond_type.h"
#include "spectra/program_tables.h"

namespace {

using app_testing::AppTest;
using karven4::AtomTypeMulti;
using karven4::AtomTypeStd;
using karven4::BondType;
using Op = RecordingCanvas::Op;

// Fills the global element table before each test and leaves an empty one behind, so that no later
// test depends on what was loaded here.
class StructureWindowTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    std::ifstream in(std::string(KARVEN_SOURCE_DATA) + "/bin/organic11.cei", std::ios::binary);
    program_elements = ChElemSet();
    in >> program_elements;
    // Stops a test at once when the table could not be read: after a fatal failure in SetUp, the
    // test body does not run.
    ASSERT_TRUE(program_elements.IsValid());
  }
  void TearDown() override {
    program_elements = ChElemSet();
    AppTest::TearDown();
  }

  // Adds an atom of the type at the layout coordinate (x, y).
  static int Add(StructurePicture& p, const karven4::AtomType& type, double x, double y) {
    // Indices count from 0 in the order of the calls, and the tests rely on this when they name
    // atoms by number.
    const int i = p.structure.AddAtom(type);
    p.structure.SetCoord2D(i, {x, y});
    return i;
  }

  // Paints onto a fresh canvas on each call, so a changed setting such as showHydrogens shows in
  // the next result.
  static std::vector<Op> Lines(const StructurePicture& p) {
    RecordingCanvas canvas;
    p.Paint(canvas);
    std::vector<Op> lines;
    for (const Op& op : canvas.ops)
      if (op.kind == Op::kLine) lines.push_back(op);
    return lines;
  }
};

TEST_F(StructureWindowTest, EmptyStructurePaintsGrey) {
  MoleculeWindow window(nullptr);
  window.resize(120, 100);
  const QImage image = window.Render();
  // The image is 6 pixels smaller than the window in both directions. The loop asserts instead of
  // expecting, so a wrong background gives one failure and not up to 114 * 94 of them.
  ASSERT_EQ(image.size(), QSize(114, 94));
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ASSERT_EQ(image.pixel(x, y), qRgb(192, 192, 192)) << x << "," << y;
  window.picture().Rearrange();  // no layout without atoms, and no failure
  EXPECT_EQ(window.picture().structure.AtomCount(), 0);
}

// All atoms share y = 7.5, so there is no height to scale by, and they must land on the top edge
// at 10. Across, 3 to 6 is stretched over 10 to 184, which puts atom 1 at 10 + 174 / 3 = 68.
TEST_F(StructureWindowTest, HorizontalChainLiesOnTheTopEdgeStretchedAcross) {
  StructurePicture p;
  for (int i = 0; i < 4; ++i) Add(p, AtomTypeStd("C", 0, 0), 3.0 + i, 7.5);
  p.InitGeometry(200, 150);
  EXPECT_EQ(p.drawRect().left(), 10);
  EXPECT_EQ(p.drawRect().right(), 184);
  for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(p.structure.GetCoord2D(i).y, 10.0) << i;
  EXPECT_DOUBLE_EQ(p.structure.GetCoord2D(0).x, 10.0);
  EXPECT_DOUBLE_EQ(p.structure.GetCoord2D(3).x, 184.0);
  EXPECT_DOUBLE_EQ(p.structure.GetCoord2D(1).x, 10.0 + 174.0 / 3.0);
}

TEST_F(StructureWindowTest, FitDoesNotInvertY) {
  StructurePicture p;
  Add(p, AtomTypeStd("C", 0, 0), 0, 0);
  Add(p, AtomTypeStd("O", 0, 0), 1, 2);  // higher in the layout's frame
  p.InitGeometry(120, 120);
  // (120 - 16) is the bottom of the drawing area: the larger y goes down, the layout's picture mirrored.
  EXPECT_DOUBLE_EQ(p.structure.GetCoord2D(1).y, 104.0);
  EXPECT_DOUBLE_EQ(p.structure.GetCoord2D(0).y, 10.0);
}

TEST_F(StructureWindowTest, DragEndingOutsideLeavesTheAtomAtItsLastPlaceInside) {
  MoleculeWindow window(nullptr);
  StructurePicture& p = window.picture();
  Add(p, AtomTypeStd("C", 0, 0), 0, 0);
  Add(p, AtomTypeStd("C", 0, 0), 1, 1);
  window.resize(200, 200);
  window.show();
  // The fit happens at the first paint, so the mouse events have to wait for it; before that the
  // atoms are still at (0, 0) and (1, 1).
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ASSERT_DOUBLE_EQ(p.structure.GetCoord2D(0).x, 10.0);  // the first paint fitted the structure
  // Atom 0 now lies at (10, 10), so a press one pixel away still picks it up.
  QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, QPoint(11, 11));
  EXPECT_EQ(p.dragAtom(), 0);
  QTest::mouseMove(&window, QPoint(60, 70));
  QTest::mouseMove(&window, QPoint(190, 70));  // beyond the drawing area (its right edge is 184)
  // The release lies outside too: it ends the drag but must not move the atom, which stays at (60,
  // 70) from the first move.
  QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, QPoint(195, 196));
  EXPECT_EQ(p.dragAtom(), -1);
  EXPECT_DOUBLE_EQ(p.structure.GetCoord2D(0).x, 60.0);
  EXPECT_DOUBLE_EQ(p.structure.GetCoord2D(0).y, 70.0);
  // Atom 1 has not moved, and atom 0 was not drawn back to the left edge at 10, so repainting
  // during a drag does not fit the structure again.
  EXPECT_DOUBLE_EQ(p.structure.GetCoord2D(1).x, 184.0);
}

TEST_F(StructureWindowTest, OverlappingAtomsPickTheLowerIndexAndHiddenHydrogensNone) {
  StructurePicture p;
  Add(p, AtomTypeStd("H", 0, 0), 50, 50);
  Add(p, AtomTypeStd("C", 0, 0), 51, 50);
  Add(p, AtomTypeStd("O", 0, 0), 50, 51);
  p.structure.AddBond(0, 1, BondType(BondType::kSingle));
  p.structure.AddBond(1, 2, BondType(BondType::kDouble));
  // The hit square spans x - 2 .. x + 2 (right edge x + 3 excluded).
  EXPECT_EQ(p.AtomAt(QPoint(50, 50)), 1);  // the hydrogen is hidden
  // The carbon's square covers x 49 to 53 and y 48 to 52, the oxygen's x 48 to 52 and y 49 to 53.
  // So (53, 52) is in the carbon's alone, (53, 53) in neither, and (48, 53) in the oxygen's alone.
  EXPECT_EQ(p.AtomAt(QPoint(53, 52)), 1);
  EXPECT_EQ(p.AtomAt(QPoint(53, 53)), -1);
  EXPECT_EQ(p.AtomAt(QPoint(54, 50)), -1);
  EXPECT_EQ(p.AtomAt(QPoint(48, 53)), 2);
  EXPECT_EQ(Lines(p).size(), 2u);  // the double bond only
  p.showHydrogens = true;
  EXPECT_EQ(p.AtomAt(QPoint(50, 50)), 0);
  // The bond to the hydrogen, now visible, adds one line to the two of the double bond.
  EXPECT_EQ(Lines(p).size(), 3u);
}

TEST_F(StructureWindowTest, BondLinesByValue) {
  struct Case {
    int value;
    int solid, dotted;
  };
  // A multiplicity-4 bond of a generated molecule arrives as value 3: one solid and one dotted line.
  const Case cases[] = {{1, 1, 0}, {2, 2, 0}, {3, 1, 1}, {4, 3, 0}, {5, 1, 2}, {6, 2, 1}, {7, 1, 2}};
  for (const Case& c : cases) {
    StructurePicture p;
    Add(p, AtomTypeStd("C", 0, 0), 20, 40);
    Add(p, AtomTypeStd("C", 0, 0), 80, 40);
    p.structure.AddBond(0, 1, BondType(c.value));
    int solid = 0, dotted = 0;
    // The conditional picks which counter goes up, so each line counts once: value 6 must give two
    // solid lines and one dotted.
    for (const Op& op : Lines(p)) {
      (op.pen.style == Qt::DotLine ? dotted : solid)++;
      // Horizontal bond: the side lines lie 1 or 2 pixels above or below.
      EXPECT_EQ(op.points[0].y(), op.points[1].y());
    }
    EXPECT_EQ(solid, c.solid) << c.value;
    EXPECT_EQ(dotted, c.dotted) << c.value;
  }
}

// The flag decides whether the symbol is written; a charge is written either way, so an uncharged
// atom without its symbol gives an empty text. A charge of one is a bare sign, while a larger one
// has its number, set off by a comma if a symbol stands before it. Alternatives in a multiple type
// are joined by a slash, each with its own charge.
TEST_F(StructureWindowTest, ElementTexts) {
  AtomTypeMulti cn;
  cn.Append(karven4::Atom("C", 0, 0));
  cn.Append(karven4::Atom("N", 0, 2));
  AtomTypeMulti no;
  no.Append(karven4::Atom("N", 0, 1));
  no.Append(karven4::Atom("O", 0, 0));
  EXPECT_EQ(StructurePicture::ElementText(AtomTypeStd("N", 0, -2), true), "N,2-");
  EXPECT_EQ(StructurePicture::ElementText(AtomTypeStd("N", 0, 2), false), "2+");
  EXPECT_EQ(StructurePicture::ElementText(AtomTypeStd("N", 0, 1), true), "N+");
  EXPECT_EQ(StructurePicture::ElementText(AtomTypeStd("N", 0, 0), false), "");
  EXPECT_EQ(StructurePicture::ElementText(AtomTypeStd("C", 1, 0), true), "C*");
  EXPECT_EQ(StructurePicture::ElementText(cn, true), "C/N,2+");
  EXPECT_EQ(StructurePicture::ElementText(no, true), "N+/O");
}

TEST_F(StructureWindowTest, NumbersStartAtZeroAndDiscsHaveTheirElementColour) {
  MoleculeWindow window(nullptr);
  StructurePicture& p = window.picture();
  Add(p, AtomTypeStd("N", 0, 0), 0, 0);
  Add(p, AtomTypeStd("O", 0, 0), 1, 1);
  window.resize(150, 150);
  window.Render();
  // The first paint switches the element symbols on; the numbers come with Labels.
  EXPECT_TRUE(p.showSymbols);
  EXPECT_FALSE(p.showLabels);
  // The picture is captured by reference, so each call paints with the flags as they are at that
  // moment.
  const auto texts = [&p] {
    RecordingCanvas canvas;
    p.Paint(canvas);
    std::vector<std::string> out;
    for (const Op& op : canvas.ops)
      if (op.kind == Op::kText) out.push_back(op.text.toStdString());
    return out;
  };
  EXPECT_EQ(texts(), (std::vector<std::string>{"N", "O"}));
  p.showSymbols = false;
  p.showLabels = true;
  EXPECT_EQ(texts(), (std::vector<std::string>{"0", "1"}));

  // With symbols and numbers both off, no text covers the disc centres read below. The fit put
  // them at (10, 10) and (134, 134), since 150 - 16 = 134.
  p.showLabels = false;
  const QImage image = window.Render();
  const ChElemInfo* n = program_elements.find("N");
  const ChElemInfo* o = program_elements.find("O");
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(image.pixel(10, 10), qRgb(n->red, n->green, n->blue));
  EXPECT_EQ(image.pixel(134, 134), qRgb(o->red, o->green, o->blue));
  // Without this, one colour used for both discs could pass the two checks above.
  EXPECT_NE(qRgb(n->red, n->green, n->blue), qRgb(o->red, o->green, o->blue));
}

TEST_F(StructureWindowTest, ConversionErrorIsShownAndTheWindowGoesOn) {
  SUBSTR_INP_BASE s;
  s.name = "pattern";
  s.atoms.ReAlloc(KPOS, 2);
  s.atoms.X1Used() = 2;
  // "Qq" is no element, which is what makes the conversion fail; the rest of the pattern is well
  // formed.
  const char* names[2] = {"C", "Qq"};
  for (int i = 1; i <= 2; ++i) {
    s.atoms.ReAlloc(KPOS, i, 1);
    s.atoms.X2Used(KPOS, i) = 1;
    ATOMTYP& at = s.atoms(KPOS, i, 1);
    at.name = names[i - 1];
    at.valence = 4;
  }
  // Each pair of atoms has a list of bond values, here with room for 4 and one in use: 0 on the
  // diagonal, and 1 for both (1, 2) and (2, 1), so the table is symmetric. Every level must be
  // allocated before the one inside it.
  s.adj.ReAlloc(KPOS, 2);
  s.adj.x1_used = 2;
  for (int i = 1; i <= 2; ++i) {
    s.adj.ReAlloc(KPOS, i, 2);
    s.adj.X2Used(KPOS, i) = 2;
    for (int j = 1; j <= 2; ++j) {
      s.adj.ReAlloc(KPOS, i, j, 4);
      s.adj.X3Used(KPOS, i, j) = 1;
      s.adj(KPOS, i, j, 1) = static_cast<int8_t>(i == j ? 0 : 1);
    }
  }
  RecordingUserMessages messages;
  MoleculeWindow window(&messages);
  window.SetSubstructure(s);
  ASSERT_EQ(messages.entries.size(), 1u);
  EXPECT_FALSE(messages.entries[0].text.empty());
  window.resize(100, 100);
  EXPECT_FALSE(window.Render().isNull());
}

// Phenol: ring carbons 1..6 with alternating single and double bonds, the oxygen 7 on carbon 1; bonds stored
// in the lower atom's row.
MOLECULE Phenol() {
  const char* names[7] = {"C", "C", "C", "C", "C", "C", "O"};
  const int hydrogens[7] = {0, 1, 1, 1, 1, 1, 1};
  const int bonds[7][3] = {{1, 2, 2}, {2, 3, 1}, {3, 4, 2}, {4, 5, 1}, {5, 6, 2}, {1, 6, 1}, {1, 7, 1}};
  MOLECULE m;
  // Room for 7 heavy atoms and 6 hydrogens. The hydrogens are given only as counts per heavy atom
  // and get no names or bonds here.
  m.ReAlloc(7 + 6, 6);
  m.name = "phenol";
  for (int i = 1; i <= 7; ++i) {
    m.atom_names(KPOS, i) = names[i - 1];
    m.hanz(KPOS, i) = static_cast<int8_t>(hydrogens[i - 1]);
    // The rows must start empty, because the loop over the bonds raises these counts to find the
    // next free place.
    m.nb.X2Used(KPOS, i) = 0;
    m.mult.X2Used(KPOS, i) = 0;
  }
  for (const auto& b : bonds) {
    // Atom 1 takes its neighbours 2, 6 and 7 at places 1, 2 and 3. Atoms 6 and 7 keep empty rows,
    // as they are never the lower end of a bond.
    const int k = ++m.nb.X2Used(KPOS, b[0]);
    m.mult.X2Used(KPOS, b[0]) = k;
    m.nb(KPOS, b[0], k) = static_cast<int16_t>(b[1]);
    m.mult(KPOS, b[0], k) = static_cast<int8_t>(b[2]);
  }
  return m;
}

TEST_F(StructureWindowTest, LaidOutMoleculeFillsTheDrawingArea) {
  MolPropDialog dialog(nullptr);
  dialog.SetText("C6H6O\nphenol");
  MoleculeWindow* window = dialog.molWnd();
  window->SetMolecule(Phenol());
  ASSERT_EQ(window->picture().structure.AtomCount(), 13);  // hydrogens included
  window->resize(200, 180);
  const QImage image = window->Render();
  // Read after Render, since the first paint is what turns the layout into pixels. The loop below
  // takes in all 13 atoms, so hidden hydrogens must lie inside the area as well.
  const StructurePicture& p = window->picture();
  const QRect area = p.drawRect();
  double min_x = 1e9, max_x = -1e9;
  for (int i = 0; i < 13; ++i) {
    const karven4::Coord2D c = p.structure.GetCoord2D(i);
    EXPECT_GE(c.x, area.left());
    EXPECT_LE(c.x, area.right());
    EXPECT_GE(c.y, area.top());
    EXPECT_LE(c.y, area.bottom());
    min_x = std::min(min_x, c.x);
    max_x = std::max(max_x, c.x);
  }
  EXPECT_DOUBLE_EQ(min_x, area.left());
  EXPECT_DOUBLE_EQ(max_x, area.right());
  // Hydrogens hidden: three single bonds of the ring and the C-O bond one line each, three double bonds two.
  EXPECT_EQ(Lines(p).size(), 10u);
  window->picture().showHydrogens = true;
  // The six hydrogens add one single bond each: 10 + 6 = 16.
  EXPECT_EQ(Lines(p).size(), 16u);
}

}  // namespace
