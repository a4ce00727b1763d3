#include "kernel/access/ring_cycle_search_mol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "kernel/access/access_fixtures.h"
#include "support/temp_dir_test.h"

namespace {

using access_test::GraphCase;

BITVEK Sizes(int bits, std::initializer_list<int> set) {
  BITVEK b;
  b.ReAlloc(KPOS, bits);
  b.Clear();
  for (int s : set) b.Set(KPOS, s);
  return b;
}

BITVEK AllRingSizes(int bits) {
  BITVEK b;
  b.ReAlloc(KPOS, bits);
  b.Clear();
  b.Invert();
  return b;
}

struct Found {
  int size;
  bool chordless;
  std::vector<int> atoms;
};

std::vector<Found> Collect(RING_CYCLE_SEARCH_MOL& s) {
  std::vector<Found> out;
  for (int L = s.Next(); L > 0; L = s.Next()) {
    VEK_1D<int16_t>& c = s.Cycle();
    Found f{L, s.chordless, {}};
    f.atoms.reserve(static_cast<std::size_t>(c.x1_used));
    for (int k = 1; k <= c.x1_used; ++k) f.atoms.push_back(c(KPOS, k));
    out.push_back(f);
  }
  return out;
}

// Checks a result against the graph directly: a closed path of distinct,
// consecutively bonded atoms from the start atom, in the reporting direction,
// with the chord flag that the bonds of the graph give.
void CheckCycle(const GraphCase& g, const Found& f, int start) {
  auto bonded = [&](int a, int b) {
    for (int x : g.nb[static_cast<std::size_t>(a)])
      if (x == b) return true;
    return false;
  };
  const int L = f.size;
  ASSERT_EQ(static_cast<int>(f.atoms.size()), L);
  EXPECT_EQ(f.atoms[0], start);
  std::vector<int> distinct = f.atoms;
  std::sort(distinct.begin(), distinct.end());
  EXPECT_EQ(std::unique(distinct.begin(), distinct.end()) - distinct.begin(), L);
  for (int k = 0; k < L; ++k) EXPECT_TRUE(bonded(f.atoms[k], f.atoms[(k + 1) % L])) << g.name;
  EXPECT_GT(f.atoms[1], f.atoms[L - 1]);
  bool chord = false;
  for (int i = 0; i < L; ++i)
    for (int j = i + 2; j < L; ++j)
      if (!(i == 0 && j == L - 1) && bonded(f.atoms[i], f.atoms[j])) chord = true;
  EXPECT_EQ(f.chordless, !chord) << g.name;
}

class RingSearchTest : public testing_support::TempDirTest {};

TEST_F(RingSearchTest, BenzeneFromAtomOneGivesOneSixRing) {
  MOLECULE m;
  molecule_test::Build(m, "benzene", {{"C", 1}, {"C", 1}, {"C", 1}, {"C", 1}, {"C", 1}, {"C", 1}},
                       {{1, 2, 2}, {2, 3, 1}, {3, 4, 2}, {4, 5, 1}, {5, 6, 2}, {1, 6, 1}});
  RING_CYCLE_SEARCH_MOL s;
  s.Init(&m);
  s.Start(Sizes(6, {3, 4, 5, 6}), Sizes(6, {}), 1, 6, nullptr, false);
  const std::vector<Found> r = Collect(s);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].size, 6);
  EXPECT_TRUE(r[0].chordless);
  EXPECT_EQ(r[0].atoms, (std::vector<int>{1, 6, 5, 4, 3, 2}));
}

// Naphthalene numbered around its perimeter, fusion bond 5-10, started at a
// fusion atom: rings are wanted of sizes 6 and 10, cycles of size 10 only in
// the second run.
TEST_F(RingSearchTest, NaphthalenePerimeterIsACycleButNoRing) {
  MOLECULE m;
  std::vector<molecule_test::AtomSpec> atoms(10, {"C", 1});
  molecule_test::Build(m, "naphthalene", atoms,
                       {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}, {5, 6, 1}, {6, 7, 1}, {7, 8, 1}, {8, 9, 1},
                        {9, 10, 1}, {10, 1, 1}, {5, 10, 1}});
  RING_CYCLE_SEARCH_MOL s;
  s.Init(&m);
  s.Start(Sizes(10, {6, 10}), Sizes(10, {}), 5, 10, nullptr, false);
  std::vector<Found> r = Collect(s);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].size, 6);
  EXPECT_EQ(r[1].size, 6);
  EXPECT_TRUE(r[0].chordless && r[1].chordless);

  s.Start(Sizes(10, {6, 10}), Sizes(10, {10}), 5, 10, nullptr, false);
  r = Collect(s);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[2].size, 10);
  EXPECT_FALSE(r[2].chordless);
}

TEST_F(RingSearchTest, NoResultsBelowThreeOrFromChainAtoms) {
  MOLECULE m;
  // Cyclopropane 1-2-3 with a methyl 4 on atom 1 and an isolated atom 5.
  molecule_test::Build(m, "t", {{"C"}, {"C"}, {"C"}, {"C"}, {"C"}}, {{1, 2, 1}, {2, 3, 1}, {1, 3, 1}, {1, 4, 1}});
  RING_CYCLE_SEARCH_MOL s;
  s.Init(&m);
  s.Start(AllRingSizes(5), AllRingSizes(5), 1, 2, nullptr, false);
  EXPECT_EQ(s.Next(), 0);
  for (int start : {4, 5}) {
    s.Start(AllRingSizes(5), AllRingSizes(5), start, 5, nullptr, false);
    EXPECT_EQ(s.Next(), 0) << start;
  }
  s.Start(AllRingSizes(5), AllRingSizes(5), 1, 5, nullptr, false);
  EXPECT_EQ(s.Next(), 3);
  EXPECT_EQ(s.Next(), 0);
}

// Two fused squares 1-2-3-4 and 3-4-5-6 (bond 3-4 shared): a mask without
// atom 2, only_higher from atom 3, and a size bound each keep rings away.
TEST_F(RingSearchTest, MaskOnlyHigherAndDistanceBoundExcludeAtoms) {
  MOLECULE m;
  molecule_test::Build(m, "t", {{"C"}, {"C"}, {"C"}, {"C"}, {"C"}, {"C"}},
                       {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {1, 4, 1}, {3, 5, 1}, {5, 6, 1}, {4, 6, 1}});
  RING_CYCLE_SEARCH_MOL s;
  s.Init(&m);
  BITVEK mask = AllRingSizes(6);
  mask.Reset(KPOS, 2);
  s.Start(AllRingSizes(6), AllRingSizes(6), 4, 6, &mask, false);
  std::vector<Found> r = Collect(s);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(std::set<int>(r[0].atoms.begin(), r[0].atoms.end()), (std::set<int>{3, 4, 5, 6}));

  s.Start(AllRingSizes(6), AllRingSizes(6), 3, 6, nullptr, true);
  r = Collect(s);
  ASSERT_EQ(r.size(), 1u);  // the ring 1-2-3-4 and the hexagon contain atoms below 3
  EXPECT_EQ(std::set<int>(r[0].atoms.begin(), r[0].atoms.end()), (std::set<int>{3, 4, 5, 6}));

  s.Start(AllRingSizes(6), AllRingSizes(6), 1, 5, nullptr, false);
  r = Collect(s);
  ASSERT_EQ(r.size(), 1u);  // the hexagon 1-2-3-5-6-4 is beyond the bound
  EXPECT_EQ(r[0].size, 4);
}

// Per graph, three settings over every start atom with only_higher: all
// sizes as cycles, all sizes as rings, and a random split of the sizes with a
// random bound. Counts must equal networkx's; every result is checked against
// the graph itself.
TEST_F(RingSearchTest, CountsEqualNetworkxOnFixtureGraphs) {
  const std::vector<GraphCase> graphs = access_test::LoadGraphs();
  ASSERT_EQ(graphs.size(), 103u);
  ASSERT_EQ(graphs[0].name, "cube");
  EXPECT_EQ(graphs[0].cycles, (std::map<int, long>{{4, 6}, {6, 16}, {8, 6}}));
  EXPECT_EQ(graphs[0].rings, (std::map<int, long>{{4, 6}, {6, 4}}));
  std::mt19937 rng(7);
  RING_CYCLE_SEARCH_MOL s;
  for (const GraphCase& g : graphs) {
    MOLECULE m;
    access_test::BuildGraphMolecule(m, g);
    s.Init(&m);
    const int n = g.n;
    std::map<int, long> cycles, chordless_cycles, rings;
    for (int j = 1; j <= n; ++j) {
      s.Start(AllRingSizes(n), AllRingSizes(n), j, n, nullptr, true);
      for (const Found& f : Collect(s)) {
        CheckCycle(g, f, j);
        ++cycles[f.size];
        if (f.chordless) ++chordless_cycles[f.size];
      }
      s.Start(AllRingSizes(n), Sizes(n, {}), j, n, nullptr, true);
      for (const Found& f : Collect(s)) {
        EXPECT_TRUE(f.chordless);
        ++rings[f.size];
      }
    }
    EXPECT_EQ(cycles, g.cycles) << g.name;
    EXPECT_EQ(chordless_cycles, g.rings) << g.name;
    EXPECT_EQ(rings, g.rings) << g.name;

    // Mixed sets under a length bound.
    const int bound = std::uniform_int_distribution<int>(3, std::max(3, n))(rng);
    BITVEK ring_set = Sizes(n + 1, {}), cycle_set = Sizes(n + 1, {});
    std::map<int, long> expected;
    for (int L = 3; L <= n; ++L) {
      const int pick = std::uniform_int_distribution<int>(0, 2)(rng);
      if (pick == 1) ring_set.Set(KPOS, L);
      if (pick == 2) cycle_set.Set(KPOS, L);
      if (L > bound || pick == 0) continue;
      const auto& table = pick == 2 ? g.cycles : g.rings;
      auto it = table.find(L);
      if (it != table.end()) expected[L] = it->second;
    }
    std::map<int, long> mixed;
    for (int j = 1; j <= n; ++j) {
      s.Start(ring_set, cycle_set, j, bound, nullptr, true);
      for (const Found& f : Collect(s)) ++mixed[f.size];
    }
    EXPECT_EQ(mixed, expected) << g.name << " bound " << bound;
  }
}

// Without only_higher a cycle of size L is met from each of its L atoms.
TEST_F(RingSearchTest, EveryStartAtomSeesEachCycleThroughIt) {
  const std::vector<GraphCase> graphs = access_test::LoadGraphs();
  RING_CYCLE_SEARCH_MOL s;
  for (std::size_t k = 0; k < graphs.size(); k += 5) {
    const GraphCase& g = graphs[k];
    MOLECULE m;
    access_test::BuildGraphMolecule(m, g);
    s.Init(&m);
    std::map<int, long> seen;
    for (int j = 1; j <= g.n; ++j) {
      s.Start(AllRingSizes(g.n), AllRingSizes(g.n), j, g.n, nullptr, false);
      for (const Found& f : Collect(s)) ++seen[f.size];
    }
    std::map<int, long> expected;
    for (const auto& [size, count] : g.cycles) expected[size] = size * count;
    EXPECT_EQ(seen, expected) << g.name;
  }
}

TEST_F(RingSearchTest, SizeSetShorterThanMaxSizeIsAFatalBitCheck) {
  MOLECULE m;
  molecule_test::Build(m, "t", {{"C"}, {"C"}, {"C"}, {"C"}}, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {1, 4, 1}});
  RING_CYCLE_SEARCH_MOL s;
  s.Init(&m);
  s.Start(Sizes(3, {}), Sizes(3, {}), 1, 4, nullptr, true);
  EXPECT_EXIT(s.Next(), ::testing::ExitedWithCode(2), "");
  EXPECT_EQ(ErrFile().rfind("Falscher Index bei\tBITVEK::operator(4) mit bits\t= 3", 0), 0u) << ErrFile();
}

}  // namespace
