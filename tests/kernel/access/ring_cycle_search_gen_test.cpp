#include "kernel/access/ring_cycle_search_gen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <tuple>
#include <vector>

#include "kernel/access/access_fixtures.h"
#include "support/temp_dir_test.h"

namespace {

using access_test::GraphCase;
using Result = std::tuple<int, bool, std::vector<int>>;

BITVEK AllSizes(int bits) {
  BITVEK b;
  b.ReAlloc(KPOS, bits);
  b.Clear();
  b.Invert();
  return b;
}

// Every result of every start atom, rings for the even sizes and all cycles
// for the odd ones, with and without only_higher.
std::vector<Result> AllResults(RING_CYCLE_SEARCH_MOL& s, int n) {
  BITVEK rings, cycles;
  rings.ReAlloc(KPOS, n);
  cycles.ReAlloc(KPOS, n);
  for (int L = 1; L <= n; ++L) (L % 2 == 0 ? rings : cycles).Set(KPOS, L);
  std::vector<Result> out;
  for (bool higher : {true, false})
    for (int j = 1; j <= n; ++j) {
      s.Start(rings, cycles, j, n, nullptr, higher);
      for (int L = s.Next(); L > 0; L = s.Next()) {
        VEK_1D<int16_t>& c = s.Cycle();
        std::vector<int> atoms;
        for (int k = 1; k <= c.x1_used; ++k) atoms.push_back(c(KPOS, k));
        out.emplace_back(L, s.chordless, atoms);
      }
    }
  return out;
}

class RingSearchGenTest : public testing_support::TempDirTest {};

// Placed row by row, the partial structure lists every neighbour in the order
// the molecule's symmetric lists do: the two searches must agree result by
// result, not only in their counts.
TEST_F(RingSearchGenTest, PartialStructureGivesTheAnswersOfTheEqualMolecule) {
  const std::vector<GraphCase> graphs = access_test::LoadGraphs();
  RING_CYCLE_SEARCH_MOL over_mol;
  RING_CYCLE_SEARCH_GEN over_gen;
  std::size_t total = 0;
  for (std::size_t k = 0; k < graphs.size(); k += 2) {
    const GraphCase& g = graphs[k];
    MOLECULE m;
    access_test::BuildGraphMolecule(m, g);
    Z_BESCHR atoms;
    ACTUAL_FILL fill;
    access_test::PartialFromMolecule(atoms, fill, m);
    over_mol.Init(&m);
    over_gen.AttachGenerator(&fill, nullptr, &atoms);
    const std::vector<Result> a = AllResults(over_mol, g.n);
    const std::vector<Result> b = AllResults(over_gen, g.n);
    EXPECT_EQ(a, b) << g.name;
    total += a.size();
  }
  EXPECT_GT(total, 1000u);
}

// Bonds placed in a random order change the neighbour order and so the order
// of the results, never the cycles found.
TEST_F(RingSearchGenTest, PlacingOrderChangesOnlyTheOrderOfResults) {
  const std::vector<GraphCase> graphs = access_test::LoadGraphs();
  std::mt19937 rng(11);
  RING_CYCLE_SEARCH_GEN over_gen;
  for (std::size_t k = 1; k < graphs.size(); k += 4) {
    const GraphCase& g = graphs[k];
    std::vector<molecule_test::BondSpec> bonds;
    for (int a = 1; a <= g.n; ++a)
      for (int b : g.nb[static_cast<std::size_t>(a)])
        if (b > a) bonds.push_back(rng() % 2 ? molecule_test::BondSpec{a, b, 1} : molecule_test::BondSpec{b, a, 1});
    std::shuffle(bonds.begin(), bonds.end(), rng);
    std::vector<access_test::PartialAtom> spec(static_cast<std::size_t>(g.n), {"C", 4, 0});
    Z_BESCHR atoms;
    ACTUAL_FILL fill;
    access_test::BuildPartial(atoms, fill, spec, bonds);
    over_gen.AttachGenerator(&fill, nullptr, &atoms);
    std::map<int, long> cycles, rings;
    for (int j = 1; j <= g.n; ++j) {
      over_gen.Start(AllSizes(g.n), AllSizes(g.n), j, g.n, nullptr, true);
      for (int L = over_gen.Next(); L > 0; L = over_gen.Next()) {
        ++cycles[L];
        if (over_gen.chordless) ++rings[L];
      }
    }
    EXPECT_EQ(cycles, g.cycles) << g.name;
    EXPECT_EQ(rings, g.rings) << g.name;
  }
}

}  // namespace
