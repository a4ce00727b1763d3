// Kernel molecule into KBF record.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "convert_test_util.h"
#include "kbf/kbf_molecule.h"
#include "kernel/convert/kbf_convert.h"
#include "kernel/molecule/molecule.h"
#include "kernel/molecule/molecule_builder.h"

namespace {

using molecule_test::Build;
using molecule_test::SetCoordinates;

// Checks Konvert_MOLECULE_to_Molecule: a kernel molecule is built, changed where the builder
// cannot express the case, converted, and the record read back through ExpectType and ExpectAtom.
// The types expected are one per name and total valence in order of first use, then "H", then
// "FV", the last two only where hydrogens or open valences exist. Rows of the kernel's hydrogen
// tables become the record's slot points in the same order. The refusal cases convert a spoilt
// butane into a record that already holds ethanol and expect false and an unchanged record.
void ExpectType(const Molecule& r, int t, const char* name, int valence, unsigned count) {
  SCOPED_TRACE(std::string("type ") + std::to_string(t));
  EXPECT_STREQ(r.atomType(t).name(), name);
  EXPECT_EQ(r.atomType(t).valence, valence);
  EXPECT_EQ(r.atomType(t).bracket, 0u);
  EXPECT_EQ(r.atomType(t).count, count);
}

// `i` and `type` are zero-based, so atom 1 of the kernel molecule is checked as 0. The trace names
// the atom in a failure, which otherwise would show only a line of this helper.
void ExpectAtom(const Molecule& r, int i, int type, int h, int fv) {
  SCOPED_TRACE(std::string("atom ") + std::to_string(i));
  EXPECT_EQ(r.atom(i).type, type);
  EXPECT_EQ(r.atom(i).h, h);
  EXPECT_EQ(r.atom(i).fv, fv);
}

// Has 3 + 2 + 1 = 6 hydrogens, so the coordinate tables that go with it need three atom rows and
// six hydrogen rows.
void Ethanol(MOLECULE& mol) { Build(mol, "ethanol", {{"C", 3}, {"C", 2}, {"O", 1}}, {{1, 2, 1}, {2, 3, 1}}); }

TEST(MoleculeToKbf, Methane) {
  MOLECULE mol;
  Build(mol, "methane", {{"C", 4}}, {});
  Molecule r;
  ASSERT_TRUE(Konvert_MOLECULE_to_Molecule(mol, r));
  ASSERT_EQ(r.typeC(), 2u);
  ExpectType(r, 0, "C", 4, 1);
  // Hydrogens get a type row with their total but no atoms, so the record has two types and a
  // single atom.
  ExpectType(r, 1, "H", 1, 4);
  ASSERT_EQ(r.atomC(), 1u);
  ExpectAtom(r, 0, 0, 4, 0);
  EXPECT_EQ(r.hydrogenC(), 4u);
  EXPECT_EQ(r.freeValC(), 0u);
  // The conversion sets this energy itself. -1 is exact in a float, so comparing with == is sound.
  EXPECT_EQ(r.getEnergy(), -1.0f);
  EXPECT_STREQ(r.molName(), "methane");
  EXPECT_FALSE(r.has2D());
  EXPECT_FALSE(r.has3D());
}

TEST(MoleculeToKbf, OneTypePerNameAndTotalValence) {
  // Acetic acid and a hydronium ion: the carbonyl and the hydroxy oxygen
  // share "O" of valence 2 whatever their hydrogens; the charged oxygen of
  // valence 3 has a type of its own; both carbons are "C" of valence 4. The
  // charge has no place in the record.
  MOLECULE mol;
  Build(mol, "acetic acid", {{"C", 3}, {"C", 0}, {"O", 0}, {"O", 1}, {"O", 3, 1}}, {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}});
  Molecule r;
  ASSERT_TRUE(Konvert_MOLECULE_to_Molecule(mol, r));
  // Total valence is bond orders plus hydrogens. The carbons give 1 + 3 and 1 + 2 + 1, both 4; the
  // oxygens give 2 + 0, 1 + 1 and 0 + 3, which makes two oxygen types. With "H" that is four, and
  // its count is 3 + 1 + 3 = 7.
  ASSERT_EQ(r.typeC(), 4u);
  ExpectType(r, 0, "C", 4, 2);
  ExpectType(r, 1, "O", 2, 2);
  ExpectType(r, 2, "O", 3, 1);
  ExpectType(r, 3, "H", 1, 7);
  ASSERT_EQ(r.atomC(), 5u);
  ExpectAtom(r, 0, 0, 3, 0);
  ExpectAtom(r, 1, 0, 0, 0);
  ExpectAtom(r, 2, 1, 0, 0);
  ExpectAtom(r, 3, 1, 1, 0);
  ExpectAtom(r, 4, 2, 3, 0);
  const int bonded[][3] = {{0, 1, 1}, {1, 2, 2}, {1, 3, 1}};
  for (int i = 0; i < 5; ++i) {
    for (int j = i + 1; j < 5; ++j) {
      // Of the ten pairs three are bonded; the other seven must read 0. Both index orders are
      // read, since the bond table has to answer the same for either.
      unsigned want = 0;
      for (const auto& b : bonded)
        if (b[0] == i && b[1] == j) want = static_cast<unsigned>(b[2]);
      EXPECT_EQ(r.Ctab(i, j).order, want) << i << "-" << j;
      EXPECT_EQ(r.Ctab(j, i).order, want) << j << "-" << i;
    }
  }
}

TEST(MoleculeToKbf, EthanolPointsAreNumberedByHeavyAtom) {
  // The rows of the hydrogen table become the slots in order: the first
  // carbon's three hydrogens, the second carbon's two, the oxygen's one.
  MOLECULE mol;
  Ethanol(mol);
  SetCoordinates(mol, 2, {{10, 11}, {20, 21}, {30, 31}},
                 {{101, 102}, {103, 104}, {105, 106}, {201, 202}, {203, 204}, {301, 302}});
  // Adds 3D points to the 2D ones; the record must hold both sets. The values arrive unscaled as
  // floats, unlike the way from record to kernel, and -32768, the lowest 16-bit value, is still
  // exact.
  SetCoordinates(mol, 3, {{-1, -2, -3}, {-4, -5, -6}, {-7, -8, -9}},
                 {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, -32768}});
  Molecule r;
  ASSERT_TRUE(Konvert_MOLECULE_to_Molecule(mol, r));
  ExpectAtom(r, 0, 0, 3, 0);
  ExpectAtom(r, 1, 0, 2, 0);
  ExpectAtom(r, 2, 1, 1, 0);
  EXPECT_EQ(r.Ctab(0, 1).order, 1u);
  EXPECT_EQ(r.Ctab(1, 2).order, 1u);
  EXPECT_EQ(r.Ctab(0, 2).order, 0u);
  ASSERT_TRUE(r.has2D());
  ASSERT_TRUE(r.has3D());
  const int atom_xy[3][2] = {{10, 11}, {20, 21}, {30, 31}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(r.atom2D(i).x, atom_xy[i][0]);
    EXPECT_EQ(r.atom2D(i).y, atom_xy[i][1]);
  }
  const int slot_xy[6][2] = {{101, 102}, {103, 104}, {105, 106}, {201, 202}, {203, 204}, {301, 302}};
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(r.HFV2D(k).x, slot_xy[k][0]) << k;
    EXPECT_EQ(r.HFV2D(k).y, slot_xy[k][1]) << k;
    EXPECT_EQ(r.HFV3D(k).x, static_cast<float>(k + 1)) << k;
  }
  EXPECT_EQ(r.atom3D(2).z, -9.0f);
  EXPECT_EQ(r.HFV3D(5).z, -32768.0f);
}

TEST(MoleculeToKbf, OpenValencesBecomeFreeValencesAfterTheHydrogens) {
  // CH2(-)-O(-): each atom keeps one bond end open; "FV" after "H" counts them.
  MOLECULE mol;
  Build(mol, "fragment", {{"C", 2}, {"O", 0}}, {{1, 2, 1}});
  // The builder counts the one bond, so raising `valenz` to 2 leaves 2 - 1 = 1 valence open on
  // each atom. The total valences become 2 + 2 = 4 for the carbon and 0 + 2 = 2 for the oxygen.
  mol.valenz(KPOS, 1) = 2;
  mol.valenz(KPOS, 2) = 2;
  SetCoordinates(mol, 2, {{0, 0}, {10, 0}}, {{1, 1}, {2, 2}, {3, 3}, {4, 4}});
  Molecule r;
  ASSERT_TRUE(Konvert_MOLECULE_to_Molecule(mol, r));
  ASSERT_EQ(r.typeC(), 4u);
  ExpectType(r, 0, "C", 4, 1);
  ExpectType(r, 1, "O", 2, 1);
  ExpectType(r, 2, "H", 1, 2);
  ExpectType(r, 3, "FV", 1, 2);
  ExpectAtom(r, 0, 0, 2, 1);
  ExpectAtom(r, 1, 1, 0, 1);
  EXPECT_EQ(r.hydrogenC(), 2u);
  EXPECT_EQ(r.freeValC(), 2u);
  // Four slots, two hydrogens plus two free valences, take the four table rows in order.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(r.HFV2D(k).x, k + 1) << k;
}

TEST(MoleculeToKbf, NamesAreCutToTheirFields) {
  MOLECULE mol;
  Build(mol, "a molecule name of 30 letters", {{"Abcdefghijklmnopq", 1}, {"C", 3}}, {{1, 2, 1}});
  Molecule r;
  ASSERT_TRUE(Konvert_MOLECULE_to_Molecule(mol, r));
  // The molecule name keeps its first 20 characters and the type name its first 15, here out of
  // 17. Too long a name is cut, not refused.
  EXPECT_STREQ(r.molName(), "a molecule name of 3");
  EXPECT_STREQ(r.atomType(0).name(), "Abcdefghijklmno");
}

// Atoms 1..n named "T<k>" so that every atom is a type of its own.
void ManyTypes(MOLECULE& mol, int n) {
  std::vector<molecule_test::AtomSpec> atoms;
  // No hydrogens and no bonds, so neither "H" nor "FV" joins the list and the record has exactly n
  // types.
  for (int k = 1; k <= n; ++k) atoms.push_back({"T" + std::to_string(k), 0});
  Build(mol, "types", atoms, {});
}

TEST(MoleculeToKbf, AtomsReferToAtMost256Types) {
  MOLECULE mol;
  ManyTypes(mol, 256);
  Molecule r;
  ASSERT_TRUE(Konvert_MOLECULE_to_Molecule(mol, r));
  EXPECT_EQ(r.typeC(), 256u);
  // Type indices run from 0 to 255. A 257th type would need index 256, and the conversion refuses
  // the molecule instead of merging or dropping types.
  EXPECT_EQ(r.atom(255).type, 255);
  ManyTypes(mol, 257);
  EXPECT_FALSE(Konvert_MOLECULE_to_Molecule(mol, r));
}

TEST(MoleculeToKbf, AReusedRecordKeepsNothingOfTheLastMolecule) {
  MOLECULE first;
  Ethanol(first);
  SetCoordinates(first, 2, {{1, 1}, {2, 2}, {3, 3}}, std::vector<std::vector<int>>(6, {9, 9}));
  Molecule r;
  ASSERT_TRUE(Konvert_MOLECULE_to_Molecule(first, r));
  // Same number of atoms and points, another molecule without coordinates.
  MOLECULE second;
  // A ring of three with two hydrogens on each atom: three atoms and six slots as in ethanol, so
  // sizes alone cannot give leftovers away. The bond between atoms 0 and 2 is one that ethanol
  // lacks.
  Build(second, "", {{"N", 2}, {"N", 2}, {"C", 2}}, {{1, 2, 1}, {1, 3, 1}, {2, 3, 1}});
  ASSERT_TRUE(Konvert_MOLECULE_to_Molecule(second, r));
  EXPECT_FALSE(r.has2D());
  EXPECT_STREQ(r.molName(), "");
  EXPECT_EQ(r.Ctab(0, 2).order, 1u);
  // Both nitrogens have two bonds and two hydrogens, valence 4, and share a type.
  ExpectType(r, 0, "N", 4, 2);
  // And with coordinates again: points not in the tables stay (0, 0).
  SetCoordinates(second, 2, {{5, 5}, {6, 6}, {7, 7}}, {{8, 8}});
  ASSERT_TRUE(Konvert_MOLECULE_to_Molecule(second, r));
  // One hydrogen row is given for six slots. The short table is accepted: slot 0 takes it and the
  // slots after it read as zero.
  EXPECT_EQ(r.HFV2D(0).x, 8);
  EXPECT_EQ(r.HFV2D(1).x, 0);
  EXPECT_EQ(r.HFV2D(5).y, 0);
}

// Refusals: the record must stay exactly as the last conversion left it.
struct KbfRefusal {
  // Also the source of the test name; the spaces allowed here are replaced when the suite is set
  // up.
  const char* what;
  std::function<void(MOLECULE&)> spoil;
};

void PrintTo(const KbfRefusal& r, std::ostream* os) { *os << r.what; }

class MoleculeToKbfRefusal : public ::testing::TestWithParam<KbfRefusal> {};

TEST_P(MoleculeToKbfRefusal, LeavesTheRecordUntouched) {
  MOLECULE before;
  Ethanol(before);
  SetCoordinates(before, 2, {{1, 2}, {3, 4}, {5, 6}}, {{7, 8}, {9, 10}, {11, 12}, {13, 14}, {15, 16}, {17, 18}});
  Molecule r;
  ASSERT_TRUE(Konvert_MOLECULE_to_Molecule(before, r));
  // A copy taken before the failing call. Butane with its 4 atoms and 10 hydrogens differs from
  // ethanol in atoms, hydrogens, name and points, so a record written even partly before the
  // refusal would no longer match.
  const Molecule snapshot(r);

  // Butane with coordinates, spoilt one way.
  MOLECULE mol;
  Build(mol, "butane", {{"C", 3}, {"C", 2}, {"C", 2}, {"C", 3}}, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}});
  SetCoordinates(mol, 2, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, std::vector<std::vector<int>>(10, {4, 4}));
  GetParam().spoil(mol);
  EXPECT_FALSE(Konvert_MOLECULE_to_Molecule(mol, r));
  convert_test::ExpectSameRecord(r, snapshot);
}

// Each bond stands once, in the row of its lower atom, so a neighbour of 1 in row 2 is refused, as
// is a neighbour of 5 among four atoms. The last carbon has one bond end, more than a `valenz` of
// 0 allows.
INSTANTIATE_TEST_SUITE_P(
    Spoilt, MoleculeToKbfRefusal,
    ::testing::Values(KbfRefusal{"quadruple bond",
                              [](MOLECULE& m) {
                                // This is the bond between atoms 2 and 3. Both `valenz` values go
                                // up to 1 + 4 = 5 so that the bond sums still agree and the order
                                // 4 itself is what has to be refused.
                                m.mult(KPOS, 2, 1) = 4;
                                m.valenz(KPOS, 2) = 5;
                                m.valenz(KPOS, 3) = 5;
                              }},
                      KbfRefusal{"aromatic mark", [](MOLECULE& m) { m.mult(KPOS, 1, 1) = 7; }},
                      KbfRefusal{"negative multiplicity", [](MOLECULE& m) { m.mult(KPOS, 1, 1) = -1; }},
                      KbfRefusal{"neighbour below its row", [](MOLECULE& m) { m.nb(KPOS, 2, 1) = 1; }},
                      KbfRefusal{"neighbour outside", [](MOLECULE& m) { m.nb(KPOS, 3, 1) = 5; }},
                      KbfRefusal{"pair bonded twice",
                              [](MOLECULE& m) {
                                // Row 1 gets a second entry for neighbour 2. The valences rise by
                                // one with it, from 1 to 2 and from 2 to 3, so the bond sums do
                                // not give the duplicate away.
                                m.nb.X2Used(KPOS, 1) = 2;
                                m.mult.X2Used(KPOS, 1) = 2;
                                m.nb(KPOS, 1, 2) = 2;
                                m.mult(KPOS, 1, 2) = 1;
                                m.valenz(KPOS, 1) = 2;
                                m.valenz(KPOS, 2) = 3;
                              }},
                      KbfRefusal{"more bond ends than valence", [](MOLECULE& m) { m.valenz(KPOS, 4) = 0; }},
                      KbfRefusal{"negative hydrogens", [](MOLECULE& m) { m.hanz(KPOS, 1) = -1; }},
                      KbfRefusal{"hydrogen total disagrees",
                              [](MOLECULE& m) {
                                // 13 - 9 still leaves four heavy atoms, but their hydrogens add up
                                // to 10, not 9.
                                m.atom_anz = 13;
                                m.h_anz = 9;
                              }},
                      KbfRefusal{"more hydrogens than atoms",
                              [](MOLECULE& m) {
                                // The number of heavy atoms is the difference of the two, here 2 -
                                // 3 = -1.
                                m.atom_anz = 2;
                                m.h_anz = 3;
                              }}),
    [](const ::testing::TestParamInfo<KbfRefusal>& info) {
      // GoogleTest accepts only letters, digits and underscores in a parameter name and needs each
      // name once, so two labels must not differ merely by a space against an underscore.
      std::string s = info.param.what;
      for (char& c : s)
        if (c == ' ') c = '_';
      return s;
    });

}  // namespace
