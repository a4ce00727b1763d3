// A drawing written to a KBF list with 2D points and read back comes out stretched to a square, each axis
// on its own scale; the y rescale gives it its shape back.
#include "kbf/kbf_aspect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "kbf/kbf.h"
#include "kbf_test_util.h"
#include "support/temp_dir_test.h"

namespace {

using kbf_test::MolDesc;

struct Drawing {
  MolDesc desc;
  std::vector<std::pair<double, double>> points;  // heavy atoms, in record units
};

// Zig-zag hexane: bonds of 1000 at 120 degrees.
Drawing Hexane() {
  Drawing d;
  d.desc.types = {{"C", 4}, {"H", 1}};
  for (int i = 0; i < 6; ++i) d.desc.atoms.push_back({0, i == 0 || i == 5 ? 3 : 2, 0});
  for (int i = 0; i < 5; ++i) d.desc.bonds.push_back({i, i + 1, 1});
  for (int i = 0; i < 6; ++i) d.points.push_back({i * 866.0, i % 2 == 0 ? 0.0 : 500.0});
  return d;
}

// Naphthalene: two regular hexagons of side 1000 sharing the bond 0-5, alternating double bonds.
Drawing Naphthalene() {
  Drawing d;
  d.desc.types = {{"C", 4}, {"H", 1}};
  const double s = 1000, h = 866;
  d.points = {{0, 500}, {-h, 1000}, {-2 * h, 500}, {-2 * h, -500}, {-h, -1000}, {0, -500},
              {h, -1000}, {2 * h, -500}, {2 * h, 500}, {h, 1000}};
  (void)s;
  for (int i = 0; i < 10; ++i) d.desc.atoms.push_back({0, i == 0 || i == 5 ? 0 : 1, 0});
  d.desc.bonds = {{0, 1, 2}, {1, 2, 1}, {2, 3, 2}, {3, 4, 1}, {4, 5, 2}, {5, 0, 1},
                  {5, 6, 1}, {6, 7, 2}, {7, 8, 1}, {8, 9, 2}, {9, 0, 1}};
  return d;
}

// The drawing turned by `degrees` about the origin.
Drawing Turned(Drawing d, double degrees) {
  const double a = degrees * std::numbers::pi / 180;
  for (auto& [x, y] : d.points) {
    const double nx = x * std::cos(a) - y * std::sin(a), ny = x * std::sin(a) + y * std::cos(a);
    x = nx;
    y = ny;
  }
  return d;
}

void Place(const Drawing& d, Molecule& m) {
  kbf_test::Build(d.desc, m);
  ASSERT_EQ(m.init2D(), 1);
  for (std::size_t i = 0; i < d.points.size(); ++i) {
    m.atom2D(static_cast<int>(i)).set(static_cast<int16_t>(std::lround(d.points[i].first)),
                                      static_cast<int16_t>(std::lround(d.points[i].second)));
  }
}

// The bond vectors of the record's heavy atoms, bond by bond of the description.
std::vector<std::pair<double, double>> BondVectors(const Drawing& d, const Molecule& m) {
  std::vector<std::pair<double, double>> v;
  for (const auto& b : d.desc.bonds) {
    v.push_back({double(m.atom2D(b.j).x) - m.atom2D(b.i).x, double(m.atom2D(b.j).y) - m.atom2D(b.i).y});
  }
  return v;
}

double Length(std::pair<double, double> v) { return std::hypot(v.first, v.second); }
double Angle(std::pair<double, double> a, std::pair<double, double> b) {
  return std::atan2(a.first * b.second - a.second * b.first, a.first * b.first + a.second * b.second) * 180 /
         std::numbers::pi;
}

class KbfAspectTest : public testing_support::TempDirTest {
 protected:
  // The record written with its points into a list and read back.
  void RoundTrip(const Molecule& in, Molecule& out) {
    const std::string path = (dir() / "drawing.kbf").string();
    {
      KBF store;
      store.open(path, KBF::kCreate | KBF::k2D);
      store.addMolecule(in);
      ASSERT_EQ(store.fail(), 0);
      store.close();
    }
    KBF store;
    store.open(path, KBF::kRead | KBF::k2D);
    store.getMolecule(0, out);
    ASSERT_EQ(store.fail(), 0);
  }
};

TEST_F(KbfAspectTest, ADrawingReadBackKeepsItsAnglesAndBondLengths) {
  const struct {
    const char* name;
    Drawing drawing;
  } cases[] = {
      {"hexane", Hexane()},           {"hexane turned 30", Turned(Hexane(), 30)},
      {"hexane upright", Turned(Hexane(), 90)}, {"naphthalene", Naphthalene()},
      {"naphthalene turned 17", Turned(Naphthalene(), 17)}, {"naphthalene turned 90", Turned(Naphthalene(), 90)},
  };
  for (const auto& c : cases) {
    Molecule drawn, read;
    Place(c.drawing, drawn);
    RoundTrip(drawn, read);
    const auto before = BondVectors(c.drawing, drawn);
    const auto stretched = BondVectors(c.drawing, read);
    // The store did stretch the drawing: some angle is off by more than the tolerance.
    double worst_stretched = 0;
    for (std::size_t k = 1; k < before.size(); ++k) {
      worst_stretched = std::max(worst_stretched, std::fabs(Angle(stretched[0], stretched[k]) - Angle(before[0], before[k])));
    }
    EXPECT_GT(worst_stretched, 2.0) << c.name;

    RestoreAspect(read);
    const auto after = BondVectors(c.drawing, read);
    for (std::size_t k = 0; k < before.size(); ++k) {
      EXPECT_NEAR(Angle(after[0], after[k]), Angle(before[0], before[k]), 2.0) << c.name << " bond " << k;
      EXPECT_NEAR(Length(after[k]) / Length(after[0]), Length(before[k]) / Length(before[0]), 0.02)
          << c.name << " bond " << k;
    }
    // The larger extent stays that of the list, -5000 .. 5000, and the drawing stays centred.
    int min_x = 99999, max_x = -99999, min_y = 99999, max_y = -99999;
    for (int i = 0; i < static_cast<int>(read.atomC()); ++i) {
      min_x = std::min<int>(min_x, read.atom2D(i).x);
      max_x = std::max<int>(max_x, read.atom2D(i).x);
      min_y = std::min<int>(min_y, read.atom2D(i).y);
      max_y = std::max<int>(max_y, read.atom2D(i).y);
    }
    EXPECT_NEAR(std::max(max_x - min_x, max_y - min_y), 10000, 2) << c.name;
    EXPECT_NEAR(min_x + max_x, 0, 2) << c.name;
    EXPECT_NEAR(min_y + max_y, 0, 2) << c.name;
  }
}

// A rectangle of w x h is read back as a square. Its four bonds are most alike as a square, so that is
// what the rescale keeps, whichever way round the rectangle lay.
TEST_F(KbfAspectTest, ARectangleComesBackAsTheSquareItsEqualBondsMake) {
  for (const auto& [w, h] : {std::pair{4000.0, 1000.0}, std::pair{1000.0, 3000.0}}) {
    Drawing d;
    d.desc.types = {{"C", 4}, {"H", 1}};
    d.desc.atoms = {{0, 2, 0}, {0, 2, 0}, {0, 2, 0}, {0, 2, 0}};
    d.desc.bonds = {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}, {3, 0, 1}};
    d.points = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    Molecule drawn, read;
    Place(d, drawn);
    RoundTrip(drawn, read);
    EXPECT_NEAR(RestoreAspect(read), 1.0, 1e-3) << w << " x " << h;
    EXPECT_NEAR(double(read.atom2D(1).x - read.atom2D(0).x), double(read.atom2D(3).y - read.atom2D(0).y), 2.0);
  }
}

// Nothing decides a factor: the record stays as it is.
TEST_F(KbfAspectTest, RecordsWithoutPointsOrTellingBondsStayAsTheyAre) {
  Molecule no_points;
  kbf_test::Build(kbf_test::Ethanol(), no_points);
  EXPECT_EQ(RestoreAspect(no_points), 1.0);
  EXPECT_FALSE(no_points.has2D());

  // Bonds along x only, a single bond, a lone atom.
  const std::vector<std::vector<std::pair<double, double>>> shapes = {
      {{-5000, -5000}, {0, -5000}, {5000, -5000}}, {{-5000, -5000}, {5000, 5000}}, {{300, -200}}};
  for (const auto& shape : shapes) {
    Drawing d;
    d.desc.types = {{"C", 4}, {"H", 1}};
    for (std::size_t i = 0; i < shape.size(); ++i) d.desc.atoms.push_back({0, 2, 0});
    for (std::size_t i = 0; i + 1 < shape.size(); ++i) d.desc.bonds.push_back({int(i), int(i) + 1, 1});
    d.points = shape;
    Molecule m;
    Place(d, m);
    EXPECT_EQ(RestoreAspect(m), 1.0) << shape.size();
    for (std::size_t i = 0; i < shape.size(); ++i) {
      EXPECT_EQ(m.atom2D(int(i)).x, shape[i].first);
      EXPECT_EQ(m.atom2D(int(i)).y, shape[i].second);
    }
  }
}

}  // namespace
