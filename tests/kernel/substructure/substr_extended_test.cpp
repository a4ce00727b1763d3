// The extended sections of substructure files: every section of a version-401
// file with a nested file and branches, version 400, and several substructures
// in one stream.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/substructure/substr_inp.h"
#include "kernel/substructure/substr_text.h"
#include "support/temp_dir_test.h"

namespace {

namespace fs = std::filesystem;
using substr_test::NoConditions;
using substr_test::ThreeAtoms;

const std::string kData = KARVEN_TEST_DATA;

class SubstrExtendedTest : public testing_support::TempDirTest {
 protected:
  // Copies the used part of row i, counted from 1, into a plain vector so that a whole row
  // compares in one step. The bound is the used count, not the capacity, and an unused row gives
  // an empty vector.
  static std::vector<int> Row(const VEK_2D<int16_t>& v, int i) {
    std::vector<int> r;
    for (int k = 1; k <= v.X2Used(KPOS, i); ++k) r.push_back(v(KPOS, i, k));
    return r;
  }
  static std::vector<int> Bits(const BITVEK& b) { return {b(KPOS, 1), b(KPOS, 2), b(KPOS, 3)}; }

  // Shared by the tests that load the ester by different routes and by those of its copies, so it
  // checks only what has to be equal on all of them. The counts are asserted before the elements
  // they cover are indexed. A failed ASSERT leaves this function only; the calling test carries
  // on.
  static void ExpectEster(const SUBSTR_INP& s) {
    EXPECT_EQ(s.name, "ester");
    ASSERT_EQ(s.AtomCount(), 4);
    // Base conditions.
    ASSERT_EQ(s.typ_sets.X1Used(), 1);
    EXPECT_EQ(Row(s.typ_sets, 1), (std::vector<int>{1, 4}));
    EXPECT_EQ(s.typ_types(KPOS, 1, 2).name, "N");
    EXPECT_EQ(s.typ_min(KPOS, 1), 1);
    EXPECT_EQ(s.typ_max(KPOS, 1), 2);
    ASSERT_EQ(s.edge_sets.X1Used(), 1);
    EXPECT_EQ(s.edge_sets(KPOS, 1, 2).x, 1);
    EXPECT_EQ(s.edge_sets(KPOS, 1, 2).y, 3);
    EXPECT_EQ(s.edge2_max(KPOS, 1), 1);
    // Distances, rings, sets.
    ASSERT_EQ(s.dist_sets_x.X1Used(), 1);
    EXPECT_EQ(Row(s.dist_sets_y, 1), std::vector<int>{4});
    EXPECT_EQ(s.dist_min(KPOS, 1), 2);
    EXPECT_EQ(s.dist_max(KPOS, 1), 4);
    ASSERT_EQ(s.aromatic_ring_sets.X1Used(), 1);
    EXPECT_EQ(Row(s.aromatic_ring_sets, 1), (std::vector<int>{1, 4}));
    ASSERT_EQ(s.ring_sets.X1Used(), 1);
    EXPECT_EQ(s.on_ring(KPOS, 1), 0);
    // 0 is a definite answer here, unlike the 2 that stands for "any" in the nested pattern below
    // and in files of version 400.
    EXPECT_EQ(s.on_ring_arom_flag(KPOS, 1), 0);
    EXPECT_EQ(s.ring_l_min(KPOS, 1), 3);
    EXPECT_EQ(s.ring_l_max(KPOS, 1), 6);
    ASSERT_EQ(s.sub_sets.X1Used(), 2);
    EXPECT_EQ(Row(s.sub_sets, 2), (std::vector<int>{3, 4}));
    // Per set: set 1 has every condition, set 2 none.
    ASSERT_EQ(s.hybr.X2Used(KPOS, 1), 1);
    EXPECT_EQ(s.hybr.X2Used(KPOS, 2), 0);
    EXPECT_EQ(s.hybr(KPOS, 1, 1).X2Used(KPOS, 1), 3);
    EXPECT_EQ(s.hybr(KPOS, 1, 1)(KPOS, 1, 3), 2);
    EXPECT_EQ(s.hybr_min(KPOS, 1, 1), 1);
    EXPECT_EQ(s.hybr_max(KPOS, 1, 1), 1);
    // The limits are kept in tables parallel to the conditions, so a set without conditions must
    // have empty rows in these as well.
    EXPECT_EQ(s.hybr_min.X2Used(KPOS, 2), 0);
    ASSERT_EQ(s.ext_types.X2Used(KPOS, 1), 1);
    EXPECT_EQ(s.ext_types.X2Used(KPOS, 2), 0);
    EXPECT_EQ(s.ext_types(KPOS, 1, 1)(KPOS, 1).h_count, 3);
    // An outer type condition can come without a hybridisation: this table is empty although its
    // neighbour ext_types has an entry at the same place.
    EXPECT_EQ(s.ext_hybr(KPOS, 1, 1).X1Used(), 0);
    EXPECT_EQ(s.dock_types(KPOS, 1, 1)(KPOS, 1).name, "O");
    EXPECT_EQ(s.dock_hybr(KPOS, 1, 1)(KPOS, 1, 2), 1);
    EXPECT_EQ(Bits(s.ext_bonds(KPOS, 1, 1)), (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(s.ext_dist_min(KPOS, 1, 1), 1);
    EXPECT_EQ(s.ext_dist_max(KPOS, 1, 1), 2);
    EXPECT_EQ(s.ext_anz_min(KPOS, 1, 1), 0);
    EXPECT_EQ(s.ext_anz_max(KPOS, 1, 1), 3);
    EXPECT_EQ(s.ext_dist_min.X2Used(KPOS, 2), 0);
    ASSERT_EQ(s.bond_vielf.X2Used(KPOS, 1), 1);
    EXPECT_EQ(Bits(s.bond_vielf(KPOS, 1, 1)), (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(s.bond_min(KPOS, 1, 1), 1);
    EXPECT_EQ(s.bond_max(KPOS, 1, 1), 2);
    // The nested file, named with '\'.
    ASSERT_EQ(s.sub_res_data.X1Used(), 2);
    ASSERT_EQ(s.sub_res_data.X2Used(KPOS, 1), 1);
    EXPECT_EQ(s.sub_res_data.X2Used(KPOS, 2), 0);
    // The nested pattern is a full record with its own rings and atom sets, held inside s. The
    // reference is good only as long as s keeps its contents.
    const SUBSTR_DATA& nested = s.sub_res_data(KPOS, 1, 1);
    EXPECT_EQ(nested.name, "methyl");
    EXPECT_EQ(nested.AtomCount(), 1);
    EXPECT_EQ(nested.on_ring_arom_flag(KPOS, 1), 2);
    EXPECT_EQ(nested.ring_l_max(KPOS, 1), 8);
    EXPECT_EQ(nested.sub_sets.X1Used(), 1);
    // Only the bare file name is checked here. The path depends on how the ester was loaded, so
    // the test that reads from the working folder checks it itself.
    EXPECT_EQ(s.sub_res_files(KPOS, 1, 1).name, "methyl.sub");
    // These limits have one index, the atom set: they hold for all nested patterns of the set
    // together, whereas hybr_max has one limit per condition.
    EXPECT_EQ(s.sub_anz_max(KPOS, 1), 1);
    EXPECT_EQ(s.sub_dist_max(KPOS, 1), 2);
    EXPECT_EQ(Bits(s.sub_bonds(KPOS, 1)), (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(s.sub_overlap_max(KPOS, 1), 1);
    // Branches of set 2: names normalised.
    ASSERT_EQ(s.branches.X2Used(KPOS, 2), 1);
    EXPECT_EQ(s.branches.X2Used(KPOS, 1), 0);
    const SUBF_INP& branch = s.branches(KPOS, 2, 1);
    EXPECT_TRUE(branch.name_flag);
    EXPECT_EQ(branch.namen(KPOS, 1), "C");
    // namen and na_anz run in parallel: entry 1 says two C, entry 2 says one O.
    EXPECT_EQ(branch.namen(KPOS, 2), "O");
    EXPECT_EQ(branch.na_anz(KPOS, 1), 2);
    EXPECT_EQ(branch.na_anz(KPOS, 2), 1);
    EXPECT_EQ(s.branch_anz_min(KPOS, 2), 1);
    EXPECT_EQ(s.branch_anz_max(KPOS, 2), 5);
    EXPECT_EQ(s.branch_dist_max(KPOS, 2), 3);
    EXPECT_EQ(Bits(s.branch_bonds(KPOS, 2)), (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(s.branch_ovlap_max(KPOS, 2), 2);
    // Tail.
    EXPECT_EQ(s.with_2d_coords, 1);
    EXPECT_EQ(s.coords_2D(KPOS, 3, 2), -5);
    EXPECT_EQ(s.coords_2D(KPOS, 4, 1), 30);
    EXPECT_EQ(s.closed, 1);
    EXPECT_EQ(s.symmetry_group, "C1");
  }
};

TEST_F(SubstrExtendedTest, EverySectionOfAVersion401FileFromTheWorkingFolder) {
  fs::copy(kData + "/ester.sub", "ester.sub");
  // The folder has to exist before the copy, since fs::copy does not create missing parent folders
  // and would throw.
  fs::create_directory("sub");
  fs::copy(kData + "/sub/methyl.sub", "sub/methyl.sub");
  // A plain stream carries no file name, so the nested file can only be looked up from the working
  // folder, which is why both files are copied there with their layout kept.
  std::ifstream in("ester.sub");
  SUBSTR_INP s;
  in >> s;
  ASSERT_TRUE(s.read_ok) << WrnFile();
  ExpectEster(s);
  // The file writes this path with a backslash; the stored path has a forward slash.
  EXPECT_EQ(s.sub_res_files(KPOS, 1, 1).path, "sub/methyl.sub");
  EXPECT_EQ(WrnFile(), "");
}

TEST_F(SubstrExtendedTest, NestedFilesAreFoundBesideTheIncludingFile) {
  SUBSTR_INP s;
  // kind goes in as a request and comes back as the kind found, so it needs a variable of its own
  // and is compared after the call.
  int8_t kind = kSubstrFileAny;
  // Nothing was copied to the working folder this time, so the nested file is reachable only
  // through the folder of ester.sub. The 1 picks the first structure, and -1 means that no file
  // position is given.
  ASSERT_TRUE(Lese_SUBSTR(s, STRING_TG((kData + "/ester.sub").c_str()), kind, 1, -1)) << WrnFile();
  EXPECT_EQ(kind, kSubstrFileSubstr);
  ExpectEster(s);
  // A copy carries every condition and every nested record.
  SUBSTR_INP copy;
  // Assignment to an existing object and construction from another are separate operations in C++,
  // so both are tried; a member left out of either one shows up in ExpectEster.
  copy = s;
  ExpectEster(copy);
  SUBSTR_INP constructed(s);
  ExpectEster(constructed);
}

TEST_F(SubstrExtendedTest, MissingOrSpecialNestedFilesAreRefused) {
  std::string text;
  {
    std::ifstream in(kData + "/ester.sub");
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  struct Case {
    const char* label;
    const char* replacement;
    bool make_fifo;
  };
  for (const Case& c : std::vector<Case>{{"missing", "nothing/here.sub", false}, {"fifo", "pipe.sub", true}}) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove("karven.wrn");
    if (c.make_fifo) {
      // Opening a FIFO for reading blocks until a writer appears, and none ever does here. The
      // loader therefore has to recognise the file type before an ordinary open, or this test
      // would hang instead of failing.
      ASSERT_EQ(mkfifo("pipe.sub", 0600), 0);
    }
    std::string t = text;
    // 14 is the length of the nested path as it stands in the file, where the escaped backslash is
    // one character. Should the path be missing from the file, find gives npos and replace throws.
    t.replace(t.find("sub\\methyl.sub"), 14, c.replacement);
    std::istringstream in(t);
    SUBSTR_INP s;
    in >> s;
    EXPECT_FALSE(s.read_ok);
    EXPECT_EQ(WrnFile(), std::string("Lese_SUBSTR_INP(ester):\nCouldn't open\t") + c.replacement + "\t!\n");
  }
}

TEST_F(SubstrExtendedTest, Version400SetsEveryAromaticFlagToAny) {
  // The bare name without the KARVEN_SUBSTR_FILE line makes this version 400. Its ring lines have
  // no aromatic word: "2 1 3 NO 5 5" is two atoms, 1 and 3, not on a ring, of size 5 to 5. There
  // is no AROMATIC_RING_RESTR section either.
  const std::string text = ThreeAtoms("carbonyl") +
                           "INTERN_DISTANCES 0\nRING_RESTR 2\n1 1 YES 3 6\n2 1 3 NO 5 5\n"
                           "SUB_SETS 0\nWITH_2D_COORDINATES NO\nCLOSED NO\n";
  std::istringstream in(text);
  SUBSTR_INP s;
  in >> s;
  ASSERT_TRUE(s.read_ok) << WrnFile();
  ASSERT_EQ(s.ring_sets.X1Used(), 2);
  EXPECT_EQ(s.on_ring_arom_flag(KPOS, 1), 2);
  EXPECT_EQ(s.on_ring_arom_flag(KPOS, 2), 2);
  EXPECT_EQ(s.on_ring(KPOS, 2), 0);
  EXPECT_EQ(s.aromatic_ring_sets.X1Used(), 0);
  EXPECT_EQ(s.closed, 0);
  EXPECT_EQ(s.symmetry_group, "");
}

TEST_F(SubstrExtendedTest, SeveralSubstructuresInOneStream) {
  // The first ends without a symmetry group, the second with one: both load.
  const std::string text = ThreeAtoms("KARVEN_SUBSTR_FILE 401\nfirst") + NoConditions() +
                           ThreeAtoms("KARVEN_SUBSTR_FILE 401\nsecond") + NoConditions() + "SYMMETRY_GROUP Cs\n" +
                           ThreeAtoms("third") + NoConditions(false);
  // All three reads share this stream, so each must stop exactly where the next record begins. The
  // symmetry group is optional: after "first" the next word is a version line, after "third" there
  // is nothing, and neither may be taken for a group or cause a refusal.
  std::istringstream in(text);
  const char* names[3] = {"first", "second", "third"};
  const char* groups[3] = {"", "Cs", ""};
  for (int k = 0; k < 3; ++k) {
    SUBSTR_INP s;
    in >> s;
    ASSERT_TRUE(s.read_ok) << k << " " << WrnFile();
    EXPECT_EQ(s.name, names[k]);
    EXPECT_EQ(s.symmetry_group, groups[k]);
  }
  // A fourth read finds only the end of the stream and has to report failure rather than an empty
  // substructure.
  SUBSTR_INP past_end;
  in >> past_end;
  EXPECT_FALSE(past_end.read_ok);
}

TEST_F(SubstrExtendedTest, ExtendedFaultsLeaveOneExactWarning) {
  struct Case {
    std::string tail;
    std::string warning;
  };
  // Not every message has this prefix: some are written without the substructure's name, so the
  // cases spell out which ones do.
  const std::string P = "Lese_SUBSTR_INP(carbonyl):\n";
  // Each tail is sound up to its one fault. With three atoms a distance of 3 is accepted and 4
  // refused, and atom 4 in a set is out of range. A ring size of 2 is below the minimum of 3. Five
  // coordinates for three atoms leave coords_2D(3,2) without a value. BOND_MAX 1 is refused after
  // BOND_MIN 2. In the EXT_TYPES case two messages appear, from the inner reader first and then
  // from its caller.
  const std::vector<Case> cases = {
      {"INTERN 0", P + "Couldn't read the keyword 'INTERN_DISTANCES' !\n"},
      {"INTERN_DISTANCES 1 1 1 1 3 1 4", P + "Couldn't read\tdist_max(1) !\n"},
      {"INTERN_DISTANCES 1 1 1 1 3 1 3 AROMATIC_RING_RESTR 0 RING_RESTR 1 1 1 YES ANY 2 3",
       P + "Couldn't read ring_l_min(1) !\n"},
      {"INTERN_DISTANCES 0 AROMATIC_RING_RESTR 0 RING_RESTR 1 1 1 YES 3 3",
       P + "Couldn't\tread on_ring_arom_flag(1) !\n"},
      {"INTERN_DISTANCES 0 RING_RESTR 0", P + "Couldn't read\tthe keyword 'AROMATIC_RING_RESTR' !\n"},
      {"INTERN_DISTANCES 0 AROMATIC_RING_RESTR 0 RING_RESTR 0 SUB_SETS 1 1 4", P + "Couldn't read sub_sets(1,1) !\n"},
      {"INTERN_DISTANCES 0 AROMATIC_RING_RESTR 0 RING_RESTR 0 SUB_SETS 1 1 1 HYBR 1 HYB_ANZ 1 1 1 HYBR_MIN 0 HYBR_MAX "
       "x",
       "Couldn't read hybr_max(1,1) !\n"},
      {"INTERN_DISTANCES 0 AROMATIC_RING_RESTR 0 RING_RESTR 0 SUB_SETS 0 WITH_2D_COORDINATES MAYBE",
       "Couldn't read\t WITH_2D_COORDINATES!\n"},
      {"INTERN_DISTANCES 0 AROMATIC_RING_RESTR 0 RING_RESTR 0 SUB_SETS 0 WITH_2D_COORDINATES YES 1 2 3 4 5",
       P + "Couldn't read\tcoords_2D(3,2) !\n"},
      {"INTERN_DISTANCES 0 AROMATIC_RING_RESTR 0 RING_RESTR 0 SUB_SETS 0 WITH_2D_COORDINATES NO CLOSED maybe",
       P + "Couldn't read\t CLOSED!\n"},
      {"INTERN_DISTANCES 0 AROMATIC_RING_RESTR 0 RING_RESTR 0 SUB_SETS 1 1 1 HYBR 0 EXT_TYPES 1 TYP_ANZ 1 C no NO 4 4",
       "ReadTYPS: couldn't read\tthe number of hydrogens\n     of\tthe atomtype Nr.1 !\n" + P +
           "Couldn't read\text_types(1,1) !\n"},
      {"INTERN_DISTANCES 0 AROMATIC_RING_RESTR 0 RING_RESTR 0 SUB_SETS 1 1 1 HYBR 0 EXT_TYPES 0 BOND_VIELF 1 1 0 0 "
       "BOND_MIN 2 BOND_MAX 1",
       P + "Couldn't read\tbond_max(1,1) !\n"},
      {"INTERN_DISTANCES 0 AROMATIC_RING_RESTR 0 RING_RESTR 0 SUB_SETS 1 1 1 HYBR 0 EXT_TYPES 0 BOND_VIELF 0 "
       "BOND_MIN BOND_MAX SUB_RES 0 BRANCHES 1 NOPE",
       "ReadSUBFORMULA: couldn't read flag !\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    std::filesystem::remove("karven.wrn");
    std::istringstream in(ThreeAtoms() + c.tail);
    SUBSTR_INP s;
    in >> s;
    EXPECT_FALSE(s.read_ok);
    // Comparing the whole file also shows that reading stopped at the first fault, since any
    // follow-up message would make the texts differ.
    EXPECT_EQ(WrnFile(), c.warning);
  }
}

}  // namespace

namespace {

TEST_F(SubstrExtendedTest, ClearResetsUsedCountsAndKeepsCapacities) {
  SUBSTR_INP s;
  int8_t kind = kSubstrFileAny;
  ASSERT_TRUE(Lese_SUBSTR(s, STRING_TG((kData + "/ester.sub").c_str()), kind, 1, -1));
  ASSERT_TRUE(s.TesteInput()) << WrnFile();
  // Taken before Clear, for comparison once a smaller pattern has been read: 3 atoms are then in
  // use while the number of allocated rows is unchanged.
  const int atom_rows = s.atoms.X1Dim();
  s.Clear();
  EXPECT_EQ(s.AtomCount(), 0);
  EXPECT_EQ(s.adj.x1_used, 0);
  EXPECT_EQ(s.typ_sets.X1Used(), 0);
  EXPECT_EQ(s.edge_sets.X1Used(), 0);
  EXPECT_EQ(s.dist_sets_x.X1Used(), 0);
  EXPECT_EQ(s.sub_sets.X1Used(), 0);
  EXPECT_EQ(s.with_2d_coords, 0);
  // What Clear does not reset stays.
  EXPECT_EQ(s.name, "ester");
  // These counts still describe the ester after Clear. They say nothing about the emptied object,
  // whose own counts, such as AtomCount and sub_sets, are 0.
  EXPECT_EQ(s.neighbours.X1Used(), 4);
  EXPECT_EQ(s.hybr.X1Used(), 2);
  EXPECT_TRUE(s.possible);
  EXPECT_TRUE(s.read_ok);
  // A smaller substructure read into the same object keeps the capacities.
  std::istringstream in(ThreeAtoms() + NoConditions());
  in >> s;
  ASSERT_TRUE(s.read_ok) << WrnFile();
  EXPECT_EQ(s.AtomCount(), 3);
  EXPECT_EQ(s.atoms.X1Dim(), atom_rows);
}

TEST_F(SubstrExtendedTest, AssignBaseTakesPossibleButNotReadOk) {
  SUBSTR_DATA source;
  std::istringstream in(ThreeAtoms());
  int version = 0;
  ASSERT_TRUE(Lese_SUBSTR_INP_BASE(source, in, version));
  source.read_ok = false;
  SUBSTR_DATA target;
  // Both flags of the target start out opposite to those of the source. Afterwards read_ok still
  // being true shows that it was not taken over, and possible having turned true shows that it
  // was.
  target.read_ok = true;
  target.possible = false;
  target.AssignBase(source);
  EXPECT_TRUE(target.read_ok);
  EXPECT_TRUE(target.possible);
  EXPECT_EQ(target.name, "carbonyl");
  EXPECT_EQ(target.AtomCount(), 3);
  // The first cell of the pattern is "1 2", one value, a double bond between atoms 1 and 2; the
  // bond table came across along with the atoms.
  EXPECT_EQ(target.adj(KPOS, 1, 2, 1), 2);
}

}  // namespace
