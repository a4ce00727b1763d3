#include "kernel/access/ring_cycle_anz.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "kernel/input/brutto_weich.h"
#include "kernel/access/access_fixtures.h"
#include "support/temp_dir_test.h"

namespace {

using access_test::PartialAtom;
using molecule_test::BondSpec;
constexpr int32_t kInf = RING_CYCLE_ANZ::kUnbounded;

struct Entry {
  int16_t smallest, largest;
  int32_t min_count, max_count;
};

// A module over its own partial structure of n carbons with the bonds given
// placed in order; `units` is the bond units the complete structure will have.
struct Module {
  Z_BESCHR atoms;
  ACTUAL_FILL fill;
  RING_CYCLE_ANZ module;

  Module(int n, const std::vector<BondSpec>& bonds, const std::vector<Entry>& rings, const std::vector<Entry>& cycles,
      int units = 0) {
    access_test::BuildPartial(atoms, fill, std::vector<PartialAtom>(static_cast<std::size_t>(n), {"C", 4, 0}), bonds);
    if (units > 0) fill.stackCapacity = units;
    for (const Entry& e : rings) module.AddRingEntry(e.smallest, e.largest, e.min_count, e.max_count);
    for (const Entry& e : cycles) module.AddCycleEntry(e.smallest, e.largest, e.min_count, e.max_count);
    module.Init(&fill, nullptr, &atoms);
    module.Prepare(n);
  }
};

std::vector<BondSpec> Cycle(int first, int size) {
  std::vector<BondSpec> b;
  for (int k = 0; k < size; ++k) b.push_back({first + k, first + (k + 1) % size, 1});
  return b;
}

std::vector<BondSpec> Chain(int from, int bonds) {
  std::vector<BondSpec> b;
  for (int k = 0; k < bonds; ++k) b.push_back({from + k, from + k + 1, 1});
  return b;
}

std::vector<BondSpec> Join(std::vector<BondSpec> a, const std::vector<BondSpec>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::vector<BondSpec> kBenzene = {{1, 2, 2}, {2, 3, 1}, {3, 4, 2}, {4, 5, 1}, {5, 6, 2}, {6, 1, 1}};
// Naphthalene around its perimeter, fusion bond 5-10.
const std::vector<BondSpec> kNaphthalene = {{1, 2, 2}, {2, 3, 1}, {3, 4, 2}, {4, 5, 1}, {5, 6, 2}, {6, 7, 1},
                                            {7, 8, 2}, {8, 9, 1}, {9, 10, 2}, {10, 1, 1}, {5, 10, 1}};

class RingCycleAnzTest : public testing_support::TempDirTest {};

struct TypeSpec {
  const char* name;
  int valence;
  int16_t max_count;
};
struct NameSpec {
  const char* name;
  int16_t max_count;
  std::vector<TypeSpec> types;
};

// The formula members the module reads: names with their largest counts and
// types with theirs.
void FillFormula(BRUTTO_WEICH& f, const std::vector<NameSpec>& names) {
  const int n = static_cast<int>(names.size());
  f.atomnamen.ReAlloc(KPOS, n);
  f.atomnamen.x1_used = n;
  f.atom_max_anz.ReAlloc(KPOS, n);
  f.atom_max_anz.x1_used = n;
  f.atomtypen.ReAlloc(KPOS, n);
  f.atomtypen.X1Used() = n;
  f.atomtyp_max.ReAlloc(KPOS, n);
  f.atomtyp_max.X1Used() = n;
  for (int i = 1; i <= n; ++i) {
    const NameSpec& ns = names[static_cast<std::size_t>(i - 1)];
    f.atomnamen(KPOS, i) = ns.name;
    f.atom_max_anz(KPOS, i) = ns.max_count;
    const int t = static_cast<int>(ns.types.size());
    f.atomtypen.ReAlloc(KPOS, i, t);
    f.atomtypen.X2Used(KPOS, i) = t;
    f.atomtyp_max.ReAlloc(KPOS, i, t);
    f.atomtyp_max.X2Used(KPOS, i) = t;
    for (int j = 1; j <= t; ++j) {
      f.atomtypen(KPOS, i, j).name = ns.types[static_cast<std::size_t>(j - 1)].name;
      f.atomtypen(KPOS, i, j).valence = static_cast<int8_t>(ns.types[static_cast<std::size_t>(j - 1)].valence);
      f.atomtyp_max(KPOS, i, j) = ns.types[static_cast<std::size_t>(j - 1)].max_count;
    }
  }
}

// A concrete formula: kinds with their lowered valence and their numbers.
void FillConcrete(BRUTTO_WEICH& f, const std::vector<std::pair<int, int16_t>>& kinds) {
  const int k = static_cast<int>(kinds.size());
  f.atomtypen_h.ReAlloc(KPOS, k);
  f.atomtypen_h.x1_used = k;
  f.atomtypen_h_anz.ReAlloc(KPOS, k);
  f.atomtypen_h_anz.x1_used = k;
  for (int i = 1; i <= k; ++i) {
    f.atomtypen_h(KPOS, i).name = "C";
    f.atomtypen_h(KPOS, i).valence = static_cast<int8_t>(kinds[static_cast<std::size_t>(i - 1)].first);
    f.atomtypen_h_anz(KPOS, i) = kinds[static_cast<std::size_t>(i - 1)].second;
  }
}

// At least one ring of 7 or 8 atoms needs 7 atoms of valence 2 or more.
TEST_F(RingCycleAnzTest, FormulaMustHoldTheRingAtomsTheMinimaDemand) {
  struct Case {
    std::vector<NameSpec> names;
    bool enough;
  };
  const std::vector<Case> cases = {
      {{{"C", 6, {{"C", 4, 6}}}, {"H", 14, {{"H", 1, 14}}}, {"Cl", 4, {{"Cl", 1, 4}}}}, false},
      {{{"C", 8, {{"C", 4, 8}}}, {"H", 18, {{"H", 1, 18}}}}, true},
      // The types of a name can add up to more than the name allows.
      {{{"C", 5, {{"C", 4, 5}}}, {"O", 2, {{"O", 2, 5}}}}, true},
      {{{"C", 5, {{"C", 4, 5}}}, {"O", 1, {{"O", 2, 5}}}}, false},
      {{{"N", 9, {{"N", 3, 3}, {"N", 1, 9}}}, {"C", 4, {{"C", 4, 4}}}}, true},
      {{{"N", 9, {{"N", 3, 2}, {"N", 1, 9}}}, {"C", 4, {{"C", 4, 4}}}}, false},
  };
  for (const Case& c : cases) {
    std::remove("karven.wrn");
    BRUTTO_WEICH f;
    FillFormula(f, c.names);
    Module r(20, {}, {{7, 8, 1, 2}}, {});
    r.module.Init(&r.fill, &f, &r.atoms);
    r.module.max_state = 0;
    EXPECT_EQ(r.module.TesteInput(), c.enough) << c.names[0].name;
    EXPECT_EQ(r.module.max_state, 2);
    EXPECT_EQ(WrnFile(), c.enough ? "" : "There are not enough atoms\tfor prescribed cycles in the molecular formula !\n");
  }
}

TEST_F(RingCycleAnzTest, ConcreteFormulasWithTooFewRingAtomsAreSkipped) {
  BRUTTO_WEICH f;
  Module r(20, {}, {{7, 8, 1, 2}, {3, 3, 0, 1}}, {{5, 5, 1, kInf}});
  r.module.Init(&r.fill, &f, &r.atoms);
  EXPECT_EQ(r.module.RequiredRingAtoms(), 7);
  FillConcrete(f, {{1, 2}, {2, 4}, {3, 3}});  // CH3 x2, CH2 x4, CH x3
  EXPECT_TRUE(r.module.TesteFormel());
  FillConcrete(f, {{1, 5}, {2, 4}, {4, 2}});
  EXPECT_FALSE(r.module.TesteFormel());
  FillConcrete(f, {{2, 7}});
  EXPECT_TRUE(r.module.TesteFormel());
}

TEST_F(RingCycleAnzTest, NoEntriesPassEverything) {
  Module r(6, kBenzene, {}, {});
  EXPECT_EQ(r.module.min_ring_size, 3);
  EXPECT_EQ(r.module.max_ring_size, 0);
  EXPECT_TRUE(r.module.TesteBindung(1, 3));
  EXPECT_TRUE(r.module.TesteTeilstruktur());
  EXPECT_TRUE(r.module.TesteStruktur());
  EXPECT_TRUE(r.module.TesteInput());
  EXPECT_EQ(WrnFile(), "");
}

// No rings of 3 or 4 atoms among 10: the bond test takes that over, so the
// entry goes, and closing a 3- or 4-ring is refused while building.
TEST_F(RingCycleAnzTest, SmallRingsForbiddenBecomeAMinimumRingSize) {
  Module r(10, Chain(1, 5), {{3, 4, 0, 0}}, {});
  EXPECT_EQ(r.module.min_ring_size, 5);
  EXPECT_EQ(r.module.RingEntries(), 0);
  EXPECT_EQ(r.module.max_ring_size, 0);
  EXPECT_TRUE(r.module.ring_size_set.IsEmpty());
  EXPECT_FALSE(r.module.TesteBindung(1, 3));  // would close a 3-ring
  EXPECT_FALSE(r.module.TesteBindung(1, 4));  // a 4-ring
  EXPECT_FALSE(r.module.TesteBindung(6, 3));  // a 4-ring from the other end
  EXPECT_TRUE(r.module.TesteBindung(1, 5));   // a 5-ring
  EXPECT_TRUE(r.module.TesteBindung(1, 8));   // not connected
}

TEST_F(RingCycleAnzTest, PrepareKeepsEntriesItCannotEnforceByDistance) {
  {
    // Sizes 3..9 forbidden among 10 atoms: rings below 10 go by distance.
    Module r(10, {}, {{3, 5, 0, 0}}, {{6, 9, 0, 0}, {4, 6, 0, 3}});
    EXPECT_EQ(r.module.min_ring_size, 10);
    EXPECT_EQ(r.module.RingEntries(), 0);
    ASSERT_EQ(r.module.CycleEntries(), 1);
    EXPECT_EQ(r.module.cycle_limits(KPOS, 1, 1), 4);  // an entry with a bound above 0 stays
    EXPECT_EQ(r.module.max_ring_size, 6);
  }
  {
    // Entries above the minimum ring size stay, in order.
    Module r(12, {}, {{3, 3, 0, 0}, {7, 8, 0, 0}, {5, 6, 1, 2}}, {});
    EXPECT_EQ(r.module.min_ring_size, 4);
    ASSERT_EQ(r.module.RingEntries(), 2);
    EXPECT_EQ(r.module.ring_limits(KPOS, 1, 1), 7);
    EXPECT_EQ(r.module.ring_limits(KPOS, 2, 1), 5);
    EXPECT_EQ(r.module.ring_anz(KPOS, 2, 2), 2);
    EXPECT_EQ(r.module.max_ring_size, 8);
    for (int L = 1; L <= 12; ++L) EXPECT_EQ(r.module.ring_size_set(KPOS, L), L >= 5 && L <= 8) << L;
  }
}

// "No rings at all" for six atoms: the minimum ring size stops at 6 and the
// distance test lets a 6-ring through, so the entry must stay and the final
// count refuse cyclohexane, while hexane passes.
TEST_F(RingCycleAnzTest, NoRingsAtAllStillRefusesTheRingOfEveryAtom) {
  Module ring(6, Cycle(1, 6), {{3, 20, 0, 0}}, {});
  EXPECT_EQ(ring.module.min_ring_size, 6);
  EXPECT_EQ(ring.module.RingEntries(), 1);
  EXPECT_FALSE(ring.module.TesteStruktur());
  Module chain(6, Chain(1, 5), {{3, 20, 0, 0}}, {});
  EXPECT_TRUE(chain.module.TesteStruktur());
  EXPECT_FALSE(chain.module.TesteBindung(1, 5));  // a 5-ring while building
}

TEST_F(RingCycleAnzTest, ExactlyOneSixRing) {
  Module benzene(6, kBenzene, {{6, 6, 1, 1}}, {});
  EXPECT_TRUE(benzene.module.TesteStruktur());
  Module naphthalene(10, kNaphthalene, {{6, 6, 1, 1}}, {});
  EXPECT_FALSE(naphthalene.module.TesteStruktur());
  EXPECT_EQ(naphthalene.module.rings_per_entry(KPOS, 1), 2);
  Module hexane(6, Chain(1, 5), {{6, 6, 1, 1}}, {});
  EXPECT_FALSE(hexane.module.TesteStruktur());  // below the minimum
}

// The perimeter of naphthalene is a 10-cycle with a chord: a cycle, no ring.
TEST_F(RingCycleAnzTest, PerimeterCountsAsCycleNotAsRing) {
  Module cycles(10, kNaphthalene, {}, {{10, 10, 0, 0}});
  EXPECT_FALSE(cycles.module.TesteStruktur());
  Module rings(10, kNaphthalene, {{10, 10, 0, 0}}, {});
  EXPECT_TRUE(rings.module.TesteStruktur());
}

TEST_F(RingCycleAnzTest, UnboundedMaximaSkipThePartialTestButMinimaHold) {
  Module r(6, Join(Chain(1, 5), {{1, 3, 1}}), {{6, 6, 1, kInf}}, {{3, 3, 0, kInf}});
  EXPECT_EQ(r.module.max_state, 2);
  EXPECT_TRUE(r.module.TesteTeilstruktur());
  EXPECT_EQ(r.module.max_state, 1);
  EXPECT_FALSE(r.module.TesteStruktur());  // no 6-ring
}

// The partial test counts at every third bond only, searches up to n / 2 at
// every ninth bond while fewer than 70 % of the bond units are placed, and
// otherwise sizes 3 and 4.
TEST_F(RingCycleAnzTest, PartialTestSchedule) {
  struct Case {
    int ring_size, chain_bonds, units;
    bool accepted;
  };
  const Case cases[] = {
      {4, 0, 20, true},    // 4 bonds: no count
      {4, 1, 20, true},    // 5 bonds: no count
      {4, 2, 20, false},   // 6 bonds: sizes 3 and 4 counted
      {5, 1, 20, true},    // 6 bonds, not a ninth: the 5-cycle is beyond 4
      {5, 4, 20, false},   // 9 bonds, 9 < 14: up to n / 2 = 8
      {5, 10, 20, true},   // 15 bonds, 15 >= 14: sizes 3 and 4 only
      {5, 10, 30, true},   // 15 bonds, not a ninth
      {5, 13, 30, false},  // 18 bonds, 18 < 21 and a ninth
      {5, 13, 25, true},   // 18 bonds, 18 >= 17.5
  };
  for (const Case& c : cases) {
    const int n = 20;
    Module r(n, Join(Cycle(1, c.ring_size), Chain(c.ring_size, c.chain_bonds)), {},
          {{static_cast<int16_t>(c.ring_size), static_cast<int16_t>(c.ring_size), 0, 0}}, c.units);
    ASSERT_EQ(r.module.min_ring_size, 3);
    EXPECT_EQ(r.module.TesteTeilstruktur(), c.accepted)
        << c.ring_size << "-ring + " << c.chain_bonds << " bonds of " << c.units;
  }
}

// In a partial structure only cycle maxima refuse; ring maxima wait for the
// complete structure.
TEST_F(RingCycleAnzTest, PartialTestHoldsCycleMaximaOnly) {
  // Two squares sharing bond 1-4 (7 bonds) and two chain bonds: 9 bonds.
  const std::vector<BondSpec> squares = Join(Join(Cycle(1, 4), {{1, 5, 1}, {5, 6, 1}, {6, 4, 1}}), Chain(6, 2));
  Module rings(10, squares, {{4, 4, 0, 1}}, {});
  EXPECT_TRUE(rings.module.TesteTeilstruktur());
  EXPECT_FALSE(rings.module.TesteStruktur());
  Module cycles(10, squares, {}, {{4, 4, 0, 1}});
  EXPECT_FALSE(cycles.module.TesteTeilstruktur());
  Module enough(10, squares, {}, {{4, 4, 0, 2}});
  EXPECT_TRUE(enough.module.TesteTeilstruktur());
  EXPECT_TRUE(enough.module.TesteStruktur());
}

// Final counts against networkx: one RING_ANZ and one CYCLE_ANZ entry per
// size holding exactly networkx's count, and one entry over all sizes. The
// exact entries pass; one count more or one less than allowed fails.
TEST_F(RingCycleAnzTest, FinalCountsEqualNetworkx) {
  const std::vector<access_test::GraphCase> graphs = access_test::LoadGraphs();
  std::mt19937 rng(3);
  int exact_checked = 0, checked = 0;
  for (const access_test::GraphCase& g : graphs) {
    if (g.name.rfind("random", 0) != 0) continue;
    std::vector<BondSpec> bonds;
    for (int a = 1; a <= g.n; ++a)
      for (int b : g.nb[static_cast<std::size_t>(a)])
        if (b > a) bonds.push_back({a, b, 1});
    std::shuffle(bonds.begin(), bonds.end(), rng);
    auto count = [](const std::map<int, long>& m, int L) {
      auto it = m.find(L);
      return it == m.end() ? 0 : static_cast<int32_t>(it->second);
    };
    std::vector<Entry> rings, cycles;
    int32_t all_cycles = 0;
    for (int L = 3; L <= g.n; ++L) {
      rings.push_back({static_cast<int16_t>(L), static_cast<int16_t>(L), count(g.rings, L), count(g.rings, L)});
      cycles.push_back({static_cast<int16_t>(L), static_cast<int16_t>(L), count(g.cycles, L), count(g.cycles, L)});
      all_cycles += count(g.cycles, L);
    }
    cycles.push_back({3, static_cast<int16_t>(g.n), all_cycles, all_cycles});
    {
      Module exact(g.n, bonds, rings, cycles);
      EXPECT_TRUE(exact.module.TesteStruktur()) << g.name;
      ++exact_checked;
    }
    // Break one entry of a size that occurs.
    std::vector<int> sizes;
    for (const auto& [L, c] : g.cycles) sizes.push_back(L);
    if (sizes.empty()) continue;
    const int L = sizes[rng() % sizes.size()];
    const bool as_ring = count(g.rings, L) > 0 && rng() % 2 == 0;
    std::vector<Entry>& list = as_ring ? rings : cycles;
    Entry& e = list[static_cast<std::size_t>(L - 3)];
    // One more than there are as the minimum, or one fewer as the maximum
    // (never down to a maximum of 0, which the distance test would enforce).
    if (e.max_count >= 2 && rng() % 2 == 0)
      --e.min_count, --e.max_count;
    else
      ++e.min_count, ++e.max_count;
    Module broken(g.n, bonds, rings, cycles);
    EXPECT_FALSE(broken.module.TesteStruktur()) << g.name << " size " << L << (as_ring ? " ring" : " cycle");
    ++checked;
  }
  EXPECT_EQ(exact_checked, 100);
  EXPECT_GE(checked, 60);  // the graphs with a cycle
}

}  // namespace
