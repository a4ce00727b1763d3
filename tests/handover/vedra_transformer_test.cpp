// The generator input built from class information: the substructure groups of the switched-on parts,
// the formula part, the messages of failed steps and the text handed on.
#include "handover/vedra_transformer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "classify/class_info.h"
#include "handover/handover_fixture.h"
#include "support/temp_dir_test.h"

namespace {

using handover_testing::HandoverTest;
using testing_support::ReadFileBytes;

// The tests compare the record, the text and the error log of a transformer with expectations
// built from the same folder path, so none of them depends on where the temporary folder lies.
class VedraTransformerTest : public HandoverTest {
 protected:
  void SetUp() override {
    HandoverTest::SetUp();
    std::filesystem::create_directories(ms_paths.vedra_sub_dir);
    // Every file holds a single carbon whatever its name says. The transformer tests look at
    // paths, bounds and messages and start no generator run, so the content only has to be a
    // substructure file.
    for (const char* name : {"carbonyl", "hydroxyl", "methyl", "ether", "phenyl"})
      handover_testing::WriteCarbonChain(ms_paths.vedra_sub_dir + name + ".sub", 1);
  }

  // A record with groups of substructure names; every substructure with bounds lo..hi, every group with
  // bounds 1..1 unless given.
  static ClassInfo::SubGroups Groups(const std::vector<std::vector<std::string>>& names, uint32_t lo = 1,
                                     uint32_t hi = ClassInfo::kInf, uint32_t group_lo = 1, uint32_t group_hi = 1) {
    // All members grow together, one entry per row, and min and max get one bound per name in the
    // row. {{"hydroxyl", "ether"}, {"methyl"}} with lo = 1 gives min {{1, 1}, {1}} and two entries
    // each in group_min and group_max.
    ClassInfo::SubGroups g;
    for (const auto& row : names) {
      g.names.push_back(row);
      g.min.emplace_back(row.size(), lo);
      g.max.emplace_back(row.size(), hi);
      g.group_min.push_back(group_lo);
      g.group_max.push_back(group_hi);
    }
    return g;
  }
  static ClassInfo Info(const char* name, bool use1, bool use2, ClassInfo::SubGroups sub1,
                        ClassInfo::SubGroups sub2 = {}) {
    ClassInfo c;
    c.valid = true;
    c.names = {name};
    c.use_sub1 = use1;
    c.use_sub2 = use2;
    c.sub1 = std::move(sub1);
    c.sub2 = std::move(sub2);
    return c;
  }
  // The path the transformer is expected to form from a bare name: the folder, the name and the
  // extension.
  std::string Path(const char* name) const { return ms_paths.vedra_sub_dir + name + ".sub"; }
};

// Without substructure parts the text is the hand-over's own input file for the formula, with the aromatic
// filter switched on.
TEST_F(VedraTransformerTest, NoSubstructurePartGivesTheFormulaAlone) {
  VedraTransformer t;
  std::ostringstream out;
  // A class with both parts switched on adds no groups, just like one with both switched off.
  std::vector<ClassInfo> infos{Info("both", true, true, Groups({{"carbonyl"}})),
                               Info("none", false, false, Groups({{"hydroxyl"}}))};
  ASSERT_TRUE(t.Transform(Formula("C6H6O"), infos, out));
  EXPECT_TRUE(t.ok);
  std::string expected = ReadFileBytes(std::string(KARVEN_TEST_DATA) + "/c6h6o_karven.inp");
  const std::string off = "FILTER_AROMATIC_DOUBLETTES                        NO\n";
  const std::size_t at = expected.find(off);
  // Must stop the test here, since replace with npos as position would throw.
  ASSERT_NE(at, std::string::npos);
  expected.replace(at, off.size(), "FILTER_AROMATIC_DOUBLETTES                        YES\n");
  EXPECT_EQ(out.str(), expected);
}

TEST_F(VedraTransformerTest, GroupsOfSwitchedOnPartsInListOrder) {
  VedraTransformer t;
  std::ostringstream out;
  // The alcohol gives its two sub1 groups, the ketone only the carbonyl group of its sub2, and the
  // last class nothing. That makes three groups, and phenyl appears in none of them.
  std::vector<ClassInfo> infos{
      Info("alcohol", true, false, Groups({{"hydroxyl", "ether"}, {"methyl"}}, 1, ClassInfo::kInf, 1, 2)),
      Info("ketone", false, true, Groups({{"phenyl"}}), Groups({{"carbonyl"}}, 0, 0, 0, 0)),
      Info("both", true, true, Groups({{"phenyl"}}))};
  ASSERT_TRUE(t.Transform(Formula("C6H12O"), infos, out));
  const INPUTFILE40& r = t.input;
  EXPECT_TRUE(r.with_substr_list);
  EXPECT_TRUE(r.filter_aromatic_doublettes);
  EXPECT_EQ(r.gen_method, 2);
  ASSERT_EQ(r.substr_files.X1Used(), 3);
  ASSERT_EQ(r.substr_files.X2Used(KPOS, 1), 2);
  ASSERT_EQ(r.substr_files.X2Used(KPOS, 2), 1);
  ASSERT_EQ(r.substr_files.X2Used(KPOS, 3), 1);
  EXPECT_EQ(std::string(r.substr_files(KPOS, 1, 1).path.Text()), Path("hydroxyl"));
  EXPECT_EQ(std::string(r.substr_files(KPOS, 1, 2).path.Text()), Path("ether"));
  EXPECT_EQ(std::string(r.substr_files(KPOS, 2, 1).path.Text()), Path("methyl"));
  EXPECT_EQ(std::string(r.substr_files(KPOS, 3, 1).path.Text()), Path("carbonyl"));
  // The unbounded maximum kInf arrives in the record as 10000000, the same number a goodlist of
  // the hand-over gets.
  EXPECT_EQ(r.substr_max(KPOS, 1, 1), 10000000);
  EXPECT_EQ(r.substr_min(KPOS, 3, 1), 0);
  // Bounds of 0 to 0 pass through unchanged; they exclude the substructure and must not be taken
  // for missing values.
  EXPECT_EQ(r.substr_max(KPOS, 3, 1), 0);
  EXPECT_EQ(r.is_makro(KPOS, 1, 2), 0);
  EXPECT_EQ(r.substr_test_abst(KPOS, 2, 1), 3);
  EXPECT_EQ(r.min_aus_zeile(KPOS, 1), 1);
  EXPECT_EQ(r.max_aus_zeile(KPOS, 1), 2);
  EXPECT_EQ(r.max_aus_zeile(KPOS, 3), 0);
  // The text names every file by its absolute path and reads back into the same groups.
  const std::string text = out.str();
  EXPECT_NE(text.find("SUBSTR_LIST                                       3\n"), std::string::npos);
  // One group is one line: path, letter and bounds for each file, then the bounds of the group,
  // here 1 and 2.
  EXPECT_NE(text.find("\"" + Path("hydroxyl") + "\"  S  1  10000000  3\t  \"" + Path("ether") + "\"  S  1  10000000  3\t  1  2\n"),
            std::string::npos)
      << text;
  std::istringstream in(text);
  INPUTFILE40 back;
  in >> back;
  // An ASSERT, because the checks below index into groups that exist only if the reading
  // succeeded. On failure the warning file is printed as the reason.
  ASSERT_TRUE(back.lese_ok) << ReadFileBytes(dir() / "karven.wrn");
  ASSERT_EQ(back.substr_files.X1Used(), 3);
  EXPECT_EQ(std::string(back.substr_files(KPOS, 2, 1).path.Text()), Path("methyl"));
  EXPECT_EQ(back.max_aus_zeile(KPOS, 1), 2);
}

// The class information's unbounded group maximum becomes the largest 16-bit bound, which no group reaches.
TEST_F(VedraTransformerTest, UnboundedGroupBoundSaturates) {
  VedraTransformer t;
  std::ostringstream out;
  std::vector<ClassInfo> infos{
      Info("any", true, false, Groups({{"methyl", "ether"}}, 0, ClassInfo::kInf, 70000, ClassInfo::kInf))};
  ASSERT_TRUE(t.Transform(Formula("C4H10O"), infos, out));
  EXPECT_EQ(t.input.min_aus_zeile(KPOS, 1), 32767);
  EXPECT_EQ(t.input.max_aus_zeile(KPOS, 1), 32767);
  std::istringstream in(out.str());
  INPUTFILE40 back;
  in >> back;
  EXPECT_TRUE(back.lese_ok);
}

TEST_F(VedraTransformerTest, MissingSubstructureFileFailsWithBothMessages) {
  VedraTransformer t;
  std::ostringstream out;
  // The first group can be resolved and the second can't, as SetUp writes no nitrile file. One
  // failed group fails the whole call, and no partial text is handed on.
  std::vector<ClassInfo> infos{Info("lost", true, false, Groups({{"methyl"}, {"nitrile"}}))};
  EXPECT_FALSE(t.Transform(Formula("C6H6O"), infos, out));
  EXPECT_FALSE(t.ok);
  EXPECT_TRUE(out.str().empty());
  const std::string log = ErrorLog();
  const std::size_t missing = log.find("Missing Substructure:" + Path("nitrile") + "(");
  const std::size_t init = log.find("vedra: cannot init Substr(");
  ASSERT_NE(missing, std::string::npos) << log;
  ASSERT_NE(init, std::string::npos) << log;
  // The message naming the file comes first, then the one naming the step that failed because of
  // it.
  EXPECT_LT(missing, init);
}

// A name from a class file that leads out of the substructure folder is refused, even where the file
// it names exists.
TEST_F(VedraTransformerTest, NamesLeadingOutOfTheFolderAreRefused) {
  // This file and the one in deeper really exist, so these names can't fail merely because nothing
  // is found.
  handover_testing::WriteCarbonChain(ms_paths.vedra_sub_dir + "../outside.sub", 1);
  std::filesystem::create_directories(ms_paths.vedra_sub_dir + "deeper");
  handover_testing::WriteCarbonChain(ms_paths.vedra_sub_dir + "deeper/inside.sub", 1);
  for (const char* bad : {"../outside", "deeper/inside", "deeper\\inside", ".."}) {
    SCOPED_TRACE(bad);
    // The log is emptied for each name; otherwise the general message of an earlier round would
    // satisfy the second search below.
    ms_paths.DeleteErrorLog();
    VedraTransformer t;
    std::ostringstream out;
    std::vector<ClassInfo> infos{Info("sly", true, false, Groups({{bad}}))};
    EXPECT_FALSE(t.Transform(Formula("C6H6O"), infos, out));
    EXPECT_TRUE(out.str().empty());
    const std::string log = ErrorLog();
    // The wording differs from that for a missing file, which shows that the name itself was
    // refused.
    EXPECT_NE(log.find(std::string("Bad Substructure name:") + bad + "("), std::string::npos) << log;
    EXPECT_NE(log.find("vedra: cannot init Substr("), std::string::npos) << log;
  }
}

TEST_F(VedraTransformerTest, NoWriteFillsTheRecordOnly) {
  VedraTransformer t;
  // Has to be set before Transform, which then fills the record but leaves the stream untouched.
  t.no_write = true;
  std::ostringstream out;
  std::vector<ClassInfo> infos{Info("alcohol", true, false, Groups({{"hydroxyl"}}))};
  ASSERT_TRUE(t.Transform(Formula("C2H6O"), infos, out));
  EXPECT_TRUE(out.str().empty());
  EXPECT_EQ(t.input.atomnamen.x1_used, 3);
  EXPECT_EQ(t.input.substr_files.X1Used(), 1);
}

TEST_F(VedraTransformerTest, FormulaWithoutAtomsFailsTheFormulaStep) {
  VedraTransformer t;
  std::ostringstream out;
  // The list of classes is empty, so no substructure can be at fault and the formula step is the
  // one that fails.
  EXPECT_FALSE(t.Transform(EmpForm(atoms), {}, out));
  EXPECT_NE(ErrorLog().find("vedra: cannot init Sumfor (1)("), std::string::npos);
  EXPECT_TRUE(out.str().empty());
}

}  // namespace
