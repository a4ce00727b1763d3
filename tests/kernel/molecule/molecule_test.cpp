/*
 * Exercises the MOLECULE record: resizing, copying, comparing, and matching one atom against an
 * ATOMTYP. Most cases build a small molecule, change one thing and read the members back with
 * 1-based KPOS access. The copy tests lean on operator==, and the equality table fixes what that
 * operator looks at; members it ignores, such as the name and the coordinates, are therefore
 * checked one by one. The last groups arm hooks that make allocations fail, or expect the process
 * to exit. An armed hook is set back to 0 right after the call under test, so that it cannot reach
 * later tests.
 */
#include "kernel/molecule/molecule.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kernel/foundation/raw_memory.h"
#include "molecule_builder.h"
#include "support/temp_dir_test.h"

namespace {

using molecule_test::AtomSpec;
using molecule_test::Build;
using molecule_test::SetCoordinates;

// Propan-2-ol with a charge and a radical flag on offer: C1-C2(-O3)-C4.
void Isopropanol(MOLECULE& mol) {
  // The hydrogens add up to 8, so atom_anz is 12 and h_anz is 8. Row 1 holds {2}, row 2 holds {3,
  // 4}, and rows 3 and 4 are empty because a bond is stored at its lower atom only. Atom 2 has the
  // largest bond sum, so max_valenz is 3. All charges are 0 and no radical is set, so both flags
  // are false, which the equality table relies on.
  Build(mol, "isopropanol", {{"C", 3}, {"C", 1}, {"O", 1}, {"C", 3}}, {{1, 2, 1}, {2, 3, 1}, {2, 4, 1}});
}

// The valence of a type is compared with the atom's bond sum plus its hydrogens, so a methyl
// carbon with one single bond needs 4, not 1. The values must fit in int8_t.
ATOMTYP MakeType(const char* name, int charge, int radical, int valence) {
  ATOMTYP t;
  t.name = name;
  t.charge = static_cast<int8_t>(charge);
  t.radical = static_cast<int8_t>(radical);
  t.valence = static_cast<int8_t>(valence);
  return t;
}

// ---------------------------------------------------------------- ReAlloc

TEST(MoleculeReAlloc, NewRecordIsEmptyAndOk) {
  MOLECULE mol;
  EXPECT_TRUE(mol.ok);
  EXPECT_EQ(mol.atom_anz, 0);
  EXPECT_EQ(mol.h_anz, 0);
  EXPECT_STREQ(mol.name.Text(), "");
  EXPECT_STREQ(mol.symmetry_group.Text(), "");
  EXPECT_FALSE(mol.with_charges || mol.with_radicals || mol.with_2d || mol.with_3d);
  EXPECT_EQ(mol.nb.X1Used(), 0);
}

TEST(MoleculeReAlloc, OnlyHydrogensLeaveEveryPerAtomMemberEmpty) {
  MOLECULE mol;
  // All five atoms are hydrogens, and 5 - 5 leaves no heavy atom to size for.
  mol.ReAlloc(5, 5);
  EXPECT_TRUE(mol.ok);
  EXPECT_EQ(mol.HeavyAtoms(), 0);
  EXPECT_EQ(mol.atom_names.x1_used, 0);
  EXPECT_EQ(mol.charges.x1_used, 0);
  EXPECT_EQ(mol.valenz.x1_used, 0);
  EXPECT_EQ(mol.hanz.x1_used, 0);
  EXPECT_EQ(mol.nb.X1Used(), 0);
  EXPECT_EQ(mol.mult.X1Used(), 0);
  EXPECT_EQ(mol.atom_names.x1_dim, 0);
  EXPECT_EQ(mol.radicals.Dim(), 0);
}

TEST(MoleculeReAlloc, SizesEveryPerAtomMember) {
  MOLECULE mol;
  mol.ReAlloc(7, 3);  // four heavy atoms
  EXPECT_EQ(mol.atom_anz, 7);
  EXPECT_EQ(mol.h_anz, 3);
  for (int used : {mol.atom_names.x1_used, mol.charges.x1_used, mol.valenz.x1_used, mol.hanz.x1_used,
                   mol.nb.X1Used(), mol.mult.X1Used()})
    EXPECT_EQ(used, 4);
  // Only the room in valence_hist is checked here. Its used length is set by whoever fills it, as
  // Build does.
  EXPECT_EQ(mol.valence_hist.x1_dim, 4);
  EXPECT_EQ(mol.radicals.Dim(), 4);
  for (int i = 1; i <= 4; ++i) {
    // Every row has a slot for each heavy atom, but none is in use until a bond is entered.
    EXPECT_EQ(mol.nb.X2Dim(KPOS, i), 4);
    EXPECT_EQ(mol.mult.X2Dim(KPOS, i), 4);
    EXPECT_EQ(mol.nb.X2Used(KPOS, i), 0);
  }
}

TEST(MoleculeReAlloc, GrowingKeepsEntriesAndZeroesTheNewOnes) {
  MOLECULE mol;
  mol.ReAlloc(2, 0);
  mol.hanz(KPOS, 1) = 3;
  mol.hanz(KPOS, 2) = 2;
  mol.atom_names(KPOS, 2) = "N";
  mol.nb(KPOS, 1, 1) = 2;
  mol.nb.X2Used(KPOS, 1) = 1;
  mol.radicals.Set(KPOS, 2);
  // Grows from two to five heavy atoms (6 - 1), so atoms 1 and 2 must survive and 3 to 5 must come
  // up blank.
  mol.ReAlloc(6, 1);  // five heavy atoms
  EXPECT_EQ(mol.hanz(KPOS, 1), 3);
  EXPECT_EQ(mol.hanz(KPOS, 2), 2);
  EXPECT_STREQ(mol.atom_names(KPOS, 2).Text(), "N");
  EXPECT_EQ(mol.nb(KPOS, 1, 1), 2);
  EXPECT_EQ(mol.nb.X2Used(KPOS, 1), 1);
  EXPECT_TRUE(mol.radicals(KPOS, 2));
  for (int i = 3; i <= 5; ++i) {
    EXPECT_EQ(mol.hanz(KPOS, i), 0) << i;
    EXPECT_EQ(mol.valenz(KPOS, i), 0) << i;
    EXPECT_EQ(mol.charges(KPOS, i), 0) << i;
    EXPECT_FALSE(mol.radicals(KPOS, i)) << i;
    EXPECT_STREQ(mol.atom_names(KPOS, i).Text(), "") << i;
    // Reads all five slots although the used length of these rows is 0, since a producer may raise
    // that length later and must find zeros.
    for (int s = 1; s <= 5; ++s) EXPECT_EQ(mol.nb(KPOS, i, s), 0);
  }
  // The old rows grew to the new width with zeros behind their entries.
  EXPECT_EQ(mol.nb(KPOS, 1, 5), 0);
}

TEST(MoleculeReAlloc, ShrinkingReleasesFirstSoNothingStaleRemains) {
  MOLECULE mol;
  mol.ReAlloc(4, 0);
  mol.hanz(KPOS, 1) = 9;
  mol.nb(KPOS, 1, 1) = 3;
  mol.radicals.Set(KPOS, 1);
  // Shrinking drops the contents even of atom 1, which would still fit, so a caller that makes a
  // record smaller has to fill it again.
  mol.ReAlloc(2, 0);
  EXPECT_EQ(mol.hanz.x1_dim, 2);
  EXPECT_EQ(mol.nb.X1Dim(), 2);
  EXPECT_EQ(mol.radicals.Dim(), 2);
  EXPECT_EQ(mol.hanz(KPOS, 1), 0);
  EXPECT_EQ(mol.nb(KPOS, 1, 1), 0);
  EXPECT_FALSE(mol.radicals(KPOS, 1));
}

TEST(MoleculeReAlloc, LeavesNameCoordinatesAndMaximaAlone) {
  MOLECULE mol;
  Isopropanol(mol);
  SetCoordinates(mol, 2, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, {});
  // 12 - 8 asks for the same four heavy atoms again. The coordinates and maxima are not derived
  // afresh, so a caller who changes the atoms must update them itself.
  mol.ReAlloc(12, 8);
  EXPECT_STREQ(mol.name.Text(), "isopropanol");
  EXPECT_TRUE(mol.with_2d);
  EXPECT_EQ(mol.xy(KPOS, 4, 1), 3);
  EXPECT_EQ(mol.max_valenz, 3);
  EXPECT_EQ(mol.max_bond, 1);
}

// ---------------------------------------------------------------- assignment

TEST(MoleculeAssign, DeepCopyOfEveryComparedMember) {
  MOLECULE a;
  // The charges +1 and -1 cancel to a total of 0, yet with_charges is set because single atoms
  // carry one. With with_radicals set as well, operator== compares the charges and radical bits,
  // so the check below covers them.
  Build(a, "zwitterion", {{"N", 3, 1}, {"C", 2}, {"C", 0, 0, true}, {"O", 0, -1}, {"O"}},
        {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {3, 5, 2}});
  // The row has two slots but only one in use, so room and used length differ in the source.
  a.extra_lists.REALLOC(KPOS, 1, 2);
  a.extra_lists.X1Used() = 1;
  a.extra_lists(KPOS, 1, 1) = 42;
  a.extra_lists.X2Used(KPOS, 1) = 1;
  MOLECULE b;
  b = a;
  EXPECT_TRUE(b.ok);
  EXPECT_TRUE(b == a);
  // Needs its own check, because operator== ignores the name.
  EXPECT_STREQ(b.name.Text(), "zwitterion");
  // Independent storage: changing the copy leaves the source alone.
  b.hanz(KPOS, 1) = 0;
  b.nb(KPOS, 1, 1) = 3;
  b.atom_names(KPOS, 1) = "P";
  b.extra_lists(KPOS, 1, 1) = 7;
  EXPECT_EQ(a.hanz(KPOS, 1), 3);
  EXPECT_EQ(a.nb(KPOS, 1, 1), 2);
  EXPECT_STREQ(a.atom_names(KPOS, 1).Text(), "N");
  EXPECT_EQ(a.extra_lists(KPOS, 1, 1), 42);
}

TEST(MoleculeAssign, CoordinatesFollowTheirFlagsAndSymmetryGroupStays) {
  MOLECULE a;
  Isopropanol(a);
  SetCoordinates(a, 2, {{0, 0}, {10, 0}, {20, 5}, {10, -9}}, {{1, 1}});
  a.symmetry_group = "C2v";
  MOLECULE b;
  b.symmetry_group = "mine";
  // The target starts with a 3D table that the source lacks, so the assignment has to empty it and
  // clear with_3d; merely skipping the member would leave old coordinates behind.
  SetCoordinates(b, 3, {{1, 2, 3}}, {{4, 5, 6}});
  b = a;
  EXPECT_TRUE(b.with_2d);
  EXPECT_EQ(b.xy(KPOS, 3, 2), 5);
  EXPECT_EQ(b.h_xy(KPOS, 1, 1), 1);
  EXPECT_FALSE(b.with_3d);
  EXPECT_EQ(b.xyz.X1Used(), 0);
  EXPECT_EQ(b.h_xyz.X1Dim(), 0);
  EXPECT_STREQ(b.symmetry_group.Text(), "mine");
}

TEST(MoleculeAssign, SelfAssignmentChangesNothing) {
  MOLECULE a;
  Isopropanol(a);
  SetCoordinates(a, 3, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {});
  MOLECULE before;
  before = a;
  // Going through a reference keeps a literal `a = a` out of the source, which compilers can warn
  // about.
  MOLECULE& alias = a;
  a = alias;
  EXPECT_TRUE(a.ok);
  EXPECT_TRUE(a == before);
  // The name and the coordinates are outside operator==, so the comparison above would not notice
  // their loss.
  EXPECT_STREQ(a.name.Text(), "isopropanol");
  EXPECT_TRUE(a.with_3d);
  EXPECT_EQ(a.xyz(KPOS, 4, 1), 3);
}

TEST(MoleculeAssign, CopyConstructionEqualsTheSource) {
  MOLECULE a;
  Isopropanol(a);
  const MOLECULE b(a);
  EXPECT_TRUE(b == a);
  // The vector copy-constructs its three elements from `a`.
  std::vector<MOLECULE> list(3, a);
  for (const MOLECULE& m : list) EXPECT_TRUE(m == a);
}

// ---------------------------------------------------------------- equality

TEST(MoleculeEquality, Table) {
  struct Case {
    const char* what;
    std::function<void(MOLECULE&)> change;
    bool equal;
  };
  // Each change is applied to one of two equal molecules. The cases marked true are members that
  // operator== skips, or charges and radical bits whose flag is not set.
  const std::vector<Case> cases = {
      {"name", [](MOLECULE& m) { m.name = "other"; }, true},
      {"2D coordinates", [](MOLECULE& m) { SetCoordinates(m, 2, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}, {}); }, true},
      {"3D coordinates", [](MOLECULE& m) { SetCoordinates(m, 3, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}}, {}); },
       true},
      {"second name", [](MOLECULE& m) { m.symmetry_group = "Cs"; }, true},
      {"ok flag", [](MOLECULE& m) { m.ok = false; }, true},
      {"charges without the charge flag", [](MOLECULE& m) { m.charges(KPOS, 3) = -1; }, true},
      {"radical bits without the radical flag", [](MOLECULE& m) { m.radicals.Set(KPOS, 2); }, true},
      {"charges with the charge flag",
       [](MOLECULE& m) {
         m.with_charges = true;
         m.charges(KPOS, 3) = -1;
       },
       false},
      {"charge flag alone", [](MOLECULE& m) { m.with_charges = true; }, false},
      {"radical bit with the radical flag",
       [](MOLECULE& m) {
         m.with_radicals = true;
         m.radicals.Set(KPOS, 2);
       },
       false},
      {"total charge", [](MOLECULE& m) { m.charge = 1; }, false},
      {"atom name", [](MOLECULE& m) { m.atom_names(KPOS, 3) = "S"; }, false},
      {"hydrogen count", [](MOLECULE& m) { m.hanz(KPOS, 1) = 2; }, false},
      {"valence", [](MOLECULE& m) { m.valenz(KPOS, 4) = 2; }, false},
      {"max_valenz", [](MOLECULE& m) { m.max_valenz = 4; }, false},
      {"max_bond", [](MOLECULE& m) { m.max_bond = 2; }, false},
      {"multiplicity", [](MOLECULE& m) { m.mult(KPOS, 2, 1) = 2; }, false},
      {"valence distribution", [](MOLECULE& m) { m.valence_hist(KPOS, 1) = 0; }, false},
      {"atom count", [](MOLECULE& m) { m.atom_anz = 13; }, false},
      {"hydrogen total", [](MOLECULE& m) { m.h_anz = 7; }, false},
      {"extra lists",
       [](MOLECULE& m) {
         // One used row without any entry is enough to differ, since Build leaves zero rows in
         // use.
         m.extra_lists.REALLOC(KPOS, 1, 1);
         m.extra_lists.X1Used() = 1;
       },
       false},
      {"reordered neighbours",
       [](MOLECULE& m) {
         // Turns row 2 from {3, 4} into {4, 3}. Both bonds have multiplicity 1, so the molecule is
         // the same and only the stored order differs.
         m.nb(KPOS, 2, 1) = 4;
         m.nb(KPOS, 2, 2) = 3;
       },
       false},
  };
  for (const Case& c : cases) {
    MOLECULE a, b;
    Isopropanol(a);
    Isopropanol(b);
    // Makes sure that any difference found below comes from the change and not from the building.
    ASSERT_TRUE(a == b);
    c.change(b);
    EXPECT_EQ(a == b, c.equal) << c.what;
    EXPECT_EQ(a != b, !c.equal) << c.what;
  }
}

TEST(MoleculeEquality, SameGraphBuiltInAnotherBondOrderIsUnequal) {
  MOLECULE a, b;
  Build(a, "x", {{"C", 3}, {"C", 1}, {"O", 1}, {"C", 3}}, {{1, 2, 1}, {2, 3, 1}, {2, 4, 1}});
  // Row 2 becomes {4, 3} here and {3, 4} in `a`. Equality compares records entry by entry and does
  // not look for the same graph in another order.
  Build(b, "x", {{"C", 3}, {"C", 1}, {"O", 1}, {"C", 3}}, {{1, 2, 1}, {2, 4, 1}, {2, 3, 1}});
  EXPECT_FALSE(a == b);
}

// ---------------------------------------------------------------- AtomtypesKomp

TEST(MoleculeAtomtypesKomp, Table) {
  // 1: C (3 H, 1 bond) total 4; 2: A (1 H, 3 bonds) total 4; 3: O charged -1 and
  // radical, total 1; 4: N total 3.
  MOLECULE mol;
  // One charged atom sets with_charges for the whole record, so the neutral atom 1 is tested for
  // charge too and refuses a C type with charge +1. The same holds for the radical.
  Build(mol, "t", {{"C", 3}, {"A", 1}, {"O", 0, -1, true}, {"N", 2}}, {{1, 2, 1}, {2, 3, 1}, {2, 4, 1}});
  MOLECULE plain;  // the same without charges and radicals
  Build(plain, "t", {{"C", 3}, {"A", 1}, {"O", 0}, {"N", 2}}, {{1, 2, 1}, {2, 3, 1}, {2, 4, 1}});
  // Build has already left both flags false, and writing the entries directly does not set them,
  // so AtomtypesKomp must ignore these values.
  plain.charges(KPOS, 3) = -1;  // present but not carried
  plain.radicals.Set(KPOS, 3);

  struct Case {
    const MOLECULE* m;
    int atom;
    ATOMTYP t;
    bool fits;
    const char* why;
  };
  // The name "A" matches any name, whether it stands in the atom or in the type, but it lifts only
  // the name test: valence, and charge and radical where carried, must still agree.
  const Case cases[] = {
      {&mol, 1, MakeType("C", 0, 0, 4), true, "same name and valence"},
      {&mol, 1, MakeType("C", 0, 0, 3), false, "valence differs"},
      {&mol, 1, MakeType("N", 0, 0, 4), false, "name differs"},
      {&mol, 1, MakeType("A", 0, 0, 4), true, "type A fits any name"},
      {&mol, 1, MakeType("A", 0, 0, 3), false, "type A still tests the valence"},
      {&mol, 1, MakeType("C", 1, 0, 4), false, "charge carried and different"},
      {&mol, 1, MakeType("C", 0, 1, 4), false, "radical carried and different"},
      {&mol, 2, MakeType("Se", 0, 0, 4), true, "atom A fits any type name"},
      {&mol, 2, MakeType("Se", 0, 0, 2), false, "atom A still tests the valence"},
      {&mol, 2, MakeType("A", 0, 0, 4), true, "A on both sides"},
      {&mol, 3, MakeType("O", -1, 1, 1), true, "charge and radical agree"},
      {&mol, 3, MakeType("O", 0, 1, 1), false, "charge differs"},
      {&mol, 3, MakeType("O", -1, 0, 1), false, "radical differs"},
      {&mol, 3, MakeType("A", -1, 0, 1), false, "type A still tests the radical"},
      {&plain, 3, MakeType("O", 0, 0, 1), true, "record without charges ignores the type's charge"},
      {&plain, 3, MakeType("O", 1, 1, 1), true, "charge +1 and radical fit as well"},
      {&plain, 4, MakeType("N", 0, 0, 3), true, "nitrogen"},
      {&plain, 4, MakeType("N", 0, 0, 4), false, "ammonium valence"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.m->AtomtypesKomp(c.atom, c.t), c.fits) << c.why;
}

// ---------------------------------------------------------------- out of memory

using MoleculeMemory = testing_support::TempDirTest;

TEST_F(MoleculeMemory, ReAllocStopsAtTheFirstFailedMemberAndClearsOk) {
  MOLECULE mol;
  // Makes the next bit vector allocation fail, which happens while ReAlloc sizes `radicals`.
  kernel::testing_hooks::bitvek_failing_allocations = 1;
  mol.ReAlloc(4, 0);
  kernel::testing_hooks::bitvek_failing_allocations = 0;
  EXPECT_FALSE(mol.ok);
  // The members are sized in a fixed order, so a failure leaves a record that is only partly
  // sized. Callers must look at `ok` before using it; changing the order in ReAlloc changes these
  // two expectations.
  EXPECT_EQ(mol.charges.x1_dim, 4);  // sized before the bit vector
  EXPECT_EQ(mol.valenz.x1_dim, 0);   // not reached
  EXPECT_NE(ErrFile(), "");
  // The record can still be resized and destroyed; the failed member's flag
  // is sticky, so ok stays cleared.
  mol.ReAlloc(2, 0);
  EXPECT_EQ(mol.charges.x1_dim, 2);
  EXPECT_FALSE(mol.ok);
}

TEST_F(MoleculeMemory, FailedCopiesClearOk) {
  MOLECULE a;
  Isopropanol(a);
  MOLECULE b;
  // The target is constructed before the hook is armed, so the failure falls in the assignment and
  // not in the constructor.
  kernel::testing::FailNextStringAllocations(1);
  b = a;
  kernel::testing::FailNextStringAllocations(0);
  EXPECT_FALSE(b.ok);

  MOLECULE c;
  kernel::testing_hooks::FailAllocation(1);
  c = a;
  kernel::testing_hooks::FailAllocation(0);
  EXPECT_FALSE(c.ok);
  // A failed copy clears `ok` in the target only; the source stays usable.
  EXPECT_TRUE(a.ok);
}

using MoleculeDeath = testing_support::TempDirTest;

TEST_F(MoleculeDeath, AtomtypesKompOutsideTheAtomsStops) {
  MOLECULE mol;
  Isopropanol(mol);
  // Atom 5 is outside because the bound is the four heavy atoms, not the atom_anz of 12. The call
  // runs in a child process that must end with exit code 2, and its message is then read from the
  // error file.
  EXPECT_EXIT(mol.AtomtypesKomp(5, ATOMTYP()), ::testing::ExitedWithCode(2), "");
  // rfind with position 0 tests for a prefix, so the text after these two lines may vary; the next
  // check only asks that it names the source file.
  EXPECT_EQ(ErrFile().rfind("Fehler bei ARRAY-Zugriff\tmit x1_dim=4\ti=5\n", 0), 0u) << ErrFile();
  EXPECT_NE(ErrFile().find("molecule.cpp"), std::string::npos);
}

}  // namespace
