// The scene of a molecule and its picture: normalisation against the file's own coordinates, the colours of
// the settings, and what the picture draws for each display choice (recorded, without a window).
#include "viewer/molecule_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include <QLineF>

#include "gui/ini_file.h"
#include "gui/recording_canvas.h"
#include "support/temp_dir_test.h"
#include "viewer/molecule_scene.h"
#include "isomer_driver.h"
#include "viewer_test_files.h"

namespace {

using viewer_test::FixtureRecord;
using viewer_test::ImportRecord;

// Works in display units; a default ScenePoint{} as second argument stands for the origin, which
// turns the result into the distance from the centre of the view.
double Distance(const ScenePoint& a, const ScenePoint& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// The same measure in the molecule's own coordinates. A scene distance divided by scene.scale()
// can be compared directly with this one.
double Distance(const AtomXYZ& a, const AtomXYZ& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// Loads nitrobenzene into a scene before each test. The tests index its points by number: 0 to 8
// are the heavy atoms and 9 to 13 the hydrogens.
class MoleculePicture : public testing_support::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    molecule = ImportRecord(FixtureRecord("nitrobenzene"));
    // A fatal failure in SetUp keeps the test body from running, so the fixed indices below 9
    // cannot reach past the atoms of a changed fixture.
    ASSERT_EQ(molecule.atomC(), 9u);
    ASSERT_EQ(scene.Load(molecule), 0);
  }

  // Lines drawn, by colour.
  static std::map<QRgb, int> LinesByColour(const RecordingCanvas& canvas) {
    // A colour gets an entry only when a line uses it, so a test can compare the whole map and
    // thereby also rule out lines in other colours.
    std::map<QRgb, int> out;
    for (const auto& op : canvas.ops) {
      if (op.kind == RecordingCanvas::Op::kLine) ++out[op.pen.color.rgb()];
    }
    return out;
  }

  static int Count(const RecordingCanvas& canvas, RecordingCanvas::Op::Kind kind) {
    return static_cast<int>(std::count_if(canvas.ops.begin(), canvas.ops.end(),
                                          [kind](const RecordingCanvas::Op& op) { return op.kind == kind; }));
  }

  Molecule molecule;
  MoleculeScene scene;
};

TEST_F(MoleculePicture, TheSceneKeepsTheShapeOfTheFileCentredAndScaledIntoTheView) {
  // Nine heavy atoms and five hydrogens; both kinds count as points of the scene.
  ASSERT_EQ(scene.pointCount(), 9 + 5);
  double cx = 0, cy = 0, cz = 0, farthest = 0;
  for (int i = 0; i < scene.pointCount(); ++i) {
    cx += scene.point(i).x;
    cy += scene.point(i).y;
    cz += scene.point(i).z;
    farthest = std::max(farthest, Distance(scene.point(i), ScenePoint{}));
  }
  // The centre is the plain mean over all 14 points, hydrogens included, and the farthest of them
  // lies on the sphere of kSceneRadius.
  EXPECT_NEAR(cx / scene.pointCount(), 0, 0.5);
  EXPECT_NEAR(cy / scene.pointCount(), 0, 0.5);
  EXPECT_NEAR(cz / scene.pointCount(), 0, 0.5);
  EXPECT_NEAR(farthest, MoleculeScene::kSceneRadius, 0.5);
  // Every distance between heavy atoms is the file's distance times one scale.
  for (int i = 0; i < 9; ++i) {
    for (int j = i + 1; j < 9; ++j) {
      // Dividing by the scale brings the display distance back to angstrom, so the tolerance is a
      // thousandth of an angstrom whatever the scale is.
      EXPECT_NEAR(Distance(scene.point(i), scene.point(j)) / scene.scale(),
                  Distance(molecule.atom3D(i), molecule.atom3D(j)), 1e-3);
    }
  }
  // An aromatic C-C bond of RDKit's placement is about 1.39 angstrom.
  int ring_bonds = 0;
  for (int i = 0; i < 9; ++i) {
    for (int j = i + 1; j < 9; ++j) {
      // A bond order other than 0 means the pair is bonded. Asking for carbon at both ends leaves
      // out the C-N bond and the two N-O bonds.
      if (molecule.Ctab(i, j).order != 0 && std::string(molecule.TypeOfAtom(i).name()) == "C" &&
          std::string(molecule.TypeOfAtom(j).name()) == "C") {
        ++ring_bonds;
        EXPECT_NEAR(Distance(scene.point(i), scene.point(j)) / scene.scale(), 1.39, 0.05);
      }
    }
  }
  // Without this count the length check above would also pass if no carbon pair were found at all.
  EXPECT_EQ(ring_bonds, 6);
}

TEST_F(MoleculePicture, ASinglePointSitsAtTheCentre) {
  // The record is ethanol, cut down to one heavy atom without hydrogens by lowering the two
  // counts. A single point has no extent from which a scale could be derived.
  Molecule methane = ImportRecord(FixtureRecord("ethanol"));
  ASSERT_GT(methane.atomC(), 0u);
  methane.setAtomC(1);
  methane.setHC(0);
  MoleculeScene one;
  ASSERT_EQ(one.Load(methane), 0);
  EXPECT_EQ(one.point(0).x, 0.0f);
  EXPECT_EQ(one.point(0).z, 0.0f);
  // Load reports success with 0 and a molecule without points with 1.
  EXPECT_EQ(MoleculeScene().Load(Molecule()), 1) << "a molecule without points";
}

TEST_F(MoleculePicture, SettingsColourTheAtomsByTypeAndTheHydrogensTogether) {
  // Finds the first oxygen, or -1 if there is none; the assertion after it stops the test before
  // -1 could be used as an index.
  const int oxygen = [&] {
    for (int i = 0; i < 9; ++i) {
      if (std::string(molecule.TypeOfAtom(i).name()) == "O") return i;
    }
    return -1;
  }();
  ASSERT_GE(oxygen, 0);
  // Before the settings: the element colours, oxygen red, and all hydrogens alike.
  EXPECT_GT(scene.PointColor(oxygen).red(), 2 * scene.PointColor(oxygen).green());
  EXPECT_EQ(scene.PointColor(9), scene.PointColor(13));

  IniFile ini((dir() / "karven.ini").string());
  // Colour channels are written in the range 0 to 65535 and come out as 0 to 255, so "0 65535 0"
  // must give QColor(0, 255, 0).
  ini.SelectGroup("RotascoColors");
  ini.Write("Background", "0 0 0");
  ini.Write("o", "0 65535 0");
  ini.Write("H", "0 0 65535");
  // The order of the keys matters here. Reading ends at this empty value, so the red written for C
  // after it must not reach the carbons, while the colours of o and H before it apply.
  ini.Write("N", "");
  ini.Write("C", "65535 0 0");
  scene.LoadAtomColors(ini);
  EXPECT_EQ(scene.PointColor(oxygen), QColor(0, 255, 0)) << "keys are upper-cased";
  // Points 9 to 13 are the hydrogens, which all take the one colour of the key H.
  for (int k = 9; k < 14; ++k) EXPECT_EQ(scene.PointColor(k), QColor(0, 0, 255));
  for (int i = 0; i < 9; ++i) {
    if (std::string(molecule.TypeOfAtom(i).name()) == "C") {
      EXPECT_NE(scene.PointColor(i), QColor(255, 0, 0)) << "an empty value ends the reading";
    }
  }
}

TEST_F(MoleculePicture, EachBondIsDrawnAsTwoHalvesInTheColoursOfItsAtoms) {
  // Six ring bonds, one C-N and two N-O bonds; the five C-H bonds are not among them.
  const int bonds = 9;
  PictureOptions options;
  RecordingCanvas sticks;
  // The result holds the projected position of every point, including the five hydrogens that are
  // not drawn, so its indices are those of the scene.
  std::vector<QPointF> at = PaintMolecule(scene, options, sticks);
  ASSERT_EQ(at.size(), 14u);
  EXPECT_EQ(Count(sticks, RecordingCanvas::Op::kLine), 2 * bonds) << "hydrogens are hidden";
  EXPECT_EQ(Count(sticks, RecordingCanvas::Op::kEllipse), 0);
  EXPECT_EQ(Count(sticks, RecordingCanvas::Op::kText), 0);
  // The canvas holds whole coordinates cut towards zero, so -12.7 is recorded as -12. Projected
  // positions need the same cut before an exact comparison.
  auto whole = [](QPointF p) { return QPointF(std::trunc(p.x()), std::trunc(p.y())); };
  for (const auto& op : sticks.ops) {
    // A half joins an atom and the middle of its bond and has that atom's colour.
    int atom = -1;
    // Only one end of a half is an atom; the other is the middle of the bond and should match no
    // entry of the position list.
    for (int i = 0; i < 9; ++i) {
      if (whole(at[i]) == op.points[0] || whole(at[i]) == op.points[1]) atom = i;
    }
    ASSERT_GE(atom, 0);
    EXPECT_EQ(op.pen.color, scene.PointColor(atom));
  }

  options.display.hideHydrogens = false;
  RecordingCanvas with_h;
  PaintMolecule(scene, options, with_h);
  // The five C-H bonds add two halves each, which makes 2 x 14 = 28 lines.
  EXPECT_EQ(Count(with_h, RecordingCanvas::Op::kLine), 2 * (bonds + 5));

  options.showColors = false;
  RecordingCanvas plain;
  scene.SetLineColor(QColor(0, 255, 0));
  PaintMolecule(scene, options, plain);
  // With showColors off the line colour of the scene replaces the atom colours, so all 28 halves
  // must fall under a single key.
  EXPECT_EQ(LinesByColour(plain), (std::map<QRgb, int>{{QColor(0, 255, 0).rgb(), 2 * (bonds + 5)}}));
}

TEST_F(MoleculePicture, NamesAndBallsFollowTheChoices) {
  PictureOptions options;
  options.display.showAtomNames = true;
  options.display.showBalls = true;
  RecordingCanvas heavy;
  PaintMolecule(scene, options, heavy);
  std::multiset<QString> names;
  for (const auto& op : heavy.ops) {
    // Each name is recorded several times, with a rim in the background colour around the real
    // text. Skipping that colour leaves one entry per name.
    if (op.kind == RecordingCanvas::Op::kText && op.pen.color != options.background) names.insert(op.text);
  }
  // Hydrogens are still hidden, so only the nine heavy atoms are named. A multiset keeps the
  // repeated letters and ignores the order of drawing.
  EXPECT_EQ(names, (std::multiset<QString>{"C", "C", "C", "C", "C", "C", "N", "O", "O"}));
  EXPECT_EQ(Count(heavy, RecordingCanvas::Op::kEllipse), 3 * 9) << "rim, ball and highlight per atom";
  auto first_text = std::find_if(heavy.ops.begin(), heavy.ops.end(),
                                 [](const RecordingCanvas::Op& op) { return op.kind == RecordingCanvas::Op::kText; });
  // Once the first text has appeared nothing but text may follow; a ball drawn later could cover a
  // name.
  EXPECT_TRUE(std::all_of(first_text, heavy.ops.end(),
                          [](const RecordingCanvas::Op& op) { return op.kind == RecordingCanvas::Op::kText; }))
      << "names lie over every ball";

  options.display.hideHydrogens = false;
  RecordingCanvas all;
  PaintMolecule(scene, options, all);
  // Four rim texts and the name itself make five for each of the 14 points, 70 in all.
  EXPECT_EQ(Count(all, RecordingCanvas::Op::kText), 5 * (9 + 5)) << "each name with its rim of four";
  EXPECT_EQ(Count(all, RecordingCanvas::Op::kEllipse), 3 * 14);
}

TEST_F(MoleculePicture, FartherBallsAreDrawnFirst) {
  PictureOptions options;
  options.display.showBalls = true;
  RecordingCanvas canvas;
  std::vector<QPointF> at = PaintMolecule(scene, options, canvas);
  // Starts below any depth in the scene, so the first ball passes the comparison.
  double last_depth = -1e9;
  for (const auto& op : canvas.ops) {
    if (op.kind != RecordingCanvas::Op::kEllipse) continue;
    // The middle of the two corners is the centre of the ellipse. The coloured part and the
    // highlight are shifted from the atom, hence the search for the nearest atom instead of an
    // exact match.
    const QPointF centre = (op.points[0] + op.points[1]) / 2;
    // The ball whose projected point is nearest to this ellipse's centre.
    int nearest = 0;
    for (int i = 1; i < 9; ++i) {
      if (QLineF(at[i], centre).length() < QLineF(at[nearest], centre).length()) nearest = i;
    }
    // A larger z lies nearer to the viewer, so depth may only rise from one ball to the next. The
    // three ellipses of one ball share a depth, which the comparison allows.
    EXPECT_GE(scene.point(nearest).z, last_depth - 1e-3);
    last_depth = scene.point(nearest).z;
  }
}

TEST(MoleculeProjection, ParallelIgnoresDepthAndCentralShrinksWhatLiesBehind) {
  for (double z : {-5000.0, -1234.0, 0.0, 4000.0}) {
    EXPECT_EQ(ProjectPoint(0, 0, z, false), QPointF(-5, -20)) << z;
    // The parallel view stretches x by 1.18 and shifts the result by -5 and -20, so (1000, -500)
    // lands on (1175, -520) at every depth.
    EXPECT_EQ(ProjectPoint(1000, -500, z, false), QPointF(1000 * 1.18 - 5, -500 - 20)) << z;
  }
  // 4000 x 0.3 x 1.18 - 5 at the back of the space.
  EXPECT_EQ(std::trunc(ProjectPoint(4000, 0, -5000, true).x()), 1411);
  // The three values lie on one straight line, 0.65 + 0.35 x z / 5000, from 0.3 at the back to 1
  // at the front.
  EXPECT_NEAR(PerspectiveFactor(5000), 1.0, 1e-12);
  EXPECT_NEAR(PerspectiveFactor(0), 0.65, 1e-12);
  EXPECT_NEAR(PerspectiveFactor(-5000), 0.3, 1e-12);
  // Only x carries the factor 1.18. Here y is 2000 x 0.65 - 20 = 1280.
  EXPECT_NEAR(ProjectPoint(0, 2000, 0, true).y(), 2000 * 0.65 - 20, 1e-9);
  EXPECT_GT(ProjectPoint(1000, 0, 3000, true).x(), ProjectPoint(1000, 0, 0, true).x());
}

TEST(MoleculeProjection, TheViewKeepsSquareUnitsAndTheWholeSpaceOnTheShorterSide) {
  // The shorter side spans 10000 units, from -5000 to 5000. The longer one grows with the aspect
  // ratio, here to twice that, so a unit is equally long in both directions.
  EXPECT_EQ(ViewBox(QSize(800, 400)), QRectF(QPointF(-10000, -5000), QPointF(10000, 5000)));
  EXPECT_EQ(ViewBox(QSize(300, 600)), QRectF(QPointF(-5000, -10000), QPointF(5000, 10000)));
  // An empty window has no aspect ratio; the square box is the answer for it.
  EXPECT_EQ(ViewBox(QSize(0, 0)), QRectF(QPointF(-5000, -5000), QPointF(5000, 5000)));
}

TEST(MoleculeProjection, AColourThatMatchesTheBackgroundIsDrawnInGrey) {
  // Colours that stand out from the background come back unchanged.
  EXPECT_EQ(VisibleOn(Qt::red, Qt::black), QColor(Qt::red));
  EXPECT_EQ(VisibleOn(Qt::white, Qt::black), QColor(Qt::white));
  // Near white on white is replaced by a dark grey and, below, near black on black by a light one.
  // Lightness runs from 0 to 255, so 128 is the middle.
  const QColor on_white = VisibleOn(QColor(250, 250, 250), Qt::white);
  EXPECT_LT(on_white.lightness(), 128);
  const QColor on_black = VisibleOn(QColor(5, 5, 5), Qt::black);
  EXPECT_GT(on_black.lightness(), 128);
}


// Applies the canvas's cut towards zero to an expected position, so that it can be compared
// exactly with a recorded one.
QPointF Whole(QPointF p) { return {std::trunc(p.x()), std::trunc(p.y())}; }

TEST(MoleculeBall, ThreeEllipsesGreyColourAndWhiteWithTheHighlightUpperRight) {
  RecordingCanvas canvas;
  DrawBall(canvas, QPointF(1000, -500), 113, QColor(255, 0, 0));
  ASSERT_EQ(canvas.ops.size(), 3u);
  const double s = std::sqrt(2.0);
  // One row per ellipse in drawing order: its colour, the shift of its centre, equal on both axes,
  // and its half-width and half-height. The half-width is the half-height times 1.18, the stretch
  // that the projection gives to x.
  struct Expected {
    QColor colour;
    double dx, hx, hy;
  } expected[] = {{QColor(128, 128, 128), 0, s * 113 * 1.18, s * 113},
                  {QColor(255, 0, 0), 0.2 * 113, 0.75 * s * 113 * 1.18, 0.75 * s * 113},
                  {QColor(Qt::white), 0.5 * 113, 0.2 * s * 113 * 1.18, 0.2 * s * 113}};
  for (int k = 0; k < 3; ++k) {
    const auto& op = canvas.ops[k];
    EXPECT_EQ(op.kind, RecordingCanvas::Op::kEllipse);
    EXPECT_TRUE(op.brush.filled);
    EXPECT_EQ(op.brush.color, expected[k].colour);
    EXPECT_EQ(op.pen.color, expected[k].colour) << "outline and fill alike";
    const QPointF c(1000 + expected[k].dx, -500 + expected[k].dx);
    EXPECT_EQ(op.points[0], Whole(c - QPointF(expected[k].hx, expected[k].hy))) << k;
    EXPECT_EQ(op.points[1], Whole(c + QPointF(expected[k].hx, expected[k].hy))) << k;
  }
  // The grey rim of a carbon: half-axes of about 188.6 and 159.8.
  EXPECT_EQ(canvas.ops[0].points[1] - canvas.ops[0].points[0], QPointF(1188 - 811, -340 + 659));
}

// Sorts the recorded operations into the steps of the picture, in the order they came.
std::vector<std::string> Steps(const RecordingCanvas& canvas, const MoleculeScene& scene,
                               const std::vector<QPointF>& at) {
  std::vector<std::string> steps;
  auto is_heavy = [&](QPointF p) {
    for (int i = 0; i < scene.heavyAtomCount(); ++i) {
      if (Whole(at[i]) == p) return true;
    }
    return false;
  };
  for (const auto& op : canvas.ops) {
    std::string step;
    switch (op.kind) {
      case RecordingCanvas::Op::kLine:
        // A half of a bond between heavy atoms joins a heavy atom and a middle; one of a hydrogen's bond
        // has a hydrogen at one end, or the middle of such a bond.
        step = is_heavy(op.points[0]) || is_heavy(op.points[1]) ? "bond" : "hydrogen";
        // The half from a heavy atom to the middle of its bond with a hydrogen also touches a
        // heavy atom, so it was taken for a bond above. Comparing with the middle of every
        // hydrogen's bond corrects that.
        if (step == "bond") {
          for (int k = scene.heavyAtomCount(); k < scene.pointCount(); ++k) {
            const QPointF mid = Whole((at[scene.OwnerOf(k)] + at[k]) / 2);
            if (op.points[0] == mid || op.points[1] == mid) step = "hydrogen";
          }
        }
        break;
      // Balls are filled ellipses; the marks of picked points are outlines.
      case RecordingCanvas::Op::kEllipse: step = op.brush.filled ? "ball" : "mark"; break;
      // Tells names from descriptors by length and by the text "R", which works for molecules
      // whose atom names are all single letters, such as nitrobenzene.
      case RecordingCanvas::Op::kText: step = op.text.size() == 1 && op.text != "R" ? "name" : "descriptor"; break;
      default: step = "other";
    }
    // Runs of the same step become one entry. If two steps were interleaved, a name would come up
    // again later in the list and the comparison would fail.
    if (steps.empty() || steps.back() != step) steps.push_back(step);
  }
  return steps;
}

TEST(MoleculePaintOrder, BondsHydrogensBallsNamesDescriptorsAndPickMarks) {
  const Molecule nitrobenzene = ImportRecord(FixtureRecord("nitrobenzene"));
  // Declared before the scene that takes its stereo engine from it, so it is destroyed after the
  // scene.
  viewer_test::IsomerDriver driver(nitrobenzene);
  MoleculeScene scene(driver, 1);
  ASSERT_EQ(scene.Load(nitrobenzene), 0);
  scene.Rotate(0, 1);
  PictureOptions options;
  options.display.showBalls = true;
  options.display.hideHydrogens = false;
  // One heavy atom and one hydrogen, so that marks are checked for both kinds of point.
  options.picked = {2, 11};
  RecordingCanvas plain;
  // These positions serve the later canvases too, because the scene is not turned or moved again
  // in this test.
  std::vector<QPointF> at = PaintMolecule(scene, options, plain);
  EXPECT_EQ(Steps(plain, scene, at), (std::vector<std::string>{"bond", "hydrogen", "ball", "mark"}));
  int marks = 0;
  for (const auto& op : plain.ops) {
    if (op.kind != RecordingCanvas::Op::kEllipse || op.brush.filled) continue;
    // The marks are expected in the order of the picked list, which lets the running count select
    // the point.
    const QPointF c = at[options.picked[marks++]];
    const double h = 140 * std::sqrt(2.0);
    EXPECT_EQ(op.points[0], Whole(c - QPointF(h * 1.18, h)));
    EXPECT_EQ(op.points[1], Whole(c + QPointF(h * 1.18, h)));
    EXPECT_EQ(op.pen.color, QColor(Qt::white));
  }
  EXPECT_EQ(marks, 2);

  // Names come before the descriptors, which are drawn only without names and only while the isomer
  // geometry is in use.
  options.showDescriptors = true;
  options.showCenters = true;
  RecordingCanvas unused;
  PaintMolecule(scene, options, unused);
  EXPECT_EQ(Steps(unused, scene, at), (std::vector<std::string>{"bond", "hydrogen", "ball", "mark"}));
  // The descriptors appear only after these two fields are set; with both options already on, the
  // picture above did not change.
  scene.stereo()->state = 1;
  scene.stereo()->isomerMode = 1;
  RecordingCanvas isomer;
  PaintMolecule(scene, options, isomer);
  EXPECT_EQ(Steps(isomer, scene, at), (std::vector<std::string>{"bond", "hydrogen", "ball", "descriptor", "mark"}));
  int red = 0;
  // Each ball has one ellipse in its own colour, so a single match means a single ball. The engine
  // of the driver names point 0 as its only stereocentre.
  for (const auto& op : isomer.ops) red += op.kind == RecordingCanvas::Op::kEllipse && op.brush.color == QColor(255, 0, 0);
  EXPECT_EQ(red, 1) << "the stereocentre's ball is light red";
  options.display.showAtomNames = true;
  RecordingCanvas named;
  PaintMolecule(scene, options, named);
  EXPECT_EQ(Steps(named, scene, at), (std::vector<std::string>{"bond", "hydrogen", "ball", "name", "mark"}));
  // Without balls the stereocentre alone gets its light-red ball.
  options.display.showBalls = false;
  RecordingCanvas centres;
  PaintMolecule(scene, options, centres);
  int balls = 0;
  for (const auto& op : centres.ops) balls += op.kind == RecordingCanvas::Op::kEllipse && op.brush.filled;
  // One ball consists of three filled ellipses: rim, colour and highlight.
  EXPECT_EQ(balls, 3);
}

TEST(MoleculePaintOrder, BallsHaveTheirRadiusAndLabelsLeanAwayFromTheCentre) {
  const Molecule nitrobenzene = ImportRecord(FixtureRecord("nitrobenzene"));
  MoleculeScene scene;
  ASSERT_EQ(scene.Load(nitrobenzene), 0);
  scene.Rotate(1, 1);
  PictureOptions options;
  options.display.showBalls = true;
  options.display.showAtomNames = true;
  options.display.hideHydrogens = false;
  RecordingCanvas canvas;
  const std::vector<QPointF> at = PaintMolecule(scene, options, canvas);
  std::map<int, double> radius_of_rim;  // point -> ball radius from the half-height of its grey ellipse
  for (const auto& op : canvas.ops) {
    if (op.kind != RecordingCanvas::Op::kEllipse || op.brush.color != QColor(128, 128, 128)) continue;
    const QPointF c = (op.points[0] + op.points[1]) / 2;
    for (int i = 0; i < scene.pointCount(); ++i) {
      // Cutting the corners to whole numbers moves the middle slightly, hence the tolerance of 2.
      // The radius is the half-height divided by the square root of 2: a height of 319 gives 112.8
      // for a carbon of 113.
      if (QLineF(Whole(at[i]), c).length() < 2) radius_of_rim[i] = (op.points[1].y() - op.points[0].y()) / 2 / std::sqrt(2.0);
    }
  }
  // Each point must have been matched with a rim, since a missing one would simply leave the loop
  // below shorter.
  ASSERT_EQ(radius_of_rim.size(), 14u);
  for (auto [i, r] : radius_of_rim) {
    const std::string name = scene.PointName(i);
    // 1.9, 1.82, 1.74 and 1.5 angstrom times 60, truncated; the corners are truncated too.
    EXPECT_NEAR(r, name == "C" ? 113 : name == "N" ? 109 : name == "O" ? 104 : 90, 0.8) << name;
  }
  int labels = 0;
  for (const auto& op : canvas.ops) {
    if (op.kind != RecordingCanvas::Op::kText || op.pen.color != QColor(Qt::white)) continue;
    bool found = false;
    for (int i = 0; i < scene.pointCount() && !found; ++i) {
      const QPointF p = at[i];
      // Each axis decides by the sign of the projected position: a point at (-700, 400) has its
      // label at (-1000, 550). Exactly 0 counts with the negative side.
      const QPointF expected = Whole(p + QPointF(p.x() > 0 ? 150 : -300, p.y() > 0 ? 150 : -300));
      found = op.points[0] == expected && op.text == QString::fromStdString(scene.PointName(i));
    }
    EXPECT_TRUE(found) << op.text.toStdString() << " at " << op.points[0].x() << " " << op.points[0].y();
    ++labels;
  }
  EXPECT_EQ(labels, 14);
}

TEST(MoleculePaintOrder, TheBondListDrawsWhatTheScanOfAllPairsDraws) {
  for (const char* name : {"nitrobenzene", "triphenylphosphine", "dimethyl sulfoxide"}) {
    MoleculeScene scene;
    ASSERT_EQ(scene.Load(ImportRecord(FixtureRecord(name))), 0);
    PictureOptions options;
    options.display.hideHydrogens = false;
    RecordingCanvas listed, scanned;
    PaintMolecule(scene, options, listed);
    options.scanAllPairs = true;
    PaintMolecule(scene, options, scanned);
    // Must stop the test on a mismatch, because the loop below uses one index for both lists.
    ASSERT_EQ(listed.ops.size(), scanned.ops.size()) << name;
    for (size_t k = 0; k < listed.ops.size(); ++k) {
      // Comparing entry by entry requires the same bonds in the same order, not just the same set
      // of lines.
      EXPECT_EQ(listed.ops[k].points, scanned.ops[k].points);
      EXPECT_EQ(listed.ops[k].pen.color, scanned.ops[k].pen.color);
    }
  }
}

}  // namespace
