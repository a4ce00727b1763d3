#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "layout_fixture.h"

namespace {

using layout::LayoutPoints;
using layout_test::Distance;
using layout_test::SteppedRun;

constexpr double kDeg = 3.141592653589793 / 180.0;

LayoutPoints Lay(const layout::LayoutSource& g, int expect = layout::kLayoutStored) {
  LayoutPoints p;
  EXPECT_EQ(layout::LayoutGraph(g, p), expect);
  return p;
}

double Angle(const LayoutPoints& p, uint32_t a, uint32_t centre, uint32_t b) {
  const double ux = p.x[a] - p.x[centre];
  const double uy = p.y[a] - p.y[centre];
  const double vx = p.x[b] - p.x[centre];
  const double vy = p.y[b] - p.y[centre];
  return std::acos((ux * vx + uy * vy) / (std::hypot(ux, uy) * std::hypot(vx, vy))) / kDeg;
}

TEST(LayoutPlacement, EmptyGraphDoesNothing) {
  const layout::PlainGraph g(0);
  LayoutPoints p;
  p.x = {7.0};
  EXPECT_EQ(layout::LayoutGraph(g, p), layout::kLayoutNoAtoms);
  EXPECT_EQ(p.x, std::vector<double>{7.0});
}

TEST(LayoutPlacement, BenzeneStandsOnItsFirstAtomWithCentreAtZeroOne) {
  const layout::PlainGraph g = layout_test::Ring(6);
  SteppedRun stepped(g);
  ASSERT_EQ(stepped.All(), 1);
  const layout::Ring* ring = stepped.run().ring_array()[0];
  EXPECT_NEAR(ring->cx, 0.0, 1e-12);
  EXPECT_NEAR(ring->cy, 1.0, 1e-12);
  // Equal weights: the atom at list position 0 is the start, at the origin.
  EXPECT_NEAR(stepped.x[ring->atoms[0]], 0.0, 1e-12);
  EXPECT_NEAR(stepped.y[ring->atoms[0]], 0.0, 1e-12);
  for (uint32_t i = 0; i < 6; ++i) {
    EXPECT_NEAR(std::hypot(stepped.x[i], stepped.y[i] - 1.0), 1.0, 1e-12);
    const uint32_t j = (i + 1) % 6;
    EXPECT_NEAR(std::hypot(stepped.x[i] - stepped.x[j], stepped.y[i] - stepped.y[j]), 1.0, 1e-12);
  }
}

TEST(LayoutPlacement, PropaneBendsByOneHundredFiftyDegrees) {
  const LayoutPoints p = Lay(layout_test::Chain(3));
  EXPECT_NEAR(p.x[1], 0.0, 1e-12);
  EXPECT_NEAR(p.y[1], 0.0, 1e-12);
  EXPECT_NEAR(p.x[0], std::cos(30 * kDeg), 1e-12);
  EXPECT_NEAR(p.y[0], 0.5, 1e-12);
  EXPECT_NEAR(p.x[2], -1.0, 1e-12);
  EXPECT_NEAR(p.y[2], 0.0, 1e-12);
}

TEST(LayoutPlacement, LongChainIsAZigZagOfUnitBonds) {
  const LayoutPoints p = Lay(layout_test::Chain(12));
  for (uint32_t i = 0; i + 1 < 12; ++i) EXPECT_NEAR(Distance(p, i, i + 1), 1.0, 1e-9) << i;
  for (uint32_t i = 1; i + 1 < 12; ++i) EXPECT_NEAR(Angle(p, i - 1, i, i + 1), 150.0, 1e-6) << i;
  // A zig-zag, not a spiral: every other atom on one line.
  for (uint32_t i = 0; i + 2 < 12; ++i) EXPECT_NEAR(Distance(p, i, i + 2), 2 * std::cos(15 * kDeg), 1e-9);
}

TEST(LayoutPlacement, PolygonsCloseWhereWholeDegreesAllowIt) {
  for (const uint32_t size : {3u, 4u, 5u, 6u, 9u, 10u, 12u}) {
    const LayoutPoints p = Lay(layout_test::Ring(size));
    for (uint32_t i = 0; i < size; ++i) EXPECT_NEAR(Distance(p, i, (i + 1) % size), 1.0, 1e-9) << size;
  }
}

TEST(LayoutPlacement, PolygonsOfSevenEightAndElevenKeepTheRoundedAngles) {
  struct Case {
    uint32_t size;
    double walked;   // bonds the walk draws
    double closing;  // the bond back to the start
  };
  // Chords of the whole-degree walk: radius 1 / (2 sin(180 / M)), step 360 / M.
  const auto chord = [](int step, int half) { return std::sin(step * kDeg / 2) / std::sin(half * kDeg); };
  const Case cases[] = {
      {7, chord(51, 25), chord(360 - 6 * 51, 25)},
      {8, chord(45, 22), chord(45, 22)},
      {11, chord(32, 16), chord(360 - 10 * 32, 16)},
  };
  EXPECT_NEAR(cases[0].walked, 1.0187, 1e-4);
  EXPECT_NEAR(cases[1].walked, 1.0216, 1e-4);
  EXPECT_GT(cases[2].closing, 1.2);
  for (const Case& c : cases) {
    const layout::PlainGraph g = layout_test::Ring(c.size);
    SteppedRun stepped(g);
    ASSERT_EQ(stepped.All(), 1);
    const layout::Ring* ring = stepped.run().ring_array()[0];
    // The walk starts at list position 0 and goes one way round; which way
    // depends on the weights, so measure both ends.
    std::vector<double> lengths;
    for (uint32_t i = 0; i < c.size; ++i) {
      const layout::Vec2 a = stepped.run().RingPos(ring->atoms[i]);
      const layout::Vec2 b = stepped.run().RingPos(ring->atoms[(i + 1) % c.size]);
      lengths.push_back(std::hypot(a.x - b.x, a.y - b.y));
    }
    uint32_t walked = 0;
    uint32_t closing = 0;
    for (const double len : lengths) {
      walked += std::fabs(len - c.walked) < 1e-9 ? 1 : 0;
      closing += std::fabs(len - c.closing) < 1e-9 ? 1 : 0;
    }
    if (c.walked == c.closing) {
      EXPECT_EQ(walked, c.size) << c.size;
    } else {
      EXPECT_EQ(walked, c.size - 1) << c.size;
      EXPECT_EQ(closing, 1u) << c.size;
    }
  }
}

TEST(LayoutPlacement, OneAtomGetsItsHydrogensOnTheLeft) {
  layout::PlainGraph g(1);
  g.SetHydrogens(0, 4);
  const LayoutPoints p = Lay(g);
  ASSERT_EQ(p.x.size(), 5u);
  EXPECT_NEAR(p.x[0], 0.0, 1e-12);
  EXPECT_NEAR(p.y[0], 0.0, 1e-12);
  // Four points: plus and minus 7 and 22 degrees about (-1, 0), clockwise first.
  const double expect[4][2] = {{-std::cos(7 * kDeg), std::sin(7 * kDeg)},
                               {-std::cos(7 * kDeg), -std::sin(7 * kDeg)},
                               {-std::cos(22 * kDeg), std::sin(22 * kDeg)},
                               {-std::cos(22 * kDeg), -std::sin(22 * kDeg)}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(p.x[1 + k], expect[k][0], 1e-12) << k;
    EXPECT_NEAR(p.y[1 + k], expect[k][1], 1e-12) << k;
  }
}

TEST(LayoutPlacement, HydrogenPointsSpreadAwayFromTheNeighbours) {
  struct Case {
    uint32_t hydrogens;
    std::vector<int> angles;  // from the outward direction, in points order
  };
  const Case cases[] = {{1, {0}}, {2, {-22, 22}}, {3, {0, 22, -22}}, {4, {-7, 7, -22, 22}}};
  for (const Case& c : cases) {
    // Atom 0 terminal on a two-atom chain; its neighbour carries nothing.
    layout::PlainGraph g(2);
    g.AddBond(0, 1);
    g.SetHydrogens(0, c.hydrogens);
    const LayoutPoints p = Lay(g);
    const double ox = p.x[0] - p.x[1];
    const double oy = p.y[0] - p.y[1];
    for (uint32_t k = 0; k < c.hydrogens; ++k) {
      const double hx = p.x[2 + k] - p.x[0];
      const double hy = p.y[2 + k] - p.y[0];
      EXPECT_NEAR(std::hypot(hx, hy), 1.0, 1e-9);
      const double turn = std::atan2(ox * hy - oy * hx, ox * hx + oy * hy) / kDeg;
      EXPECT_NEAR(turn, c.angles[k], 1e-9) << c.hydrogens << " point " << k;
    }
  }
}

TEST(LayoutPlacement, HydrogenPointsFollowTheirAtomsInGraphOrder) {
  // Atom 1 has no hydrogens: the points of atom 0 come first, then atom 2's.
  layout::PlainGraph g(3);
  g.AddBond(0, 1);
  g.AddBond(1, 2);
  g.SetHydrogens(0, 1);
  g.SetHydrogens(2, 2);
  const LayoutPoints p = Lay(g);
  ASSERT_EQ(p.x.size(), 6u);
  EXPECT_NEAR(Distance(p, 3, 0), 1.0, 1e-9);
  EXPECT_NEAR(Distance(p, 4, 2), 1.0, 1e-9);
  EXPECT_NEAR(Distance(p, 5, 2), 1.0, 1e-9);
}

TEST(LayoutPlacement, SubstituentOfARingPointsStraightOut) {
  layout::PlainGraph g = layout_test::Ring(6);
  const uint32_t methyl = g.AddAtom(3);
  g.AddBond(2, methyl);
  const LayoutPoints p = Lay(g);
  double cx = 0;
  double cy = 0;
  for (uint32_t i = 0; i < 6; ++i) {
    cx += p.x[i] / 6;
    cy += p.y[i] / 6;
  }
  const double len = std::hypot(p.x[2] - cx, p.y[2] - cy);
  EXPECT_NEAR(p.x[methyl], p.x[2] + (p.x[2] - cx) / len, 1e-9);
  EXPECT_NEAR(p.y[methyl], p.y[2] + (p.y[2] - cy) / len, 1e-9);
}

TEST(LayoutPlacement, BiphenylTurnsTheSecondRingAwayFromTheFirst) {
  layout::PlainGraph g(12);
  for (uint32_t i = 0; i < 6; ++i) {
    g.AddBond(i, (i + 1) % 6);
    g.AddBond(6 + i, 6 + (i + 1) % 6);
  }
  g.AddBond(0, 6);
  const LayoutPoints p = Lay(g);
  double c[2][2] = {{0, 0}, {0, 0}};
  for (uint32_t r = 0; r < 2; ++r) {
    for (uint32_t i = 0; i < 6; ++i) {
      c[r][0] += p.x[6 * r + i] / 6;
      c[r][1] += p.y[6 * r + i] / 6;
    }
  }
  EXPECT_NEAR(Distance(p, 0, 6), 1.0, 1e-9);
  // Both centres and the two linked atoms on one line, the rings apart.
  const double dx = c[1][0] - c[0][0];
  const double dy = c[1][1] - c[0][1];
  const auto off_line = [&](uint32_t a) { return (p.x[a] - c[0][0]) * dy - (p.y[a] - c[0][1]) * dx; };
  EXPECT_NEAR(off_line(0), 0.0, 1e-6);
  EXPECT_NEAR(off_line(6), 0.0, 1e-6);
  EXPECT_NEAR(std::hypot(dx, dy), 3.0, 1e-6);
  for (uint32_t i = 0; i < 6; ++i) {
    for (uint32_t k = 6; k < 12; ++k) EXPECT_GT(Distance(p, i, k), 0.99);
  }
}

TEST(LayoutPlacement, NaphthaleneIsFusedAndRegular) {
  const layout_test::FixtureMolecule& m = layout_test::Molecule("naphthalene");
  const layout::PlainGraph g = m.Graph();
  SteppedRun stepped(g);
  ASSERT_EQ(stepped.ThroughKinds(), 1);
  const layout::RingSystem* sys = stepped.run().systems();
  ASSERT_NE(sys, nullptr);
  EXPECT_EQ(sys->next, nullptr);
  EXPECT_EQ(sys->ring_count, 2u);
  EXPECT_EQ(sys->atom_count, 10u);
  EXPECT_EQ(sys->excess, 0);
  EXPECT_EQ(sys->kind, 0);
  const LayoutPoints p = Lay(g);
  for (const auto& [a, b] : m.bonds) EXPECT_NEAR(Distance(p, a, b), 1.0, 1e-9);
  // The second ring lies across the common bond: no two atoms closer than a bond.
  for (uint32_t a = 0; a < 10; ++a) {
    for (uint32_t b = a + 1; b < 10; ++b) EXPECT_GT(Distance(p, a, b), 0.999);
  }
}

TEST(LayoutPlacement, SpiroRingsFormOneFusedSystemThroughTheirCommonAtom) {
  const layout_test::FixtureMolecule& m = layout_test::Molecule("spiro[4.4]nonane");
  const layout::PlainGraph g = m.Graph();
  SteppedRun stepped(g);
  ASSERT_EQ(stepped.ThroughKinds(), 1);
  const layout::RingSystem* sys = stepped.run().systems();
  ASSERT_NE(sys, nullptr);
  EXPECT_EQ(sys->next, nullptr);
  EXPECT_EQ(sys->kind, 0);
  ASSERT_EQ(stepped.All(), 1);
  // The second centre lies on the line from the first through the spiro atom.
  const layout::Ring* r0 = stepped.run().ring_array()[0];
  const layout::Ring* r1 = stepped.run().ring_array()[1];
  uint32_t spiro = 0;
  for (uint32_t i = 0; i < m.n; ++i) {
    if (layout::bit_test(r0->set, i) && layout::bit_test(r1->set, i)) spiro = i;
  }
  const layout::Vec2 s = stepped.run().RingPos(spiro);
  const double cross = (s.x - r0->cx) * (r1->cy - r0->cy) - (s.y - r0->cy) * (r1->cx - r0->cx);
  EXPECT_NEAR(cross, 0.0, 1e-9);
}

TEST(LayoutPlacement, BiphenylRingsAreTwoSystems) {
  const layout_test::FixtureMolecule& m = layout_test::Molecule("biphenyl");
  const layout::PlainGraph g = m.Graph();
  SteppedRun stepped(g);
  ASSERT_EQ(stepped.ThroughKinds(), 1);
  ASSERT_NE(stepped.run().systems(), nullptr);
  ASSERT_NE(stepped.run().systems()->next, nullptr);
  EXPECT_EQ(stepped.run().systems()->next->next, nullptr);
}

TEST(LayoutPlacement, NorbornaneArcAtomSitsThirtySixDegreesAlongThePentagonCircle) {
  const layout_test::FixtureMolecule& m = layout_test::Molecule("norbornane");
  const layout::PlainGraph g = m.Graph();
  SteppedRun stepped(g);
  ASSERT_EQ(stepped.ThroughKinds(), 1);
  layout::RingSystem* sys = stepped.run().systems();
  ASSERT_NE(sys, nullptr);
  ASSERT_EQ(sys->kind, 1) << "excess " << sys->excess << ", rings " << sys->ring_count;
  EXPECT_EQ(sys->excess, 1);
  ASSERT_EQ(stepped.All(), 1);
  sys = stepped.run().systems();
  // C1CC2CCC1C2: bridgeheads 2 and 5, the one-atom bridge is atom 6.
  EXPECT_EQ(sys->heads[0], 2u);
  EXPECT_EQ(sys->heads[1], 5u);
  const layout::Vec2 h2 = stepped.run().RingPos(5);
  EXPECT_NEAR(h2.x, 0.0, 1e-12);
  EXPECT_NEAR(h2.y, 0.0, 1e-12);
  const auto dist = [&](uint32_t a, uint32_t b) {
    const layout::Vec2 pa = stepped.run().RingPos(a);
    const layout::Vec2 pb = stepped.run().RingPos(b);
    return std::hypot(pa.x - pb.x, pa.y - pb.y);
  };
  // The hexagon 0-1-2-3-4-5 has unit sides; the bridgeheads are para, 2 apart.
  for (const auto& [a, b] : {std::pair{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}}) EXPECT_NEAR(dist(a, b), 1.0, 1e-9);
  // On the circle of the pentagon over the chord of length 2, 36 degrees from
  // each bridgehead: 2 R sin 18 with R = 2 / (2 sin 36).
  const double expected = 2.0 * (1.0 / std::sin(36 * kDeg)) * std::sin(18 * kDeg);
  EXPECT_NEAR(dist(6, 5), expected, 1e-9);
  EXPECT_NEAR(dist(6, 2), expected, 1e-9);
}

// Peri-fused aromatics: the exhaustive ring search also keeps their
// perimeters, so each is a complex system whose rings are taken out and closed
// again. Drawn right they are regular hexagons and pentagons, every bond one
// unit long (the pentagons of acenaphthene and fluoranthene are closed over a
// chord and come out a few percent longer).
TEST(LayoutPlacement, RingsClosedAgainInComplexSystemsKeepUnitBonds) {
  for (const char* name : {"pyrene", "perhydropyrene", "benzo[a]pyrene", "coronene", "acenaphthene", "fluoranthene"}) {
    const layout_test::FixtureMolecule& m = layout_test::Molecule(name);
    const layout::PlainGraph g = m.Graph();
    SteppedRun stepped(g);
    ASSERT_EQ(stepped.ThroughKinds(), 1) << name;
    ASSERT_NE(stepped.run().systems(), nullptr) << name;
    EXPECT_EQ(stepped.run().systems()->kind, 2) << name;
    const LayoutPoints p = Lay(g);
    for (const auto& [a, b] : m.bonds) {
      const double len = Distance(p, a, b);
      EXPECT_TRUE(len > 0.95 && len < 1.1) << name << ": bond " << a << "-" << b << " is " << len;
    }
  }
}

// A tetrahedrane core with a five-membered ring over one of its edges, as the
// generator makes them (CC1=CN(C)C23N4C2(C)C143): the five-membered ring is
// taken out first and closed again over the edge, as a regular pentagon.
TEST(LayoutPlacement, RingClosedOverACageEdgeIsARegularPentagon) {
  layout::PlainGraph g(10);
  for (const auto& [a, b] : {std::pair{0u, 1u}, {0u, 5u}, {1u, 2u}, {2u, 3u}, {2u, 4u}, {2u, 6u}, {3u, 4u}, {3u, 5u},
                             {3u, 6u}, {4u, 6u}, {0u, 7u}, {1u, 8u}, {5u, 9u}}) {
    g.AddBond(a, b);
  }
  SteppedRun stepped(g);
  ASSERT_EQ(stepped.ThroughKinds(), 1);
  ASSERT_NE(stepped.run().systems(), nullptr);
  EXPECT_EQ(stepped.run().systems()->kind, 2);
  const LayoutPoints p = Lay(g);
  // The pentagon 0-1-2-3-5 on the unit edge 2-3: unit sides, 108 degree corners.
  for (const auto& [a, b] : {std::pair{0u, 1u}, {1u, 2u}, {2u, 3u}, {3u, 5u}, {5u, 0u}}) {
    EXPECT_NEAR(Distance(p, a, b), 1.0, 1e-6) << a << "-" << b;
  }
  EXPECT_NEAR(Angle(p, 0, 1, 2), 108.0, 1e-6);
  EXPECT_NEAR(Angle(p, 1, 0, 5), 108.0, 1e-6);
  // Its substituents stay one unit from their atoms.
  for (const auto& [a, b] : {std::pair{0u, 7u}, {1u, 8u}, {5u, 9u}}) EXPECT_NEAR(Distance(p, a, b), 1.0, 1e-6);
}

TEST(LayoutPlacement, CagesEndWithAResultAndFiniteCoordinates) {
  for (const char* name : {"adamantane", "cubane", "dodecahedrane", "twistane-like cage", "hexamethylenetetramine",
                           "polycyclic cage 14", "biadamantyl"}) {
    const layout::PlainGraph g = layout_test::Molecule(name).Graph();
    LayoutPoints p;
    const int result = layout::LayoutGraph(g, p);
    EXPECT_TRUE(result == layout::kLayoutStored || result == layout::kLayoutIrreducible) << name;
    for (size_t i = 0; i < p.x.size(); ++i) EXPECT_TRUE(std::isfinite(p.x[i]) && std::isfinite(p.y[i])) << name;
  }
}

TEST(LayoutPlacement, PrismsAroundTheVariantSwitchAreLaidOut) {
  for (const uint32_t n : {13u, 14u, 20u}) {
    const layout::PlainGraph g = layout_test::Prism(n);
    LayoutPoints p;
    const int result = layout::LayoutGraph(g, p);
    EXPECT_TRUE(result == layout::kLayoutStored || result == layout::kLayoutIrreducible) << n;
    for (size_t i = 0; i < p.x.size(); ++i) EXPECT_TRUE(std::isfinite(p.x[i]) && std::isfinite(p.y[i])) << n;
  }
}

TEST(LayoutPlacement, AbandonedRunsLeaveTheCoordinates) {
  struct Case {
    const char* what;
    layout::PlainGraph graph;
    int result;
  };
  // A ring of 6000 atoms: each weighs 2 * 5^8, the sum leaves 32 bits.
  // A chain of 50000: its square bond relation exceeds the largest block.
  Case cases[] = {{"ring of 6000", layout_test::Ring(6000), layout::kLayoutWeightOverflow},
                  {"chain of 50000", layout_test::Chain(50000, false), layout::kLayoutOutOfMemory}};
  for (Case& c : cases) {
    LayoutPoints p;
    p.x = {1.5, 2.5};
    p.y = {3.5};
    EXPECT_EQ(layout::LayoutGraph(c.graph, p), c.result) << c.what;
    EXPECT_EQ(p.x, (std::vector<double>{1.5, 2.5})) << c.what;
    EXPECT_EQ(p.y, std::vector<double>{3.5}) << c.what;
  }
}

TEST(LayoutPlacement, ComponentsStandSideBySide) {
  layout::PlainGraph g = layout_test::Ring(6);
  for (uint32_t i = 0; i < 6; ++i) g.AddAtom(1);
  for (uint32_t i = 0; i < 6; ++i) g.AddBond(6 + i, 6 + (i + 1) % 6);
  const uint32_t lone = g.AddAtom(4);
  const LayoutPoints p = Lay(g);
  ASSERT_EQ(p.x.size(), 13u + 10u);
  double right_of_first = -1e9;
  double left_of_second = 1e9;
  for (uint32_t i = 0; i < 6; ++i) {
    right_of_first = std::max(right_of_first, p.x[i]);
    left_of_second = std::min(left_of_second, p.x[6 + i]);
    EXPECT_NEAR(Distance(p, 6 + i, 6 + (i + 1) % 6), 1.0, 1e-9);
  }
  EXPECT_GT(left_of_second, right_of_first + 1.0);
  for (uint32_t i = 0; i < 12; ++i) EXPECT_GT(p.x[lone], p.x[i]);
  // The lone atom's four points lie one unit from it.
  for (uint32_t k = 0; k < 4; ++k) EXPECT_NEAR(Distance(p, lone, 19 + k), 1.0, 1e-9);
}

}  // namespace
