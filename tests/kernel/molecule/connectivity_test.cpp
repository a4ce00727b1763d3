/*
 * Tests CONNECT_TEST, which decides whether a graph is connected, numbers its components, and
 * tells whether some component is closed, meaning it is not the whole graph and has no open atom.
 * Small graphs have their answers written out; random graphs are checked against a separate
 * union-find. Objects are reused over graphs of changing size, so stale work data would show. The
 * last tests cover failed allocations, which clear ok, and a bad neighbour number, which ends the
 * process.
 */
#include "kernel/molecule/connectivity.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <vector>

#include "graph_fixtures.h"
#include "kernel/foundation/raw_memory.h"
#include "support/temp_dir_test.h"

namespace {

using graph_test::FillLists;
using graph_test::Rows;
using graph_test::Undirected;

// Bit i stands for atom i, counted from 1. Just the listed bits are set, so the helper relies on
// ReAlloc leaving the others clear.
BITVEK Bits(int n, const std::vector<int>& set) {
  BITVEK v;
  v.ReAlloc(KPOS, n);
  for (int i : set) v.Set(KPOS, i);
  return v;
}

// Component of every atom by union-find: the independent answer.
std::vector<int> Components(const Rows& rows) {
  // One slot more than there are atoms, so atom numbers index directly; slot 0 is unused.
  std::vector<int> parent(rows.size() + 1);
  std::iota(parent.begin(), parent.end(), 0);
  // Follows the parents to the root and on the way links each visited atom to its grandparent,
  // which shortens later searches.
  const auto find = [&](int x) {
    while (parent[static_cast<size_t>(x)] != x) x = parent[static_cast<size_t>(x)] = parent[static_cast<size_t>(parent[static_cast<size_t>(x)])];
    return x;
  };
  // Joins both ends whichever row lists the bond, while CONNECT_TEST follows a bond only from its
  // listing row. The two can be compared only on symmetric lists.
  for (size_t a = 1; a <= rows.size(); ++a)
    for (int b : rows[a - 1]) parent[static_cast<size_t>(find(static_cast<int>(a)))] = find(b);
  std::vector<int> comp(rows.size() + 1);
  // The root number itself has no meaning; what counts is whether two atoms share it.
  for (size_t a = 1; a <= rows.size(); ++a) comp[a] = find(static_cast<int>(a));
  return comp;
}

TEST(ConnectTest, SmallGraphs) {
  struct Case {
    const char* what;
    Rows rows;
    bool connected;
  };
  // The two one-sided cases show that the search starts at atom 1: it reaches atom 2 only if row 1
  // lists it.
  const Case cases[] = {
      {"no atoms", {}, true},
      {"one atom", {{}}, true},
      {"two atoms without a bond", {{}, {}}, false},
      {"two bonded atoms", Undirected(2, {{1, 2}}), true},
      {"path 1-2-3 plus atom 4", Undirected(4, {{1, 2}, {2, 3}}), false},
      {"star around atom 3", Undirected(4, {{3, 1}, {3, 2}, {3, 4}}), true},
      {"two triangles", Undirected(6, {{1, 2}, {2, 3}, {3, 1}, {4, 5}, {5, 6}, {6, 4}}), false},
      // A bond is followed only from the rows that list it.
      {"bond listed from atom 2 only", {{}, {1}}, false},
      {"bond listed from atom 1 only", {{2}, {}}, true},
  };
  CONNECT_TEST test;
  VEK_2D<int16_t> nb;
  for (const Case& c : cases) {
    FillLists(nb, c.rows);
    EXPECT_EQ(test.IsConnected(nb), c.connected) << c.what;
  }
  EXPECT_TRUE(test.ok);
}

TEST(ConnectTest, ClosedComponentCases) {
  CONNECT_TEST test;
  VEK_2D<int16_t> nb;
  FillLists(nb, Undirected(4, {{1, 2}, {2, 3}}));
  EXPECT_TRUE(test.HasClosedComponent(nb, Bits(4, {1})));      // atom 4 is closed off
  EXPECT_FALSE(test.HasClosedComponent(nb, Bits(4, {1, 4})));  // every component can still grow
  EXPECT_TRUE(test.HasClosedComponent(nb, Bits(4, {4})));      // the path is closed off
  EXPECT_TRUE(test.HasClosedComponent(nb, Bits(4, {})));

  // A connected graph is never closed, not even with an empty open set, because its one component
  // is the whole graph.
  FillLists(nb, Undirected(4, {{1, 2}, {2, 3}, {3, 4}}));
  for (const std::vector<int>& open : {std::vector<int>{}, {1}, {2, 3}, {1, 2, 3, 4}})
    EXPECT_FALSE(test.HasClosedComponent(nb, Bits(4, open)));

  FillLists(nb, {});
  EXPECT_FALSE(test.HasClosedComponent(nb, Bits(0, {})));
  FillLists(nb, {{}});
  EXPECT_FALSE(test.HasClosedComponent(nb, Bits(1, {})));
}

// Against union-find on the 300 random graphs of the cycle fixture, with
// random sets of open atoms.
TEST(ConnectTest, AgreesWithUnionFindOnRandomGraphs) {
  std::mt19937 rng(11);
  CONNECT_TEST test;
  VEK_2D<int16_t> nb;
  int connected = 0, closed = 0;
  for (const graph_test::CycleGraph& g : graph_test::ReadCycleGraphs()) {
    FillLists(nb, g.rows);
    const int n = static_cast<int>(g.rows.size());
    const std::vector<int> comp = Components(g.rows);
    bool all_one = true;
    for (int a = 1; a <= n; ++a) all_one &= comp[static_cast<size_t>(a)] == comp[1];
    ASSERT_EQ(test.IsConnected(nb), all_one);
    connected += all_one;

    // The labels partition the atoms as union-find does, numbered in the
    // order of each component's smallest atom.
    const int count = test.LabelComponents(nb);
    // The lowest label not yet seen. With components {1,3} and {2} the labels run 1, 2, 1, next
    // ends at 3 and the count must be 2.
    int next = 1;
    for (int a = 1; a <= n; ++a) {
      const int label = test.component(KPOS, a);
      ASSERT_TRUE(label >= 1 && label <= next) << "atom " << a;
      if (label == next) ++next;
      // Compares all pairs, so a wrongly merged component is found as well as a wrongly split one.
      for (int b = 1; b < a; ++b)
        ASSERT_EQ(label == test.component(KPOS, b), comp[static_cast<size_t>(a)] == comp[static_cast<size_t>(b)])
            << "atoms " << b << ", " << a;
    }
    ASSERT_EQ(count, next - 1);

    for (int trial = 0; trial < 5; ++trial) {
      std::vector<int> open;
      for (int a = 1; a <= n; ++a)
        if (std::bernoulli_distribution(0.3)(rng)) open.push_back(a);
      // Closed: a component that is not the whole graph and has no open atom.
      bool expected = false;
      // Skipped for a connected graph, where expected has to stay false. Otherwise one atom whose
      // component holds no open atom is enough.
      for (int a = 1; a <= n && !all_one; ++a) {
        bool has_open = false;
        for (int o : open) has_open |= comp[static_cast<size_t>(o)] == comp[static_cast<size_t>(a)];
        expected |= !has_open;
      }
      ASSERT_EQ(test.HasClosedComponent(nb, Bits(n, open)), expected);
      closed += expected;
    }
  }
  // Guards against one-sided data: if hardly any graph were connected or closed, the comparisons
  // above would say little.
  EXPECT_GT(connected, 50);
  EXPECT_GT(closed, 50);
}

TEST(ConnectTest, SixtyAtomCageIsConnectedUntilABridgeIsCut) {
  // Two 30-atom rings joined by one bond; without that bond the halves part.
  std::vector<std::pair<int, int>> bonds;
  for (int i = 1; i <= 30; ++i) {
    // The remainder closes the ring: i = 30 gives bond 30-1 here and 60-31 in the second ring.
    bonds.push_back({i, i % 30 + 1});
    bonds.push_back({30 + i, 30 + i % 30 + 1});
  }
  CONNECT_TEST test;
  VEK_2D<int16_t> nb;
  FillLists(nb, Undirected(60, bonds));
  EXPECT_FALSE(test.IsConnected(nb));
  bonds.push_back({15, 45});
  FillLists(nb, Undirected(60, bonds));
  EXPECT_TRUE(test.IsConnected(nb));
}

class ConnectTestMemory : public testing_support::TempDirTest {};

TEST_F(ConnectTestMemory, FailedWorkVectorGivesFalseAndClearsOkForGood) {
  CONNECT_TEST test;
  VEK_2D<int16_t> nb;
  FillLists(nb, Undirected(3, {{1, 2}, {2, 3}}));
  kernel::testing_hooks::bitvek_failing_allocations = 1;
  // The path is connected, so false comes from the failed allocation. The return value alone
  // cannot tell this from a disconnected graph; ok can.
  EXPECT_FALSE(test.IsConnected(nb));
  kernel::testing_hooks::bitvek_failing_allocations = 0;
  EXPECT_FALSE(test.ok);
  EXPECT_NE(ErrFile().find("Kein Speicher bei BITVEK-Realloc"), std::string::npos);

  // A new object, because ok is already false on the first and could not show the second kind of
  // failure.
  CONNECT_TEST other;
  kernel::testing_hooks::FailAllocation(1);
  EXPECT_FALSE(other.IsConnected(nb));
  kernel::testing_hooks::FailAllocation(0);
  EXPECT_FALSE(other.ok);
}

TEST_F(ConnectTestMemory, NeighbourOutsideTheGraphIsAFatalStop) {
  CONNECT_TEST test;
  VEK_2D<int16_t> nb;
  // Atom 1 names atom 3 in a graph of two atoms.
  FillLists(nb, {{3}, {}});
  EXPECT_EXIT(test.IsConnected(nb), ::testing::ExitedWithCode(2), "");
  EXPECT_NE(ErrFile().find("BITVEK"), std::string::npos);
}

}  // namespace
