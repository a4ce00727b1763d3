// The header and base sections of substructure files, the token readers, and
// the exact warnings of a refused file.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "kernel/substructure/lese_util.h"
#include "kernel/substructure/substr_inp.h"
#include "kernel/substructure/substr_text.h"
#include "support/temp_dir_test.h"

namespace {

using substr_test::NoConditions;
using substr_test::ThreeAtoms;

// Text goes into the readers through string streams, and the tests check both the resulting record
// and the exact content of the warning file. Whole files are read with operator>>, whose verdict
// is read_ok, while the version test calls Lese_SUBSTR_INP_BASE directly because it needs the
// version output. ThreeAtoms and NoConditions supply the valid text, with a replaceable head and
// atom count. The smaller readers ReadBitvec, ReadTYPS and ReadHYBS get bare token sequences. A
// refusal leaves one warning, so loops over several texts delete karven.wrn first.
class SubstrBaseReaderTest : public testing_support::TempDirTest {
 protected:
  bool ReadText(const std::string& text, SUBSTR_INP& s) {
    std::istringstream in(text);
    in >> s;
    return s.read_ok;
  }
  // The length comes from X3Used, so slots that are allocated but unused don't appear. An empty
  // result means the cell holds no value, which differs from {0}, the value of an unbonded pair.
  std::vector<int> Cell(const SUBSTR_INP& s, int i, int j) {
    std::vector<int> v;
    for (int l = 1; l <= s.adj.X3Used(KPOS, i, j); ++l) v.push_back(s.adj(KPOS, i, j, l));
    return v;
  }
};

TEST_F(SubstrBaseReaderTest, ThreeAtomFileGivesMirroredCellsAndAscendingNeighbours) {
  SUBSTR_INP s;
  ASSERT_TRUE(ReadText(ThreeAtoms() + NoConditions(), s)) << WrnFile();
  EXPECT_EQ(s.name, "carbonyl");
  EXPECT_TRUE(s.possible);
  ASSERT_EQ(s.AtomCount(), 3);
  EXPECT_EQ(s.atoms.X2Used(KPOS, 3), 2);
  EXPECT_EQ(s.atoms(KPOS, 3, 2).name, "N");
  EXPECT_EQ(s.atoms(KPOS, 3, 2).valence, 3);
  EXPECT_EQ(Cell(s, 1, 2), std::vector<int>{2});
  // The file gives each pair once; the reader has to fill the opposite cell too.
  EXPECT_EQ(Cell(s, 3, 1), Cell(s, 1, 3));
  EXPECT_EQ(Cell(s, 3, 2), std::vector<int>{0});
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(s.adj.X3Used(KPOS, i, i), 0) << "diagonal " << i;
  ASSERT_TRUE(s.TesteInput()) << WrnFile();
  // Atoms 2 and 3 hold the cell {0}, so neither lists the other, and both have atom 1 as their
  // only neighbour. The lists are read after TesteInput has accepted the record.
  const std::vector<std::vector<int>> expected = {{2, 3}, {1}, {1}};
  for (int i = 1; i <= 3; ++i) {
    std::vector<int> row;
    for (int k = 1; k <= s.neighbours.X2Used(KPOS, i); ++k) row.push_back(s.neighbours(KPOS, i, k));
    EXPECT_EQ(row, expected[i - 1]) << "atom " << i;
  }
  EXPECT_EQ(WrnFile(), "");
}

TEST_F(SubstrBaseReaderTest, HeaderGivesTheVersion) {
  struct Case {
    std::string head;
    int version;
  };
  for (const Case& c : std::vector<Case>{
           {"KARVEN_SUBSTR_FILE 401\ncarbonyl", 401}, {"carbonyl", 400}, {"KARVEN_SUBSTR_FILE 17\ncarbonyl", 17}}) {
    SCOPED_TRACE(c.head);
    SUBSTR_DATA d;
    std::istringstream in(ThreeAtoms(c.head));
    // Starting from 0 shows that the 400 of a file without the keyword is set by the reader. In
    // that case the first word is already the name. The value 17 is passed through, so the reader
    // does not restrict the version to known ones.
    int version = 0;
    ASSERT_TRUE(Lese_SUBSTR_INP_BASE(d, in, version));
    EXPECT_EQ(version, c.version);
    EXPECT_EQ(d.name, "carbonyl");
    EXPECT_EQ(d.AtomCount(), 3);
  }
}

TEST_F(SubstrBaseReaderTest, RefusedFilesLeaveOneExactWarning) {
  struct Case {
    std::string text;
    std::string warning;
  };
  // The prefix carries the name read so far. Failures before the name is known show empty
  // parentheses, as in the second and third case, and an unreadable atom type is reported by
  // ReadAT alone, without this prefix.
  const std::string P = "Lese_SUBSTR_INP_BASE(x):\n";
  // Pairs follow in the order (1,2), (1,3), (2,3), each as a count and then its values. In "1 1 1
  // 1 2 1 4" the third pair announces two values, 1 and 4, and the 4 is refused as adj(2,3,2). In
  // "1 1 5" the 5 is the count of pair (1,3). The edge "3 3" is refused at its y although atom 3
  // exists. The text with the NUL is built with its length 13, since a plain literal would end at
  // the NUL.
  const std::vector<Case> cases = {
      {"x ATOMANZ 0", P + "Couldn't read atoms.X1Used() !\n"},
      {"", "Lese_SUBSTR_INP_BASE():\nCouldn't\tread first keyword !\n"},
      {"KARVEN_SUBSTR_FILE four x", "Lese_SUBSTR_INP_BASE():\nCouldn't version number !\n"},
      {"x ATOMS 3", P + "Couldn't read the keyword 'ATOMANZ'\t!\n"},
      // A NUL would cut the word to "ATOMANZ".
      {std::string("x ATOMANZ\0y 0", 13), P + "Couldn't read the keyword 'ATOMANZ'\t!\n"},
      {"x ATOMANZ 1001", P + "Couldn't read atoms.X1Used() !\n"},
      {"x ATOMANZ 2 ATOMLIST 1 C no NO 4 0", P + "Couldn't read\tatoms.X2Used(2) !\n"},
      {"x ATOMANZ 1 ATOMLIST 1 C 5", "ReadAT: couldn't read atomtype !\n"},
      {"x ATOMANZ 3 ATOMLIST 1 C no NO 4 1 C no NO 4 1 C no NO 4 ADJLIST 1 1 5",
       P + "Couldn't read adj.X3Used(1,3) !\n"},
      {"x ATOMANZ 3 ATOMLIST 1 C no NO 4 1 C no NO 4 1 C no NO 4 ADJLIST 1 1 1 1 2 1 4",
       P + "Couldn't read\tadj(2,3,2)\t!\n"},
      {"x ATOMANZ 1 ATOMLIST 1 C no NO 4 ADJLIST TYPE_RESTR 1 1 1 1 C no NO 4 2 1",
       P + "Couldn't read\ttyp_max(1) !\n"},
      {"x ATOMANZ 1 ATOMLIST 1 C no NO 4 ADJLIST TYPE_RESTR 1 1 2", P + "Couldn't read typ_sets(1,1)\t!\n"},
      {"x ATOMANZ 1 ATOMLIST 1 C no NO 4 ADJLIST TYPE_RESTR 0 EDGE_RESTR 1 1",
       P + "Couldn't read\tedge_sets.X2Used(1) !\n"},
      {"x ATOMANZ 3 ATOMLIST 1 C no NO 4 1 C no NO 4 1 C no NO 4 ADJLIST 1 1 1 1 1 1 TYPE_RESTR 0 EDGE_RESTR 1 1 3 3",
       P + "Couldn't read edge_sets(1,1).y !\n"},
      {"x ATOMANZ 3 ATOMLIST 1 C no NO 4 1 C no NO 4 1 C no NO 4 ADJLIST 1 1 1 1 1 1 TYPE_RESTR 0 EDGE_RESTR 1 1 1 2 "
       "0 1 2 1",
       P + "Couldn't read\tedge2_max(1) !\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::filesystem::remove("karven.wrn");
    SUBSTR_INP s;
    EXPECT_FALSE(ReadText(c.text, s));
    EXPECT_EQ(WrnFile(), c.warning);
  }
}

TEST_F(SubstrBaseReaderTest, IntegersAreWholeDecimalTokens) {
  struct Case {
    const char* count;
    int atoms;  // 0: the count itself is refused
  };
  // A leading zero does not mean octal: 010 is ten and 09 is valid. A token with a foreign
  // character is refused whole instead of being read as 0 or 12, while a plus sign is accepted.
  for (const Case& c : std::vector<Case>{{"03", 3}, {"09", 9}, {"010", 10}, {"0x1", 0}, {"12a", 0}, {"+3", 3}}) {
    SCOPED_TRACE(c.count);
    std::filesystem::remove("karven.wrn");
    SUBSTR_INP s;
    const bool ok = ReadText(ThreeAtoms("carbonyl", c.count) + NoConditions(false), s);
    if (c.atoms == 0) {
      EXPECT_FALSE(ok);
      EXPECT_EQ(WrnFile(), "Lese_SUBSTR_INP_BASE(carbonyl):\nCouldn't read atoms.X1Used() !\n");
    } else {
      // The text always lists three atoms, so 9 and 10 are accepted as counts and fail only when
      // the fourth atom is read. The count stays in the record after that refusal, which is how
      // the parsed value can be checked.
      EXPECT_EQ(s.AtomCount(), c.atoms);
      EXPECT_EQ(ok, c.atoms == 3);
      const std::string expected =
          c.atoms == 3 ? "" : "Lese_SUBSTR_INP_BASE(carbonyl):\nCouldn't read\tatoms.X2Used(4) !\n";
      EXPECT_EQ(WrnFile(), expected);
    }
  }
}

TEST_F(SubstrBaseReaderTest, TokenRecordReaders) {
  {
    BITVEK v;
    std::istringstream in("1 0 1");
    ASSERT_TRUE(ReadBitvec(v, 3, in));
    EXPECT_TRUE(v(KPOS, 1));
    EXPECT_FALSE(v(KPOS, 2));
    EXPECT_TRUE(v(KPOS, 3));
    // The second token is neither 0 nor 1; the warning names its 1-based position.
    std::istringstream bad("1 2 1");
    EXPECT_FALSE(ReadBitvec(v, 3, bad));
    EXPECT_EQ(WrnFile(), "ReadBitvec: couldn't\tread bit Nr.2 !\n");
  }
  struct TypsCase {
    const char* text;
    bool ok;
    const char* warning;
  };
  // The number after each atom type is its hydrogen count: 3 for C and 0 for O in the first text.
  // For the same C a count of 4 is refused. A count of types below zero is refused before any type
  // is read.
  for (const TypsCase& c : std::vector<TypsCase>{
           {"TYP_ANZ 2 C no NO 4 3 O no NO 2 0", true, ""},
           {"TYP_ANZ 1 C no NO 4 4", false,
            "ReadTYPS: couldn't read\tthe number of hydrogens\n     of\tthe atomtype Nr.1 !\n"},
           {"TYP 1", false, "ReadTYPS: couldn't read the\tkeyword\t'TYP_ANZ' !\n"},
           {"TYP_ANZ -1", false, "ReadTYPS:\tcouldn't read the number of atomtypes \n"},
       }) {
    SCOPED_TRACE(c.text);
    std::filesystem::remove("karven.wrn");
    ARRAY<ATOMTYP_H> types;
    std::istringstream in(c.text);
    EXPECT_EQ(ReadTYPS(types, in), c.ok);
    EXPECT_EQ(WrnFile(), c.warning);
    if (c.ok) {
      EXPECT_EQ(types.x1_used, 2);
      EXPECT_EQ(types(KPOS, 1).h_count, 3);
      EXPECT_EQ(types(KPOS, 2).name, "O");
    }
  }
  struct HybsCase {
    const char* text;
    bool ok;
    const char* warning;
  };
  // Each hybridization is a block count followed by that many values: "2 3 1 1 2 1 3" holds two,
  // the first with blocks 1, 1, 2 and the second with the single block 3. No hybridizations at all
  // is valid, but one with zero blocks or with a block of value 0 is refused.
  for (const HybsCase& c : std::vector<HybsCase>{
           {"HYB_ANZ 0", true, ""},
           {"HYB_ANZ 2 3 1 1 2 1 3", true, ""},
           {"HYB_ANZ 1 2 1 0", false, "ReadHYBS:\tcouldn't read the block\tNr.2 of the hybridization Nr.1\t!\n"},
           {"HYB_ANZ 1 0", false, "ReadHYBS: couldn't read the number of\tblocks for the hybridization Nr.1\t!\n"},
       }) {
    SCOPED_TRACE(c.text);
    std::filesystem::remove("karven.wrn");
    VEK_2D<int8_t> hybs;
    std::istringstream in(c.text);
    EXPECT_EQ(ReadHYBS(hybs, in), c.ok);
    EXPECT_EQ(WrnFile(), c.warning);
    // The accepted text with zero hybridizations has no elements to index, so the content checks
    // apply to the other accepted text.
    if (c.ok && std::string(c.text) != "HYB_ANZ 0") {
      ASSERT_EQ(hybs.X1Used(), 2);
      EXPECT_EQ(hybs.X2Used(KPOS, 1), 3);
      EXPECT_EQ(hybs(KPOS, 1, 3), 2);
      EXPECT_EQ(hybs(KPOS, 2, 1), 3);
    }
  }
}

}  // namespace
