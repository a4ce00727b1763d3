// The working copy of a molecule's coordinates: centring, turns, moves and zoom within the view's space,
// colours and radii by type name, and the measures against RDKit's on MMFF conformers of real structures.
#include "viewer/molecule_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "gui/ini_file.h"
#include "gui/user_messages.h"
#include "moldriver/recording_driver.h"
#include "moldriver/stereoclass.h"
#include "support/temp_dir_test.h"
#include "viewer/sd_file.h"
#include "isomer_driver.h"
#include "viewer_test_files.h"

namespace {

using viewer_test::FixtureRecord;
using viewer_test::ImportRecord;
using viewer_test::Record;

// Greatest distance of a point from the origin. Coordinates are widened to double before they are
// squared, which the checks of ratios to 1e-6 rely on.
double Radius(const MoleculeScene& scene) {
  double r = 0;
  for (int i = 0; i < scene.pointCount(); ++i) {
    const ScenePoint& p = scene.point(i);
    r = std::max(r, std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z));
  }
  return r;
}

// Takes a copy of all positions, which stays as it is while the scene is turned or moved
// afterwards.
std::vector<ScenePoint> Points(const MoleculeScene& scene) {
  std::vector<ScenePoint> out;
  for (int i = 0; i < scene.pointCount(); ++i) out.push_back(scene.point(i));
  return out;
}

double Gap(const ScenePoint& a, const ScenePoint& b) {
  return std::sqrt(double(a.x - b.x) * (a.x - b.x) + double(a.y - b.y) * (a.y - b.y) + double(a.z - b.z) * (a.z - b.z));
}

// Gives each test a freshly loaded nitrobenzene in a scene built without a driver. The step is
// still at its default of 5, on which the expected turns, moves and zoom factors depend.
class Scene : public testing_support::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    nitrobenzene = ImportRecord(FixtureRecord("nitrobenzene"));
    ASSERT_EQ(scene.Load(nitrobenzene), 0);
  }
  Molecule nitrobenzene;
  MoleculeScene scene;
};

TEST_F(Scene, ASinglePointSitsAtTheCentreWithTheSmallestRadius) {
  Molecule one = ImportRecord(FixtureRecord("ethanol"));
  one.setAtomC(1);
  one.setHC(0);
  MoleculeScene single;
  ASSERT_EQ(single.Load(one), 0);
  // 320000 is the view radius 3200 divided by 0.01, so a molecule without extent still gets a
  // finite scale.
  EXPECT_DOUBLE_EQ(single.scale(), 320000.0);
  EXPECT_EQ(single.point(0).x, 0.0f);
  EXPECT_EQ(single.point(0).y, 0.0f);
}

TEST_F(Scene, SeventyTwoTurnsOfFiveDegreesComeBackToTheStart) {
  // Taken once and compared after every full circle. Rounding errors therefore add up over three
  // axes and two directions, 432 turns by the end.
  const std::vector<ScenePoint> start = Points(scene);
  for (int axis = 0; axis < 3; ++axis) {
    for (int direction : {1, -1}) {
      for (int k = 0; k < 72; ++k) scene.Rotate(axis, direction);
      for (int i = 0; i < scene.pointCount(); ++i) {
        // Angstrom: the display coordinates divided by the scale.
        EXPECT_NEAR(scene.point(i).x / scene.scale(), start[i].x / scene.scale(), 1e-3);
        EXPECT_NEAR(scene.point(i).y / scene.scale(), start[i].y / scene.scale(), 1e-3);
        EXPECT_NEAR(scene.point(i).z / scene.scale(), start[i].z / scene.scale(), 1e-3);
        EXPECT_NEAR(Gap(scene.point(i), start[i]), 0, 0.05) << "display units, of 3200";
      }
    }
  }
  // One turn of 90 degrees about z takes x to y.
  MoleculeScene turned;
  ASSERT_EQ(turned.Load(nitrobenzene), 0);
  // SetStep returns the step it has accepted, here 90 degrees in place of 5.
  ASSERT_EQ(turned.SetStep(90), 90);
  turned.Rotate(2, 1);
  for (int i = 0; i < scene.pointCount(); ++i) {
    EXPECT_NEAR(turned.point(i).x, -start[i].y, 0.01);
    EXPECT_NEAR(turned.point(i).y, start[i].x, 0.01);
    // A turn about z leaves z untouched, so this comparison is exact while x and y allow for
    // rounding.
    EXPECT_EQ(turned.point(i).z, start[i].z);
  }
}

TEST_F(Scene, MovesStopAtTheLastStepInsideTheSpaceAndAreNeverPartial) {
  struct Case {
    int axis, direction;
  };
  // Axes 0 and 1 shift the molecule. Axis 2 is left out because Move uses it for zooming.
  for (Case c : {Case{0, 1}, Case{0, -1}, Case{1, 1}, Case{1, -1}}) {
    MoleculeScene moved;
    ASSERT_EQ(moved.Load(nitrobenzene), 0);
    const std::vector<ScenePoint> start = Points(moved);
    int steps = 0;
    // The bound keeps the test finite if moves were never refused; the check of steps below 200
    // would then fail.
    for (int k = 0; k < 200; ++k) {
      const std::vector<ScenePoint> before = Points(moved);
      moved.Move(c.axis, c.direction);
      // Only one of the two coordinates changes in a move, so their sum is the shift whichever
      // axis is being tested.
      const float shift = float(moved.point(0).x - before[0].x) + float(moved.point(0).y - before[0].y);
      for (int i = 0; i < moved.pointCount(); ++i) {
        // Every point moved by the same 10 x step, or none did.
        EXPECT_NEAR((c.axis == 0 ? moved.point(i).x - before[i].x : moved.point(i).y - before[i].y), shift, 1e-3);
        EXPECT_EQ((c.axis == 0 ? moved.point(i).y : moved.point(i).x), (c.axis == 0 ? before[i].y : before[i].x));
      }
      // A refused move leaves the coordinates exactly as they were, so comparing with 0 is
      // reliable here.
      if (shift == 0) break;
      // Ten display units for each unit of the step: 10 x 5 = 50.
      EXPECT_NEAR(shift, 50.0f * c.direction, 1e-3);
      ++steps;
    }
    EXPECT_GT(steps, 5);
    EXPECT_LT(steps, 200);
    // Inside now; one more step of 50 would take a point out.
    bool next_leaves = false;
    for (int i = 0; i < moved.pointCount(); ++i) {
      ScenePoint p = moved.point(i);
      EXPECT_LT(std::fabs(p.x), 5000.0f);
      EXPECT_LT(std::fabs(p.y), 5000.0f);
      // Two limits apply together. Each coordinate stays below 5000, and the distance from the
      // origin must not exceed 5000 either.
      EXPECT_LE(Gap(p, ScenePoint{}), 5000.0);
      (c.axis == 0 ? p.x : p.y) += 50.0f * c.direction;
      // Repeats both limits for the position one step further on. One point outside is enough for
      // the whole move to be refused.
      next_leaves |= std::fabs(c.axis == 0 ? p.x : p.y) >= 5000.0f || Gap(p, ScenePoint{}) > 5000.0;
    }
    EXPECT_TRUE(next_leaves);
    EXPECT_NEAR(Gap(moved.point(0), moved.point(5)), Gap(start[0], start[5]), 0.01) << "a rigid move";
  }
}

TEST_F(Scene, ZoomAndShrinkStepByTwoPercentWithinTheirLimits) {
  int zooms = 0;
  for (double r = Radius(scene);; r = Radius(scene)) {
    scene.Move(2, 1);
    // An unchanged radius is the sign that the zoom was refused, as Move is not asked for a result
    // here.
    if (Radius(scene) == r) {
      EXPECT_GE(r * 1.02, 5000.0 * (1 - 1e-6)) << "stops only where the radius would reach 5000";
      break;
    }
    EXPECT_NEAR(Radius(scene) / r, 1.02, 1e-6);
    ++zooms;
  }
  // 3200 x 1.02^22 = 4945, one more would be 5044.
  EXPECT_EQ(zooms, 22);
  // The scene keeps the product of all accepted factors; refused steps must not enter it.
  EXPECT_NEAR(scene.zoom(), std::pow(1.02, 22), 1e-5);
  int shrinks = 0;
  // The shrinking starts from the fully zoomed state. From just under 5000, 113 steps of 0.98
  // leave a radius of about 504, and one more would fall below 500.
  for (double r = Radius(scene);; r = Radius(scene)) {
    scene.Move(2, -1);
    if (Radius(scene) == r) {
      EXPECT_LE(r * 0.98, 500.0 * (1 + 1e-6));
      break;
    }
    EXPECT_NEAR(Radius(scene) / r, 0.98, 1e-6);
    EXPECT_GT(Radius(scene), 500.0);
    ++shrinks;
  }
  EXPECT_GT(shrinks, 90);
  // A larger step zooms by 1 + 0.004 x step.
  MoleculeScene big;
  ASSERT_EQ(big.Load(nitrobenzene), 0);
  ASSERT_EQ(big.SetStep(50), 50);
  big.Move(2, 1);
  // The factor is 1 + 0.004 x 50 = 1.2, which takes the radius from 3200 to 3840, still within the
  // limit.
  EXPECT_NEAR(Radius(big), 3200 * 1.2, 0.01);
}

TEST_F(Scene, StepsOutsideOneToOneHundredEightyAreRefused) {
  for (int refused : {0, -5, 181, 1000}) {
    // A refusal is reported as 0 and leaves the previous step in force.
    EXPECT_EQ(scene.SetStep(refused), 0) << refused;
    EXPECT_EQ(scene.step(), 5);
  }
  // Both ends of the range are accepted themselves.
  EXPECT_EQ(scene.SetStep(1), 1);
  EXPECT_EQ(scene.SetStep(180), 180);
  EXPECT_EQ(scene.step(), 180);
  const ScenePoint before = scene.point(0);
  // The step is still 180 from the call above, so a single turn changes the sign of x and z.
  scene.Rotate(1, 1);
  EXPECT_NEAR(scene.point(0).x, -before.x, 0.01) << "half a turn about y";
  EXPECT_NEAR(scene.point(0).z, -before.z, 0.01);
}

TEST_F(Scene, ColourKeysAndRadiiMatchTypeNamesInAnyCase) {
  Molecule chloroform = ImportRecord(FixtureRecord("chloroform"));
  ASSERT_EQ(chloroform.atomC(), 4u);
  // The editor types chlorine "Cl", the import "CL": a copy with the other spelling.
  Molecule typed = chloroform;
  for (unsigned t = 0; t < typed.typeC(); ++t) {
    // The name belongs to the type, so one change renames all three chlorines of the copy.
    if (std::string(typed.atomType(int(t)).name()) == "CL") typed.atomType(int(t)).setName("Cl");
  }
  IniFile ini((dir() / "karven.ini").string());
  ini.SelectGroup("RotascoColors");
  ini.Write("Background", "0 0 0");
  ini.Write("H", "0 0 65535");
  ini.Write("Cl", "65535 0 0");
  // Both spellings have to give the same colours and radii with one and the same ini file.
  for (const Molecule& m : {chloroform, typed}) {
    MoleculeScene s;
    ASSERT_EQ(s.Load(m), 0);
    s.LoadAtomColors(ini);
    int chlorines = 0;
    for (int i = 0; i < s.heavyAtomCount(); ++i) {
      if (s.PointName(i) == "C") {
        EXPECT_NE(s.PointColor(i), QColor(255, 0, 0));
        // The radius of carbon is 1.9 as a float times 60, slightly below 114, so the conversion
        // to int gives 113.
        EXPECT_EQ(int(s.PointRadius(i)), 113);
        continue;
      }
      ++chlorines;
      EXPECT_EQ(s.PointColor(i), QColor(255, 0, 0)) << s.PointName(i);
      // The expected value goes through float as well: 2.03f is not exactly 2.03, and a double
      // constant would miss the tight comparison.
      EXPECT_DOUBLE_EQ(s.PointRadius(i), double(2.03f) * 60);
    }
    EXPECT_EQ(chlorines, 3);
    // Four heavy atoms and one hydrogen, so the hydrogen is point 4.
    ASSERT_EQ(s.pointCount(), 5);
    EXPECT_EQ(s.PointColor(4), QColor(0, 0, 255)) << "the hydrogen";
    EXPECT_EQ(s.PointRadius(4), 90.0);
  }
}

TEST_F(Scene, MeasuresRefuseMissingPointsAndTellUndefinedAngles) {
  const int n = scene.pointCount();
  // Indices run from 0 to n - 1, so n itself is the first one that is refused.
  EXPECT_EQ(scene.MeasureDistance(0, n), MoleculeScene::kNoPoint);
  EXPECT_EQ(scene.MeasureDistance(-1, 0), MoleculeScene::kNoPoint);
  EXPECT_EQ(scene.MeasureAngle(0, 1, n), MoleculeScene::kNoPoint);
  EXPECT_EQ(scene.MeasureTorsion(0, 1, 2, n + 3), MoleculeScene::kNoPoint);
  // The middle argument is the vertex. Here it coincides with the first point, so one arm has no
  // length and the angle has no value.
  EXPECT_EQ(scene.MeasureAngle(0, 0, 1), MoleculeScene::kUndefined);
  // Three points on a line leave the first plane of a torsion without a direction.
  const std::string line = Record({{"C", 0, 0, 0}, {"C", 1.5, 0, 0}, {"C", 3, 0, 0}, {"C", 3, 1.5, 0}},
                                  {{1, 2}, {2, 3}, {3, 4}});
  MoleculeScene straight;
  ASSERT_EQ(straight.Load(ImportRecord(line)), 0);
  EXPECT_EQ(straight.MeasureTorsion(0, 1, 2, 3), MoleculeScene::kUndefined);
  EXPECT_NEAR(straight.MeasureAngle(0, 1, 2), 180.0, 1e-4) << "a cosine below -1 would give no number";
}

TEST_F(Scene, MethaneAndStaggeredEthaneHaveTheirTextbookAngles) {
  // Each hydrogen sits at a corner of a cube, h from the centre along every axis, so its distance
  // is h x sqrt(3) = 1.09. Alternate corners give the tetrahedral angle, whose cosine is -1/3.
  const double h = 1.09 / std::sqrt(3.0);
  const std::string methane = Record(
      {{"C", 0, 0, 0}, {"H", h, h, h}, {"H", h, -h, -h}, {"H", -h, h, -h}, {"H", -h, -h, h}},
      {{1, 2}, {1, 3}, {1, 4}, {1, 5}});
  MoleculeScene m;
  ASSERT_EQ(m.Load(ImportRecord(methane)), 0);
  ASSERT_EQ(m.pointCount(), 5);
  for (int a = 1; a < 5; ++a) {
    for (int b = a + 1; b < 5; ++b) EXPECT_NEAR(m.MeasureAngle(a, 0, b), 109.4712, 1e-3);
  }
  // Ethane along z, the hydrogens of the second carbon turned by 60 degrees.
  std::vector<std::tuple<const char*, double, double, double>> atoms = {{"C", 0, 0, 0}, {"C", 0, 0, 1.54}};
  // 70.5 degrees is 180 - 109.5, the tilt of a C-H bond from the axis. The hydrogens thus lie
  // about 0.364 beyond their carbon and 1.027 away from the axis.
  const double pi = std::acos(-1.0), rise = 1.09 * std::cos(70.5 * pi / 180), out = 1.09 * std::sin(70.5 * pi / 180);
  for (int k = 0; k < 3; ++k) atoms.emplace_back("H", out * std::cos(k * 2 * pi / 3), out * std::sin(k * 2 * pi / 3), -rise);
  for (int k = 0; k < 3; ++k) {
    // The second set stands at 60, 180 and 300 degrees, in the gaps of the first at 0, 120 and
    // 240.
    const double phi = pi / 3 + k * 2 * pi / 3;
    atoms.emplace_back("H", out * std::cos(phi), out * std::sin(phi), 1.54 + rise);
  }
  MoleculeScene e;
  ASSERT_EQ(e.Load(ImportRecord(Record(atoms, {{1, 2}, {1, 3}, {1, 4}, {1, 5}, {2, 6}, {2, 7}, {2, 8}}))), 0);
  ASSERT_EQ(e.pointCount(), 8);
  // Points: the carbons, then the three hydrogens of each in order.
  EXPECT_NEAR(e.MeasureTorsion(2, 0, 1, 5), 60.0, 0.01);
  // Point 2 stands at 0 degrees and point 7 at 300, yet the expected value is 60: the torsion is
  // given without sign, between 0 and 180.
  EXPECT_NEAR(e.MeasureTorsion(2, 0, 1, 7), 60.0, 0.01);
  EXPECT_NEAR(e.MeasureTorsion(2, 0, 1, 6), 180.0, 0.01);
  EXPECT_NEAR(e.MeasureTorsion(3, 0, 1, 7), 180.0, 0.01);
  EXPECT_NEAR(e.MeasureDistance(0, 1), 1.54, 1e-6);
}

// The conformers of the RDKit fixture with RDKit's measures of them.
struct Conformer {
  std::string name;
  MolfileRecord record;
  // The letter d, a or t selects distance, angle or torsion and with it the number of atoms: two,
  // three or four. Values are in angstrom for d and in degrees for the others.
  struct Measure {
    char kind;
    std::vector<int> atoms;  // record indices
    double value;
  };
  std::vector<Measure> measures;
};

std::vector<Conformer> ReadConformers() {
  std::vector<Conformer> out;
  std::ifstream sdf(std::string(KARVEN_TEST_DATA) + "/rdkit_conformers.sdf");
  RecordingUserMessages messages;
  for (;;) {
    // A new object in each round, so nothing of the previous record remains in the next one.
    Conformer c;
    if (!ReadMolfileRecord(sdf, c.record, messages)) break;
    c.name = c.record.name;
    out.push_back(std::move(c));
  }
  std::ifstream tsv(std::string(KARVEN_TEST_DATA) + "/rdkit_measures.tsv");
  std::string line;
  // Each row has four fields separated by tabs: name, kind, atom indices separated by blanks, and
  // value.
  while (std::getline(tsv, line)) {
    std::istringstream row(line);
    std::string name, kind, atoms, value;
    std::getline(row, name, '\t');
    std::getline(row, kind, '\t');
    std::getline(row, atoms, '\t');
    std::getline(row, value, '\t');
    for (Conformer& c : out) {
      // Measures are assigned by name alone, and a row whose name matches no record is dropped.
      // The names in the two files therefore have to agree.
      if (c.name != name) continue;
      Conformer::Measure m{kind[0], {}, std::stod(value)};
      std::istringstream list(atoms);
      for (int a; list >> a;) m.atoms.push_back(a);
      c.measures.push_back(m);
    }
  }
  return out;
}

// The scene's point of each atom of the record, found by its coordinates.
std::vector<int> PointsOfRecord(const MolfileRecord& record, const Molecule& molecule) {
  // Heavy atoms come first, then hydrogens and free valences, which is also how the scene numbers
  // its points.
  const int atoms = int(molecule.atomC()), points = atoms + int(molecule.hydrogenC() + molecule.freeValC());
  std::vector<int> out;
  for (const auto& a : record.atoms) {
    int found = -1;
    for (int p = 0; p < points; ++p) {
      const AtomXYZ& q = p < atoms ? molecule.atom3D(p) : molecule.HFV3D(p - atoms);
      // The comparison is exact, so an atom is found only if the import has kept its coordinates
      // unchanged. An atom without a match gets -1, which the caller rejects before using the list
      // as indices.
      if (q.x == a.x && q.y == a.y && q.z == a.z) found = p;
    }
    out.push_back(found);
  }
  return out;
}

TEST(SceneMeasures, EqualRdkitsOnMmffConformersWhateverTheViewDid) {
  const std::vector<Conformer> conformers = ReadConformers();
  ASSERT_EQ(conformers.size(), 20u);
  // The fixed seed repeats the same sequence in each run. The generator lives outside the loop, so
  // each conformer goes through different turns and moves.
  std::mt19937 random(4);
  int measured = 0;
  for (const Conformer& c : conformers) {
    SCOPED_TRACE(c.name);
    RecordingUserMessages messages;
    Molecule molecule;
    ASSERT_TRUE(ImportMolfileRecord(c.record, molecule, messages));
    moldriver::RecordingDriver driver;
    MoleculeScene scene(driver, 1);
    ASSERT_EQ(scene.Load(molecule), 0);
    ASSERT_EQ(scene.pointCount(), int(c.record.atoms.size())) << "every hydrogen is a point";
    const std::vector<int> point = PointsOfRecord(c.record, molecule);
    for (int p : point) ASSERT_GE(p, 0);
    // Turns of several steps, zoom and moves, as a user would make them.
    for (int k = 0; k < 60; ++k) {
      // 0 and 1 turn the molecule, 2 and 3 move or zoom it, and 3 first picks a new step between 1
      // and 40.
      const int what = int(random() % 4);
      if (what == 3) scene.SetStep(1 + int(random() % 40));
      const int direction = random() % 2 ? 1 : -1;
      if (what < 2) {
        scene.Rotate(int(random() % 3), direction);
      } else {
        scene.Move(int(random() % 3), direction);
      }
    }
    for (const auto& m : c.measures) {
      const auto& a = m.atoms;
      switch (m.kind) {
        // Record indices are translated to scene points first. The result must be in angstrom
        // regardless of the zoom reached above.
        case 'd': EXPECT_NEAR(scene.MeasureDistance(point[a[0]], point[a[1]]), m.value, 1e-4); break;
        case 'a': EXPECT_NEAR(scene.MeasureAngle(point[a[0]], point[a[1]], point[a[2]]), m.value, 0.01); break;
        case 't':
          EXPECT_NEAR(scene.MeasureTorsion(point[a[0]], point[a[1]], point[a[2]], point[a[3]]), m.value, 0.01);
          break;
      }
      ++measured;
    }
    // The coordinates written back are the molecule's, in angstrom: every distance as in the record.
    Molecule written = molecule;
    // Writes into a copy, so the imported molecule stays available. Comparing distances between
    // all pairs makes the check independent of any turn or shift in the written coordinates.
    scene.WriteCoordinates(written);
    const int atoms = int(written.atomC());
    auto at = [&](int p) { return p < atoms ? written.atom3D(p) : written.HFV3D(p - atoms); };
    for (size_t i = 0; i < c.record.atoms.size(); ++i) {
      for (size_t j = i + 1; j < c.record.atoms.size(); ++j) {
        const auto &ri = c.record.atoms[i], &rj = c.record.atoms[j];
        const double expected = std::sqrt(double(ri.x - rj.x) * (ri.x - rj.x) + double(ri.y - rj.y) * (ri.y - rj.y) +
                                          double(ri.z - rj.z) * (ri.z - rj.z));
        const AtomXYZ p = at(point[i]), q = at(point[j]);
        const double got = std::sqrt(double(p.x - q.x) * (p.x - q.x) + double(p.y - q.y) * (p.y - q.y) +
                                     double(p.z - q.z) * (p.z - q.z));
        // Ends the test at the first wrong pair instead of reporting each of the many pairs of a
        // conformer.
        ASSERT_NEAR(got, expected, 1e-4) << i << " " << j;
      }
    }
  }
  // Makes sure the measures were really read and matched; with an empty list the loops would pass
  // without a check.
  EXPECT_GT(measured, 1000);
}

TEST_F(Scene, TheEngineComesFromTheDriverAndItsIsomerIsMeasuredWhileInUse) {
  viewer_test::IsomerDriver driver(nitrobenzene);
  MoleculeScene shown(driver, 1);
  // The constructor itself asks the driver for the engine, once and with the flag it was given,
  // before a molecule is loaded.
  ASSERT_EQ(driver.Calls().size(), 1u);
  EXPECT_EQ(driver.Calls()[0].call, moldriver::RecordingDriver::Call::kNewStereo);
  EXPECT_EQ(driver.Calls()[0].flag, 1);
  ASSERT_NE(shown.stereo(), nullptr);
  ASSERT_EQ(shown.Load(nitrobenzene), 0);
  const double own = shown.MeasureDistance(0, 1);
  EXPECT_EQ(shown.ShowIsomerCoordinates(), -10) << "no isomer coordinates yet";
  shown.stereo()->state = 1;
  // state alone does not switch the measures; they follow the isomer only once isomerMode is set
  // as well.
  EXPECT_EQ(shown.MeasureDistance(0, 1), own) << "built but not in use";
  shown.stereo()->isomerMode = 1;
  const AtomXYZ a = nitrobenzene.atom3D(0), b = nitrobenzene.atom3D(1);
  // The isomer moves every x by 1, which cancels in a difference, and doubles every z, so the
  // squared z difference counts four times.
  EXPECT_NEAR(shown.MeasureDistance(0, 1),
              std::sqrt(double(a.x - b.x) * (a.x - b.x) + double(a.y - b.y) * (a.y - b.y) + 4.0 * (a.z - b.z) * (a.z - b.z)),
              1e-5);
  // Shown in the frame of the scene: the centre and scale of the molecule's own points.
  const double scale = shown.scale();
  const AtomXYZ centre = shown.centre();
  ASSERT_EQ(shown.ShowIsomerCoordinates(), 0);
  EXPECT_NEAR(shown.point(3).x, (a.x * 0 + nitrobenzene.atom3D(3).x + 1.0 - centre.x) * scale, 0.05);
  EXPECT_NEAR(shown.point(3).z, (nitrobenzene.atom3D(3).z * 2 - centre.z) * scale, 0.05);
  // A scene built without a driver has no engine, so callers have to expect a null pointer here.
  EXPECT_EQ(MoleculeScene().stereo(), nullptr);
}

TEST_F(Scene, ReloadingInAnotherFrameTakesItsCentreAndScale) {
  MoleculeScene other;
  ASSERT_EQ(other.Load(ImportRecord(FixtureRecord("benzene"))), 0);
  // Seven steps bring the zoom to about 1.149, so the zoom of 1 expected below shows that the
  // reload resets it.
  for (int k = 0; k < 7; ++k) scene.Move(2, 1);
  scene.ReloadWithTransform(other.scale(), other.centre());
  EXPECT_EQ(scene.scale(), other.scale());
  EXPECT_EQ(scene.zoom(), 1.0);
  // The file's coordinate minus the other molecule's centre, times the other molecule's scale: two
  // molecules loaded this way share one frame.
  EXPECT_NEAR(scene.point(2).y, (nitrobenzene.atom3D(2).y - other.centre().y) * other.scale(), 0.01);
  // Returns to the molecule's own centre and scale, in which its farthest point lies at 3200
  // again.
  scene.ReloadCoordinates();
  EXPECT_NEAR(Radius(scene), 3200.0, 0.01);
}

}  // namespace
