/*
 * Checks how tagged text records become ClassInfo objects, how formulas are tested against their
 * ranges, and how classifier answers switch record parts on. Text goes through Read or ReadList;
 * ClassElect then matches the names in ClassErg results to the names of the records and sets
 * use_sum1 and use_sub1 for a yes, use_sum2 and use_sub2 for a no. SetParameters runs before a
 * selection, as its thresholds decide which answers count. The fixture redirects the log paths in
 * the global ms_paths, so messages can be compared as file text.
 */
#include "classify/class_info.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "classify/class_erg.h"
#include "classify/class_elect.h"
#include "kernel/foundation/default_atoms_tab.h"
#include "kernel/foundation/ms_paths.h"
#include "spectra/atomtab.h"
#include "spectra/empform.h"
#include "support/temp_dir_test.h"

namespace {

// ms_paths is global, so it is saved in SetUp and put back in TearDown; otherwise the log paths of
// one test would leak into the next. The base SetUp has to run first because dir() is used right
// after it.
class ClassInfoTest : public testing_support::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    saved_ = ms_paths;
    ms_paths.error_log = (dir() / "error.log").string();
    ms_paths.warning_log = (dir() / "warning.log").string();
    ms_paths.continue_fl = true;
    { std::ofstream("atoms2.tab") << DefaultAtomsTabText(); }
    // The temporary stream above is destroyed at the end of its statement, so the table is flushed
    // and closed before it is read here.
    ASSERT_TRUE(atoms.read("atoms2.tab", "limits.tab"));
  }
  void TearDown() override {
    ms_paths = saved_;
    TempDirTest::TearDown();
  }
  static ClassInfo Read(const std::string& text) {
    std::istringstream in(text);
    ClassInfo c;
    in >> c;
    return c;
  }
  static std::vector<ClassInfo> ReadList(const std::string& text) {
    std::istringstream in(text);
    std::vector<ClassInfo> list;
    ReadClassInfoStream(in, list);
    return list;
  }
  std::string ErrorLog() const { return testing_support::ReadFileBytes(dir() / "error.log"); }
  std::string WarningLog() const { return testing_support::ReadFileBytes(dir() / "warning.log"); }
  EmpForm Formula(const char* text) { return EmpForm(atoms, text); }

  atomtab atoms;
  MS_PATHS saved_;
};

TEST_F(ClassInfoTest, RecordWithEveryTag) {
  const ClassInfo c = Read(
      "/C_NAME 2 0 Ester of an acid\r\n second Name\n"
      "/C_SUM1 2 0 C 1 20 E 0 0\n/C_SUM2 1 0 O 0 inf\n/C_DBE1 1 0 2 inf\n/C_DBE2 1 0 0 3\n"
      "/C_SUB1 4 2 2 a b 1 inf 0 1 1 inf\n 1 c 0 1 0 1\n/C_SUB2 2 1 1 d 0 0 0 0\n/C_END 0 0\n");
  ASSERT_TRUE(c.IsValid());
  // The first name ends in CR LF and the second starts with a blank; neither is kept in the stored
  // name.
  EXPECT_EQ(c.names, (std::vector<std::string>{"Ester of an acid", "second Name"}));
  EXPECT_EQ(c.sum1_elem, (std::vector<std::string>{"C", "E"}));
  EXPECT_EQ(c.sum1_max, (std::vector<uint32_t>{20, 0}));
  EXPECT_EQ(c.sum2_max[0], ClassInfo::kInf);
  EXPECT_EQ(c.dbe1_min, 2u);
  EXPECT_EQ(c.dbe1_max, ClassInfo::kInf);
  EXPECT_EQ(c.dbe2_max, 3u);
  // A group is its name count, the names, the group's own range and then one range per name: "2 a
  // b 1 inf 0 1 1 inf" gives the group 1 to inf, a 0 to 1 and b 1 to inf.
  ASSERT_EQ(c.sub1.names.size(), 2u);
  EXPECT_EQ(c.sub1.names[0], (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(c.sub1.group_min[0], 1u);
  EXPECT_EQ(c.sub1.group_max[0], ClassInfo::kInf);
  EXPECT_EQ(c.sub1.min[0], (std::vector<uint32_t>{0, 1}));
  EXPECT_EQ(c.sub1.max[0], (std::vector<uint32_t>{1, ClassInfo::kInf}));
  EXPECT_EQ(c.sub1.names[1], (std::vector<std::string>{"c"}));
  EXPECT_EQ(c.sub1.group_max[1], 1u);
  EXPECT_FALSE(c.HasRequiredSubstructure());
  EXPECT_EQ(ErrorLog(), "");

  // Here a has the range 1 to 1 instead of 0 to 1. The group minimum of 1 and b's minimum of 1
  // were there before, so they alone do not make a substructure required.
  const ClassInfo required = Read("/C_NAME 1 0 x\n/C_SUB1 4 2 2 a b 1 inf 1 1 1 inf\n 1 c 0 1 0 1\n/C_END 0 0\n");
  ASSERT_TRUE(required.IsValid());
  EXPECT_TRUE(required.HasRequiredSubstructure());
}

TEST_F(ClassInfoTest, FormatFaultsAreLoggedAndReadingGoesOn) {
  // The second number after C_SUM1 is 1 where the accepted records have 0. That costs one log
  // line, but both elements are still stored.
  const ClassInfo c = Read("/C_NAME 1 0 x\n/C_SUM1 2 1 C 1 2 H 0 4\n/C_END 0 0\n");
  ASSERT_TRUE(c.IsValid());
  EXPECT_EQ(c.sum1_elem.size(), 2u);
  EXPECT_EQ(ErrorLog(), "Formatfehler in c_sum1\n");

  EXPECT_FALSE(Read("/C_SUM1 1 0 C 1 2\n/C_END 0 0\n").IsValid());                   // no name
  EXPECT_FALSE(Read("/C_NAME 1 0 x\n/C_SUM1 1 0 C 1 2\n").IsValid());                // no end
  // Substructure names with a slash or a backslash make the whole record invalid, wherever the
  // separator stands in the name.
  EXPECT_FALSE(Read("/C_NAME 1 0 x\n/C_SUB1 2 1 1 ../etc 0 1 0 1\n/C_END 0 0\n").IsValid());
  EXPECT_FALSE(Read("/C_NAME 1 0 x\n/C_SUB1 2 1 1 a/b 0 1 0 1\n/C_END 0 0\n").IsValid());
  EXPECT_FALSE(Read("/C_NAME 1 0 x\n/C_SUB1 2 1 1 a\\b 0 1 0 1\n/C_END 0 0\n").IsValid());
  // The log has grown with each faulty record of this test, so the message is searched for and not
  // compared with the whole text.
  EXPECT_NE(ErrorLog().find("bad substructure name: ../etc\n"), std::string::npos);
  // A letter where a number belongs fails the stream: this record and the rest of the file are lost.
  const auto list = ReadList("/C_NAME 1 0 a\n/C_DBE1 x 0 1 2\n/C_END 0 0\n/C_NAME 1 0 b\n/C_END 0 0\n");
  EXPECT_TRUE(list.empty());
  // A huge count costs no allocation: the stream ends first.
  EXPECT_FALSE(Read("/C_NAME 1 0 x\n/C_SUB1 8000000000 4000000000 4000000000 a\n").IsValid());
}

TEST_F(ClassInfoTest, ListOrderKeepsLaterEqualNamesFirst) {
  const auto list = ReadList(
      "/C_NAME 1 0 B\n/C_DBE1 1 0 1 1\n/C_END 0 0\n/C_NAME 1 0 A\n/C_END 0 0\n"
      "/C_NAME 1 0 B\n/C_DBE1 1 0 2 2\n/C_END 0 0\n/C_SUM1 1 0 C 1 1\n/C_END 0 0\n");
  // Four records are read, but the last has no name and is left out.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].FirstName(), "A");
  EXPECT_EQ(list[1].dbe1_min, 2u);
  EXPECT_EQ(list[2].dbe1_min, 1u);
}

TEST_F(ClassInfoTest, FormulaFits) {
  const ClassInfo c = Read("/C_NAME 1 0 x\n/C_SUM1 2 0 C 1 20 E 0 0\n/C_DBE1 1 0 2 inf\n/C_SUM2 1 0 Q 0 1\n/C_END 0 0\n");
  ASSERT_TRUE(c.IsValid());
  EXPECT_TRUE(c.FitsSum1(Formula("C6")));
  EXPECT_FALSE(c.FitsSum1(Formula("C6H6")));  // H is outside "E 0 0"
  EXPECT_FALSE(c.FitsSum1(Formula("C21")));
  // C6H6 has a doubled DBE of 8; the record asks for at least 4.
  EXPECT_TRUE(c.FitsDbe1(Formula("C6H6")));
  EXPECT_TRUE(c.FitsDbe1(Formula("C2H2")));  // doubled DBE 4
  // The doubled DBE is 2 x 2 + 2 - 4 = 2, below the 4 that "2 inf" demands.
  EXPECT_FALSE(c.FitsDbe1(Formula("C2H4")));
  // The DBE range fits, but hydrogen breaks the element list, and a yes fit needs both.
  EXPECT_FALSE(c.FitsYes(Formula("C6H6")));
  // Q is not in the atom table: the fit fails and a warning is logged.
  EXPECT_FALSE(c.FitsSum2(Formula("C6H6")));
  EXPECT_NE(WarningLog().find("Q: unknown element used\n"), std::string::npos);
  // The record has no C_DBE2 line, and a missing range excludes nothing here.
  EXPECT_TRUE(c.FitsDbe2(Formula("C6H6")));
  EXPECT_EQ(TokenToCount("inf"), ClassInfo::kInf);
  // Reading stops at the first character that is no digit. Without a leading digit the result is
  // 0, and a negative number wraps around to the top of the 32-bit range.
  EXPECT_EQ(TokenToCount("12abc"), 12u);
  EXPECT_EQ(TokenToCount("abc"), 0u);
  EXPECT_EQ(TokenToCount("-1"), 0xFFFFFFFFu);
}

// The sign of answer picks the outcome: above 0 is yes, below 0 is no, and 0 would leave both
// flags false.
ClassErg Answer(const std::string& name, int answer, float precision) {
  ClassErg r;
  r.valid = true;
  r.yes = answer > 0;
  r.no = answer < 0;
  r.name = name;
  r.text = name;
  r.precision = precision;
  return r;
}

// Splits names at blanks and writes one per line, with a leading blank from the second on: "A C"
// becomes "/C_NAME 2 0 A" and then " C". With required set, the single substructure s gets a
// minimum of 1, which makes the record eligible for filling up.
std::string Record(const std::string& names, bool required) {
  std::istringstream ns(names);
  std::string n, lines;
  int count = 0;
  while (ns >> n) lines += (count++ ? " " : "") + n + "\n";
  return "/C_NAME " + std::to_string(count) + " 0 " + lines + "/C_SUB1 2 1 1 s " + (required ? "1 1 1 1" : "0 1 0 1") +
         "\n/C_END 0 0\n";
}

TEST_F(ClassInfoTest, SelectSwitchesPartsOnByThreshold) {
  auto infos = ReadList(Record("A C", false) + Record("D", false) + Record("E", false));
  ASSERT_EQ(infos.size(), 3u);
  ClassElect e;
  ASSERT_TRUE(e.SetParameters(90, 90, true, 0, 90));
  // B lies between A and C and is named by no record; the answer of C still reaches the record of A and C.
  const std::vector<ClassErg> results = {Answer("A", 1, 90), Answer("B", 1, 99), Answer("C", -1, 95),
                                         Answer("D", 1, 89.9f), Answer("E", -1, 100)};
  ASSERT_TRUE(e.Select(infos, results));
  // The precision of A equals the threshold of 90, so the comparison includes the limit.
  EXPECT_TRUE(infos[0].use_sum1 && infos[0].use_sub1);
  EXPECT_TRUE(infos[0].use_sum2 && infos[0].use_sub2);
  // D misses the threshold by 0.1 and none of its four parts is used.
  EXPECT_FALSE(infos[1].use_sum1 || infos[1].use_sub1 || infos[1].use_sum2 || infos[1].use_sub2);
  EXPECT_TRUE(infos[2].use_sum2 && !infos[2].use_sum1);

  // A later selection starts from cleared flags.
  ASSERT_TRUE(e.Select(infos, {}));
  EXPECT_FALSE(infos[0].use_sum1 || infos[0].use_sum2);

  std::vector<ClassInfo> none;
  // An empty record list is an error, unlike the empty result list above, and it also clears ok.
  EXPECT_FALSE(e.Select(none, results));
  EXPECT_NE(ErrorLog().find("No Classifier Info("), std::string::npos);
  EXPECT_FALSE(e.ok);
}

TEST_F(ClassInfoTest, SetParameters) {
  ClassElect e;
  // With the third argument true, a threshold of 100 turns the yes parts off, and the passed
  // maximum of 2 and fill threshold of 80 give way to 0 and 90.
  e.SetParameters(100, 90, true, 2, 80);
  EXPECT_FALSE(e.yes_sum_on || e.yes_sub_on);
  EXPECT_TRUE(e.no_sum_on && e.no_sub_on);
  EXPECT_EQ(e.max_sub, 0);
  EXPECT_EQ(e.fill_threshold, 90.0f);
  // With it false, the yes parts stay on even at 100, the no parts are off, and the last two
  // arguments are taken as passed.
  e.SetParameters(100, 100, false, 2, 80);
  EXPECT_TRUE(e.yes_sum_on && e.yes_sub_on);
  EXPECT_FALSE(e.no_sum_on || e.no_sub_on);
  EXPECT_EQ(e.max_sub, 2);
  EXPECT_EQ(e.fill_threshold, 80.0f);
}

TEST_F(ClassInfoTest, FillUpTakesTheMostPreciseRecordsWithRequiredSubstructures) {
  auto infos = ReadList(Record("P", false) + Record("Q", true) + Record("R", true) + Record("S", true));
  ClassElect e;
  e.SetParameters(100, 100, false, 1, 80);
  // P is the most precise but has no required substructure; Q, R, S follow by precision.
  const std::vector<ClassErg> results = {Answer("P", 1, 99), Answer("Q", 1, 85), Answer("R", 1, 95),
                                         Answer("S", 1, 70)};
  // No answer reaches the yes threshold of 100, so what is switched on below comes from filling up
  // alone, and the maximum of 1 leaves room for R only.
  ASSERT_TRUE(e.Select(infos, results));
  EXPECT_FALSE(infos[0].use_sub1);
  EXPECT_FALSE(infos[1].use_sub1);
  EXPECT_TRUE(infos[2].use_sub1 && infos[2].use_sum1);
  EXPECT_FALSE(infos[3].use_sub1);

  e.SetParameters(100, 100, false, 5, 80);
  ASSERT_TRUE(e.Select(infos, results));
  // With room for five, the fill threshold of 80 is the limit: Q at 85 and R at 95 pass.
  EXPECT_TRUE(infos[1].use_sub1 && infos[2].use_sub1);
  EXPECT_FALSE(infos[3].use_sub1);  // below the fill threshold

  // Three records already switched on and a maximum of 2: nothing changes.
  auto three = ReadList(Record("Q", true) + Record("R", true) + Record("S", true) + Record("T", true));
  e.SetParameters(90, 90, false, 2, 50);
  ASSERT_TRUE(e.Select(three, {Answer("Q", 1, 95), Answer("R", 1, 95), Answer("S", 1, 95), Answer("T", 1, 60)}));
  // T at 60 clears the fill threshold of 50, so it is the maximum that keeps it off.
  EXPECT_FALSE(three[3].use_sub1);
}

TEST_F(ClassInfoTest, SelectForFormulaLeavesOutContradictingParts) {
  auto infos = ReadList("/C_NAME 1 0 A\n/C_SUM1 1 0 N 1 inf\n/C_SUM2 1 0 O 0 0\n/C_END 0 0\n"
                        "/C_NAME 1 0 B\n/C_SUM1 1 0 O 1 2\n/C_END 0 0\n");
  ClassElect e;
  e.SetParameters(90, 90, true, 0, 90);
  const EmpForm f = Formula("C7H12O2");
  // Both answers clear the threshold of 90, so only the formula can keep a part off.
  ASSERT_TRUE(e.SelectForFormula(infos, {Answer("A", 1, 95), Answer("B", 1, 95)}, f));
  EXPECT_FALSE(infos[0].use_sum1);  // no nitrogen in the formula
  EXPECT_TRUE(infos[1].use_sum1);
  ASSERT_TRUE(e.SelectForFormula(infos, {Answer("A", -1, 95)}, f));
  EXPECT_FALSE(infos[0].use_sum2);  // the formula has oxygen
}

}  // namespace

namespace {

TEST_F(ClassInfoTest, FileOfThreeRecords) {
  std::vector<ClassInfo> list;
  ASSERT_TRUE(ReadClassInfoFile(KARVEN_TEST_DATA "/classes.mci", list));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].FirstName(), "Aromatic");
  EXPECT_EQ(list[1].names, (std::vector<std::string>{"Carbonyl", "Ketone"}));
  EXPECT_EQ(list[2].FirstName(), "Halogen");
  EXPECT_FALSE(list[1].HasRequiredSubstructure());  // both groups start with a minimum of 0
  EXPECT_TRUE(list[0].HasRequiredSubstructure());
  EXPECT_TRUE(list[0].FitsYes(Formula("C6H5Cl1")));
  EXPECT_FALSE(list[0].FitsNo(Formula("C6H5Cl1")));  // a doubled DBE of 8 is above 2 x 3
  EXPECT_TRUE(list[2].FitsYes(Formula("C6H5Cl1")));
  EXPECT_FALSE(list[2].FitsNo(Formula("C6H5Cl1")));
  // A missing file is reported by the return value alone; the error log stays empty.
  EXPECT_FALSE(ReadClassInfoFile("missing.mci", list));
  EXPECT_EQ(ErrorLog(), "");
}

}  // namespace
