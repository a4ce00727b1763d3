// Input checks and queries of the formula with count ranges.
#include <gtest/gtest.h>

#include <string>

#include "formula_case.h"
#include "kernel/input/brutto_transfer.h"
#include "kernel/input/brutto_weich.h"
#include "support/temp_dir_test.h"

namespace {

using input_testing::FormulaSpec;
using input_testing::NameSpec;
using input_testing::TypeSpec;

// The parameters are in another order than the fields of TypeSpec, so that charge and radical can
// be left out. All of them are plain ints, and a mix-up would compile.
TypeSpec TypeRange(const char* name, int valence, int lo, int hi, int charge = 0, int radical = 0) {
  return TypeSpec{name, charge, radical, valence, lo, hi};
}

// Carbon (lo..hi, one type of valence 4) and hydrogen (lo..hi).
FormulaSpec CarbonHydrogenSpec(int c_lo, int c_hi, int h_lo, int h_hi) {
  FormulaSpec f;
  // The type may occur from 0 up to the maximum of the name; the minimum c_lo is demanded by the
  // name alone.
  f.names.push_back(NameSpec{"C", c_lo, c_hi, {TypeRange("C", 4, 0, c_hi)}});
  f.names.push_back(NameSpec{"H", h_lo, h_hi, {TypeRange("H", 1, h_lo, h_hi)}});
  return f;
}

// Hydrogen is name 1 and oxygen name 2 here, the reverse of the carbon formulas. Lists with one
// entry per name therefore start with an empty one for hydrogen, and messages speak of typen(2,1).
FormulaSpec Water() {
  FormulaSpec f;
  f.names.push_back(NameSpec{"H", 2, 2, {TypeRange("H", 1, 2, 2)}});
  f.names.push_back(NameSpec{"O", 1, 1, {TypeRange("O", 2, 0, 1)}});
  return f;
}

// One row of the table. `warning` is the complete expected text of the warning file, including its
// tabs and line breaks.
struct Check {
  const char* name;
  FormulaSpec formula;
  std::string warning;  // empty: the checks pass
};

// GoogleTest finds this through the namespace of Check and prints the row's name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const Check& c, std::ostream* os) { *os << c.name; }

class BruttoInputCheck : public testing_support::TempDirTest, public ::testing::WithParamInterface<Check> {};

// The file is compared as a whole, so a second message after the first one would fail the row too.
// The flag and the text must agree: ok is set exactly when nothing was written.
TEST_P(BruttoInputCheck, FirstFailingCheckWritesItsMessage) {
  const Check& c = GetParam();
  INPUTFILE40 in;
  input_testing::FillInput(c.formula, in);
  BRUTTO_WEICH bw;
  TransferFormula(in, bw);
  bw.TesteInput();
  EXPECT_EQ(bw.ok, c.warning.empty());
  EXPECT_EQ(WrnFile(), c.warning);
}

// Each block changes one formula step by step, and push_back stores a copy, so later changes leave
// earlier rows alone. An item must be reset before the next one is tried, or the earlier violation
// would still be there and could be reported instead.
std::vector<Check> Checks() {
  std::vector<Check> v;
  // The messages differ in what follows the colon: those built with p have a blank, those built
  // with q go on with a tab.
  const std::string p = "BRUTTO_WEICH::TesteInput: ";
  const std::string q = "BRUTTO_WEICH::TesteInput:";
  {
    FormulaSpec f = CarbonHydrogenSpec(1, 2, 4, 6);
    v.push_back({"PlainFormulaPasses", f, ""});
    f.names[0].name = "Carbo";
    v.push_back({"FiveCharacterNamePasses", f, ""});
    f.names[0].name = "Carbon";
    v.push_back({"SixCharacterName", f, "An atomname is too long !"});
  }
  {
    FormulaSpec f;
    f.names = {NameSpec{"CL", 1, 1, {TypeRange("Cl", 1, 0, 1)}}, NameSpec{"Cl", 1, 1, {TypeRange("Cl", 1, 0, 1)}}};
    v.push_back({"NamesDifferingInCasePass", f, ""});
    f.names[1].name = "CL";
    v.push_back({"NameTwice", f, "An atomname must\tnot occur twice\tin the molecular formula !\n"});
  }
  {
    FormulaSpec f = CarbonHydrogenSpec(1, 2, 4, 6);
    f.name_groups = {{{1}, 0, 3}};
    v.push_back({"NameGroupOfOne", f, p + "na_logo.X2Used(1) <= 1 ist nicht\terlaubt\t!\n"});
    // Group members are name numbers counted from 1. The first group is valid and the second names
    // a third atom name where there are two, so the message points to row 2, entry 2.
    f.name_groups = {{{1, 2}, 0, 9}, {{2, 3}, 0, 3}};
    v.push_back({"NameGroupBeyondTheNames", f, p + "na_logo(2,2) == 3 ist ausserhalb des erl. Bereichs !\n"});
    f.name_groups = {{{0, 2}, 0, 3}};
    v.push_back({"NameGroupWithNameZero", f, p + "na_logo(1,1) == 0 ist ausserhalb des erl. Bereichs !\n"});
    // The equal members are not neighbours, so comparing adjacent entries would not find them.
    f.name_groups = {{{2, 1, 2}, 0, 3}};
    v.push_back({"NameGroupTwiceTheSame", f,
                 p + "bei na_logo sind in einer Zeile keine doppelten Eintraege erlaubt !\n"});
  }
  {
    FormulaSpec f = CarbonHydrogenSpec(1, 2, 4, 6);
    f.names[1].types = {TypeRange("H", 2, 0, 6)};
    v.push_back({"HydrogenOfValenceTwo", f, "There is only one possible atpmtype for\thydrogen !\n"});
    f.names[1].types = {TypeRange("H", 1, 0, 6, 1)};
    v.push_back({"ChargedHydrogen", f, "There is only one possible atpmtype for\thydrogen !\n"});
    f.names[1].types = {TypeRange("H", 1, 0, 6), TypeRange("H", 1, 0, 6, 0, 1)};
    v.push_back({"HydrogenWithTwoTypes", f, "There is only one possible atpmtype for\thydrogen !\n"});
  }
  {
    FormulaSpec f = CarbonHydrogenSpec(1, 2, 4, 6);
    f.names[0].types = {};
    v.push_back({"NameWithoutType", f,
                 p + "fuer jeden Atomnamen muss\tmind. ein expl.\tAtomtyp\teingegeben werden !\n"});
    // The two types differ only in their ranges, 0..2 and 0..1, which does not count as a
    // difference.
    f.names[0].types = {TypeRange("C", 4, 0, 2), TypeRange("C", 4, 0, 1)};
    v.push_back({"EqualTypesOfOneName", f,
                 p + "die fuer einen Atomnamen moeglichen Atomtypen\nmuessen paarweise verschieden\tsein !\n"});
  }
  {
    FormulaSpec f = CarbonHydrogenSpec(1, 2, 4, 6);
    f.names[0].types = {TypeRange("C", 4, 0, 2), TypeRange("C", 3, 0, 2, 0, 1)};
    // Members of a type group are pairs of name number and type number. Carbon has two types here,
    // so {1, 3} below refers to one that does not exist.
    f.type_groups = {{{{1, 1}}, 0, 2}};
    v.push_back({"TypeGroupOfOne", f, p + "typ_logo.X2Used(1) <= 1 ist nicht\terlaubt\t!\n"});
    f.type_groups = {{{{1, 1}, {1, 3}}, 0, 2}};
    v.push_back({"TypeGroupWithMissingType", f, p + "typ_logo(1,2) ist ungueltig !\n"});
    f.type_groups = {{{{1, 2}, {2, 1}, {1, 2}}, 0, 2}};
    v.push_back({"TypeGroupTwiceTheSame", f, p + "typ_logo(1,1) ==\ttyp_logo(1,3) ist\tverboten !\n"});
  }
  {
    FormulaSpec f = CarbonHydrogenSpec(1, 2, 4, 6);
    // An entry reads: number of hydrogens, then the least and the most atoms carrying that many.
    // Entries 1 and 3 both speak of one hydrogen and clash although their ranges differ.
    f.name_h = {{{1, 0, 1}, {2, 0, 1}, {1, 0, 2}}, {}};
    v.push_back({"NameDistributionTwice", f, p + "name_H(1,1) ==\tname_H(1,3) ist verboten !\n"});
    f.name_h = {};
    f.typ_h = {{{{3, 0, 1}, {3, 0, 2}}}, {{}}};
    v.push_back({"TypeDistributionTwice", f, p + "typ_H(1,1,1) == typ_H(1,1,2) ist\tverboten !\n"});
  }
  {
    FormulaSpec f = CarbonHydrogenSpec(1, 2, 4, 6);
    // The minima add up to 2 + 1 = 3 carbons, while the name allows at most 2.
    f.names[0].types = {TypeRange("C", 4, 2, 2), TypeRange("C", 3, 1, 1, 0, 1)};
    v.push_back({"TypeMinimaAboveTheNameMaximum", f, "There are too many prescribed atoms with\tatomname C!\n"});
    // The opposite case: the maxima add up to 1 + 1 = 2, but at least 3 carbons are required.
    f.names[0] = NameSpec{"C", 3, 4, {TypeRange("C", 4, 0, 1), TypeRange("C", 3, 0, 1, 0, 1)}};
    v.push_back({"TypeMaximaBelowTheNameMinimum", f, "There are not enough atoms with atomname\tC allowed !\n"});
  }
  {
    FormulaSpec f;
    f.names = {NameSpec{"C", 2, 2, {TypeRange("C", 4, 0, 2)}}, NameSpec{"O", 1, 1, {TypeRange("O", 2, 0, 1)}}};
    // The entry {0, 0, 0} demands nothing, yet its mere presence is refused in a formula without
    // hydrogen.
    f.name_h = {{}, {{0, 0, 0}}};
    v.push_back({"NameDistributionWithoutHydrogen", f,
                 p + "da keine H-atome enthalten sind, ist es nicht erlaubt,\tname_H zu benutzen.\n"});
    f.name_h = {};
    f.typ_h = {{{}}, {{{0, 0, 0}}}};
    v.push_back({"TypeDistributionWithoutHydrogen", f,
                 p + "da keine H-atome enthalten sind, ist es nicht erlaubt, typ_H zu benutzen.\n"});
  }
  {
    // The minimum of two carbons matters for the rows with 4 hydrogens below. Two connected
    // carbons each spend a valence on a bond and carry at most 3; with a minimum of one, methane
    // would make 4 a permitted entry.
    FormulaSpec f = CarbonHydrogenSpec(2, 2, 4, 6);
    f.name_h = {{}, {{1, 0, 1}}};
    v.push_back({"DistributionForHydrogenItself", f,
                 q + "\tfuer Wasserstoff muss name_H.X2Used() null sein\t!\n"});
    f.name_h = {};
    f.typ_h = {{{}}, {{{1, 0, 1}}}};
    v.push_back({"TypeDistributionForHydrogenItself", f,
                 q + "\tfuer Wasserstoff muss typ_H.X3Used(hnr,1) null sein !\n"});
    f.typ_h = {};
    f.name_h = {{{4, 0, 1}}, {}};
    v.push_back({"NameDistributionAboveWhatTwoCarbonsCarry", f, p + "fuer C enthaelt name_H einen zu grossen Eintrag !\n"});
    f.name_h = {};
    f.typ_h = {{{{4, 0, 1}}}, {{}}};
    v.push_back({"TypeDistributionAboveWhatTwoCarbonsCarry", f,
                 p + "fuer typen(1,1)  enthaelt typ_H  einen zu grossen Eintrag !\n"});
  }
  {
    // The only oxygen has no other heavy atom to bind, so its whole valence of 2 is open to
    // hydrogen and 2 passes where 3 does not.
    FormulaSpec f = Water();
    f.name_h = {{}, {{2, 1, 1}}};
    v.push_back({"WaterOxygenCarriesBothHydrogens", f, ""});
    f.name_h = {};
    f.typ_h = {{{}}, {{{2, 1, 1}}}};
    v.push_back({"WaterOxygenTypeCarriesBothHydrogens", f, ""});
    f.typ_h = {{{}}, {{{3, 0, 1}}}};
    v.push_back({"WaterOxygenCannotCarryThree", f, p + "fuer typen(2,1)  enthaelt typ_H  einen zu grossen Eintrag !\n"});
  }
  {
    FormulaSpec f = CarbonHydrogenSpec(2, 3, 4, 6);
    // Three carbons with 3 hydrogens each need 9, and the formula has at most 6.
    f.name_h = {{{3, 3, 3}}, {}};
    v.push_back({"NameDistributionWantsTooManyHydrogens", f, q + "\tin name_H wurden mehr H's verlangt als erlaubt sind."});
    // Asks for 2 + 2 = 4 carbons where 3 are allowed. The hydrogens demanded, 2 * 1 + 2 * 0 = 2,
    // stay within the limit, so the atom count is what fails.
    f.name_h = {{{1, 2, 2}, {0, 2, 2}}, {}};
    v.push_back({"NameDistributionWantsTooManyAtoms", f,
                 p + "fuer Cwurden\tin name_H_min mehr\nAtome verlangt als erlaubt !\n"});
    f.name_h = {};
    // Breaks two limits at once, 4 * 2 = 8 hydrogens against 6 and 4 atoms against 3. The expected
    // message is the one about hydrogens, which fixes the order of the two checks.
    f.typ_h = {{{{2, 4, 4}}}, {{}}};
    v.push_back({"TypeDistributionWantsTooManyHydrogens", f, q + "\tin typ_H wurden\tmehr H's verlangt als erlaubt sind."});
    f.typ_h = {{{{1, 2, 2}, {0, 2, 2}}}, {{}}};
    v.push_back({"TypeDistributionWantsTooManyAtoms", f,
                 p + "fuer den Typ (1,1) wurden in typ_H_min\tmehr Atome verlangt als\terlaubt\t!\n"});
  }
  {
    FormulaSpec f = CarbonHydrogenSpec(2, 3, 4, 6);
    // One pair of minimum and maximum per name, for the hydrogens carried by all its atoms
    // together. The 7 demanded exceed the 6 available.
    f.h_pro_name = {{7, 9}, {0, 0}};
    v.push_back({"HydrogensPerNameAboveTheMost", f,
                 q + "\tes wurden in H_pro_Name_min mehr H's verlangt als moeglich sind\t!\n"});
    // Carbon may carry at most 3 hydrogens in all, but the formula contains at least 4 that need a
    // place.
    f.h_pro_name = {{0, 3}, {0, 0}};
    v.push_back({"HydrogensPerNameBelowTheLeast", f,
                 q + "\tes wurden in H_pro_Name_max weniger H's\terlaubt\tals noetig sind\t!\n"});
    f.h_pro_name = {};
    // The same two cases per type, with one more level of nesting: names, then their types, then
    // the pair.
    f.h_pro_typ = {{{7, 9}}, {{0, 0}}};
    v.push_back({"HydrogensPerTypeAboveTheMost", f,
                 q + "\tes wurden in H_pro_Typ_min mehr\tH's verlangt als moeglich sind !\n"});
    f.h_pro_typ = {{{0, 3}}, {{0, 0}}};
    v.push_back({"HydrogensPerTypeBelowTheLeast", f,
                 q + "\tes wurden in H_pro_Typ_max weniger H's erlaubt als noetig sind !\n"});
  }
  return v;
}

// The row name becomes part of the test name, so it has to be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Table, BruttoInputCheck, ::testing::ValuesIn(Checks()),
                         [](const ::testing::TestParamInfo<Check>& info) { return std::string(info.param.name); });

class BruttoQueries : public testing_support::TempDirTest {
 protected:
  // C with types of valence 4 (at most 2) and 2 (at most 1), N with one type, H.
  void SetUp() override {
    // The override replaces the base class's SetUp, so that has to be called here, before the
    // fixture's own preparation.
    TempDirTest::SetUp();
    FormulaSpec f;
    f.names = {NameSpec{"C", 1, 3, {TypeRange("C", 4, 0, 2), TypeRange("C", 2, 0, 1, 0, 1)}},
               NameSpec{"N", 0, 1, {TypeRange("N", 3, 0, 1)}}, NameSpec{"H", 0, 7, {TypeRange("H", 1, 0, 7)}}};
    INPUTFILE40 in;
    input_testing::FillInput(f, in);
    TransferFormula(in, bw);
  }
  BRUTTO_WEICH bw;
};

// Describes a type only by its properties; how many atoms of it are asked for is a separate
// argument of HasTyp.
ATOMTYP Type(const char* name, int valence, int charge = 0, int radical = 0) {
  ATOMTYP t;
  t.name = name;
  t.valence = static_cast<int8_t>(valence);
  t.charge = static_cast<int8_t>(charge);
  t.radical = static_cast<int8_t>(radical);
  return t;
}

TEST_F(BruttoQueries, AnswerFromTheMaximumCounts) {
  EXPECT_EQ(bw.AtomAnz(), 3 + 1 + 7);
  // Sums valence times maximum count over the types: 8 + 2 + 3 + 7 = 20 valences, two for each
  // bond, give 10.
  EXPECT_EQ(bw.EdgeAnz(), (4 * 2 + 2 * 1 + 3 * 1 + 1 * 7) / 2);
  EXPECT_EQ(bw.MaxValenz(STRING_TG("C")), 4);
  EXPECT_EQ(bw.MaxValenz(STRING_TG("N")), 3);
  // Oxygen does not occur in this formula, and the answer for an absent name is 1, not 0.
  EXPECT_EQ(bw.MaxValenz(STRING_TG("O")), 1);

  struct NameCase {
    const char* name;
    int n;
    bool has;
  };
  // "A" stands for any atom and is measured against the total of 11, whereas a name counts only in
  // its exact case.
  for (const NameCase& c : {NameCase{"C", 3, true}, NameCase{"C", 4, false}, NameCase{"N", 1, true},
                            NameCase{"c", 1, false}, NameCase{"A", 11, true}, NameCase{"A", 12, false}}) {
    EXPECT_EQ(bw.HasName(STRING_TG(c.name), c.n), c.has) << c.name << " " << c.n;
  }
  EXPECT_TRUE(bw.HasTyp(Type("C", 4), 2));
  EXPECT_FALSE(bw.HasTyp(Type("C", 4), 3));
  EXPECT_TRUE(bw.HasTyp(Type("C", 2, 0, 1), 1));
  EXPECT_FALSE(bw.HasTyp(Type("C", 2), 1));      // the valence-2 carbon is a radical
  EXPECT_FALSE(bw.HasTyp(Type("C", 4, 1), 1));   // no charged carbon
  EXPECT_TRUE(bw.HasTyp(Type("A", 1), 11));
  EXPECT_FALSE(bw.HasTyp(Type("A", 1), 12));

  // With an atom-count range "A" is judged by its maximum.
  bw.with_atom_anz = true;
  bw.atom_min = 2;
  bw.atom_max = 5;
  EXPECT_TRUE(bw.HasName(STRING_TG("A"), 5));
  EXPECT_FALSE(bw.HasName(STRING_TG("A"), 6));
  EXPECT_FALSE(bw.HasTyp(Type("A", 4), 6));
  // The atom-count range changes the answers for "A" but not this sum, which still adds up the
  // maxima of the names.
  EXPECT_EQ(bw.AtomAnz(), 11);
}

// Up to two carbons and seven hydrogens: (2 * 4 + 7 * 1) / 2 bonds at most,
// the half bond rounded down.
TEST_F(BruttoQueries, EdgeCountIsHalfTheLargestValenceSumRoundedDown) {
  FormulaSpec f = CarbonHydrogenSpec(0, 2, 0, 7);
  INPUTFILE40 in;
  input_testing::FillInput(f, in);
  BRUTTO_WEICH b;
  TransferFormula(in, b);
  EXPECT_EQ(b.EdgeAnz(), 7);
}

TEST_F(BruttoQueries, SwitchedOffItemsGetTheirNeutralValues) {
  EXPECT_EQ(bw.na_logo.X1Used(), 0);
  EXPECT_EQ(bw.typ_logo.X1Used(), 0);
  // An ASSERT, because the loop below reads three entries and must not run on a shorter array.
  ASSERT_EQ(bw.H_pro_Name_min.x1_used, 3);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(bw.H_pro_Name_min(KPOS, i), 0);
    // 1000 means that there is no upper bound, so an item left out of the input does not restrict
    // the formula.
    EXPECT_EQ(bw.H_pro_Name_max(KPOS, i), 1000);
    EXPECT_EQ(bw.name_H.X2Used(KPOS, i), 0);
  }
  EXPECT_EQ(bw.H_pro_Typ_max(KPOS, 1, 2), 1000);
  EXPECT_EQ(bw.typ_H.X3Used(KPOS, 1, 2), 0);
  // The neutral values must themselves pass the input checks, or a formula without these items
  // would be rejected.
  bw.TesteInput();
  EXPECT_TRUE(bw.ok);
}

}  // namespace
