/*
 * Draws small hand-written molecules with StructureDrawer and checks the result in two ways. Most
 * tests record the drawing calls on a RecordingCanvas and pick them out by kind and position with
 * OpsOf, BallAt and LabelAt. The image tests paint through PainterCanvas and a LogicalMapping and
 * then examine pixels. Record coordinates are eight times the drawing's, so an atom at 2400 is
 * looked for at 300, and y grows upwards in the drawing.
 */
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <cstdlib>
#include <string>
#include <vector>

#include "gui/kbf_molecule_builder.h"
#include "gui/logical_mapping.h"
#include "gui/painter_canvas.h"
#include "gui/recording_canvas.h"
#include "gui/structure_drawer.h"

namespace {

using testing_support::BuildMolecule;
using testing_support::MoleculeSketch;
using Op = RecordingCanvas::Op;

// Ethanol laid out left to right: CH3 - CH2 - OH, hydrogens around their atoms.
MoleculeSketch Ethanol() {
  // Types are indices into the type list, followed by x, y and the hydrogen count. The points
  // follow the atoms' order: three for the methyl carbon, two for the middle carbon, one for the
  // oxygen, six in all as the counts demand.
  MoleculeSketch s;
  s.types = {{"C", 4}, {"O", 2}, {"H", 1}};
  s.atoms = {{0, -2400, 0, 3}, {0, 0, 1200, 2}, {1, 2400, 0, 1}};
  s.bonds = {{0, 1, 1}, {1, 2, 1}};
  s.points = {{-3200, 800}, {-3200, -800}, {-2400, -1200}, {-1600, 2400}, {1600, 2400}, {3200, 800}};
  s.name = "ethanol";
  return s;
}

// Keeps the order of drawing. The pointers lead into the canvas's own list and are valid only
// until that list changes.
std::vector<const Op*> OpsOf(const RecordingCanvas& c, Op::Kind kind) {
  std::vector<const Op*> out;
  for (const Op& op : c.ops) {
    if (op.kind == kind) out.push_back(&op);
  }
  return out;
}

// The ball of the atom drawn at p (corner p - 22), or null.
const Op* BallAt(const RecordingCanvas& c, QPoint p) {
  // The far corner is p + 21, not p + 22, and both corners must match exactly: an atom at (300, 0)
  // has its ball from (278, -22) to (321, 21).
  for (const Op* op : OpsOf(c, Op::kEllipse)) {
    if (op->points[0] == QPointF(p.x() - 22, p.y() - 22) && op->points[1] == QPointF(p.x() + 21, p.y() + 21)) return op;
  }
  return nullptr;
}

// The texts of the label that starts at the atom drawn at p: on the row p + (11, 11) or 32 units below.
std::vector<const Op*> LabelAt(const RecordingCanvas& c, QPoint p) {
  std::vector<const Op*> out;
  for (const Op* op : OpsOf(c, Op::kText)) {
    // The limit of 250 keeps out a neighbour's label on the same row: an atom 300 units to the
    // right starts its text at 311. The lower row, where the count digits stand, is 32 less
    // because y grows upwards.
    const QPointF a = op->points[0];
    if (a.x() >= p.x() + 11 && a.x() < p.x() + 250 && (a.y() == p.y() + 11 || a.y() == p.y() + 11 - 32)) {
      out.push_back(op);
    }
  }
  return out;
}

std::vector<std::string> Texts(const std::vector<const Op*>& ops) {
  std::vector<std::string> out;
  for (const Op* op : ops) out.push_back(op->text.toStdString());
  return out;
}

// The shift rounds down, where a division would round towards zero: -9 gives -2 and not -1, and -1
// stays -1 instead of becoming 0.
TEST(StructureDrawer, CoordinatesAreShiftedRightByThree) {
  const struct {
    int in, out;
  } cases[] = {{-1, -1}, {-8, -1}, {-9, -2}, {7, 0}, {8, 1}, {7000, 875}, {-7000, -875}};
  for (const auto& c : cases) EXPECT_EQ(StructureDrawer::ToDrawing(c.in), c.out) << c.in;
  // The same shift places the atoms, with the offset added.
  MoleculeSketch s;
  s.types = {{"O", 2}};
  // -9 becomes -2 and 7 becomes 0, so with the offset (1000, -50) the ball is expected at (998,
  // -50).
  s.atoms = {{0, -9, 7}};
  Molecule m;
  BuildMolecule(s, m);
  RecordingCanvas canvas;
  StructureDrawer d(&canvas);
  d.SetOffset(QPoint(1000, -50));
  d.DrawMolecule(m, 1);
  EXPECT_NE(BallAt(canvas, QPoint(1000 - 2, -50)), nullptr);
}

// Signed distance of a point from the line through a and b.
double Side(QPointF a, QPointF b, QPointF p) {
  // The cross product divided by the line's length; the sign tells the side. For the line from (0,
  // 0) to (300, 0), the point (0, 10) gives -10. The two points must differ, or the length is
  // zero.
  const double dx = b.x() - a.x(), dy = b.y() - a.y();
  return ((p.x() - a.x()) * dy - (p.y() - a.y()) * dx) / std::hypot(dx, dy);
}

TEST(StructureDrawer, MultipleBondsAreParallelLinesTwentyUnitsApartAroundTheAxis) {
  const struct {
    QPoint from, to;
    int n;
  } cases[] = {{{0, 0}, {300, 0}, 2}, {{-100, -50}, {200, 350}, 2}, {{0, 0}, {0, -300}, 3},
               {{10, 20}, {310, 420}, 3}, {{-200, 100}, {100, -300}, 4}};
  for (const auto& c : cases) {
    RecordingCanvas canvas;
    StructureDrawer d(&canvas);
    // From here on the list holds only what DrawBond records.
    canvas.ops.clear();
    d.DrawBond(c.from, c.to, c.n);
    const auto lines = OpsOf(canvas, Op::kLine);
    ASSERT_EQ(static_cast<int>(lines.size()), c.n);
    std::vector<double> offsets;
    for (const Op* l : lines) {
      // Each line is as long as the bond and parallel to it; its ends lie on the same side at the same distance.
      const double s0 = Side(c.from, c.to, l->points[0]), s1 = Side(c.from, c.to, l->points[1]);
      EXPECT_NEAR(s0, s1, 1.5);
      EXPECT_NEAR(std::hypot(l->points[1].x() - l->points[0].x(), l->points[1].y() - l->points[0].y()),
                  std::hypot(c.to.x() - c.from.x(), c.to.y() - c.from.y()), 1.5);
      offsets.push_back((s0 + s1) / 2);
    }
    // Two lines lie 10 units from the axis, three at 20, 0 and 20, four at 30, 10, 10 and 30.
    // Absolute values leave open from which side the drawer starts; the signed difference to the
    // line before shows that two lines do not share a side.
    for (int i = 0; i < c.n; ++i) {
      // Centred on the axis, 20 units apart.
      EXPECT_NEAR(std::fabs(offsets[i]), std::fabs((i - (c.n - 1) / 2.0) * 20.0), 1.5) << c.n << " line " << i;
      if (i > 0) {
        EXPECT_NEAR(std::fabs(offsets[i] - offsets[i - 1]), 20.0, 1.5);
      }
    }
  }
  RecordingCanvas canvas;
  StructureDrawer d(&canvas);
  canvas.ops.clear();
  // A bond of no length has no direction to set its lines off from, so nothing may be drawn, for a
  // single bond either.
  d.DrawBond({5, 5}, {5, 5}, 2);
  d.DrawBond({5, 5}, {5, 5}, 1);
  EXPECT_TRUE(canvas.ops.empty());
}

// The default flags hide the methyl's label but not its ball, while the hydroxyl gets both; the
// hydrogens appear only as text in the oxygen's label and in the formula.
TEST(StructureDrawer, DefaultFlagsGiveAWhiteMethylWithoutLabelAndALightRedHydroxyl) {
  Molecule m;
  BuildMolecule(Ethanol(), m);
  RecordingCanvas canvas;
  StructureDrawer d(&canvas);
  EXPECT_EQ(d.Flags(), 855);
  d.DrawMolecule(m, 3);
  const Op* methyl = BallAt(canvas, {-300, 0});
  ASSERT_NE(methyl, nullptr);
  EXPECT_EQ(methyl->brush.color, QColor(Qt::white));
  EXPECT_TRUE(LabelAt(canvas, {-300, 0}).empty());
  const Op* oxygen = BallAt(canvas, {300, 0});
  ASSERT_NE(oxygen, nullptr);
  const QColor red = oxygen->brush.color;
  EXPECT_TRUE(oxygen->brush.filled);
  // Bounds rather than an exact colour: red must dominate, and some green must remain to tell
  // light red from pure red.
  EXPECT_GT(red.red(), 200);
  EXPECT_LT(red.green(), 150);
  EXPECT_LT(red.blue(), 150);
  EXPECT_GT(red.green(), 0);  // light red, not pure red
  const auto label = LabelAt(canvas, {300, 0});
  EXPECT_EQ(Texts(label), (std::vector<std::string>{"O", "H"}));
  ASSERT_EQ(label.size(), 2u);
  // A single hydrogen has no digit, so the label ends with the H, to the right of the O on the
  // same row.
  EXPECT_GT(label[1]->points[0].x(), label[0]->points[0].x());
  EXPECT_EQ(label[1]->points[0].y(), label[0]->points[0].y());
  // Hydrogens stay counts: three balls, two bond lines, black text.
  EXPECT_EQ(OpsOf(canvas, Op::kEllipse).size(), 3u);
  EXPECT_EQ(OpsOf(canvas, Op::kLine).size(), 2u);
  EXPECT_EQ(label[0]->pen.color, QColor(Qt::black));
  // Title band: formula C2 H6 O sorted, the name and the number.
  std::vector<std::string> title;
  // The title's row is at 775 and its count digits stand 32 lower, so this range takes both and
  // leaves out the atom labels further down.
  for (const Op* t : OpsOf(canvas, Op::kText)) {
    if (t->points[0].y() >= 775 - 32 && t->points[0].y() <= 775) title.push_back(t->text.toStdString());
  }
  // A count of one is not written, hence no digit after the O. The final "3" is the number handed
  // to DrawMolecule.
  EXPECT_EQ(title, (std::vector<std::string>{"C", "2", "H", "6", "O", "ethanol", "3"}));
}

TEST(StructureDrawer, BondsComeBeforeTheBallsOfTheirAtoms) {
  Molecule m;
  BuildMolecule(Ethanol(), m);
  RecordingCanvas canvas;
  StructureDrawer d(&canvas);
  d.DrawMolecule(m, 1);
  // The place of an operation in the recorded list is its place in time. What is painted later
  // covers what came before, so a ball hides the bond ends at its centre only if the bond was
  // drawn first.
  auto index = [&](const Op* op) { return op - canvas.ops.data(); };
  const auto lines = OpsOf(canvas, Op::kLine);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_LT(index(lines[0]), index(BallAt(canvas, {-300, 0})));
  EXPECT_LT(index(lines[1]), index(BallAt(canvas, {0, 150})));
  EXPECT_LT(index(lines[1]), index(BallAt(canvas, {300, 0})));
}

// A hidden univalent atom moves into its neighbour's label. Both atom orders describe the same
// molecule and must give the same text, so the label cannot simply follow the list.
TEST(StructureDrawer, HiddenChlorineStandsBeforeTheCarbonInItsLabel) {
  // Chloroethane with the chlorine first and last in the atom list.
  for (bool chlorine_first : {true, false}) {
    MoleculeSketch s;
    s.types = {{"C", 4}, {"Cl", 1}, {"H", 1}};
    if (chlorine_first) {
      s.atoms = {{1, 0, 2400}, {0, 0, 0, 2}, {0, 2400, 0, 3}};
      s.bonds = {{0, 1, 1}, {1, 2, 1}};
    } else {
      s.atoms = {{0, 0, 0, 2}, {0, 2400, 0, 3}, {1, 0, 2400}};
      s.bonds = {{0, 2, 1}, {0, 1, 1}};
    }
    // One point for each of the five hydrogens, as the record needs them; their places do not
    // matter because no separate hydrogens are drawn.
    s.points.assign(5, {0, 0});
    Molecule m;
    BuildMolecule(s, m);
    RecordingCanvas canvas;
    StructureDrawer d(&canvas);
    // Without the formula flag no title is drawn.
    d.SetFlags(StructureDrawer::kHideUnivalent | StructureDrawer::kLabels | StructureDrawer::kCarbonLabels |
               StructureDrawer::kBalls);
    d.DrawMolecule(m, 1);
    const auto label = LabelAt(canvas, {0, 0});
    ASSERT_EQ(Texts(label), (std::vector<std::string>{"Cl", "C", "H", "2"})) << chlorine_first;
    // The digit stands as a subscript, 32 units below the H, while each text still begins to the
    // right of the one before.
    EXPECT_EQ(label[3]->points[0].y(), label[2]->points[0].y() - 32);
    for (int i = 1; i < 4; ++i) EXPECT_GT(label[i]->points[0].x(), label[i - 1]->points[0].x());
    // No ball, no label and no bond line for the chlorine.
    EXPECT_EQ(BallAt(canvas, {0, 300}), nullptr);
    EXPECT_TRUE(LabelAt(canvas, {0, 300}).empty());
    // The two carbons keep their balls, and the one line left is the bond between them.
    EXPECT_EQ(OpsOf(canvas, Op::kEllipse).size(), 2u);
    EXPECT_EQ(OpsOf(canvas, Op::kLine).size(), 1u);
  }
}

TEST(StructureDrawer, SeparateHydrogensAreTheirOwnPointsWithLinesBallsAndLabels) {
  MoleculeSketch s = Ethanol();
  Molecule m;
  BuildMolecule(s, m);
  RecordingCanvas canvas;
  StructureDrawer d(&canvas);
  // Univalent atoms must be shown here: the hide flag is taken out of the default set before
  // separate hydrogens are switched on.
  d.SetFlags((855 & ~StructureDrawer::kHideUnivalent) | StructureDrawer::kSeparateHydrogens);
  d.DrawMolecule(m, 1);
  EXPECT_EQ(OpsOf(canvas, Op::kEllipse).size(), 3u + 6u);
  EXPECT_EQ(OpsOf(canvas, Op::kLine).size(), 2u + 6u);
  // The heavy atom that owns each point, in the points' order: three at the methyl carbon, two at
  // the middle carbon, one at the oxygen.
  const QPoint heavy[] = {{-300, 0}, {-300, 0}, {-300, 0}, {0, 150}, {0, 150}, {300, 0}};
  for (std::size_t k = 0; k < s.points.size(); ++k) {
    // The drawer's own shift, so (3200, 800) is looked for at (400, 100).
    const QPoint q(s.points[k].first >> 3, s.points[k].second >> 3);
    const Op* ball = BallAt(canvas, q);
    ASSERT_NE(ball, nullptr) << k;
    EXPECT_EQ(ball->brush.color, StructureDrawer::StandardColour(StructureDrawer::kLightCyan));
    EXPECT_EQ(Texts(LabelAt(canvas, q)), std::vector<std::string>{"H"}) << k;
    bool joined = false;
    // The line must run from the heavy atom to the hydrogen; the reverse direction would not
    // match.
    for (const Op* l : OpsOf(canvas, Op::kLine)) joined |= l->points[0] == QPointF(heavy[k]) && l->points[1] == QPointF(q);
    EXPECT_TRUE(joined) << k;
  }
  // Once the hydrogen is drawn on its own, the oxygen's label no longer names it.
  EXPECT_EQ(Texts(LabelAt(canvas, {300, 0})), std::vector<std::string>{"O"});
}

TEST(StructureDrawer, FormulaRowOrdersTheNamesByBytes) {
  MoleculeSketch s;
  // Deliberately unsorted, so the row cannot come out right by following the type list. The atoms
  // below refer to these places: 3 is C, 1 is Cl, 4 is Br.
  s.types = {{"H", 1}, {"Cl", 1}, {"FV", 1}, {"C", 4}, {"Br", 1}};
  s.atoms = {{3, 0, 0, 1, 1}, {3, 800, 0, 2}, {1, 0, 800}, {4, 0, -800}};
  s.bonds = {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}};
  s.points.assign(4, {0, 0});
  Molecule m;
  BuildMolecule(s, m);
  RecordingCanvas canvas;
  StructureDrawer d(&canvas);
  d.SetFlags(StructureDrawer::kFormula);
  d.DrawMolecule(m, 1);
  const auto texts = OpsOf(canvas, Op::kText);
  // The three hydrogens are the sum over both carbons, 1 + 2. "FV" is sorted in like an element,
  // and "C" comes before "Cl" because the shorter name is its beginning.
  EXPECT_EQ(Texts(texts), (std::vector<std::string>{"Br", "C", "2", "Cl", "FV", "H", "3"}));
  ASSERT_FALSE(texts.empty());
  // The row starts 12 units inside the square's left edge at -875, in white, unlike the black atom
  // labels.
  EXPECT_EQ(texts[0]->points[0], QPointF(-863, 775));
  EXPECT_EQ(texts[0]->pen.color, QColor(Qt::white));
}

TEST(StructureDrawer, BackgroundIsTheSquareWithAGreyTitleBand) {
  RecordingCanvas canvas;
  StructureDrawer d(&canvas);
  d.SetOffset({100, 200});
  canvas.ops.clear();
  d.DrawMissingMolecule();
  const auto rects = OpsOf(canvas, Op::kRectangle);
  ASSERT_EQ(rects.size(), 2u);
  // The square reaches 875 units from the offset each way, here from (-775, 1075) to (975, -675).
  // The band comes second, so it is painted over the square, and covers the top 125 units, down to
  // 950.
  EXPECT_EQ(rects[0]->points[0], QPointF(100 - 875, 200 + 875));
  EXPECT_EQ(rects[0]->points[1], QPointF(100 + 875, 200 - 875));
  EXPECT_EQ(rects[0]->brush.color, StructureDrawer::StandardColour(StructureDrawer::kLightGrey));
  EXPECT_EQ(rects[1]->points[1], QPointF(100 + 875, 200 + 750));
  EXPECT_EQ(rects[1]->brush.color, StructureDrawer::StandardColour(StructureDrawer::kGrey));
  EXPECT_EQ(OpsOf(canvas, Op::kText).size(), 0u);
}

// --- On an image ---------------------------------------------------------------------------------------

constexpr int kPixels = 700;

// Paints one molecule and returns the picture. If KARVEN_SHOTS_DIR is set, the picture is also
// saved there as a PNG under the molecule's name, for viewing by eye.
QImage DrawOnImage(const Molecule& m, const LogicalMapping& mapping) {
  QImage image(kPixels, kPixels, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  PainterCanvas canvas(&painter, mapping);
  StructureDrawer d(&canvas, mapping.UnitsPerPixelY());
  d.DrawMolecule(m, 1);
  // Painting must have ended before the image is saved or returned.
  painter.end();
  if (const char* dir = std::getenv("KARVEN_SHOTS_DIR")) {
    image.save(QString::fromLocal8Bit(dir) + "/structure-" + QString::fromLatin1(m.molName()) + ".png");
  }
  return image;
}

// The pixels of one label glyph drawn straight onto an image, without a mapping, at the device point
// where the label's top left lies.
QImage ReferenceGlyph(const QString& text, QPointF top_left, double pixel_size) {
  // The grey ground and the black pen stand for the drawing's own colours. drawText takes the
  // baseline, so the ascent is added to the top edge to put the glyph where the label's corner
  // lies.
  QImage image(kPixels, kPixels, QImage::Format_RGB32);
  image.fill(StructureDrawer::StandardColour(StructureDrawer::kLightGrey));
  QPainter painter(&image);
  QFont font("Helvetica");
  font.setPixelSize(static_cast<int>(std::lround(pixel_size)));
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(QPointF(top_left.x(), top_left.y() + QFontMetricsF(font).ascent()), text);
  return image;
}

TEST(StructureDrawerImage, OxygenBallIsLightRedAndItsLabelIsNotMirrored) {
  MoleculeSketch amine = Ethanol();
  // Ethylamine is ethanol with N for O; the second hydrogen on the nitrogen needs a seventh point.
  // The N is there because, unlike an O, it shows whether a glyph is mirrored.
  amine.types[1] = {"N", 3};
  amine.atoms[2].h = 2;
  amine.points.push_back({3200, -800});
  amine.name = "ethylamine";
  for (const MoleculeSketch& s : {Ethanol(), amine}) {
    Molecule m;
    BuildMolecule(s, m);
    const LogicalMapping mapping(-875, -875, 875, 875, QSize(kPixels, kPixels));
    const QImage image = DrawOnImage(m, mapping);
    const QPointF centre = mapping.ToDevice({300, 0});
    const QColor ball = image.pixelColor(static_cast<int>(centre.x()), static_cast<int>(centre.y()));
    if (s.types[1].first == std::string("O")) {
      EXPECT_EQ(ball, StructureDrawer::StandardColour(StructureDrawer::kLightRed));
    }
    const QString glyph = QString::fromLatin1(s.types[1].first);
    const QPointF top_left = mapping.ToDevice({300 + 11, 11});
    // The label's height of 81 units in pixels: 1750 units over 700 pixels are 2.5 units each, so
    // the font is about 32 pixels high.
    const double pixel_size = 81 / mapping.UnitsPerPixelY();
    const QImage reference = ReferenceGlyph(glyph, top_left, pixel_size);
    QFont font("Helvetica");
    font.setPixelSize(static_cast<int>(std::lround(pixel_size)));
    const QFontMetricsF metrics(font);
    // Rounded inwards, so that only whole pixels inside the glyph's cell are compared.
    const int x0 = static_cast<int>(std::ceil(top_left.x())), y0 = static_cast<int>(std::ceil(top_left.y()));
    const int x1 = static_cast<int>(top_left.x() + metrics.horizontalAdvance(glyph)) - 1;
    const int y1 = static_cast<int>(top_left.y() + metrics.ascent() + metrics.descent()) - 1;
    // The light red ball behind the label and the grey behind the reference both count as not
    // dark, so only the letter's strokes are compared.
    auto dark = [](const QImage& im, int x, int y) { return qGray(im.pixel(x, y)) < 100; };
    int ink = 0, same = 0, same_mirrored = 0, cells = 0;
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        ++cells;
        ink += dark(reference, x, y);
        same += dark(image, x, y) == dark(reference, x, y);
        // Compares with the reference turned upside down, row y0 against row y1, as a mapping with
        // its y axis the wrong way would paint it.
        same_mirrored += dark(image, x, y) == dark(reference, x, y0 + y1 - y);
      }
    }
    // Without some ink in the reference, two blank cells would agree and prove nothing.
    ASSERT_GT(ink, 20) << glyph.toStdString();
    EXPECT_EQ(same, cells) << glyph.toStdString();
    if (glyph == "N") {
      EXPECT_LT(same_mirrored, cells) << "a mirrored N would match";
    }
  }
}

// Chlorobenzene with alternating single and double bonds; the ring's corners on a circle of 2400.
MoleculeSketch Chlorobenzene() {
  MoleculeSketch s;
  s.types = {{"C", 4}, {"Cl", 1}, {"H", 1}};
  // Corner 0 is at the top and bears the chlorine, so it has no hydrogen. Everything is moved down
  // by 800, which puts the chlorine at 2800 instead of 3600. Bond k joins corners k and k + 1, the
  // last going back to corner 0; the even ones are double.
  for (int k = 0; k < 6; ++k) {
    const double a = std::numbers::pi / 2 + k * std::numbers::pi / 3;
    s.atoms.push_back({0, static_cast<int>(std::lround(2400 * std::cos(a))), static_cast<int>(std::lround(2400 * std::sin(a))) - 800,
                       k == 0 ? 0 : 1});
    s.bonds.emplace_back(k, (k + 1) % 6, k % 2 == 0 ? 2 : 1);
  }
  s.atoms.push_back({1, 0, 3600 - 800});
  s.bonds.emplace_back(0, 6, 1);
  // Starts at corner 1, because corner 0 has no hydrogen; the five points match the five counts.
  for (int k = 1; k < 6; ++k) {
    const double a = std::numbers::pi / 2 + k * std::numbers::pi / 3;
    s.points.emplace_back(static_cast<int>(std::lround(3600 * std::cos(a))), static_cast<int>(std::lround(3600 * std::sin(a))) - 800);
  }
  s.name = "chlorobenzene";
  return s;
}

TEST(StructureDrawerImage, DoubleBondsShowTwoLinesAndSingleBondsOne) {
  const MoleculeSketch s = Chlorobenzene();
  Molecule m;
  BuildMolecule(s, m);
  const LogicalMapping mapping(-875, -875, 875, 875, QSize(kPixels, kPixels));
  const QImage image = DrawOnImage(m, mapping);
  for (int k = 0; k < 6; ++k) {
    const auto& a = s.atoms[static_cast<size_t>(k)];
    const auto& b = s.atoms[static_cast<size_t>((k + 1) % 6)];
    // The drawer's shift, so the walk crosses the bond where it was really drawn.
    const QPointF from(a.x >> 3, a.y >> 3), to(b.x >> 3, b.y >> 3);
    // Walk across the bond at its middle, 30 units to either side, and count the dark runs met.
    const QPointF mid = (from + to) / 2;
    const QPointF d = to - from;
    const QPointF normal = QPointF(-d.y(), d.x()) / std::hypot(d.x(), d.y());
    int runs = 0;
    bool in_run = false;
    // The lines of a double bond lie 10 units from the axis, well inside the walk. A step of 0.25
    // units is a tenth of a pixel, so no line is stepped over.
    for (double t = -30; t <= 30; t += 0.25) {
      const QPointF p = mapping.ToDevice(mid + t * normal);
      const bool dark = qGray(image.pixel(static_cast<int>(p.x()), static_cast<int>(p.y()))) < 128;
      // Only the change from light to dark counts, so a line several steps wide is one run.
      runs += dark && !in_run;
      in_run = dark;
    }
    EXPECT_EQ(runs, k % 2 == 0 ? 2 : 1) << "bond " << k;
  }
}

}  // namespace
