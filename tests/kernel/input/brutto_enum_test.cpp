// The concrete formulas of small formulas with count ranges, worked out by
// hand.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "formula_case.h"
#include "kernel/input/brutto_transfer.h"
#include "kernel/input/brutto_weich.h"
#include "support/temp_dir_test.h"

namespace {

using input_testing::FormulaSpec;
using input_testing::NameSpec;
using input_testing::TypeSpec;

constexpr const char* kNoIsomers = "\t  There\texist no isomers\nwith the given molecular formula !";

TypeSpec T(const char* name, int valence, int lo, int hi, int charge = 0, int radical = 0) {
  return TypeSpec{name, charge, radical, valence, lo, hi};
}

FormulaSpec CarbonHydrogen(int c_lo, int c_hi, int h_lo, int h_hi) {
  FormulaSpec f;
  f.names.push_back(NameSpec{"C", c_lo, c_hi, {T("C", 4, 0, c_hi)}});
  f.names.push_back(NameSpec{"H", h_lo, h_hi, {T("H", 1, h_lo, h_hi)}});
  return f;
}

// One kind of a concrete formula: "C/1/3x2" is a carbon whose valence is
// lowered to 1 by its 3 hydrogens, twice.
std::string Kind(const ATOMTYP_H& k, int count) {
  std::string s = k.name.Text();
  if (k.charge != 0) s += "(" + std::to_string(k.charge) + ")";
  if (k.radical != 0) s += "*";
  return s + "/" + std::to_string(k.valence) + "/" + std::to_string(k.h_count) + "x" + std::to_string(count);
}

class BruttoEnumeration : public testing_support::TempDirTest {
 protected:
  // Every concrete formula, each as its kinds joined by blanks; false in
  // `checked` when the input checks failed.
  std::vector<std::string> Formulas(const FormulaSpec& f, bool* checked = nullptr) {
    INPUTFILE40 in;
    input_testing::FillInput(f, in);
    TransferFormula(in, bw);
    bw.TesteInput();
    if (checked != nullptr) *checked = bw.ok;
    std::vector<std::string> out;
    if (!bw.ok) return out;
    bw.Init();
    while (bw.Next()) {
      std::string s;
      for (int k = 1; k <= bw.atomtypen_h.x1_used; ++k) {
        if (k > 1) s += " ";
        s += Kind(bw.atomtypen_h(KPOS, k), bw.atomtypen_h_anz(KPOS, k));
      }
      out.push_back(s);
    }
    return out;
  }
  BRUTTO_WEICH bw;
};

// The kinds of the current formula of `w`, joined by blanks.
std::string Current(const BRUTTO_WEICH& w) {
  std::string s;
  for (int k = 1; k <= w.atomtypen_h.x1_used; ++k) {
    if (k > 1) s += " ";
    s += Kind(w.atomtypen_h(KPOS, k), w.atomtypen_h_anz(KPOS, k));
  }
  return s;
}

using Strings = std::vector<std::string>;

TEST_F(BruttoEnumeration, CarbonOneToTwoHydrogenFourToSixGivesEthaneEtheneMethane) {
  EXPECT_EQ(Formulas(CarbonHydrogen(1, 2, 4, 6)), (Strings{"C/1/3x2", "C/2/2x2", "C/0/4x1"}));
  EXPECT_EQ(bw.formel_anz, 3);
  // After the last formula: false without a warning, and it stays false.
  EXPECT_FALSE(bw.Next());
  EXPECT_EQ(WrnFile(), "");
}

TEST_F(BruttoEnumeration, DescribesTheCurrentFormulaInTheCountTables) {
  INPUTFILE40 in;
  input_testing::FillInput(CarbonHydrogen(1, 2, 4, 6), in);
  TransferFormula(in, bw);
  bw.Init();
  ASSERT_TRUE(bw.Next());
  EXPECT_EQ(bw.name_anz(KPOS, 1), 2);
  EXPECT_EQ(bw.name_anz(KPOS, 2), 6);
  EXPECT_EQ(bw.typ_anz(KPOS, 1, 1), 2);
  EXPECT_EQ(bw.typ_h_anz(KPOS, 1, 1, 3), 2);
  EXPECT_EQ(bw.typ_h_anz(KPOS, 1, 1, 1), 0);
  EXPECT_EQ(bw.h_total, 6);
  EXPECT_EQ(bw.heavy_anz, 2);
  EXPECT_EQ(bw.h_name_anz(KPOS, 1), 6);
  ASSERT_TRUE(bw.Next());
  EXPECT_EQ(bw.name_anz(KPOS, 2), 4);
  EXPECT_EQ(bw.typ_h_anz(KPOS, 1, 1, 3), 0);
  EXPECT_EQ(bw.typ_h_anz(KPOS, 1, 1, 2), 2);
  // Restarting begins again with the first formula.
  bw.Init();
  ASSERT_TRUE(bw.Next());
  EXPECT_EQ(bw.formel_anz, 1);
  EXPECT_EQ(bw.typ_h_anz(KPOS, 1, 1, 3), 2);
}

TEST_F(BruttoEnumeration, SevenAtomsThatCannotBeConnectedGiveTheNoIsomersWarning) {
  EXPECT_EQ(Formulas(CarbonHydrogen(1, 1, 6, 6)), Strings{});
  EXPECT_EQ(WrnFile(), kNoIsomers);
  // Asking again does not repeat the warning.
  EXPECT_FALSE(bw.Next());
  EXPECT_EQ(WrnFile(), kNoIsomers);
}

TEST_F(BruttoEnumeration, SmallMoleculesWithOneHeavyAtom) {
  EXPECT_EQ(Formulas(CarbonHydrogen(1, 1, 4, 4)), Strings{"C/0/4x1"});
  FormulaSpec water;
  water.names = {NameSpec{"H", 2, 2, {T("H", 1, 2, 2)}}, NameSpec{"O", 1, 1, {T("O", 2, 0, 1)}}};
  water.name_h = {{}, {{2, 1, 1}}};
  bool checked = false;
  EXPECT_EQ(Formulas(water, &checked), Strings{"O/0/2x1"});
  EXPECT_TRUE(checked) << WrnFile();
  EXPECT_EQ(WrnFile(), "");
}

TEST_F(BruttoEnumeration, EtheneWithDoubleBondsOnlyOnceAndNotAsMethylCarbene) {
  FormulaSpec f = CarbonHydrogen(2, 2, 4, 4);
  f.max_bond = 2;
  EXPECT_EQ(Formulas(f), Strings{"C/2/2x2"});
  f = CarbonHydrogen(2, 2, 6, 6);
  EXPECT_EQ(Formulas(f), Strings{"C/1/3x2"});
}

TEST_F(BruttoEnumeration, FormulaOfHydrogenOnlyGivesNothing) {
  FormulaSpec f;
  f.names = {NameSpec{"H", 2, 2, {T("H", 1, 2, 2)}}};
  EXPECT_EQ(Formulas(f), Strings{});
  EXPECT_EQ(WrnFile(), kNoIsomers);
}

TEST_F(BruttoEnumeration, ChargedAndRadicalTypesOnlyWhenTheMoleculeHasThem) {
  FormulaSpec f;
  f.names = {NameSpec{"N", 1, 1, {T("N", 3, 0, 1), T("N", 4, 0, 1, 1)}}, NameSpec{"H", 3, 4, {T("H", 1, 3, 4)}}};
  f.with_charge_splitting = true;
  f.max_charge_atoms = 1;
  EXPECT_EQ(Formulas(f), Strings{"N/0/3x1"});
  f.charge = 1;
  EXPECT_EQ(Formulas(f), Strings{"N(1)/0/4x1"});
  f.charge = 0;
  f.names[0].types = {T("N", 3, 0, 1), T("N", 2, 0, 1, 0, 1)};
  f.names[1] = NameSpec{"H", 2, 3, {T("H", 1, 2, 3)}};
  EXPECT_EQ(Formulas(f), Strings{"N/0/3x1"});
  f.radikal = 1;
  EXPECT_EQ(Formulas(f), Strings{"N*/0/2x1"});
}

TEST_F(BruttoEnumeration, HydrogenDistributionsChooseTheCarriers) {
  // Propane skeleton C3H8 has a single split 3 + 2 + 3; demanding one CH3 only leaves none.
  FormulaSpec f = CarbonHydrogen(3, 3, 8, 8);
  EXPECT_EQ(Formulas(f), Strings{"C/2/2x1 C/1/3x2"});
  f.name_h = {{{3, 1, 1}}, {}};
  EXPECT_EQ(Formulas(f), Strings{});
  // Cyclopropane C3H6 against propene C3H6: CH2=CH-CH3 or the ring (CH2)3.
  f = CarbonHydrogen(3, 3, 6, 6);
  EXPECT_EQ(Formulas(f), (Strings{"C/3/1x1 C/2/2x1 C/1/3x1", "C/2/2x3"}));
  f.typ_h = {{{{2, 3, 3}}}, {{}}};
  EXPECT_EQ(Formulas(f), Strings{"C/2/2x3"});
  f.typ_h = {};
  f.name_h = {{{0, 0, 0}, {3, 1, 1}}, {}};
  EXPECT_EQ(Formulas(f), (Strings{"C/3/1x1 C/2/2x1 C/1/3x1"}));
}

TEST_F(BruttoEnumeration, DemandForMoreHydrogensThanAnAtomCanCarryFindsNothing) {
  // Two carbons of valence 4 carry at most 3 hydrogens each; the input check
  // bounds the entry by the minimum count, one carbon here.
  FormulaSpec f = CarbonHydrogen(1, 2, 4, 6);
  f.typ_h = {{{{4, 1, 2}}}, {{}}};
  bool checked = false;
  EXPECT_EQ(Formulas(f, &checked), Strings{"C/0/4x1"});
  EXPECT_TRUE(checked);
}

TEST_F(BruttoEnumeration, AtomAndEdgeCountsAndGroupsNarrowTheFormulas) {
  FormulaSpec f = CarbonHydrogen(1, 2, 4, 6);
  f.with_atom_anz = true;
  f.atom_min = 5;
  f.atom_max = 6;
  EXPECT_EQ(Formulas(f), (Strings{"C/2/2x2", "C/0/4x1"}));
  f.with_atom_anz = false;
  f.with_edge_anz = true;
  f.kant_min = 7;
  f.kant_max = 7;
  EXPECT_EQ(Formulas(f), Strings{"C/1/3x2"});
  f.with_edge_anz = false;
  f.name_groups = {{{1, 2}, 5, 6}};
  EXPECT_EQ(Formulas(f), (Strings{"C/2/2x2", "C/0/4x1"}));
}

}  // namespace

namespace {

// Concrete formulas of an alkane CnH(2n+2): the carbon skeleton is a tree,
// fixed by its numbers x of CH and y of C atoms; every (x, y) with
// CH3 = 2 + x + 2y and CH2 = n - 2 - 2x - 3y >= 0 is one tree degree sequence.
int AlkaneDegreeSequences(int n) {
  int count = 0;
  for (int y = 0; 3 * y <= n - 2; ++y) count += (n - 2 - 3 * y) / 2 + 1;
  return count;
}

TEST_F(BruttoEnumeration, HydrogenRangeWithoutBoundLimitsNoFormula) {
  for (const int n : {5, 10, 12}) {
    const int h = 2 * n + 2;
    EXPECT_EQ(static_cast<int>(Formulas(CarbonHydrogen(n, n, h, h)).size()), AlkaneDegreeSequences(n)) << n;
  }
  // Exactly two CH3 leave the straight chain alone: one formula, however
  // many hydrogens.
  const auto chain = [](int n) {
    FormulaSpec f = CarbonHydrogen(n, n, 2 * n + 2, 2 * n + 2);
    f.name_h = {{{3, 2, 2}}, {}};
    return f;
  };
  for (const int n : {5, 499, 500, 510, 2000}) {
    bool checked = false;
    EXPECT_EQ(Formulas(chain(n), &checked).size(), 1u) << n;
    EXPECT_TRUE(checked) << n << WrnFile();
  }
  // A real bound still bounds: the carbons of C510H1022 carry 1022 hydrogens.
  for (const auto& [most, formulas] : std::vector<std::pair<int, std::size_t>>{{1021, 0}, {1022, 1}, {1500, 1}}) {
    FormulaSpec f = chain(510);
    f.h_pro_name = {{0, most}, {0, 1000}};  // 1000: no bound
    EXPECT_EQ(Formulas(f).size(), formulas) << most;
  }
}

// A walk that pauses after every candidate, and is stopped and let go again
// now and then, gives the formulas of one that runs through, in its order.
TEST_F(BruttoEnumeration, PausedAndStoppedWalksGoOnWhereTheyLeftOff) {
  const FormulaSpec f = CarbonHydrogen(1, 6, 0, 14);
  const Strings whole = Formulas(f);
  ASSERT_GT(whole.size(), 10u);
  INPUTFILE40 in;
  input_testing::FillInput(f, in);
  BRUTTO_WEICH w;
  TransferFormula(in, w);
  w.TesteInput();
  ASSERT_TRUE(w.ok);
  w.Init();
  std::atomic<int> stop{0};
  w.stop_request = &stop;
  w.pause_after = 1;
  Strings got;
  int pauses = 0, stops = 0;
  for (int call = 1;; ++call) {
    stop = call % 7 == 0 ? 1 : 0;
    if (w.Next()) {
      got.push_back(Current(w));
      continue;
    }
    if (w.stopped) {
      ++stops;
      continue;
    }
    if (!w.paused) break;
    ++pauses;
  }
  EXPECT_EQ(got, whole);
  EXPECT_GT(pauses, static_cast<int>(whole.size()));
  EXPECT_GT(stops, 0);
  EXPECT_TRUE(w.ok);
}

}  // namespace
