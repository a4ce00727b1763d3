// KBF record into kernel molecule.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "convert_test_util.h"
#include "kbf/kbf_molecule.h"
#include "kernel/convert/kbf_convert.h"
#include "kernel/molecule/molecule.h"
#include "kernel/molecule/molecule_builder.h"

namespace {

using convert_test::Atom2;
using convert_test::BuildFromRecordView;

// Checks Konvert_Molecule_to_MOLECULE by filling records from short tables, converting them and
// comparing the kernel molecule with a wanted one or with numbers worked out by hand. MakeRecord
// fills the records, and Acetaldehyde is the sample shared by the plain, the reuse and the refusal
// tests. Record indices start at 0 and kernel tables at 1, so slot point k of a record becomes row
// k + 1 of `h_xy` or `h_xyz`. Hydrogens and free valences are counts on their atom, not atoms of
// their own, and share one run of slot points. The refusal cases spoil a valid record and expect
// false and an unchanged molecule.
struct TypeSpec {
  const char* name;
  int valence;
  unsigned bracket;
  // Passed on as written, not counted by MakeRecord, so each table has to agree with its atoms:
  // acetaldehyde lists C twice, O once and H four times.
  unsigned count;
};
// `type` is a zero-based index into the type list. Hydrogens get a row in that list but no entry
// here; they appear as `h` on the atom that carries them.
struct KbfAtomSpec {
  int type, h, fv;
};
// `i` and `j` are zero-based record atoms, unlike the one-based BondSpec of the kernel builder:
// the bond {0, 1, 1} here is {1, 2, 1} there.
struct KbfBondSpec {
  int i, j;
  unsigned order;
};

// A record as the editor or a KBF list gives it.
void MakeRecord(Molecule& r, const char* name, const std::vector<TypeSpec>& types, const std::vector<KbfAtomSpec>& atoms,
                const std::vector<KbfBondSpec>& bonds) {
  // The record keeps hydrogens and free valences as two totals but takes one number of slots for
  // both, so the sums are needed before allocate. Acetaldehyde gives 3 + 1 + 0 = 4 hydrogens and
  // no free valence.
  int h = 0, fv = 0;
  for (const KbfAtomSpec& a : atoms) {
    h += a.h;
    fv += a.fv;
  }
  // A failed ASSERT leaves only this helper; the calling test goes on with a half-filled record,
  // so look at the first failure in the output.
  ASSERT_EQ(r.allocate(static_cast<int>(types.size()), static_cast<int>(atoms.size()), h + fv), 1);
  r.setTypeC(static_cast<int>(types.size()));
  r.setAtomC(static_cast<int>(atoms.size()));
  r.setHC(h);
  r.setFVC(fv);
  r.setMolName(name);
  for (size_t t = 0; t < types.size(); ++t)
    r.atomType(static_cast<int>(t)).set(types[t].name, types[t].valence, types[t].bracket, types[t].count);
  for (size_t i = 0; i < atoms.size(); ++i)
    ASSERT_EQ(r.atom(static_cast<int>(i)).set(atoms[i].type, atoms[i].h, atoms[i].fv), 1);
  // Clearing comes before the bonds: pairs that are not listed must read as order 0, also when the
  // same record is filled a second time.
  r.clearCtab();
  for (const KbfBondSpec& b : bonds) r.Ctab(b.i, b.j).order = b.order;
}

// Acetaldehyde: CH3-CH=O.
void Acetaldehyde(Molecule& r) {
  MakeRecord(r, "acetaldehyde", {{"C", 4, 0, 2}, {"O", 2, 0, 1}, {"H", 1, 0, 4}}, {{0, 3, 0}, {0, 1, 0}, {1, 0, 0}},
             {{0, 1, 1}, {1, 2, 2}});
}

TEST(KbfToMolecule, Acetaldehyde) {
  Molecule r;
  Acetaldehyde(r);
  MOLECULE mol;
  // Set beforehand so that the check for an empty symmetry group further down proves that the
  // conversion clears it.
  mol.symmetry_group = "C1";
  ASSERT_TRUE(Konvert_Molecule_to_MOLECULE(r, mol));
  MOLECULE want;
  BuildFromRecordView(want, "acetaldehyde", {{"C", 3}, {"C", 1}, {"O", 0}}, {{1, 2, 1}, {2, 3, 2}});
  EXPECT_TRUE(mol == want);
  // Three listed atoms plus four hydrogens. `max_valenz` below is 3 because it leaves hydrogens
  // out: the middle carbon has a single and a double bond, 1 + 2, and its type's valence 4 less
  // one hydrogen gives the same.
  EXPECT_EQ(mol.atom_anz, 7);
  EXPECT_EQ(mol.h_anz, 4);
  EXPECT_STREQ(mol.name.Text(), "acetaldehyde");
  EXPECT_EQ(mol.max_bond, 2);
  EXPECT_EQ(mol.max_valenz, 3);
  // By the valence of each atom's type: two of valence 4, one of 2, and the
  // four hydrogens in entry 1.
  ASSERT_EQ(mol.valence_hist.x1_used, 4);
  const int hist[] = {4, 1, 0, 2};
  for (int v = 1; v <= 4; ++v) EXPECT_EQ(mol.valence_hist(KPOS, v), hist[v - 1]) << v;
  EXPECT_EQ(mol.charge, 0);
  EXPECT_FALSE(mol.with_charges);
  EXPECT_FALSE(mol.with_radicals);
  EXPECT_FALSE(mol.with_2d);
  EXPECT_FALSE(mol.with_3d);
  EXPECT_STREQ(mol.symmetry_group.Text(), "");
  EXPECT_EQ(mol.extra_lists.X1Used(), 0);
}

TEST(KbfToMolecule, AnyAtomTakesValenceTenAndBracketsStay) {
  // "A" with one hydrogen and two free valences becomes valenz 9, whatever
  // its type's valence; "(R)" keeps its parentheses.
  Molecule r;
  MakeRecord(r, "", {{"A", 3, 0, 1}, {"(R)", 1, 1, 1}, {"H", 1, 0, 1}}, {{0, 1, 1}, {1, 0, 0}}, {{0, 1, 1}});
  MOLECULE mol;
  ASSERT_TRUE(Konvert_Molecule_to_MOLECULE(r, mol));
  EXPECT_STREQ(mol.atom_names(KPOS, 1).Text(), "A");
  EXPECT_STREQ(mol.atom_names(KPOS, 2).Text(), "(R)");
  // An "A" atom counts as valence 10, and less its one hydrogen that leaves 9. The "(R)" atom goes
  // by its type: valence 1 less no hydrogens.
  EXPECT_EQ(mol.valenz(KPOS, 1), 9);
  EXPECT_EQ(mol.valenz(KPOS, 2), 1);
  EXPECT_EQ(mol.max_valenz, 9);
  // The histogram goes by the types' valences, 3 and 1.
  ASSERT_EQ(mol.valence_hist.x1_used, 3);
  // Entry 1 counts the "(R)" atom and the one hydrogen; "A" stands in entry 3 and not in entry 10.
  EXPECT_EQ(mol.valence_hist(KPOS, 1), 2);
  EXPECT_EQ(mol.valence_hist(KPOS, 3), 1);
}

TEST(KbfToMolecule, FreeValencesComeBackWithTheirPoints) {
  // An editor's substructure CH2 with two free valences, listed under "FV".
  Molecule r;
  MakeRecord(r, "CH2", {{"C", 4, 0, 1}, {"FV", 1, 0, 2}, {"H", 1, 0, 2}}, {{0, 2, 2}}, {});
  ASSERT_EQ(r.init2D(), 1);
  r.atom2D(0).set(100, -200);
  // Each slot gets its own point, slot 0 (1, -1) up to slot 3 (4, -4), so that a swapped or
  // shifted slot shows in both directions.
  for (int k = 0; k < 4; ++k) r.HFV2D(k).set(static_cast<int16_t>(k + 1), static_cast<int16_t>(-k - 1));
  MOLECULE mol;
  ASSERT_TRUE(Konvert_Molecule_to_MOLECULE(r, mol));
  EXPECT_EQ(mol.valenz(KPOS, 1), 2);
  EXPECT_EQ(mol.hanz(KPOS, 1), 2);
  ASSERT_TRUE(mol.with_2d);
  EXPECT_EQ(mol.xy(KPOS, 1, 1), 100);
  EXPECT_EQ(mol.xy(KPOS, 1, 2), -200);
  ASSERT_EQ(mol.h_xy.X1Used(), 4);
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(mol.h_xy(KPOS, k, 1), k);
    EXPECT_EQ(mol.h_xy(KPOS, k, 2), -k);
  }
  // The carbon is counted in entry 4 and its two hydrogens in entry 1. The free valences add
  // nothing to the histogram.
  ASSERT_EQ(mol.valence_hist.x1_used, 4);
  EXPECT_EQ(mol.valence_hist(KPOS, 1), 2);
  EXPECT_EQ(mol.valence_hist(KPOS, 4), 1);

  // Back: the same free valences and the same slot points.
  Molecule back;
  ASSERT_TRUE(Konvert_MOLECULE_to_Molecule(mol, back));
  // The list is rebuilt, not kept: the record had "FV" before "H", the way back puts "H" first and
  // "FV" last.
  ASSERT_EQ(back.typeC(), 3u);
  EXPECT_STREQ(back.atomType(1).name(), "H");
  EXPECT_STREQ(back.atomType(2).name(), "FV");
  EXPECT_EQ(back.atomType(2).count, 2u);
  EXPECT_EQ(back.atom(0).fv, 2);
  EXPECT_EQ(back.freeValC(), 2u);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(back.HFV2D(k).x, r.HFV2D(k).x) << k;
    EXPECT_EQ(back.HFV2D(k).y, r.HFV2D(k).y) << k;
  }
}

TEST(KbfToMolecule, SlotsBeyondTheRecordReadAsOrigin) {
  // "A" of valence 3 with one hydrogen: the molecule counts 1 + 9 points,
  // the record holds 3; the rest are (0, 0).
  Molecule r;
  MakeRecord(r, "", {{"A", 3, 0, 1}, {"H", 1, 0, 1}}, {{0, 1, 2}}, {});
  ASSERT_EQ(r.init2D(), 1);
  for (int k = 0; k < 3; ++k) r.HFV2D(k).set(7, 7);
  MOLECULE mol;
  ASSERT_TRUE(Konvert_Molecule_to_MOLECULE(r, mol));
  ASSERT_EQ(mol.h_xy.X1Used(), 10);
  for (int k = 1; k <= 10; ++k) EXPECT_EQ(mol.h_xy(KPOS, k, 1), k <= 3 ? 7 : 0) << k;
}

// Water with 3D points; returns the molecule's values in point order.
std::vector<int> Water3D(const std::vector<std::vector<float>>& points) {
  Molecule r;
  MakeRecord(r, "water", {{"O", 2, 0, 1}, {"H", 1, 0, 2}}, {{0, 2, 0}}, {});
  EXPECT_EQ(r.init3D(), 1);
  for (size_t p = 0; p < 3; ++p) {
    AtomXYZ& pt = p == 0 ? r.atom3D(0) : r.HFV3D(static_cast<int>(p) - 1);
    pt.set(points[p][0], points[p][1], points[p][2]);
  }
  MOLECULE mol;
  EXPECT_TRUE(Konvert_Molecule_to_MOLECULE(r, mol));
  EXPECT_TRUE(mol.with_3d);
  EXPECT_FALSE(mol.with_2d);
  std::vector<int> out;
  for (int d = 1; d <= 3; ++d) out.push_back(mol.xyz(KPOS, 1, d));
  EXPECT_EQ(mol.h_xyz.X1Used(), 2);
  for (int k = 1; k <= 2; ++k)
    for (int d = 1; d <= 3; ++d) out.push_back(mol.h_xyz(KPOS, k, d));
  return out;
}

TEST(KbfToMolecule, ThreeDPointsShareOneScale) {
  // All values from -1 to 3 onto -5000..5000: 2500 per unit, cut toward zero.
  EXPECT_EQ(Water3D({{-1.0f, 0.0f, 2.0f}, {3.0f, 1.0f, 0.5f}, {0.0001f, 0.25f, -0.0001f}}),
            (std::vector<int>{-5000, -2500, 2500, 5000, 0, -1250, -2499, -1875, -2500}));
  // Coinciding points all become 0.
  EXPECT_EQ(Water3D({{1.5f, 1.5f, 1.5f}, {1.5f, 1.5f, 1.5f}, {1.5f, 1.5f, 1.5f}}), std::vector<int>(9, 0));
  // The bounds start at +-1000000: values all above it keep 1000000 as the low end.
  EXPECT_EQ(Water3D({{2e6f, 2e6f, 2e6f}, {3e6f, 3e6f, 3e6f}, {3e6f, 2e6f, 3e6f}}),
            (std::vector<int>{0, 0, 0, 5000, 5000, 5000, 5000, 0, 5000}));
  // A point that is not a number becomes 0 and leaves the others' scale alone.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Only the coordinate that is not a number becomes 0. The y and z of the same atom are still
  // scaled with the rest, from 0..1 onto -5000..5000.
  EXPECT_EQ(Water3D({{nan, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 1.0f}}),
            (std::vector<int>{0, -5000, 5000, -5000, 5000, -5000, 5000, -5000, 5000}));
}

TEST(KbfToMolecule, EmptyRecord) {
  Molecule r;
  MOLECULE mol;
  // Starts from a filled molecule, so the zeros and the empty name must come from the conversion.
  // An empty record is valid input, not a refusal.
  molecule_test::Build(mol, "old", {{"C", 4}}, {});
  ASSERT_TRUE(Konvert_Molecule_to_MOLECULE(r, mol));
  EXPECT_EQ(mol.atom_anz, 0);
  EXPECT_EQ(mol.h_anz, 0);
  EXPECT_EQ(mol.valence_hist.x1_used, 0);
  EXPECT_STREQ(mol.name.Text(), "");
}

TEST(KbfToMolecule, AReusedMoleculeKeepsNothingOfTheLastOne) {
  MOLECULE mol;
  // The old molecule is larger than the new one, 5 atoms with 16 hydrogens against 3 with 4, and
  // has coordinates and an extra list, so anything left over would stand out.
  molecule_test::Build(mol, "charged", {{"N", 4, 1, true}, {"C", 3}, {"C", 3}, {"C", 3}, {"C", 3}},
                       {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}, {1, 5, 1}});
  molecule_test::SetCoordinates(mol, 2, std::vector<std::vector<int>>(5, {1, 1}),
                                std::vector<std::vector<int>>(16, {2, 2}));
  mol.extra_lists.REALLOC(KPOS, 1, 1);
  mol.extra_lists.X1Used() = 1;
  Molecule r;
  Acetaldehyde(r);
  ASSERT_TRUE(Konvert_Molecule_to_MOLECULE(r, mol));
  MOLECULE want;
  BuildFromRecordView(want, "acetaldehyde", {{"C", 3}, {"C", 1}, {"O", 0}}, {{1, 2, 1}, {2, 3, 2}});
  EXPECT_TRUE(mol == want);
  EXPECT_FALSE(mol.with_2d);
  EXPECT_EQ(mol.xy.X1Used(), 0);
  EXPECT_EQ(mol.h_xy.X1Used(), 0);
}

// Refusals leave the molecule exactly as it was.
struct Refusal {
  const char* what;
  std::function<void(Molecule&)> spoil;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Refusal. It prints the label instead of the bytes of the struct.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.what; }

class KbfToMoleculeRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(KbfToMoleculeRefusal, LeavesTheMoleculeUntouched) {
  MOLECULE mol;
  molecule_test::Build(mol, "ethanol", {{"C", 3}, {"C", 2}, {"O", 1}}, {{1, 2, 1}, {2, 3, 1}});
  molecule_test::SetCoordinates(mol, 2, {{1, 2}, {3, 4}, {5, 6}}, std::vector<std::vector<int>>(6, {7, 8}));
  const MOLECULE before = mol;
  Molecule r;
  Acetaldehyde(r);
  GetParam().spoil(r);
  EXPECT_FALSE(Konvert_Molecule_to_MOLECULE(r, mol));
  EXPECT_TRUE(mol == before);
  EXPECT_STREQ(mol.name.Text(), "ethanol");
  // The 2D data is compared on its own because == does not cover it: the layout tests expect a
  // molecule to equal its earlier copy after new 2D coordinates.
  EXPECT_TRUE(mol.with_2d);
  EXPECT_TRUE(mol.xy == before.xy);
  EXPECT_TRUE(mol.h_xy == before.h_xy);
}

// Each change goes just past a rule of the valid record: with three types the last index is 2, so
// 3 is outside; an oxygen of valence 1 cannot carry its double bond; a carbon of valence 4 cannot
// carry 5 hydrogens. The labels become test names unchanged, so they may hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Spoilt, KbfToMoleculeRefusal,
    ::testing::Values(Refusal{"quadruple_bond", [](Molecule& r) { r.Ctab(0, 1).order = 4; }},
                      Refusal{"type_outside_the_list", [](Molecule& r) { r.atom(2).type = 3; }},
                      Refusal{"type_valence_above_a_byte", [](Molecule& r) { r.atomType(1).valence = 300; }},
                      Refusal{"negative_type_valence", [](Molecule& r) { r.atomType(1).valence = -2; }},
                      Refusal{"more_bond_ends_than_valence", [](Molecule& r) { r.atomType(1).valence = 1; }},
                      Refusal{"more_hydrogens_than_valence", [](Molecule& r) { r.atom(1).h = 5; }},
                      Refusal{"any_atom_with_eleven_hydrogens",
                              [](Molecule& r) {
                                // Under the name "A" the atom counts as valence 10 whatever its
                                // type says, so 11 hydrogens are one too many.
                                r.atomType(1).setName("A");
                                r.atom(2).h = 11;
                              }},
                      Refusal{"more_hydrogens_than_a_kernel_atom_holds",
                              [](Molecule& r) {
                                // Valence 200 still fits a byte, unlike the 300 above, and has
                                // room for 150 hydrogens, so neither of those two rules is broken
                                // here.
                                r.atomType(1).valence = 200;
                                r.atom(2).h = 150;
                              }}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.what); });

TEST(KbfToMolecule, MoreAtomsThanTheKernelCounts) {
  // 300 atoms of 110 hydrogens each: 33300 atoms in all, beyond 16 bits.
  Molecule r;
  // Valence 110 is used up by the 110 hydrogens, so no bonds are needed. The limit is that of a
  // signed 16-bit count, 32767: 33300 is refused, while 290 + 31900 = 32190 still converts.
  std::vector<KbfAtomSpec> atoms(300, KbfAtomSpec{0, 110, 0});
  MakeRecord(r, "", {{"X", 110, 0, 300}, {"H", 1, 0, 33000}}, atoms, {});
  MOLECULE mol;
  EXPECT_FALSE(Konvert_Molecule_to_MOLECULE(r, mol));
  EXPECT_EQ(mol.atom_anz, 0);
  atoms.resize(290);
  MakeRecord(r, "", {{"X", 110, 0, 290}, {"H", 1, 0, 31900}}, atoms, {});
  EXPECT_TRUE(Konvert_Molecule_to_MOLECULE(r, mol));
  EXPECT_EQ(mol.atom_anz, 290 + 31900);
}

}  // namespace
