// The hand-over from a formula to a generator run: the input file it writes (against files laid out by
// hand from the input file format), its goodlist groups, failed starts, and whole runs whose isomer counts
// are known chemistry.
#include "handover/msgeninp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "handover/handover_fixture.h"
#include "kernel/generator/gen_driver.h"
#include "kernel/molecule/molecule.h"
#include "support/temp_dir_test.h"

namespace {

using handover_testing::HandoverTest;
using testing_support::ReadFileBytes;

class MsgeninpTest : public HandoverTest {
 protected:
  std::string WrittenInput() const { return ReadFileBytes(ms_paths.tmp_dir + "karven.inp"); }
  static std::string Golden(const char* name) { return ReadFileBytes(std::string(KARVEN_TEST_DATA) + "/" + name); }
  static DIR_ENTRY_TG Entry(const char* path) {
    DIR_ENTRY_TG e;
    STRING_TG p(path);
    EXPECT_TRUE(e.Init(p)) << path;
    return e;
  }
  // Every structure of the run: its heavy-atom names and hydrogen count are checked against the formula.
  static int CountRun(msgeninp& h, int carbons, int hydrogens, int oxygens) {
    MOLECULE m;
    int n = 0;
    while (h.next_molecule(m)) {
      ++n;
      int c = 0, o = 0;
      for (int i = 1; i <= m.HeavyAtoms(); ++i) {
        const std::string name = m.atom_names(KPOS, i).Text();
        c += name == "C";
        o += name == "O";
      }
      EXPECT_EQ(c, carbons);
      EXPECT_EQ(o, oxygens);
      EXPECT_EQ(m.h_anz, hydrogens);
    }
    // Over for good: no structure comes after the end.
    EXPECT_FALSE(h.next_molecule(m));
    EXPECT_EQ(h.running, 0);
    return n;
  }
};

TEST_F(MsgeninpTest, InputFileForC6H6OMatchesTheFileLaidOutByHand) {
  msgeninp h;
  ASSERT_TRUE(h.run(Formula("C6H6O"), atoms));
  EXPECT_EQ(h.running, 1);
  EXPECT_EQ(std::string(h.input_path.Text()), ms_paths.tmp_dir + "karven.inp");
  const std::string golden = Golden("c6h6o_karven.inp");
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(WrittenInput(), golden);
  // The record: three names, four types for C and O, one for H.
  ASSERT_EQ(h.input.atomnamen.x1_used, 3);
  EXPECT_EQ(h.input.atomtypen.X2Used(KPOS, 1), 4);
  EXPECT_EQ(h.input.atomtypen.X2Used(KPOS, 2), 1);
  EXPECT_EQ(h.input.atomtypen.X2Used(KPOS, 3), 4);
  EXPECT_EQ(h.input.gen_method, 2);
}

TEST_F(MsgeninpTest, GoodlistThenTwoMoreGiveGroupsMarkedMSS) {
  handover_testing::WriteCarbonChain("chain.sub", 8);
  handover_testing::WriteCarbonChain("methyl.sub", 1);
  handover_testing::WriteCarbonChain("ethyl.sub", 2);
  msgeninp h;
  ASSERT_TRUE(h.run_goodlist(Formula("C8H18"), atoms, Entry("chain.sub")));
  ASSERT_TRUE(h.add_goodlist(Entry("methyl.sub")));
  ASSERT_TRUE(h.add_goodlist(Entry("ethyl.sub")));
  const std::string golden = Golden("c8h18_goodlists_karven.inp");
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(WrittenInput(), golden);
  // Each restart runs the whole accumulated record from its first structure: every one of them holds
  // the whole chain, so n-octane is the only one.
  EXPECT_EQ(CountRun(h, 8, 18, 0), 1);
}

TEST_F(MsgeninpTest, GoodlistAddedWithoutAFirstOneIsGroupOneAndKeepsClosedAsItWas) {
  handover_testing::WriteCarbonChain("propyl.sub", 3);
  msgeninp h;
  ASSERT_TRUE(h.set_formula(Formula("C5H12"), atoms));
  ASSERT_TRUE(h.add_goodlist(Entry("propyl.sub")));
  EXPECT_TRUE(h.input.with_substr_list);
  EXPECT_FALSE(h.input.closed_substructures);
  ASSERT_EQ(h.input.substr_files.X1Used(), 1);
  EXPECT_EQ(h.input.is_makro(KPOS, 1, 1), 0);
  EXPECT_EQ(h.input.substr_min(KPOS, 1, 1), 1);
  EXPECT_EQ(h.input.substr_max(KPOS, 1, 1), 10000000);
  // Pentane, isopentane and neopentane all hold a three-carbon chain.
  EXPECT_EQ(CountRun(h, 5, 12, 0), 3);
}

TEST_F(MsgeninpTest, RefusedRecordMakesTheStartFalse) {
  // The file opens, but holds no substructure: the generator refuses the record.
  std::ofstream("broken.sub") << "this is no substructure\n";
  msgeninp h;
  EXPECT_FALSE(h.run_goodlist(Formula("C4H10"), atoms, Entry("broken.sub")));
  EXPECT_EQ(h.running, 0);
  MOLECULE m;
  EXPECT_FALSE(h.next_molecule(m));
  // The record was written all the same.
  EXPECT_NE(WrittenInput().find("\"broken.sub\""), std::string::npos);
}

TEST_F(MsgeninpTest, UnwritableInputFileMakesTheStartFalse) {
  msgeninp h;
  ms_paths.tmp_dir = (dir() / "no" / "such" / "folder").string() + "/";
  EXPECT_FALSE(h.run(Formula("C4H10"), atoms));
  EXPECT_EQ(h.running, 0);
  MOLECULE m;
  EXPECT_FALSE(h.next_molecule(m));
}

TEST_F(MsgeninpTest, FormulaWithoutAtomsIsRefusedBeforeTheRun) {
  msgeninp h;
  EmpForm empty(atoms);
  EXPECT_FALSE(h.run(empty, atoms));
  EXPECT_EQ(h.running, 0);
  EXPECT_FALSE(std::filesystem::exists(ms_paths.tmp_dir + "karven.inp"));
  EXPECT_NE(ErrorLog().find("molecular formula without atoms"), std::string::npos);
}

// Constitutional isomer counts: 5 hexanes, 9 heptanes, 18 octanes; butanol isomers 4 alcohols and
// 3 ethers.
TEST_F(MsgeninpTest, IsomerCountsThroughTheHandOver) {
  struct Case {
    const char* formula;
    int c, h, o, isomers;
  };
  for (const Case& k : {Case{"C6H14", 6, 14, 0, 5}, Case{"C7H16", 7, 16, 0, 9}, Case{"C8H18", 8, 18, 0, 18},
                        Case{"C4H10O", 4, 10, 1, 7}}) {
    SCOPED_TRACE(k.formula);
    msgeninp h;
    ASSERT_TRUE(h.run(Formula(k.formula), atoms));
    EXPECT_EQ(CountRun(h, k.c, k.h, k.o), k.isomers);
  }
}

TEST_F(MsgeninpTest, OctylChainGoodlistLeavesOnlyOctane) {
  handover_testing::WriteCarbonChain("octyl.sub", 8);
  msgeninp h;
  ASSERT_TRUE(h.run_goodlist(Formula("C8H18"), atoms, Entry("octyl.sub")));
  EXPECT_EQ(CountRun(h, 8, 18, 0), 1);
}

// A restart discards the run in progress: the second run counts from its first structure.
TEST_F(MsgeninpTest, RestartDiscardsTheRunInProgress) {
  msgeninp h;
  ASSERT_TRUE(h.run(Formula("C7H16"), atoms));
  MOLECULE m;
  ASSERT_TRUE(h.next_molecule(m));
  ASSERT_TRUE(h.next_molecule(m));
  ASSERT_TRUE(h.run(Formula("C6H14"), atoms));
  EXPECT_EQ(CountRun(h, 6, 14, 0), 5);
}

}  // namespace
