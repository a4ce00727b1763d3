/*
 * Tests a restriction that bounds how many bonds of a given multiplicity and kind may join atoms
 * from an X and a Y list of types. Fill turns plain Set descriptions into those lists and hands
 * the bounds to SetGroups; SetRefs then attaches the structure and atoms or the formula, and Init
 * precedes the tests of pair classes, potentials, matches and running counts. The input check
 * works from the formula without Init, and the minimum and name queries need no references. For
 * the running counts, each change goes to the structure and to the restriction.
 */
#include "kernel/restrictions/bond_restr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "kernel/input/brutto_transfer.h"
#include "kernel/input/brutto_weich.h"
#include "kernel/input/default_record.h"
#include "kernel/input/inputfile40.h"
#include "kernel/molecule/molecule_builder.h"
#include "support/structure_bed.h"
#include "support/temp_dir_test.h"

namespace {

using molecule_test::AtomSpec;
using molecule_test::BondSpec;
using testing_support::StructureBed;

ATOMTYP Type(const std::string& name, int valence) {
  ATOMTYP t;
  t.name = name.c_str();
  t.valence = static_cast<int8_t>(valence);
  return t;
}

STRING_TG Name(const char* text) {
  STRING_TG s;
  s = text;
  return s;
}

// A mult of 1 to 3 asks for that bond order and 0 takes bonds of different orders together; type
// picks the block of four groups, 3 for groups 1 to 4, 2 for 5 to 8 and 1 for 9 to 12.
struct Set {
  std::vector<ATOMTYP> x, y;
  int min = 0, max = 1000, mult = 0, type = 3;
};

void Fill(BondRestr& b, const std::vector<Set>& sets) {
  const int n = static_cast<int>(sets.size());
  VEK_1D<int32_t> lo, hi;
  VEK_1D<int8_t> mult, type;
  lo.ReAlloc(KPOS, n);
  hi.ReAlloc(KPOS, n);
  mult.ReAlloc(KPOS, n);
  type.ReAlloc(KPOS, n);
  lo.x1_used = hi.x1_used = mult.x1_used = type.x1_used = n;
  b.bond_sets_x.ReAlloc(KPOS, n);
  b.bond_sets_y.ReAlloc(KPOS, n);
  b.bond_sets_x.X1Used() = b.bond_sets_y.X1Used() = n;
  for (int s = 1; s <= n; ++s) {
    const Set& set = sets[static_cast<std::size_t>(s - 1)];
    for (auto [m, list] : {std::pair{&b.bond_sets_x, &set.x}, std::pair{&b.bond_sets_y, &set.y}}) {
      // At least one element of storage is made, while X2Used gets the true length, so an empty
      // list becomes a row without used entries.
      m->ReAlloc(KPOS, s, std::max<int>(1, static_cast<int>(list->size())));
      m->X2Used(KPOS, s) = static_cast<int>(list->size());
      for (std::size_t k = 0; k < list->size(); ++k) (*m)(KPOS, s, static_cast<int>(k) + 1) = (*list)[k];
    }
    lo(KPOS, s) = set.min;
    hi(KPOS, s) = set.max;
    mult(KPOS, s) = static_cast<int8_t>(set.mult);
    type(KPOS, s) = static_cast<int8_t>(set.type);
  }
  b.SetGroups(lo, hi, mult, type);
}

TEST(BondRestrTest, TransferPutsEachSetIntoTheGroupOfItsKindAndQuantity) {
  BondRestr b;
  std::vector<Set> sets;
  for (int type = 1; type <= 3; ++type)
    for (int mult = 0; mult <= 4; ++mult) sets.push_back({{Type("C", 4)}, {Type("C", 4)}, 1, 2, mult, type});
  Fill(b, sets);
  for (int s = 1; s <= 15; ++s) {
    const Set& set = sets[static_cast<std::size_t>(s - 1)];
    // Type 2 with mult 3 lands in group 4 + 3 + 1 = 8. A mult of 4 belongs to no group and has to
    // be excluded explicitly: for type 3 the formula would give 0 + 4 + 1 = 5, the first group of
    // type 2.
    const int base = set.type == 3 ? 0 : set.type == 2 ? 4 : 8;
    for (int g = 1; g <= 12; ++g)
      EXPECT_EQ(b.InGroup(s, g), set.mult != 4 && g == base + set.mult + 1) << "set " << s << " group " << g;
    // Every group holds every set's bounds, whether it counts the set or not.
    EXPECT_EQ(b.group_min[11](KPOS, s), 1);
    EXPECT_EQ(b.group_max[0](KPOS, s), 2);
  }
}

// The structure 1-2-3 ring with a chain 3-4-5, bonds entered in this order.
class ClassifyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bed.Build("methyl-ethyl-cyclopropane", {{"C", 2}, {"C", 2}, {"C", 1}, {"C", 2}, {"C", 3}},
              {{1, 2, 1}, {2, 3, 1}, {1, 3, 1}, {3, 4, 1}, {4, 5, 1}});
    Fill(restr, {{{Type("C", 4)}, {Type("C", 4)}, 0, 100, 1, 1}});
    restr.SetRefs(&bed.fill, nullptr, &bed.atoms);
    restr.Init(bed.atoms.atomCount, false);
  }
  int Class(bool final, int x, int y) {
    restr.ClassifyPair(final, x, y);
    return restr.PairClassOf(x, y);
  }
  StructureBed bed;
  BondRestr restr;
};

TEST_F(ClassifyTest, RingBridgeAndSaturatedSides) {
  bed.EnterPrefix(2);  // 1-2, 2-3: a chain whose ends still take bonds
  // A later bond could still join 1 and 3 and put 1-2 into a ring, so the class stays undecided
  // until the structure is final.
  EXPECT_EQ(Class(false, 1, 2), BondRestr::PAIR_OPEN);
  EXPECT_EQ(Class(true, 1, 2), BondRestr::PAIR_ACYCLIC);
  bed.EnterPrefix(3);  // the ring is closed
  EXPECT_EQ(Class(false, 1, 2), BondRestr::PAIR_CYCLIC);
  EXPECT_EQ(Class(false, 1, 3), BondRestr::PAIR_CYCLIC);
  bed.EnterPrefix(4);  // 3-4: the ring side is saturated, 4 is not
  // Atoms 1, 2 and 3 have used up their 2, 2 and 3 bonds, so no later bond can lead from the ring
  // round to 4.
  EXPECT_EQ(Class(false, 3, 4), BondRestr::PAIR_ACYCLIC);
  bed.EnterPrefix(3);
  bed.fill.AddBond(4, 5, 1);  // 4-5 first: both sides of 3-4 would still be open
  bed.fill.AddBond(3, 4, 1);
  // Atom 5 has one bond of 4 and atom 3 has three of 4, so a bond 3-5 could still close a ring
  // through 3-4.
  bed.atoms.capacities(KPOS, 5) = 4;  // 5 keeps free valence
  bed.atoms.capacities(KPOS, 3) = 4;  // and so does 3
  EXPECT_EQ(Class(false, 3, 4), BondRestr::PAIR_OPEN);
  EXPECT_EQ(Class(true, 3, 4), BondRestr::PAIR_ACYCLIC);
}

// The largest number of further bonds of multiplicity k between X and Y
// atoms, any multiplicity per pair, by exhaustive search.
int BruteMatching(std::vector<int> units, const std::vector<std::pair<int, int>>& pairs, std::size_t from) {
  int best = 0;
  // The recursion restarts at p, not p + 1, so a pair can be used repeatedly, while the same
  // choice in another order is not tried again. Each level spends a unit at both ends, which
  // bounds the depth.
  for (std::size_t p = from; p < pairs.size(); ++p) {
    const auto [a, b] = pairs[p];
    if (units[static_cast<std::size_t>(a)] < 1 || units[static_cast<std::size_t>(b)] < 1) continue;
    --units[static_cast<std::size_t>(a)];
    --units[static_cast<std::size_t>(b)];
    best = std::max(best, 1 + BruteMatching(units, pairs, p));
    ++units[static_cast<std::size_t>(a)];
    ++units[static_cast<std::size_t>(b)];
  }
  return best;
}

TEST(BondRestrPotentialTest, NeverBelowTheLargestMatchingOfFreeUnits) {
  std::mt19937 rng(20);
  for (int c = 0; c < 200; ++c) {
    const int n = 2 + static_cast<int>(rng() % 5);
    // A distinct name per atom makes each type match exactly one atom, so the random lists decide
    // freely which atoms sit on X, on Y, on both or on neither.
    std::vector<AtomSpec> spec;
    for (int a = 1; a <= n; ++a) spec.push_back({"Q" + std::to_string(a), 0});
    StructureBed bed;
    bed.Build("random", spec, {});
    std::vector<int> capacity(static_cast<std::size_t>(n) + 1);
    for (int a = 1; a <= n; ++a) {
      capacity[static_cast<std::size_t>(a)] = static_cast<int>(rng() % 5);
      bed.atoms.capacities(KPOS, a) = static_cast<uint8_t>(capacity[static_cast<std::size_t>(a)]);
    }
    Set set;
    std::vector<bool> inX(static_cast<std::size_t>(n) + 1), inY(static_cast<std::size_t>(n) + 1);
    for (int a = 1; a <= n; ++a) {
      const ATOMTYP t = Type("Q" + std::to_string(a), capacity[static_cast<std::size_t>(a)]);
      inX[static_cast<std::size_t>(a)] = rng() % 2 == 0;
      inY[static_cast<std::size_t>(a)] = rng() % 2 == 0;
      if (inX[static_cast<std::size_t>(a)]) set.x.push_back(t);
      if (inY[static_cast<std::size_t>(a)]) set.y.push_back(t);
    }
    BondRestr restr;
    Fill(restr, {set});
    restr.SetRefs(&bed.fill, nullptr, &bed.atoms);
    restr.Init(n, false);
    for (int k = 1; k <= 3; ++k) {
      std::vector<int> units(static_cast<std::size_t>(n) + 1);
      // Whole bonds only: capacity 3 allows one double bond, 3 / 2 = 1, and leaves one valence
      // unused.
      for (int a = 1; a <= n; ++a) units[static_cast<std::size_t>(a)] = capacity[static_cast<std::size_t>(a)] / k;
      std::vector<std::pair<int, int>> pairs;
      for (int a = 1; a <= n; ++a)
        for (int b = a + 1; b <= n; ++b)
          if ((inX[static_cast<std::size_t>(a)] && inY[static_cast<std::size_t>(b)]) ||
              (inY[static_cast<std::size_t>(a)] && inX[static_cast<std::size_t>(b)]))
            pairs.push_back({a, b});
      EXPECT_GE(restr.Potential(1, k), BruteMatching(units, pairs, 0)) << "case " << c << " k " << k;
    }
  }
}

TEST(BondRestrPotentialTest, AtomsOnBothListsPairAmongThemselves) {
  StructureBed bed;
  bed.Build("four", {{"C", 0}, {"C", 0}, {"C", 0}, {"C", 0}}, {});
  for (int a = 1; a <= 4; ++a) bed.atoms.capacities(KPOS, a) = 3;
  BondRestr restr;
  Fill(restr, {{{Type("C", 3)}, {Type("C", 3)}, 0, 100, 0, 3}});
  restr.SetRefs(&bed.fill, nullptr, &bed.atoms);
  restr.Init(4, false);
  EXPECT_EQ(restr.Potential(1, 1), 6);  // 12 free units, two per bond
  EXPECT_EQ(restr.Potential(1, 2), 2);  // one unit each for double bonds
  EXPECT_EQ(restr.Potential(1, 3), 2);
}

TEST(BondRestrCountersTest, RandomAddAndRemoveRestoreEveryCounter) {
  StructureBed bed;
  // A branched skeleton with a double and a triple bond: C=C(C)C#C-O.
  bed.Build("skeleton", {{"C", 2}, {"C", 0}, {"C", 3}, {"C", 0}, {"C", 0}, {"O", 1}},
            {{1, 2, 2}, {2, 3, 1}, {2, 4, 1}, {4, 5, 3}, {5, 6, 1}});
  BondRestr restr;
  const ATOMTYP c4 = Type("C", 4), o2 = Type("O", 2);
  Fill(restr, {{{c4}, {c4}, 0, 100, 0, 3},
               {{c4}, {c4}, 0, 100, 1, 3},
               {{c4}, {c4, o2}, 0, 100, 2, 3},
               {{c4}, {c4}, 0, 100, 3, 3},
               {{o2}, {c4}, 0, 100, 0, 3}});
  restr.SetRefs(&bed.fill, nullptr, &bed.atoms);
  restr.Init(6, false);
  // Recounts from the structure's matrix. Kind 0 adds bond orders, the other kinds count one per
  // bond of that order, and a set counts only in its own group. With the skeleton complete, the
  // first set gives 2 + 1 + 1 + 3 = 7, as the C-O bond is not between two carbons.
  const auto expected = [&](int s, int kind) {
    int64_t c = 0;
    for (int i = 1; i <= 6; ++i)
      for (int j = i + 1; j <= 6; ++j) {
        const int q = bed.fill.multiplicity(KPOS, i, j);
        if (q == 0 || !restr.SetMatchesBond(s, i, j)) continue;
        if (kind == 0 && restr.InGroup(s, 1)) c += q;
        if (kind == q && restr.InGroup(s, 1 + q)) c += 1;
      }
    return c;
  };
  std::mt19937 rng(7);
  std::vector<BondSpec> stack;
  for (int step = 0; step < 400; ++step) {
    std::vector<BondSpec> free;
    for (const BondSpec& b : bed.bonds)
      if (bed.fill.multiplicity(KPOS, b.a, b.b) == 0) free.push_back(b);
    if (!free.empty() && (stack.empty() || rng() % 3 != 0)) {
      const BondSpec b = free[rng() % free.size()];
      bed.fill.AddBond(b.a, b.b, b.mult);
      restr.AddBond(b.a, b.b, b.mult);
      stack.push_back(b);
    } else {
      // Only the newest bond is taken off, because RemoveBond of the structure stops unless the
      // bond is the last of both atoms. The multiplicity is passed along, since the structure has
      // already forgotten it by the time the restriction is told.
      const BondSpec b = stack.back();
      stack.pop_back();
      bed.fill.RemoveBond(b.a, b.b);
      restr.RemoveBond(b.a, b.b, b.mult);
    }
    for (int s = 1; s <= 5; ++s)
      for (int kind = 0; kind <= 3; ++kind) ASSERT_EQ(restr.RunningCount(s, kind), expected(s, kind)) << step;
  }
}

class BondRestrInputTest : public testing_support::TempDirTest {
 protected:
  // Runs only the formula check: the record made from the formula fills brutto, and neither
  // structure nor atom data is attached. The returned text holds the warnings and is empty when
  // there were none; the verdict goes to the member result.
  std::string Check(const std::string& formula, const std::vector<Set>& sets) {
    INPUTFILE40 record;
    std::string error;
    EXPECT_TRUE(DefaultRecord(formula, record, error)) << error;
    TransferFormula(record, brutto);
    BondRestr restr;
    Fill(restr, sets);
    restr.SetRefs(nullptr, &brutto, nullptr);
    std::string text;
    text = testing_support::WarningsOf([&] { result = restr.TesteInput(); });
    return text;
  }
  BRUTTO_WEICH brutto;
  bool result = false;
};

TEST_F(BondRestrInputTest, MessagesOfEachCheck) {
  const ATOMTYP c4 = Type("C", 4), n3 = Type("N", 3), o2 = Type("O", 2), a = Type("A", 4);
  EXPECT_EQ(Check("C4H8O", {{{c4}, {o2}, 1, 1, 2, 3}}), "");
  EXPECT_TRUE(result);
  EXPECT_EQ(Check("C4H8O", {{{n3}, {c4}, 0, 1, 0, 3}}), "Invalid atomtype used in BondRestr\t!\n");
  EXPECT_FALSE(result);
  // Only the X lists are looked up in the formula.
  EXPECT_EQ(Check("C4H8O", {{{c4}, {o2, Type("C", 3)}, 0, 1, 0, 3}}), "");
  EXPECT_TRUE(result);
  // A Y type the formula lacks passes, alone or beside one it has; so does
  // an X list of "A" with no bond prescribed.
  EXPECT_EQ(Check("C4H8O", {{{c4}, {o2, n3}, 0, 1, 0, 3}}), "");
  EXPECT_TRUE(result);
  EXPECT_EQ(Check("C4H8O", {{{c4}, {n3}, 0, 0, 0, 3}}), "");
  EXPECT_TRUE(result);
  // A bond prescribed to it cannot be had.
  EXPECT_EQ(Check("C4H8O", {{{c4}, {n3}, 1, 1, 0, 3}}), "There\tare too\tmany prescribed\tbonds for atomname N !\n");
  EXPECT_FALSE(result);
  // "A" passes the lookup whenever the formula has atoms.
  EXPECT_EQ(Check("C4H8O", {{{a}, {c4}, 0, 1, 0, 3}}), "");
  EXPECT_TRUE(result);
  // Two carbons have 8 valences and six hydrogens take 6 of them, which leaves a single C-C bond
  // where 8 are prescribed.
  EXPECT_EQ(Check("C2H6", {{{c4}, {c4}, 8, 9, 0, 3}}), "Too much prescribed edges in BondRestr !\n");
  EXPECT_FALSE(result);
  // Three double bonds at oxygen need three oxygens.
  EXPECT_EQ(Check("C4H8O", {{{o2}, {c4}, 3, 3, 2, 3}}),
            "There\tare too\tmany prescribed\tbonds for atomname O !\n");
  EXPECT_FALSE(result);
}

TEST(BondRestrNameMinimumTest, AnyMinimumStandsAloneChainAndRingMinimaAdd) {
  BondRestr restr;
  const ATOMTYP c4 = Type("C", 4), o2 = Type("O", 2);
  Fill(restr, {{{o2}, {c4}, 2, 9, 2, 3},    // group 3: 2 double bonds
               {{o2}, {c4}, 1, 9, 2, 2},    // group 7
               {{c4}, {o2}, 2, 9, 2, 1},    // group 11
               {{o2}, {c4}, 5, 9, 0, 3},    // group 1
               {{c4, o2}, {c4, o2}, 9, 9, 3, 3}});  // mixed names on both sides: nobody's
  // Types 2 and 1 require 1 + 2 = 3 double bonds, hence 6 valences. The type 3 minimum of 2 and
  // the minimum of 5 for mult 0 are not added on top. The third set contributes although O stands
  // on its Y side.
  EXPECT_EQ(restr.NameMinimum(Name("O"), BondRestr::NameMode::kCapacity), 6);  // 2 x (1 + 2)
  EXPECT_EQ(restr.NameMinimum(Name("O"), BondRestr::NameMode::kTotal), 6);
  EXPECT_EQ(restr.NameMinimum(Name("C"), BondRestr::NameMode::kTotal), 6);  // set 3 has C alone on X
  EXPECT_EQ(restr.MaxMinimum(), 27);  // 3 x 9 for the triple bonds
  // Each name appears once, in the order first met: O on X of the first set, then C on its Y.
  const std::vector<STRING_TG> names = restr.CollectNames();
  ASSERT_EQ(names.size(), 2u);
  EXPECT_TRUE(names[0] == "O");
  EXPECT_TRUE(names[1] == "C");
}

}  // namespace

namespace {

TEST(BondRestrMatchTest, TheNameAMatchesOnlyAnAtomNamedA) {
  StructureBed bed;
  bed.Build("mixed", {{"C", 2}, {"A", 3}, {"O", 1}}, {{1, 2, 1}, {1, 3, 1}});
  BondRestr restr;
  // Valence is hydrogens plus bond orders: A has 3 + 1 = 4, C has 2 + 2 = 4 and O has 1 + 1 = 2,
  // so atom 1 fails on the X list by its name alone.
  Fill(restr, {{{Type("A", 4)}, {Type("C", 4), Type("O", 2)}, 0, 100, 0, 3}});
  restr.SetRefs(&bed.fill, nullptr, &bed.atoms);
  restr.Init(3, false);
  // No wildcard here: "A" fits the atom named "A" (valence 4) and nothing else.
  EXPECT_FALSE(restr.MatchesX(1, 1));
  EXPECT_TRUE(restr.MatchesX(1, 2));
  EXPECT_FALSE(restr.MatchesX(1, 3));
  // Either orientation counts: atom 1 is on Y and atom 2 on X. The pair 1-3 has both atoms on Y
  // and neither on X, so it does not match.
  EXPECT_TRUE(restr.SetMatchesBond(1, 1, 2));
  EXPECT_FALSE(restr.SetMatchesBond(1, 1, 3));
}

}  // namespace
