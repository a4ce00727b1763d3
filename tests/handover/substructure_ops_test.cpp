// Substructure files against generated structures: listing, usability, loading, formulas and occurrences,
// with the isomers of C4H10O from the hand-over as molecules whose alcohols and ethers are known.
#include "handover/substructure_ops.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "handover/handover_fixture.h"
#include "handover/msgeninp.h"
#include "kernel/molecule/molecule.h"
#include "kernel/molecule/molecule_builder.h"
#include "kernel/substructure/substr_inp.h"
#include "spectra/molecule_mm.h"

namespace {

using handover_testing::HandoverTest;
using handover_testing::WriteSubstructure;
using molecule_test::AtomSpec;
using molecule_test::BondSpec;
using substructure_ops::kNoBound;

// Follows the next pointers from the head to the null that ends the list, so an empty list counts
// 0.
template <class T>
int Count(const OrdList<T>& l) {
  int n = 0;
  for (const ListElem<T>* e = l.getHead(); e != nullptr; e = e->next) ++n;
  return n;
}

// A substructure with one atom set around atom 1 that carries `conditions` (the SUB_RES and BRANCHES
// sections, with their keywords).
void WriteWithSet(const std::string& path, const std::string& conditions) {
  // The two atoms form one pair, so ADJLIST has the single entry "1 2", a double bond between C
  // and O. Unlike the files of WriteSubstructure, this one opens with a KARVEN_SUBSTR_FILE line
  // and has an AROMATIC_RING_RESTR section, so the tests load both layouts.
  std::ofstream(path) << "KARVEN_SUBSTR_FILE 401\ncarbonyl\nATOMANZ 2\nATOMLIST\n1 C no NO 4\n1 O no NO 2\nADJLIST\n"
                         "1 2\nTYPE_RESTR 0\nEDGE_RESTR 0\nINTERN_DISTANCES 0\nAROMATIC_RING_RESTR 0\nRING_RESTR 0\n"
                         "SUB_SETS 1\n1 1\nHYBR\n0\nEXT_TYPES\n0\nBOND_VIELF\n0\nBOND_MIN\nBOND_MAX\n"
                      << conditions << "WITH_2D_COORDINATES NO\nCLOSED NO\n";
}

// Each test starts with the same five files in the fragments folder. The listing test counts them,
// so a file added in SetUp changes its expected number and names.
class SubstructureOpsTest : public HandoverTest {
 protected:
  void SetUp() override {
    HandoverTest::SetUp();
    // An ofstream creates no folders, and the writers here don't check their streams. Without this
    // line the files would be missing silently and the tests would fail only later, when loading
    // them.
    std::filesystem::create_directories(ms_paths.fragments_dir);
    // Hydroxyl O-H; ether C-O-C; a methyl group with its three hydrogens; methane, which has no free valence.
    WriteSubstructure(ms_paths.fragments_dir + "hydroxyl.sub", "hydroxyl", {{"O", 2}, {"H", 1}}, {{1, 2}});
    // The adjacency entries run over the pairs (1,2), (1,3), (2,3), so this file gets 1, 0, 1:
    // both carbons are bonded to the oxygen and not to each other.
    WriteSubstructure(ms_paths.fragments_dir + "ether.sub", "ether", {{"C", 4}, {"O", 2}, {"C", 4}}, {{1, 2}, {2, 3}});
    WriteSubstructure(ms_paths.fragments_dir + "nitrogen.sub", "nitrogen", {{"N", 3}, {"C", 4}}, {{1, 2}});
    WriteSubstructure(ms_paths.fragments_dir + "methane.sub", "methane", {{"C", 4}, {"H", 1}, {"H", 1}, {"H", 1}, {"H", 1}},
                      {{1, 2}, {1, 3}, {1, 4}, {1, 5}});
    // This file is the one that nested.sub names in its SUB_RES line. It ends after SUB_SETS,
    // without the coordinate and CLOSED lines that WriteSubstructure adds.
    std::ofstream(ms_paths.fragments_dir + "hydroxyl_nested.sub")
        << "hydroxyl\nATOMANZ 2\nATOMLIST\n1 O no NO 2\n1 H no NO 1\nADJLIST\n1 1\nTYPE_RESTR 0\nEDGE_RESTR 0\n"
           "INTERN_DISTANCES 0\nRING_RESTR 0\nSUB_SETS 0\n";
  }
  // The list keeps its entries sorted, so the order of the names in a call has no influence on the
  // order in which substructures are loaded.
  OrdList<STRING_TG> Names(std::initializer_list<const char*> names) {
    OrdList<STRING_TG> l;
    for (const char* n : names) l.insert(STRING_TG(n));
    return l;
  }
  // Copies the entries into a vector, so that one comparison covers content, order and length
  // together.
  static std::vector<std::string> Texts(const OrdList<STRING_TG>& l) {
    std::vector<std::string> v;
    for (const ListElem<STRING_TG>* e = l.getHead(); e != nullptr; e = e->next) v.emplace_back(e->value.Text());
    return v;
  }
  // The isomers of a formula from the hand-over.
  std::vector<MOLECULE> Isomers(const char* formula) {
    std::vector<MOLECULE> out;
    msgeninp h;
    // An EXPECT and not an ASSERT, since gtest's ASSERT macros can't be used in a function that
    // returns a value. After a failed start next_molecule gives nothing, so the caller sees an
    // empty vector and has to check its size.
    EXPECT_TRUE(h.run(Formula(formula), atoms));
    MOLECULE m;
    while (h.next_molecule(m)) out.push_back(m);
    return out;
  }
};

TEST_F(SubstructureOpsTest, ReadDirListsEveryEntrySortedAndKeepsTheWorkingFolder) {
  const std::filesystem::path before = std::filesystem::current_path();
  // A subfolder is an entry like a file: with the five files of SetUp it makes the six that are
  // expected.
  std::filesystem::create_directory(ms_paths.fragments_dir + "deeper");
  OrdList<STRING_TG> list;
  // An entry left from earlier use. It must be gone from the result, which shows that read_dir
  // empties the list before it fills it.
  list.insert(STRING_TG("stale"));
  EXPECT_EQ(read_dir(STRING_TG(ms_paths.fragments_dir.c_str()), list), 6);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"deeper", "ether.sub", "hydroxyl.sub", "hydroxyl_nested.sub",
                                                   "methane.sub", "nitrogen.sub"}));
  EXPECT_EQ(std::filesystem::current_path(), before);
  // A folder that is not there holds nothing, and is no reason for a warning; a file in its place is.
  EXPECT_EQ(read_dir(STRING_TG((ms_paths.fragments_dir + "none").c_str()), list), 0);
  EXPECT_TRUE(Texts(list).empty());
  // Has to come before the next call, which writes this very message; afterwards the log could no
  // longer show that the absent folder stayed silent.
  EXPECT_EQ(WarningLog().find("Can't change dir("), std::string::npos);
  EXPECT_EQ(read_dir(STRING_TG((ms_paths.fragments_dir + "ether.sub").c_str()), list), 0);
  // The comparison stops at "line:", so the test doesn't depend on the line number that follows in
  // the message.
  EXPECT_NE(WarningLog().find("Can't change dir(substructure_ops.cpp, line:"), std::string::npos);
  EXPECT_EQ(std::filesystem::current_path(), before);
}

TEST_F(SubstructureOpsTest, UsableSubstructures) {
  const std::string f = ms_paths.fragments_dir;
  WriteWithSet(f + "nested.sub", "SUB_RES\n1 " + f + "hydroxyl_nested.sub 1 1 1 1 1 1 1 0 0\nBRANCHES\n0\n");
  struct Case {
    std::string file;
    bool free_valence, admit, usable;
  };
  // Methane and the nested file each appear twice with one flag changed, so the flag alone
  // decides. All four valences of methane's carbon are taken by hydrogens, which matters only when
  // a free valence is asked for. The missing file fails even with the least demanding flags.
  for (const Case& c : {Case{"ether.sub", true, false, true}, Case{"methane.sub", false, false, true},
                        Case{"methane.sub", true, false, false}, Case{"nested.sub", false, true, true},
                        Case{"nested.sub", false, false, false}, Case{"missing.sub", false, true, false}}) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(read_substructure(STRING_TG((f + c.file).c_str()), c.free_valence, c.admit), c.usable);
  }
}

TEST_F(SubstructureOpsTest, ReadSubstructuresLoadsTheUsableOnesInListOrder) {
  const std::string f = ms_paths.fragments_dir;
  WriteWithSet(f + "nested.sub", "SUB_RES\n1 " + f + "hydroxyl_nested.sub 1 1 1 1 1 1 1 0 0\nBRANCHES\n0\n");
  std::vector<SUBSTR_INP> subs;
  // Names that can't be used are dropped without making the call fail. Of the five, methane has no
  // free valence, nested carries a condition and missing has no file, which leaves two.
  EXPECT_TRUE(read_substructures(Names({"methane.sub", "hydroxyl.sub", "nested.sub", "missing.sub", "ether.sub"}), subs));
  ASSERT_EQ(subs.size(), 2u);
  // The loaded name is the list entry with its extension, not the "ether" that stands in the first
  // line of the file.
  EXPECT_STREQ(subs[0].name.Text(), "ether.sub");
  EXPECT_EQ(subs[0].AtomCount(), 3);
  EXPECT_STREQ(subs[1].name.Text(), "hydroxyl.sub");
  EXPECT_EQ(subs[1].AtomCount(), 2);
}

TEST_F(SubstructureOpsTest, CheckEmbeddingsCountsAgainstTheBounds) {
  MOLECULE ethanol, ether;
  // The number beside each element is its hydrogen count, and a bond is atom, atom, order.
  // Hydrogens are thus not atoms of their own in the list, although the hydroxyl pattern names one
  // explicitly.
  molecule_test::Build(ethanol, "ethanol", {{"C", 3}, {"C", 2}, {"O", 1}}, {{1, 2, 1}, {2, 3, 1}});
  molecule_test::Build(ether, "dimethyl ether", {{"C", 3}, {"O", 0}, {"C", 3}}, {{1, 2, 1}, {2, 3, 1}});
  SUBSTR_INP hydroxyl;
  // Lese_SUBSTR takes the admitted kind through this variable and leaves the kind it found in it,
  // so it is set afresh for each file.
  int8_t kind = kSubstrFileAny;
  ASSERT_TRUE(Lese_SUBSTR(hydroxyl, STRING_TG((ms_paths.fragments_dir + "hydroxyl.sub").c_str()), kind, 1, -1));
  // Ethanol has exactly one hydroxyl group.
  EXPECT_TRUE(check_embeddings(ethanol, hydroxyl, 1, kNoBound));
  EXPECT_FALSE(check_embeddings(ethanol, hydroxyl, 2, kNoBound));
  EXPECT_TRUE(check_embeddings(ethanol, hydroxyl, 1, 1));
  EXPECT_FALSE(check_embeddings(ethanol, hydroxyl, 0, 0));
  EXPECT_FALSE(check_embeddings(ether, hydroxyl, 1, kNoBound));
  // Bounds of 0 to 0 demand absence: the ether passes with no hydroxyl group, while ethanol fails
  // the same bounds above with its one.
  EXPECT_TRUE(check_embeddings(ether, hydroxyl, 0, 0));
}

// Patterns with hydrogens: every embedding counts once, however many
// hydrogen choices it stands for. The counts are the heavy atoms that can
// host the pattern (carbons with a hydrogen, with three, hydroxyl oxygens).
TEST_F(SubstructureOpsTest, CheckEmbeddingsCountsEmbeddingsNotHydrogenChoices) {
  WriteSubstructure(ms_paths.fragments_dir + "ch.sub", "ch", {{"C", 4}, {"H", 1}}, {{1, 2}});
  WriteSubstructure(ms_paths.fragments_dir + "methyl.sub", "methyl", {{"C", 4}, {"H", 1}, {"H", 1}, {"H", 1}},
                    {{1, 2}, {1, 3}, {1, 4}});
  struct Molecule {
    const char* name;
    std::vector<AtomSpec> atoms;
    std::vector<BondSpec> bonds;
  };
  const std::vector<Molecule> molecules = {
      {"methane", {{"C", 4}}, {}},
      {"ethane", {{"C", 3}, {"C", 3}}, {{1, 2, 1}}},
      {"ethanol", {{"C", 3}, {"C", 2}, {"O", 1}}, {{1, 2, 1}, {2, 3, 1}}},
      {"isobutane", {{"C", 3}, {"C", 1}, {"C", 3}, {"C", 3}}, {{1, 2, 1}, {2, 3, 1}, {2, 4, 1}}},
      {"neopentane", {{"C", 0}, {"C", 3}, {"C", 3}, {"C", 3}, {"C", 3}}, {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}, {1, 5, 1}}},
  };
  struct Case {
    const char* molecule;
    const char* file;
    int64_t embeddings;
  };
  // Methane has four ways to pick three of its hydrogens for the methyl pattern, yet counts 1.
  // Isobutane's middle carbon has one hydrogen, so it hosts ch but not methyl: 4 and 3.
  // Neopentane's centre has none and hosts neither, which leaves its four outer carbons for both
  // patterns.
  const std::vector<Case> cases = {
      {"methane", "ch.sub", 1},      {"methane", "methyl.sub", 1}, {"methane", "methane.sub", 1},
      {"ethane", "ch.sub", 2},       {"ethane", "methyl.sub", 2},  {"ethanol", "ch.sub", 2},
      {"ethanol", "methyl.sub", 1},  {"ethanol", "hydroxyl.sub", 1}, {"isobutane", "ch.sub", 4},
      {"isobutane", "methyl.sub", 3}, {"neopentane", "ch.sub", 4},  {"neopentane", "methyl.sub", 4},
  };
  // The pairs lie below, on and above the counts 1 to 4. A count of 4, for example, passes 1 and 2
  // without upper bound, 3 to 4 and 4 to 4, and fails 0 to 0, 1 to 1, 2 to 3 and 5 upwards.
  const std::vector<std::pair<int32_t, int32_t>> bounds = {{0, 0}, {1, 1}, {1, kNoBound}, {2, kNoBound}, {2, 3},
                                                           {3, 4},  {4, 4}, {5, kNoBound}};
  for (const Case& c : cases) {
    MOLECULE mol;
    // A case refers to its molecule by name; a name that is not in the table would leave mol
    // unbuilt.
    for (const Molecule& m : molecules)
      if (std::string(m.name) == c.molecule) molecule_test::Build(mol, m.name, m.atoms, m.bonds);
    SUBSTR_INP sub;
    int8_t kind = kSubstrFileAny;
    ASSERT_TRUE(Lese_SUBSTR(sub, STRING_TG((ms_paths.fragments_dir + c.file).c_str()), kind, 1, -1)) << c.file;
    for (const auto& [lo, hi] : bounds) {
      // kNoBound is a marker for an open upper end, so it is tested before the count is compared
      // with hi.
      const bool within = lo <= c.embeddings && (hi == kNoBound || c.embeddings <= hi);
      EXPECT_EQ(check_embeddings(mol, sub, lo, hi), within)
          << c.molecule << " " << c.file << " (" << lo << "," << hi << ")";
    }
  }
}

TEST_F(SubstructureOpsTest, FormulasOfSubstructureAndMolecule) {
  SUBSTR_INP s;
  // The record is filled by hand instead of from a file. ReAlloc makes the room, and the used
  // counts are set separately to say how many entries hold. Each of the three atoms gets a list of
  // one name.
  s.atoms.ReAlloc(KPOS, 3);
  s.atoms.X1Used() = 3;
  const char* names[] = {"C", "N", "A"};
  for (int i = 1; i <= 3; ++i) {
    s.atoms.ReAlloc(KPOS, i, 1);
    s.atoms.X2Used(KPOS, i) = 1;
    s.atoms(KPOS, i, 1).name = names[i - 1];
  }
  // One branch condition by names on the set of atom 1: two oxygens (and a nitrogen, already there).
  s.branches.ReAlloc(KPOS, 1);
  s.branches.X1Used() = 1;
  s.branches.ReAlloc(KPOS, 1, 1);
  s.branches.X2Used(KPOS, 1) = 1;
  SUBF_INP& b = s.branches(KPOS, 1, 1);
  // Selects the condition by names, in which namen and na_anz are parallel: entry i asks for
  // na_anz(i) atoms of the name namen(i).
  b.name_flag = true;
  b.namen.ReAlloc(KPOS, 3);
  b.na_anz.ReAlloc(KPOS, 3);
  b.namen.x1_used = b.na_anz.x1_used = 3;
  b.namen(KPOS, 1) = "O";
  b.na_anz(KPOS, 1) = 2;
  b.namen(KPOS, 2) = "N";
  b.na_anz(KPOS, 2) = 1;
  b.namen(KPOS, 3) = "A";
  b.na_anz(KPOS, 3) = 5;
  EmpForm q(atoms);
  EXPECT_TRUE(substructure_formula(s, q));
  // The atoms give C and N, the branch condition adds two O. Its single N is covered by the N
  // among the atoms and is not added again, and "A" stands for no element, so neither the atom nor
  // the count of 5 contributes.
  EXPECT_EQ(q.ToString(), "C1N1O2");

  MOLECULE ethanol;
  molecule_test::Build(ethanol, "ethanol", {{"C", 3}, {"C", 2}, {"O", 1}}, {{1, 2, 1}, {2, 3, 1}});
  EmpForm m(atoms);
  EXPECT_TRUE(molecule_formula(ethanol, m));
  EXPECT_EQ(m.ToString(), "C2H6O1");
  // Whole-number masses: 2 * 12 + 6 * 1 + 16 = 46.
  EXPECT_EQ(m.mass, 46);
}

// Of the seven C4H10O isomers, four are alcohols and three ethers; none holds nitrogen.
TEST_F(SubstructureOpsTest, MatchSortsTheIsomersOfButanolIntoAlcoholsAndEthers) {
  std::vector<SUBSTR_INP> subs;
  ASSERT_TRUE(read_substructures(Names({"hydroxyl.sub", "ether.sub", "nitrogen.sub"}), subs));
  ASSERT_EQ(subs.size(), 3u);  // ether, hydroxyl, nitrogen
  const std::vector<MOLECULE> isomers = Isomers("C4H10O");
  ASSERT_EQ(isomers.size(), 7u);
  int alcohols = 0, ethers = 0;
  for (const MOLECULE& m : isomers) {
    MOLECULE_MM t;
    t.SetMolecule(m);
    // The flags 7 ask for bits, formulas and names at once; the test below separates 1, the bits,
    // from 6, the two lists.
    ASSERT_TRUE(match_substructures(t, subs, atoms, 7));
    // Bit i belongs to the i-th loaded substructure, counted from 1, so the sorted order of the
    // file names fixes which bit means what.
    const bool ether = t.substructureBits(KPOS, 1), alcohol = t.substructureBits(KPOS, 2);
    EXPECT_NE(ether, alcohol);
    EXPECT_FALSE(t.substructureBits(KPOS, 3));
    ethers += ether;
    alcohols += alcohol;
    // One formula and one name per substructure found.
    ASSERT_EQ(Count(t.fragmentFormulas), 1);
    ASSERT_EQ(Count(t.substructureNames), 1);
    // The formula covers the pattern's own atoms only. Free valences are not filled with
    // hydrogens, so the ether gives C2O1 and not C2H6O1.
    EXPECT_EQ(t.fragmentFormulas.getHead()->value.ToString(), alcohol ? "H1O1" : "C2O1");
    EXPECT_STREQ(t.substructureNames.getHead()->value.Text(), alcohol ? "hydroxyl.sub" : "ether.sub");
  }
  EXPECT_EQ(alcohols, 4);
  EXPECT_EQ(ethers, 3);
}

TEST_F(SubstructureOpsTest, MatchWithoutTheBitFlagLeavesTheBits) {
  std::vector<SUBSTR_INP> subs;
  ASSERT_TRUE(read_substructures(Names({"hydroxyl.sub"}), subs));
  MOLECULE ethanol;
  molecule_test::Build(ethanol, "ethanol", {{"C", 3}, {"C", 2}, {"O", 1}}, {{1, 2, 1}, {2, 3, 1}});
  MOLECULE_MM t;
  t.SetMolecule(ethanol);
  t.substructureBits.ReAlloc(KPOS, 4);
  // A mark at a position no loaded substructure has. It must survive a call without flag 1, and
  // bit 1 must stay clear although the hydroxyl group is found.
  t.substructureBits.Set(KPOS, 3);
  ASSERT_TRUE(match_substructures(t, subs, atoms, 6));
  EXPECT_FALSE(t.substructureBits(KPOS, 1));
  EXPECT_TRUE(t.substructureBits(KPOS, 3));
  EXPECT_EQ(Count(t.fragmentFormulas), 1);
  EXPECT_EQ(Count(t.substructureNames), 1);
  // Flag 1 alone: bits sized to the substructures and set, formulas and names emptied.
  ASSERT_TRUE(match_substructures(t, subs, atoms, 1));
  EXPECT_TRUE(t.substructureBits(KPOS, 1));
  // The mark set by hand is gone, so flag 1 rebuilds the bits instead of adding to the old ones.
  EXPECT_FALSE(t.substructureBits(KPOS, 3));
  EXPECT_EQ(Count(t.fragmentFormulas), 0);
  EXPECT_EQ(Count(t.substructureNames), 0);
}

}  // namespace
