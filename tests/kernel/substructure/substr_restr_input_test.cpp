// The input check of a substructure list member: one small change of a valid
// pattern per fault, each giving exactly its warning and false.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "kernel/input/brutto_weich.h"
#include "kernel/substructure/substr.h"
#include "support/structure_bed.h"
#include "support/temp_dir_test.h"

namespace {

using testing_support::WarningsOf;

// Case files are found by joining this directory, a "/" and the file name, so the value needs no
// trailing slash.
const std::string kRestrInputData = KARVEN_TEST_DATA;

// One row of the formula: the atom name, the valence of its single type, and the largest count
// allowed.
struct FormulaAtom {
  std::string name;
  int valence, max_count;
};

// Fills four parallel tables that share the 1-based index i, while the vector counts from 0. Each
// atom gets exactly one type carrying its own name, and max_count goes in both as the atom's limit
// and as the limit of that type. The used lengths are set to n on each call, so a second call with
// fewer atoms drops the rest: four atoms after five leave four.
void BuildFormula(BRUTTO_WEICH& f, const std::vector<FormulaAtom>& atoms) {
  const int n = static_cast<int>(atoms.size());
  f.atomnamen.ReAlloc(KPOS, n);
  f.atomnamen.x1_used = n;
  f.atom_max_anz.ReAlloc(KPOS, n);
  f.atom_max_anz.x1_used = n;
  f.atomtypen.ReAlloc(KPOS, n);
  f.atomtypen.X1Used() = n;
  f.atomtyp_max.REALLOC(KPOS, n, 1);
  f.atomtyp_max.X1Used() = n;
  for (int i = 1; i <= n; ++i) {
    const FormulaAtom& a = atoms[static_cast<std::size_t>(i - 1)];
    f.atomnamen(KPOS, i) = a.name.c_str();
    f.atom_max_anz(KPOS, i) = static_cast<int16_t>(a.max_count);
    // Rows of atomtypen get their single column here one by one, before the reference to (i, 1) is
    // taken. atomtyp_max got its column for all rows in the REALLOC above.
    f.atomtypen.ReAlloc(KPOS, i, 1);
    f.atomtypen.X2Used(KPOS, i) = 1;
    ATOMTYP& t = f.atomtypen(KPOS, i, 1);
    t.name = a.name.c_str();
    t.valence = static_cast<int8_t>(a.valence);
    f.atomtyp_max.X2Used(KPOS, i) = 1;
    f.atomtyp_max(KPOS, i, 1) = static_cast<int16_t>(a.max_count);
  }
}

// A hydrogen count of 0 is the default, so Type("O", 2) and Type("O", 2, 0) are the same entry.
// The duplicate cases rely on two such values comparing equal.
ATOMTYP_H Type(const char* name, int valence, int h = 0) {
  ATOMTYP_H t;
  t.name = name;
  t.valence = static_cast<int8_t>(valence);
  t.h_count = h;
  return t;
}

// Replaces one row and leaves the others as loaded, so a case can spoil a single condition of the
// fixture. The row is allocated one entry longer than needed, which keeps the size positive for an
// empty list; the used length is the true count.
void SetRow(VEK_2D<int16_t>& rows, int r, const std::vector<int>& atoms) {
  rows.ReAlloc(KPOS, r);
  // The row count only grows. Setting row 1 of a table with two rows must not cut off row 2.
  if (rows.X1Used() < r) rows.X1Used() = r;
  rows.ReAlloc(KPOS, r, static_cast<int>(atoms.size()) + 1);
  rows.X2Used(KPOS, r) = static_cast<int>(atoms.size());
  for (std::size_t k = 0; k < atoms.size(); ++k) rows(KPOS, r, static_cast<int>(k) + 1) = static_cast<int16_t>(atoms[k]);
}

// Unlike SetRow this replaces the whole table: the row count becomes the number of records, and
// records loaded from the file beyond it no longer count. Each record may have its own length,
// which X11 uses with one of two and one of three entries.
void SetRecords(VEK_2D<int8_t>& h, const std::vector<std::vector<int>>& records) {
  h.ReAlloc(KPOS, static_cast<int>(records.size()));
  h.X1Used() = static_cast<int>(records.size());
  for (std::size_t r = 0; r < records.size(); ++r) {
    const int z = static_cast<int>(r) + 1;
    h.ReAlloc(KPOS, z, static_cast<int>(records[r].size()));
    h.X2Used(KPOS, z) = static_cast<int>(records[r].size());
    for (std::size_t k = 0; k < records[r].size(); ++k) h(KPOS, z, static_cast<int>(k) + 1) = static_cast<int8_t>(records[r][k]);
  }
}

// The allocation is at least one entry even for an empty list, while the used length may be 0.
void SetTypes(ARRAY<ATOMTYP_H>& a, const std::vector<ATOMTYP_H>& types) {
  a.ReAlloc(KPOS, std::max<int>(1, static_cast<int>(types.size())));
  a.x1_used = static_cast<int>(types.size());
  for (std::size_t k = 0; k < types.size(); ++k) a(KPOS, static_cast<int>(k) + 1) = types[k];
}

// The vector is cleared first, so bits read from the file do not survive. With three false
// arguments it ends up empty, which is the fault of X12, X14, X18 and X22.
void SetBits(BITVEK& b, bool one, bool two, bool three) {
  b.Clear();
  if (one) b.Set(KPOS, 1);
  if (two) b.Set(KPOS, 2);
  if (three) b.Set(KPOS, 3);
}

// Gives nested tester (1, 1) the pattern of a small file text.
void NestedFromText(SUBSTR& s, const std::string& text) {
  {
    // The inner block ends the stream's life, and its destructor writes out and closes the file
    // before Lese_SUBSTR opens it.
    std::ofstream out("nested.sub");
    // The caller's text ends after the adjacency list; the closing sections added here are the
    // same for each nested pattern. In that list the last row holds the bond: "1 2" in X16 asks
    // for a double bond, "1 0" in X17 for none.
    out << text << "TYPE_RESTR 0\nEDGE_RESTR 0\nINTERN_DISTANCES 0\nRING_RESTR 0\nSUB_SETS 0\n"
        << "WITH_2D_COORDINATES NO\nCLOSED NO\n";
  }
  SUBSTR_INP nested;
  int8_t kind = kSubstrFileSubstr;
  // A failed ASSERT in a helper leaves only the helper. The calling case would then run on with
  // the nested pattern unchanged, and the warning file is printed to show why the read failed.
  ASSERT_TRUE(Lese_SUBSTR(nested, STRING_TG("nested.sub"), kind, 1, -1)) << testing_support::ReadFileBytes("karven.wrn");
  // The testers must exist before one is written to. TesteInput keeps testers it finds, so the
  // pattern put in here is the one it checks.
  s.PrepareNestedTesters();
  // Only the SUBSTR_DATA part is assigned; what the tester holds beyond that base stays as
  // PrepareNestedTesters left it. The vectors of testers count from 0, so [0][0] is tester (1, 1).
  static_cast<SUBSTR_DATA&>(*s.sub_res_testers[0][0]) = static_cast<const SUBSTR_DATA&>(nested);
}

class SubstrRestrInputTest : public testing_support::TempDirTest {
 protected:
  // Patterns keep a pointer to this object, as the check on the nested tester's formula shows. It
  // therefore has to outlive them, which a fixture member does for SUBSTR objects local to a test.
  BRUTTO_WEICH formula;
  // C6 H12 O3 N1 at most: every type of the ester fixture fits.
  void SetUp() override {
    TempDirTest::SetUp();
    // Sulfur has no entry, and X6 and X9 depend on that when they ask for an S. Chlorine has one
    // with valence 1, which W6 puts on a ring.
    BuildFormula(formula, {{"C", 4, 6}, {"O", 2, 3}, {"N", 3, 1}, {"Cl", 1, 1}, {"H", 1, 12}});
  }
  // On a failed read it returns before the formula is attached, so callers stop with ASSERT_TRUE.
  // The limits are written after the read and describe a required member, at least once and
  // without upper bound. A test that wants other limits must set them after this call.
  bool Load(SUBSTR& s, const std::string& file) {
    int8_t kind = kSubstrFileAny;
    if (!Lese_SUBSTR(s, STRING_TG((kRestrInputData + "/" + file).c_str()), kind, 1, -1)) return false;
    s.AttachGenerator(nullptr, &formula, nullptr);
    s.substr_min = 1;
    s.substr_max = SUBSTR::kUnbounded;
    return true;
  }
};

TEST_F(SubstrRestrInputTest, ValidPatternPassesSilently) {
  SUBSTR s;
  ASSERT_TRUE(Load(s, "ester.sub"));
  // Starts as the opposite of the expected answer, so the check cannot pass on the initial value.
  bool ok = false;
  EXPECT_EQ(WarningsOf([&] { ok = s.TesteInput(true); }), "");
  EXPECT_TRUE(ok);
  EXPECT_TRUE(s.possible);
  // The nested tester of set 1 reads the member's formula.
  ASSERT_EQ(s.sub_res_testers.size(), 2u);
  ASSERT_EQ(s.sub_res_testers[0].size(), 1u);
  EXPECT_EQ(s.sub_res_testers[0][0]->formula, &formula);
}

TEST_F(SubstrRestrInputTest, EachFaultGivesItsWarning) {
  // The change is applied to a freshly loaded pattern, and text is the complete output expected,
  // compared byte for byte with its tabs and line ends.
  struct Case {
    const char* code;
    std::function<void(SUBSTR&)> change;
    std::string text;
  };
  const std::string w = "SUBSTR(ester";
  const std::vector<Case> cases = {
      {"W1", [](SUBSTR& s) { SetRow(s.dist_sets_x, 1, {1, 1}); },
       w + ").TesteInput(): doppelter Eintrag in dist_sets_x(1) !\n"},
      {"W2", [](SUBSTR& s) { SetRow(s.dist_sets_y, 1, {4, 4}); },
       w + ").TesteInput(): doppelter Eintrag in dist_sets_y(1) !\n"},
      {"W3", [](SUBSTR& s) { SetRow(s.dist_sets_y, 1, {1}); },
       w + ").TesteInput(): dist_sets_x(1) und dist_sets_y(1) sind nicht\tdisjunkt !\n"},
      {"W4", [](SUBSTR& s) { SetRow(s.aromatic_ring_sets, 1, {1, 4, 1}); },
       w + "): invalid aromatic\tring-restriction !\n"},
      {"W5 twice", [](SUBSTR& s) { SetRow(s.ring_sets, 1, {4, 4}); }, w + "): invalid cycle-restriction !\n"},
      {"W5 short", [](SUBSTR& s) {
         // The three atoms are distinct, so the fault lies in the length alone: a ring that may
         // have 2 atoms cannot hold 3 marked ones.
         SetRow(s.ring_sets, 1, {1, 2, 4});
         s.ring_l_min(KPOS, 1) = 2;
       },
       w + "): invalid cycle-restriction !\n"},
      {"W6", [](SUBSTR& s) {
         // Without the type condition on atom 4, which a chlorine would break.
         s.typ_sets.X1Used() = 0;
         // Sets and types are parallel tables with one row per condition, so both are emptied
         // together.
         s.typ_types.X1Used() = 0;
         // A ring atom needs two ring bonds, and valence 1 allows only one.
         s.atoms(KPOS, 4, 1) = Type("Cl", 1);
         SetRow(s.ring_sets, 1, {1, 4});
       },
       w + "): invalid cycle-restriction for atom 4 (wrong valency) !\n"},
      {"W7", [](SUBSTR& s) {
         // 1-3-4-1: the pattern itself closes a ring through atoms 1 and 4.
         s.adj(KPOS, 1, 4, 1) = 1;
         // The bond is entered from both ends, since adj holds it under (1, 4) and under (4, 1).
         s.adj(KPOS, 4, 1, 1) = 1;
         SetRow(s.ring_sets, 1, {1, 4});
       },
       w + "): invalid cycle-restriction for atom 1 !\n(atom is\talready\ton cycle)"},
      {"X1", [](SUBSTR& s) { SetRow(s.sub_sets, 2, {3, 4, 3}); },
       w + ").TesteInput(): subsets(2,1)==subsets(2,3) !\n"},
      {"X2", [](SUBSTR& s) { SetRecords(s.hybr(KPOS, 1, 1), {{1, 1, 2}, {2, 1, 1}}); },
       w + "):\tinvalid\thybridization-restriction !\n"},
      {"X3", [](SUBSTR& s) { SetRecords(s.hybr(KPOS, 1, 1), {{1, 1, 1}}); },
       w + "): invalid hybridization-restriction\t!\n(check valency)"},
      {"X4", [](SUBSTR& s) { s.hybr_min(KPOS, 1, 1) = 2; }, w + "): invalid hybridization-restriction !\n"},
      {"X5 types", [](SUBSTR& s) { SetTypes(s.ext_types(KPOS, 1, 1), {Type("C", 4, 3), Type("C", 4, 3)}); },
       w + "):\tinvalid\trestriction for\tneighboured atomtypes !\n"},
      {"X5 hybr", [](SUBSTR& s) { SetRecords(s.ext_hybr(KPOS, 1, 1), {{1, 1, 1, 1}, {1, 1, 1, 1}}); },
       w + "):\tinvalid\trestriction for\tneighboured atomtypes !\n"},
      {"X6", [](SUBSTR& s) { SetTypes(s.ext_types(KPOS, 1, 1), {Type("S", 2)}); },
       w + "):\tinvalid\tatomtypes used for neighboured atomtypes !\n"},
      {"X7", [](SUBSTR& s) { SetRecords(s.ext_hybr(KPOS, 1, 1), {{2, 1}}); },
       w + "): invalid hybridization for\tneighboured atoms !\n"},
      {"X8", [](SUBSTR& s) { SetTypes(s.dock_types(KPOS, 1, 1), {Type("O", 2), Type("O", 2)}); },
       w + ").TesteInput(): doppelter Eintrag in dock_types(1,1) !\n"},
      {"X9", [](SUBSTR& s) { SetTypes(s.dock_types(KPOS, 1, 1), {Type("O", 2), Type("S", 2)}); },
       w + ").TesteInput(): dock_types(1,1)(2) kann nicht moeglich\tsein !\n"},
      {"X10", [](SUBSTR& s) { SetRecords(s.dock_hybr(KPOS, 1, 1), {{1, 1}, {1, 1}}); },
       w + ").TesteInput(): doppelter Eintrag in dock_hybr(1,1) !\n"},
      {"X11", [](SUBSTR& s) { SetRecords(s.dock_hybr(KPOS, 1, 1), {{1, 1}, {1, 1, 1}}); },
       w + ").TesteInput(): dock_hybr(1,1)(2) ist nicht moeglich !\n"},
      {"X12", [](SUBSTR& s) { SetBits(s.ext_bonds(KPOS, 1, 1), false, false, false); },
       w + ").TesteInput(): falsche Belegung von ext_bonds(1,1) !\n"},
      {"X13", [](SUBSTR& s) { s.ext_anz_min(KPOS, 1, 1) = 7; },
       w + ").TesteInput(): ext_anz_min(1,1)\tist zu gross !\n"},
      {"X14", [](SUBSTR& s) { SetBits(s.bond_vielf(KPOS, 1, 1), false, false, false); },
       w + ").TesteInput(): falsche Belegung von bond_vielf(1,1) !\n"},
      {"X15", [](SUBSTR& s) {
         // Bit 1 is taken away and the minimum raised to 3 in the same case. The bit set is not
         // empty, so the X14 warning stays silent and bond_min is the value reported.
         SetBits(s.bond_vielf(KPOS, 1, 1), false, true, true);
         s.bond_min(KPOS, 1, 1) = 3;
       },
       w + ").TesteInput(): bond_min(1,1) ist zu gross !\n"},
      {"X16", [](SUBSTR& s) {
         // A chlorine cannot carry the double bond the nested pattern asks.
         NestedFromText(s, "clo\nATOMANZ 2\nATOMLIST\n1 C no NO 4\n1 Cl no NO 1\nADJLIST\n1 2\n");
       },
       // The nested pattern's own check speaks first.
       "SUBSTR(clo): invalid atomtype(s) for atom 2 !\n" + w + ").TesteInput(): sub_res(1,1) ist unvertraeglich mit BRUTTO_WEICH !\n"},
      {"X17", [](SUBSTR& s) {
         // Two carbons that the nested pattern does not bond.
         NestedFromText(s, "apart\nATOMANZ 2\nATOMLIST\n1 C no NO 4\n1 C no NO 4\nADJLIST\n1 0\n");
       },
       w + "): neighboured substructures must be connected !\n"},
      {"X18", [](SUBSTR& s) { SetBits(s.sub_bonds(KPOS, 1), false, false, false); },
       w + ").TesteInput(): falsche Belegung von sub_bonds(1) !\n"},
      {"X19", [](SUBSTR& s) { s.sub_overlap_min(KPOS, 1) = 2; },
       w + ").TesteInput(): sub_overlap_min(1) ist zu gross !\n"},
      {"X20", [](SUBSTR& s) { s.sub_overlap_max(KPOS, 1) = -1; },
       w + ").TesteInput(): sub_overlap_max(1) ist zu klein !\n"},
      {"X21", [](SUBSTR& s) {
         MATRIX<SUBF_INP>& b = s.branches;
         // Room for the second column must exist before the copy. The used length follows at the
         // end; without it the copied entry would not count and there would be no duplicate.
         b.ReAlloc(KPOS, 2, 2);
         b(KPOS, 2, 2) = b(KPOS, 2, 1);
         b.X2Used(KPOS, 2) = 2;
       },
       w + ").TesteInput(): doppelter Eintrag in branches(2) !\n"},
      {"X22", [](SUBSTR& s) { SetBits(s.branch_bonds(KPOS, 2), false, false, false); },
       w + ").TesteInput(): falsche Belegung von branch_bonds(2) !\n"},
      {"X23", [](SUBSTR& s) { s.branch_ovlap_min(KPOS, 2) = 3; },
       w + ").TesteInput(): branch_ovlap_min(2) ist zu gross !\n"},
      {"X24", [](SUBSTR& s) { s.branch_ovlap_max(KPOS, 2) = 0; },
       w + ").TesteInput(): branch_ovlap_max(2) ist zu klein !\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // A new pattern per case keeps the fault of one case from reaching the next, where it could
    // add a second warning.
    SUBSTR s;
    ASSERT_TRUE(Load(s, "ester.sub"));
    c.change(s);
    bool ok = true;
    EXPECT_EQ(WarningsOf([&] { ok = s.TesteInput(true); }), c.text);
    EXPECT_FALSE(ok);
  }
}

TEST_F(SubstrRestrInputTest, ForbiddenMemberThatCannotOccurOnlyClearsPossible) {
  // Two atoms whose only type is the same oxygen, a formula with one oxygen.
  BuildFormula(formula, {{"C", 4, 6}, {"O", 2, 1}, {"N", 3, 1}, {"H", 1, 12}});
  // The pattern needs two oxygens and the formula has one, so the member cannot occur. With a
  // maximum of 0 that clears possible; with a maximum of 1 possible stays true. Neither run warns
  // or fails.
  struct Case {
    int max;
    bool possible_after;
  } cases[] = {{0, false}, {1, true}};
  for (const Case& c : cases) {
    SUBSTR s;
    ASSERT_TRUE(Load(s, "ester.sub"));
    // Replaces the minimum of 1 that Load has just set, which would make the member required.
    s.substr_min = 0;
    s.substr_max = c.max;
    bool ok = false;
    EXPECT_EQ(WarningsOf([&] { ok = s.TesteInput(false); }), "");
    EXPECT_TRUE(ok);
    EXPECT_EQ(s.possible, c.possible_after) << c.max;
  }
  // An outside class the formula cannot fill: a failure for a required
  // member, only `possible` for an optional one.
  SUBSTR s;
  ASSERT_TRUE(Load(s, "ester.sub"));
  s.substr_min = 0;
  s.substr_max = 0;
  // The same change as in X13. There the minimum is 1 and the call warns and returns false; here
  // the limits are 0 and 0, so it returns true in silence and only possible tells the result.
  s.ext_anz_min(KPOS, 1, 1) = 7;
  bool ok = false;
  EXPECT_EQ(WarningsOf([&] { ok = s.TesteInput(false); }), "");
  EXPECT_TRUE(ok);
  EXPECT_FALSE(s.possible);
}

TEST_F(SubstrRestrInputTest, SecondCallKeepsTheNestedTesters) {
  SUBSTR s;
  ASSERT_TRUE(Load(s, "ester.sub"));
  ASSERT_TRUE(s.TesteInput(true));
  SUBSTR_TESTER* first = s.sub_res_testers[0][0].get();
  // The source of the nested pattern is altered after the first call. A second call that filled
  // the tester again would carry "changed" into it.
  s.sub_res_data(KPOS, 1, 1).name = "changed";
  ASSERT_TRUE(s.TesteInput(true));
  EXPECT_EQ(s.sub_res_testers[0][0].get(), first);
  // The name is checked besides the pointer, because the same object could have been refilled in
  // place.
  EXPECT_STREQ(first->name.Text(), "methyl");
}

}  // namespace
