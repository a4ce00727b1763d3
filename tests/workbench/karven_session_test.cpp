/*
 * Drives KarvenSession, which builds the generator's input record from substructure files,
 * formulas and options. The fixture writes carbon chains as substructure files and opens a
 * session; the tests then add and delete entries and check both the returned Answer and the
 * record. Groups flattens a record into values that can be compared, and WrittenGroups first sends
 * the record through "karven.inp", so that writing and reading are checked too. The later tests
 * pass a record from one session to another with SetInput, steered by options in the global
 * ms_paths.
 */
#include "workbench/karven_session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "workbench/workbench_fixture.h"
#include "handover/handover_fixture.h"
#include "kernel/foundation/ms_paths.h"
#include "kernel/input/inputfile40.h"
#include "spectra/empform.h"
#include "spectra/program_tables.h"

namespace {

using workbench_testing::WorkbenchTest;

class KarvenSessionTest : public WorkbenchTest {
 protected:
  void SetUp() override {
    WorkbenchTest::SetUp();
    std::filesystem::create_directories(ms_paths.vedra_sub_dir);
    std::filesystem::create_directories(ms_paths.permbad_dir);
    // Gives the files chain2 to chain5, each named after its number of carbons. The folders have
    // to exist before this.
    for (int n = 2; n <= 5; ++n) handover_testing::WriteCarbonChain(Sub("chain" + std::to_string(n)), n);
    session_.Open();
  }
  // Joins without a separator, so vedra_sub_dir has to end in one.
  std::string Sub(const std::string& name) const { return ms_paths.vedra_sub_dir + name; }

  // A group of the record: its members' file names and values, and its limits.
  struct Group {
    // Runs parallel to members: entry k of both describes the same file. More than one entry means
    // that the files are alternatives within the group.
    std::vector<std::string> files;
    std::vector<std::vector<int>> members;  // is_makro, min, max, test interval
    int min = 0, max = 0;
    // Compares member by member, which lets EXPECT_EQ take whole vectors of groups.
    bool operator==(const Group&) const = default;
  };
  static std::vector<Group> Groups(const INPUTFILE40& in) {
    std::vector<Group> groups;
    // The record's arrays count from 1. X2Used is asked per group, since groups may hold different
    // numbers of alternatives.
    for (int g = 1; g <= in.substr_files.X1Used(); ++g) {
      Group group;
      for (int j = 1; j <= in.substr_files.X2Used(KPOS, g); ++j) {
        group.files.push_back(in.substr_files(KPOS, g, j).name.Text());
        group.members.push_back({in.is_makro(KPOS, g, j), in.substr_min(KPOS, g, j), in.substr_max(KPOS, g, j),
                                 in.substr_test_abst(KPOS, g, j)});
      }
      group.min = in.min_aus_zeile(KPOS, g);
      group.max = in.max_aus_zeile(KPOS, g);
      groups.push_back(group);
    }
    return groups;
  }
  // The record as the generator reads it back from "karven.inp".
  std::vector<Group> WrittenGroups() {
    // EXPECT and not ASSERT in this helper, because ASSERT returns without a value and so works
    // only in void functions. A failed step is reported and the rest still runs.
    EXPECT_TRUE(session_.SetFormula(EmpForm(program_atoms, "C8H18"), nullptr));
    EXPECT_TRUE(session_.WriteInputFile());
    INPUTFILE40 back;
    std::ifstream file(ms_paths.tmp_dir + "karven.inp", std::ios::binary);
    back.Lese(file);
    EXPECT_TRUE(back.lese_ok);
    EXPECT_TRUE(back.with_substr_list);
    return Groups(back);
  }

  KarvenSession session_;
};

const std::vector<int> kGood = {0, 1, 10000000, 3};
// In the order of Group::members. A badlist member differs from a goodlist member only in its
// limits: 0 to 0 occurrences instead of at least 1.
const std::vector<int> kBad = {0, 0, 0, 3};

TEST_F(KarvenSessionTest, GoodlistWithAlternativeAndBadlistReachTheInputFile) {
  EXPECT_EQ(session_.AddGroup(true, Sub("chain2")).selected, 0);
  EXPECT_EQ(session_.AddGroup(true, Sub("chain3")).selected, 1);
  EXPECT_EQ(session_.AddAlternative(0, Sub("chain4")).selected, 0);
  // The selected index counts within its own list: chain5 is the third group of the record but
  // entry 0 of the badlist.
  EXPECT_EQ(session_.AddGroup(false, Sub("chain5")).selected, 0);
  EXPECT_EQ(session_.goodlist(), (std::vector<std::string>{"chain2 | chain4", "chain3"}));
  EXPECT_EQ(session_.badlist(), std::vector<std::string>{"chain5"});
  // The alternative joins the existing group instead of opening a new one and raises the group's
  // maximum from 1 to 2. Both lists share one record, with the groups in the order they were
  // added.
  const std::vector<Group> expected = {{{"chain2", "chain4"}, {kGood, kGood}, 1, 2},
                                       {{"chain3"}, {kGood}, 1, 1},
                                       {{"chain5"}, {kBad}, 1, 1}};
  EXPECT_EQ(WrittenGroups(), expected);

  // Deleting the first goodlist group puts the last group of the record in its place.
  const KarvenSession::Answer a = session_.DeleteGroup(true, 0);
  EXPECT_TRUE(a.changed);
  EXPECT_EQ(a.selected, 0);
  EXPECT_EQ(session_.goodlist(), std::vector<std::string>{"chain3"});
  // The record goes from {chain2 | chain4, chain3, chain5} to {chain5, chain3}. After a deletion,
  // a position in the goodlist is therefore no longer the position in the record: chain3 is
  // goodlist entry 0 but group 2.
  const std::vector<Group> after = {{{"chain5"}, {kBad}, 1, 1}, {{"chain3"}, {kGood}, 1, 1}};
  EXPECT_EQ(WrittenGroups(), after);
}

TEST_F(KarvenSessionTest, AFileAddedTwiceIsOnlySelected) {
  session_.AddGroup(true, Sub("chain2"));
  session_.AddGroup(true, Sub("chain3"));
  const KarvenSession::Answer again = session_.AddGroup(true, Sub("chain2"));
  EXPECT_FALSE(again.changed);
  // The selection goes back to the entry that is already there, 0, and not to the one added last,
  // 1.
  EXPECT_EQ(again.selected, 0);
  EXPECT_EQ(Groups(session_.input()).size(), 2u);
}

TEST_F(KarvenSessionTest, ATextFileIsNoSubstructure) {
  std::ofstream(Sub("notes.txt")) << "three carbons in a row\n";
  for (bool good : {true, false}) {
    const KarvenSession::Answer a = session_.AddGroup(good, Sub("notes.txt"));
    EXPECT_EQ(a.message, "No valid substructure file !");
    EXPECT_FALSE(a.changed);
  }
  // AddAlternative needs a group to add to, so a valid one is entered before the text file is
  // tried on it.
  session_.AddGroup(true, Sub("chain2"));
  EXPECT_EQ(session_.AddAlternative(0, Sub("notes.txt")).message, "No valid substructure file !");
  EXPECT_TRUE(session_.badlist().empty());
  // Only the group of chain2 is left: the refused files have opened no groups in the record.
  EXPECT_EQ(Groups(session_.input()).size(), 1u);
}

TEST_F(KarvenSessionTest, PermbadAddsEachUsableFileOnce) {
  // zeta is written before alpha, yet the badlist shows alpha first: the expected order follows
  // the names, not the order of writing.
  handover_testing::WriteCarbonChain(ms_paths.permbad_dir + "zeta", 2);
  handover_testing::WriteCarbonChain(ms_paths.permbad_dir + "alpha", 3);
  std::ofstream(ms_paths.permbad_dir + "readme") << "not a substructure\n";
  const KarvenSession::Answer first = session_.Permbad();
  EXPECT_TRUE(first.changed);
  EXPECT_EQ(session_.badlist(), (std::vector<std::string>{"alpha", "zeta"}));
  // A second pass finds both files listed already and reports no change, so repeating it makes no
  // duplicates.
  const KarvenSession::Answer second = session_.Permbad();
  EXPECT_FALSE(second.changed);
  EXPECT_EQ(session_.badlist(), (std::vector<std::string>{"alpha", "zeta"}));
  const std::vector<Group> expected = {{{"alpha"}, {kBad}, 1, 1}, {{"zeta"}, {kBad}, 1, 1}};
  EXPECT_EQ(Groups(session_.input()), expected);
}

TEST_F(KarvenSessionTest, FormulaLinesIgnoreCaseAndMoveTheSelection) {
  EXPECT_EQ(session_.AddFormula("C6H14").selected, 0);
  EXPECT_EQ(session_.AddFormula("C7H16").selected, 1);
  EXPECT_FALSE(session_.AddFormula("c6h14").changed);
  EXPECT_EQ(session_.formulas().size(), 2u);
  // An index of -1 stands for no selection and is answered with a message.
  EXPECT_EQ(session_.DeleteFormula(-1).message, "No item selected");
  // Deleting the last line moves the selection to the one before it; deleting the only line leaves
  // -1.
  EXPECT_EQ(session_.DeleteFormula(1).selected, 0);
  EXPECT_EQ(session_.DeleteFormula(0).selected, -1);
  EXPECT_TRUE(session_.formulas().empty());
}

}  // namespace

namespace {

// The record handed over is copied through its text; the option "Orderly Generation" then asks for orderly
// generation without the aromatic filter, and "KARVEN Inputfile" writes the copy.
TEST_F(KarvenSessionTest, HandedRecordIsCopiedAndTakesTheOptions) {
  // ms_paths is shared by the whole program, so the old values are kept here and put back at the
  // end.
  const bool orderly = ms_paths.orderly_fl, write = ms_paths.write_input_fl;
  ms_paths.orderly_fl = true;
  ms_paths.write_input_fl = true;
  KarvenSession opener;
  ASSERT_TRUE(opener.SetFormula(EmpForm(program_atoms, "C6H6"), nullptr));
  // Both fields start at the opposite of what the option asks for, so the checks on the copy show
  // a real change.
  opener.input().gen_method = 2;
  opener.input().filter_aromatic_doublettes = true;
  KarvenSession copy;
  EXPECT_EQ(copy.SetInput(opener.input(), {EmpForm(program_atoms, "C6H6")}), "");
  EXPECT_EQ(copy.input().gen_method, 1);
  EXPECT_FALSE(copy.input().filter_aromatic_doublettes);
  // The opener's record keeps its own method, which shows that the options act on the copy alone.
  EXPECT_EQ(opener.input().gen_method, 2);
  INPUTFILE40 back;
  std::ifstream file(ms_paths.tmp_dir + "karven.inp", std::ios::binary);
  back.Lese(file);
  EXPECT_TRUE(back.lese_ok);
  EXPECT_EQ(back.gen_method, 1);
  ms_paths.orderly_fl = orderly;
  ms_paths.write_input_fl = write;
}

// The input file that a handed record writes names its substructure files absolute: a run started from
// another folder reads them all the same.
TEST_F(KarvenSessionTest, TheWrittenInputFileNamesItsSubstructuresAbsolute) {
  const bool write = ms_paths.write_input_fl;
  ms_paths.write_input_fl = true;
  KarvenSession opener;
  opener.Open();
  ASSERT_TRUE(opener.SetFormula(EmpForm(program_atoms, "C8H18"), nullptr));
  opener.AddGroup(true, Sub("chain2"));
  KarvenSession copy;
  EXPECT_EQ(copy.SetInput(opener.input(), {EmpForm(program_atoms, "C8H18")}), "");
  // The file is written within SetInput, so the option can be put back before the file is read.
  ms_paths.write_input_fl = write;
  std::ifstream file(ms_paths.tmp_dir + "karven.inp", std::ios::binary);
  // The raw text is searched because the names that Groups takes from a record read back are bare,
  // such as "chain2", and would not show the folder.
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The search below proves an absolute name only if the path itself starts at the root.
  ASSERT_EQ(Sub("chain2").front(), '/');
  EXPECT_NE(text.find(Sub("chain2")), std::string::npos) << text;
  EXPECT_EQ(text.find("../"), std::string::npos) << text;
}

// A record that cannot be written as text (a charge beyond what the file admits) does not read back: the
// dialog says so and logs it, and opens all the same.
TEST_F(KarvenSessionTest, ARecordThatDoesNotReadBackIsReportedAndLogged) {
  KarvenSession opener;
  ASSERT_TRUE(opener.SetFormula(EmpForm(program_atoms, "C6H6"), nullptr));
  opener.input().charge = 5;
  KarvenSession copy;
  EXPECT_EQ(copy.SetInput(opener.input(), {EmpForm(program_atoms, "C6H6")}), "Something's wrong with the KARVEN input !");
  EXPECT_NE(ErrorLog().find("Something's wrong with the KARVEN input !"), std::string::npos);
  copy.Open();
  // The formula is there after Open although the record itself was not read back.
  EXPECT_EQ(copy.formulas(), std::vector<std::string>{"C6H6"});
}

}  // namespace
