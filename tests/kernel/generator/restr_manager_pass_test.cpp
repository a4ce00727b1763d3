// The restriction manager's own rules inside real passes of the generator
// core: the connectivity look-ahead against the worked examples of the core,
// and the ring-closure rule on equal atoms joined by single bonds, which make
// regular graphs whose numbers are known (nauty: connected cubic and quartic
// graphs, `nauty-geng -c -q -d3 -D3 n | wc -l` and `-d4 -D4`).
#include <gtest/gtest.h>

#include "kernel/generator/gen_core.h"
#include "kernel/partial/actual_fill.h"
#include "kernel/partial/z_beschr.h"
#include "kernel/generator/restr_manager.h"
#include "kernel/molecule/connectivity.h"
#include "support/temp_dir_test.h"

namespace {

struct Regular {
  int atoms;
  int degree;
  int connected;  // connected simple graphs with every atom of that degree
};

struct Tally {
  int complete = 0;
  int connected = 0;
};

// Runs one orderly pass of n equal carbons of the given capacity and counts
// the complete structures and the connected ones among them.
Tally RunPass(int n, int capacity, int max_bond, bool* rule_on) {
  Z_BESCHR atoms;
  atoms.Init(n);
  for (int a = 1; a <= n; ++a) {
    atoms.names(KPOS, a) = "C";
    atoms.charges(KPOS, a) = 0;
    atoms.capacities(KPOS, a) = static_cast<uint8_t>(capacity);
    atoms.hydrogens(KPOS, a) = static_cast<uint8_t>(4 - capacity);
  }
  atoms.radicals.Clear();
  ACTUAL_FILL partial;
  RESTR_MANAGER manager;
  manager.maxBond = static_cast<uint8_t>(max_bond);
  manager.Init(&atoms, &partial, nullptr);
  *rule_on = manager.ringClosureOn;
  GEN_CORE core;
  core.atomStates = &atoms;
  core.partial = &partial;
  core.manager = &manager;
  core.atomCount = n;
  core.hydrogenCount = n * (4 - capacity);
  core.method = 1;
  core.maxBond = static_cast<int16_t>(max_bond);
  const int bonds = n * capacity / 2;  // bond orders
  core.totalOrders = static_cast<int16_t>(bonds);
  core.checkPositions.ReAlloc(KPOS, bonds);
  core.checkPositions.Clear();
  core.Init();
  partial.Init(n, bonds);
  CONNECT_TEST connect;
  Tally t;
  while (core.Next()) {
    ++t.complete;
    t.connected += connect.IsConnected(partial.Neighbours());
  }
  EXPECT_TRUE(core.ok);
  return t;
}

TEST(RestrManagerInPass, LookAheadCountsTheCandidate) {
  bool rule_on = true;
  // Four atoms of capacity 3, triple bonds allowed: 1-2 and 3-4 triple (not
  // connected, too few bonds for the look-ahead), the ring 1=2, 1-3, 2-4,
  // 3=4, and all six pairs single.
  Tally four = RunPass(4, 3, 3, &rule_on);
  EXPECT_EQ(four.complete, 3);
  EXPECT_EQ(four.connected, 2);
  EXPECT_FALSE(rule_on);
  // Six such atoms: nine complete structures, six of them connected.
  Tally six = RunPass(6, 3, 3, &rule_on);
  EXPECT_EQ(six.complete, 9);
  EXPECT_EQ(six.connected, 6);
  // Four atoms of capacity 1: every bond would join two terminal atoms.
  EXPECT_EQ(RunPass(4, 1, 1, &rule_on).complete, 0);
  // Two of them may bond.
  EXPECT_EQ(RunPass(2, 1, 1, &rule_on).complete, 1);
}

class RingClosurePass : public testing_support::TempDirTest, public ::testing::WithParamInterface<Regular> {};

TEST_P(RingClosurePass, RegularGraphsOfEqualAtoms) {
  const Regular r = GetParam();
  bool rule_on = false;
  EXPECT_EQ(RunPass(r.atoms, r.degree, 1, &rule_on).connected, r.connected);
  EXPECT_TRUE(rule_on);
}

INSTANTIATE_TEST_SUITE_P(Nauty, RingClosurePass,
                         ::testing::Values(Regular{4, 3, 1}, Regular{6, 3, 2}, Regular{8, 3, 5}, Regular{10, 3, 19},
                                           Regular{12, 3, 85}, Regular{5, 4, 1}, Regular{6, 4, 1},
                                           Regular{7, 4, 2}, Regular{8, 4, 6}, Regular{9, 4, 16},
                                           Regular{10, 4, 59}, Regular{7, 2, 1}),
                         [](const ::testing::TestParamInfo<Regular>& info) {
                           return "n" + std::to_string(info.param.atoms) + "_degree" +
                                  std::to_string(info.param.degree);
                         });

}  // namespace
