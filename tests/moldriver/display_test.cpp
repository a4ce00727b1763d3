// A new 2D layout of a KBF record: every point inside the square the editor
// and the structure drawing leave for it, evenly long bonds, no two points on
// top of each other, one scale for x and y, the same result on every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "driver_records.h"
#include "kbf/kbf_molecule.h"
#include "kbf_layout/layout_2d.h"
#include "moldriver/zugriff.h"

namespace {

using moldriver_test::AllPoints;
using moldriver_test::AtomSpec;
using moldriver_test::BondSpec;
using moldriver_test::Distance;
using moldriver_test::Point;
using moldriver_test::Record;

constexpr double kHalfSpan = 6000.0;

struct Measures {
  bool inside = true;
  double closest = std::numeric_limits<double>::infinity();  // in median bond lengths
  bool even = true;  // every bond within 0.8..1.25 of the median
  double median = 0.0;
};

Measures Measure(const Molecule& m) {
  Measures out;
  const std::vector<Point> points = AllPoints(m);
  for (const Point& p : points) out.inside = out.inside && std::abs(p.x) <= kHalfSpan && std::abs(p.y) <= kHalfSpan;
  out.median = moldriver_test::MedianBond(m);
  for (size_t a = 0; a < points.size(); ++a) {
    for (size_t b = a + 1; b < points.size(); ++b) out.closest = std::min(out.closest, Distance(points[a], points[b]));
  }
  if (out.median > 0.0) out.closest /= out.median;
  for (const auto& [a, b] : moldriver_test::Bonds(m)) {
    const double r = Distance(moldriver_test::AtomPoint(m, a), moldriver_test::AtomPoint(m, b)) / out.median;
    out.even = out.even && r >= 0.8 && r <= 1.25;
  }
  return out;
}

// Width over height of the box around the given points.
double Aspect(const std::vector<double>& x, const std::vector<double>& y) {
  const auto [x0, x1] = std::minmax_element(x.begin(), x.end());
  const auto [y0, y1] = std::minmax_element(y.begin(), y.end());
  return (*x1 - *x0) / (*y1 - *y0);
}

// The slope of the straight line through the origin that best maps u to v.
double Slope(const std::vector<double>& u, const std::vector<double>& v) {
  double uv = 0.0;
  double uu = 0.0;
  for (size_t i = 0; i < u.size(); ++i) {
    uv += u[i] * v[i];
    uu += u[i] * u[i];
  }
  return uv / uu;
}

std::vector<double> Centred(std::vector<double> v) {
  double mean = 0.0;
  for (const double x : v) mean += x;
  mean /= static_cast<double>(v.size());
  for (double& x : v) x -= mean;
  return v;
}

bool SamePoints(const Molecule& a, const Molecule& b) {
  const std::vector<Point> p = AllPoints(a);
  const std::vector<Point> q = AllPoints(b);
  if (p.size() != q.size()) return false;
  for (size_t i = 0; i < p.size(); ++i) {
    if (p[i].x != q[i].x || p[i].y != q[i].y) return false;
  }
  return true;
}

// Counts, types, hydrogens, free valences and bonds as they were.
void ExpectSameStructure(const Molecule& before, const Molecule& after, const std::string& name) {
  ASSERT_EQ(after.atomC(), before.atomC()) << name;
  EXPECT_EQ(after.typeC(), before.typeC()) << name;
  EXPECT_EQ(after.hydrogenC(), before.hydrogenC()) << name;
  EXPECT_EQ(after.freeValC(), before.freeValC()) << name;
  const int n = static_cast<int>(before.atomC());
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(after.atom(i).type, before.atom(i).type) << name;
    EXPECT_EQ(after.atom(i).h, before.atom(i).h) << name;
    EXPECT_EQ(after.atom(i).fv, before.atom(i).fv) << name;
    for (int j = i + 1; j < n; ++j) EXPECT_EQ(after.Ctab(i, j).order, before.Ctab(i, j).order) << name;
  }
  EXPECT_STREQ(after.molName(), before.molName()) << name;
}

TEST(Display, QualityMoleculesFitTheSquareEvenlyAndUncrowded) {
  const auto& records = moldriver_test::QualityRecords();
  ASSERT_EQ(records.size(), 500u);
  ZUGRIFF driver;
  int even = 0;
  double closest = std::numeric_limits<double>::infinity();
  for (const auto& [name, original] : records) {
    Molecule m = original;
    EXPECT_EQ(driver.DISPLAY(m), 1) << name;
    ExpectSameStructure(original, m, name);
    const Measures got = Measure(m);
    EXPECT_TRUE(got.inside) << name;
    EXPECT_GE(got.closest, 0.3) << name;
    closest = std::min(closest, got.closest);
    even += got.even ? 1 : 0;
  }
  std::printf("every bond within 0.8..1.25 of the median: %d of %zu molecules; closest points %.3f median bonds\n",
              even, records.size(), closest);
  EXPECT_GE(even, 475);
}

TEST(Display, OneScaleForXAndYAsTheLayoutDrawsIt) {
  // Where the layout draws every bond alike, the driver keeps its drawing:
  // the heavy atoms are the layout's points under one scale and a shift.
  ZUGRIFF driver;
  int compared = 0;
  for (const auto& [name, original] : moldriver_test::QualityRecords()) {
    layout::LayoutPoints laid;
    ASSERT_TRUE(LayoutRecord(original, laid)) << name;
    const size_t n = original.atomC();
    laid.x.resize(n);
    laid.y.resize(n);
    bool even = true;
    for (const auto& [a, b] : moldriver_test::Bonds(original)) {
      const double d = std::hypot(laid.x[a] - laid.x[b], laid.y[a] - laid.y[b]);
      even = even && d > 0.99 && d < 1.01;
    }
    if (!even || n < 3) continue;
    Molecule m = original;
    ASSERT_EQ(driver.DISPLAY(m), 1);
    std::vector<double> x, y;
    for (int i = 0; i < static_cast<int>(n); ++i) {
      x.push_back(m.atom2D(i).x);
      y.push_back(m.atom2D(i).y);
    }
    const double sx = Slope(Centred(laid.x), Centred(x));
    const double sy = Slope(Centred(laid.y), Centred(y));
    EXPECT_NEAR(sx / sy, 1.0, 1e-3) << name;
    if (std::abs(Aspect(laid.x, laid.y) - 1.0) > 0.01) {
      // Rounding to whole units moves a side by at most one unit.
      EXPECT_NEAR(Aspect(x, y), Aspect(laid.x, laid.y), 0.01 * Aspect(laid.x, laid.y)) << name;
    }
    ++compared;
  }
  EXPECT_GT(compared, 400);
}

TEST(Display, SmallMoleculeGetsFullBondsAndLargeOneIsShrunkToFit) {
  ZUGRIFF driver;
  // Propane: a drawing of normal size, not blown up to fill the square.
  Molecule propane = Record({{"C", 4, 3, 0}, {"C", 4, 2, 0}, {"C", 4, 3, 0}}, {{0, 1, 1}, {1, 2, 1}});
  ASSERT_EQ(driver.DISPLAY(propane), 1);
  EXPECT_NEAR(moldriver_test::MedianBond(propane), 1000.0, 2.0);
  // A chain of 60 carbons would not fit at that length: everything shrinks alike.
  std::vector<AtomSpec> atoms(60, AtomSpec{"C", 4, 2, 0});
  std::vector<BondSpec> bonds;
  for (int i = 0; i + 1 < 60; ++i) bonds.push_back({i, i + 1, 1});
  Molecule chain = Record(atoms, bonds);
  ASSERT_EQ(driver.DISPLAY(chain), 1);
  const Measures got = Measure(chain);
  EXPECT_TRUE(got.inside);
  EXPECT_TRUE(got.even);
  EXPECT_LT(got.median, 500.0);
  EXPECT_GE(got.closest, 0.3);
  // The longer side spans the square.
  int low = 0;
  int high = 0;
  for (const Point& p : AllPoints(chain)) {
    low = std::min(low, static_cast<int>(p.x));
    high = std::max(high, static_cast<int>(p.x));
  }
  EXPECT_GE(high - low, 11990);
}

struct HandMade {
  const char* what;
  std::vector<AtomSpec> atoms;
  std::vector<BondSpec> bonds;
};

std::vector<HandMade> HandMadeRecords() {
  std::vector<HandMade> out;
  // "X" bonded three times, to a carbon with hydrogens and two free valences.
  out.push_back({"X of valence 3",
                 {{"X", 3, 0, 0}, {"C", 4, 3, 0}, {"FV", 1, 0, 0}, {"FV", 1, 0, 0}},
                 {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}}});
  // "X" with 28 bonds: 4 carbons and 24 free valences around it.
  out.push_back({"X of valence 28", {{"X", 28, 0, 24}, {"C", 4, 3, 0}, {"C", 4, 3, 0}, {"C", 4, 3, 0}, {"C", 4, 3, 0}},
                 {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {0, 4, 1}}});
  // Free valences as points of a ring and as atoms of their own.
  out.push_back({"free valences",
                 {{"C", 4, 0, 1}, {"C", 4, 1, 1}, {"C", 4, 2, 0}, {"O", 2, 0, 0}, {"FV", 1, 0, 0}},
                 {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}, {3, 0, 1}, {0, 4, 1}}});
  // User-named atoms with a double bond.
  out.push_back({"user names",
                 {{"Ph", 1, 0, 0}, {"Carbonyl", 3, 0, 1}, {"(R)", 2, 0, 0}, {"C", 4, 3, 0}},
                 {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}}});
  // Two components: ethanol and a methyl cation written as a carbon with three hydrogens.
  out.push_back({"two components",
                 {{"C", 4, 3, 0}, {"C", 4, 2, 0}, {"O", 2, 1, 0}, {"C", 3, 3, 0}},
                 {{0, 1, 1}, {1, 2, 1}}});
  return out;
}

TEST(Display, HandMadeDrawingsFitTheSquareUncrowded) {
  ZUGRIFF driver;
  for (const HandMade& h : HandMadeRecords()) {
    const Molecule original = Record(h.atoms, h.bonds, h.what);
    Molecule m = original;
    ASSERT_EQ(driver.DISPLAY(m), 1) << h.what;
    ExpectSameStructure(original, m, h.what);
    const Measures got = Measure(m);
    EXPECT_TRUE(got.inside) << h.what;
    EXPECT_TRUE(got.even) << h.what;
    EXPECT_GE(got.closest, 0.3) << h.what;
    // Every hydrogen and free-valence point nearer its own atom than 1.5 bonds.
    for (int k = 0; k < static_cast<int>(m.hydrogenC() + m.freeValC()); ++k) {
      const int owner = moldriver_test::OwnerOf(m, k);
      EXPECT_LE(Distance(moldriver_test::AttachedPoint(m, k), moldriver_test::AtomPoint(m, owner)), 1.5 * got.median)
          << h.what << " point " << k;
    }
  }
}

TEST(Display, ComponentsLieSideBySide) {
  ZUGRIFF driver;
  Molecule m = Record({{"C", 4, 3, 0}, {"C", 4, 2, 0}, {"O", 2, 1, 0}, {"C", 4, 3, 0}, {"C", 4, 3, 0}},
                      {{0, 1, 1}, {1, 2, 1}, {3, 4, 1}});
  ASSERT_EQ(driver.DISPLAY(m), 1);
  const double first_right = std::max({m.atom2D(0).x, m.atom2D(1).x, m.atom2D(2).x});
  const double second_left = std::min(m.atom2D(3).x, m.atom2D(4).x);
  EXPECT_LT(first_right, second_left);
}

TEST(Display, TwoRunsGiveTheSameRecordWhateverThePointsBefore) {
  ZUGRIFF driver;
  for (const HandMade& h : HandMadeRecords()) {
    Molecule a = Record(h.atoms, h.bonds, h.what);
    Molecule b = a;
    ASSERT_EQ(driver.DISPLAY(a), 1);
    // Points scattered before the second run change nothing.
    for (int i = 0; i < static_cast<int>(b.atomC()); ++i) b.atom2D(i).set(static_cast<int16_t>(100 * i), -7);
    ASSERT_EQ(driver.DISPLAY(b), 1);
    EXPECT_TRUE(SamePoints(a, b)) << h.what;
  }
  for (size_t i = 0; i < moldriver_test::QualityRecords().size(); i += 7) {
    Molecule a = moldriver_test::QualityRecords()[i].record;
    Molecule b = a;
    ASSERT_EQ(driver.DISPLAY(a), 1);
    ASSERT_EQ(driver.DISPLAY(b), 1);
    EXPECT_TRUE(SamePoints(a, b)) << moldriver_test::QualityRecords()[i].name;
  }
}

TEST(Display, RecordWithoutAtomsIsLeftAlone) {
  ZUGRIFF driver;
  Molecule empty;
  EXPECT_EQ(driver.DISPLAY(empty), 0);
  EXPECT_FALSE(empty.has2D());
}

TEST(Display, WhenTheLayoutGivesUpTheAtomsGoOnACircle) {
  // A ring of 6000 atoms is more than the layout's weights hold.
  constexpr int kAtoms = 6000;
  std::vector<AtomSpec> atoms(kAtoms, AtomSpec{"C", 4, 0, 0});
  atoms[0].h = 2;
  atoms[1].fv = 1;
  std::vector<BondSpec> bonds;
  for (int i = 0; i < kAtoms; ++i) bonds.push_back({i, (i + 1) % kAtoms, 1});
  Molecule m = Record(atoms, bonds);
  layout::LayoutPoints laid;
  ASSERT_FALSE(LayoutRecord(m, laid));
  ZUGRIFF driver;
  std::vector<std::string> said;
  driver.GetSay() = [&](const char* text) {
    said.emplace_back(text);
    return 0;
  };
  ASSERT_EQ(driver.DISPLAY(m), 1);
  ASSERT_EQ(said.size(), 1u);
  // The ring's bonds are known: no need to read the whole table back.
  const std::vector<Point> points = AllPoints(m);
  double shortest = 1e9;
  double longest = 0.0;
  for (int i = 0; i < kAtoms; ++i) {
    const double d = Distance(points[static_cast<size_t>(i)], points[static_cast<size_t>((i + 1) % kAtoms)]);
    shortest = std::min(shortest, d);
    longest = std::max(longest, d);
  }
  // Whole units: each end of a bond moves by at most half a unit on each axis.
  EXPECT_GE(shortest, longest - 2.0 * std::sqrt(2.0));
  for (const Point& p : points) {
    EXPECT_LE(std::abs(p.x), kHalfSpan);
    EXPECT_LE(std::abs(p.y), kHalfSpan);
  }
  // All on one circle, the attached points off it, each near its own atom and
  // clear of every other point.
  Point centre;
  for (int i = 0; i < kAtoms; ++i) {
    centre.x += points[static_cast<size_t>(i)].x / kAtoms;
    centre.y += points[static_cast<size_t>(i)].y / kAtoms;
  }
  const double r = Distance(points[0], centre);
  EXPECT_GT(r, 5000.0);
  for (int i = 0; i < kAtoms; i += 97) EXPECT_NEAR(Distance(points[static_cast<size_t>(i)], centre), r, 2.0) << i;
  for (int k = 0; k < 3; ++k) {
    const Point p = moldriver_test::AttachedPoint(m, k);
    const Point own = moldriver_test::AtomPoint(m, moldriver_test::OwnerOf(m, k));
    EXPECT_GT(Distance(p, own), 0.5 * shortest) << k;
    EXPECT_LE(Distance(p, own), 1.5 * longest) << k;
    for (size_t q = 0; q < points.size(); ++q) {
      if (q != static_cast<size_t>(kAtoms + k)) {
        EXPECT_GE(Distance(p, points[q]), 0.3 * shortest) << k << " " << q;
      }
    }
  }
}

}  // namespace
