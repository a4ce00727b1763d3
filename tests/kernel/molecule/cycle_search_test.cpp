#include "kernel/molecule/cycle_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "graph_fixtures.h"

namespace {

using graph_test::FillLists;
using graph_test::FillVector;
using graph_test::Rows;
using graph_test::Undirected;

// Run on `rows` with and without the shortcuts; they must agree.
bool Cycle(const Rows& rows, int lo, int hi, const std::vector<int>& required) {
  VEK_2D<int16_t> nb;
  VEK_1D<int16_t> req;
  FillLists(nb, rows);
  FillVector(req, required);
  CYCLE_TEST test;
  test.Init(lo, hi, &nb, &req);
  const bool fast = test.Run();
  test.use_shortcuts = false;
  const bool plain = test.Run();
  EXPECT_EQ(fast, plain);
  return fast;
}

Rows Ring(int n) {
  std::vector<std::pair<int, int>> bonds;
  for (int i = 1; i <= n; ++i) bonds.push_back({i, i % n + 1});
  return Undirected(n, bonds);
}

TEST(CycleTest, SmallCases) {
  const Rows triangle = Ring(3);
  EXPECT_TRUE(Cycle(triangle, 3, 3, {1, 2}));
  EXPECT_TRUE(Cycle(triangle, 3, 10, {}));
  EXPECT_FALSE(Cycle(triangle, 4, 10, {}));
  EXPECT_FALSE(Cycle(Undirected(4, {{1, 2}, {2, 3}, {3, 4}}), 3, 4, {}));
  EXPECT_FALSE(Cycle(Ring(6), 3, 5, {}));  // the six-ring is longer than 5
  EXPECT_TRUE(Cycle(Ring(6), 3, 6, {2, 5}));
  EXPECT_TRUE(Cycle(Ring(6), 6, 6, {}));
  // A methyl group on a cyclopropane: the methyl carbon lies on no cycle.
  const Rows methyl = Undirected(4, {{1, 2}, {2, 3}, {3, 1}, {1, 4}});
  EXPECT_FALSE(Cycle(methyl, 3, 4, {4}));
  EXPECT_FALSE(Cycle(methyl, 3, 4, {1, 4}));
  EXPECT_TRUE(Cycle(methyl, 3, 4, {3, 1}));
  // Nothing to search, or atoms outside the graph: false, no stop.
  EXPECT_FALSE(Cycle({}, 3, 6, {}));
  EXPECT_FALSE(Cycle(triangle, 3, 3, {0}));
  EXPECT_FALSE(Cycle(triangle, 3, 3, {4}));
  EXPECT_FALSE(Cycle(triangle, 3, 2, {}));
  // Lengths below 3 never count: two atoms with a double listing are no cycle.
  EXPECT_FALSE(Cycle({{2, 2}, {1, 1}}, 1, 5, {}));
}

TEST(CycleTest, BicyclicRequiredAtomsInDifferentRings) {
  // Bicyclo[2.2.0]hexane: rings 1-2-3-4 and 1-4-5-6 share the bond 1-4.
  const Rows g = Undirected(6, {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {4, 5}, {5, 6}, {6, 1}});
  EXPECT_FALSE(Cycle(g, 3, 4, {2, 5}));
  EXPECT_TRUE(Cycle(g, 3, 6, {2, 5}));  // the outer six-cycle
  EXPECT_FALSE(Cycle(g, 5, 5, {}));
  // Two rings joined by a bridge 3-4: atoms of both rings share no cycle.
  const Rows bridged = Undirected(6, {{1, 2}, {2, 3}, {3, 1}, {3, 4}, {4, 5}, {5, 6}, {6, 4}});
  EXPECT_FALSE(Cycle(bridged, 3, 6, {3, 4}));
  EXPECT_FALSE(Cycle(bridged, 3, 6, {1, 5}));
  EXPECT_TRUE(Cycle(bridged, 3, 6, {3}));  // a cut atom lies on its own ring
  EXPECT_TRUE(Cycle(bridged, 3, 6, {4}));
}

// 300 random graphs with n <= 12 against the cycle lists of networkx.
TEST(CycleTest, AgreesWithNetworkxSimpleCycles) {
  const std::vector<graph_test::CycleGraph> graphs = graph_test::ReadCycleGraphs();
  ASSERT_EQ(graphs.size(), 300u);
  int yes = 0, no = 0;
  for (size_t g = 0; g < graphs.size(); ++g) {
    for (const graph_test::CycleQuery& q : graphs[g].queries) {
      std::string req;
      for (int r : q.required) req += " " + std::to_string(r);
      ASSERT_EQ(Cycle(graphs[g].rows, q.lo, q.hi, q.required), q.expected)
          << "graph " << g << " lengths " << q.lo << ".." << q.hi << " required" << req;
      (q.expected ? yes : no) += 1;
    }
  }
  EXPECT_GT(yes, 500);
  EXPECT_GT(no, 500);
}

// Whether each bond lies on a ring, the question of the canonical numbering,
// against RDKit's Bond.IsInRing for 30 molecules (cubane, adamantane, the
// biphenyl bridge, spiro[4.5]decane, C60, ...).
TEST(CycleTest, BondOnARingAgreesWithRdkit) {
  VEK_2D<int16_t> nb;
  VEK_1D<int16_t> req;
  CYCLE_TEST test;
  int ring_bonds = 0, chain_bonds = 0;
  for (const graph_test::RingMolecule& m : graph_test::ReadRingMolecules()) {
    FillLists(nb, m.rows);
    const int n = static_cast<int>(m.rows.size());
    for (const graph_test::RingBond& b : m.bonds) {
      FillVector(req, {b.a, b.b});
      test.Init(3, n, &nb, &req);
      test.use_shortcuts = true;
      ASSERT_EQ(test.Run(), b.in_ring) << m.name << " bond " << b.a << "-" << b.b;
      test.use_shortcuts = false;
      ASSERT_EQ(test.Run(), b.in_ring) << m.name << " bond " << b.a << "-" << b.b << " without shortcuts";
      (b.in_ring ? ring_bonds : chain_bonds) += 1;
    }
  }
  EXPECT_GT(ring_bonds, 300);
  EXPECT_GT(chain_bonds, 40);
}

// Lists that name a bond from one side only are searched without the block
// test, and the answers are those of the plain walk.
TEST(CycleTest, OneSidedListsGiveThePlainWalksAnswers) {
  const Rows no_way_back = {{2}, {3}, {}};
  EXPECT_FALSE(Cycle(no_way_back, 3, 3, {}));
  std::mt19937 rng(5);
  for (int k = 0; k < 200; ++k) {
    const int n = std::uniform_int_distribution<int>(3, 9)(rng);
    Rows rows(static_cast<size_t>(n));
    for (int a = 1; a <= n; ++a)
      for (int b = 1; b <= n; ++b)
        if (a != b && std::bernoulli_distribution(0.3)(rng)) rows[static_cast<size_t>(a - 1)].push_back(b);
    const int r = std::uniform_int_distribution<int>(1, n)(rng);
    Cycle(rows, 3, n, {r});  // the two settings must agree (checked inside)
    Cycle(rows, 3, n, {});
  }
}

}  // namespace
