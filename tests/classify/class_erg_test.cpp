/*
 * Checks how classifier results are sorted, compared, tested against a threshold, copied and
 * printed. Results are built by one helper, and the sort orders are called directly as comparison
 * functions. Misuse of an invalid result is not fatal but leaves a line in the log, which the
 * tests read back through SortavoLines.
 */
#include "classify/class_erg.h"

#include <gtest/gtest.h>

#include <sstream>

#include "classify/classify_test_util.h"
#include "support/temp_dir_test.h"

using classify_test::SortavoLines;

namespace {

// An answer of 1 means yes and -1 no; any other value sets neither flag. The result is marked
// valid in each case.
ClassErg Result(const std::string& name, int answer, float precision, const std::string& text = "t",
                float value = 1.0f, uint8_t type = 1) {
  ClassErg r;
  r.valid = true;
  r.yes = answer == 1;
  r.no = answer == -1;
  r.name = name;
  r.text = text;
  r.precision = precision;
  r.value = value;
  r.type = type;
  return r;
}

class ClassErgTest : public testing_support::TempDirTest {};

TEST_F(ClassErgTest, Orders) {
  const auto by_name = ClassErg::ByName;
  // Names compare by character code, so the capital Z (90) comes before the small a (97).
  EXPECT_TRUE(by_name(Result("Z", 1, 90), Result("a", 1, 90)));
  EXPECT_FALSE(by_name(Result("a", 1, 90), Result("Z", 1, 90)));

  const auto by_text = ClassErg::ByAnswerThenText;
  // Text and precision are set against the expected order: "no" has the smaller text and the
  // higher precision, so only the answer can put "yes" first.
  const ClassErg yes = Result("c", 1, 60, "zzz"), no = Result("b", -1, 99, "aaa"), none = Result("a", 0, 0, "aaa");
  EXPECT_TRUE(by_text(yes, no));
  EXPECT_TRUE(by_text(no, none));
  EXPECT_FALSE(by_text(none, yes));
  // Texts equal but for letter case: by name.
  EXPECT_TRUE(by_text(Result("A", 1, 60, "Ketone"), Result("B", 1, 60, "KETONE")));
  EXPECT_FALSE(by_text(Result("B", 1, 60, "ketone"), Result("A", 1, 60, "KETONE")));
  // Letter case is ignored: by character code "Beta" would come first.
  EXPECT_TRUE(by_text(Result("B", 1, 60, "alpha"), Result("A", 1, 60, "Beta")));

  const auto by_precision = ClassErg::ByAnswerThenPrecision;
  EXPECT_TRUE(by_precision(Result("b", 1, 95, "x"), Result("a", 1, 90, "x")));
  // With equal answer, precision and text neither comes before the other, whatever the names.
  EXPECT_FALSE(by_precision(Result("b", 1, 90), Result("a", 1, 90)));
  EXPECT_FALSE(by_precision(Result("a", 1, 90), Result("b", 1, 90)));
  EXPECT_TRUE(by_precision(Result("a", 1, 51), Result("b", -1, 99)));
}

TEST_F(ClassErgTest, EqualityAndThresholds) {
  // The answer takes no part in equality, but the precision does.
  EXPECT_TRUE(Result("a", 1, 90) == Result("a", -1, 90));
  EXPECT_FALSE(Result("a", 1, 90) == Result("a", 1, 91));
  // The threshold itself still counts as reached.
  EXPECT_TRUE(Result("a", 1, 50).IsYes(50));
  EXPECT_FALSE(Result("a", -1, 50).IsYes(50));
  EXPECT_TRUE(Result("a", -1, 50).IsNo(50));
  EXPECT_FALSE(Result("a", 1, 49.9f).IsYes(50));
}

TEST_F(ClassErgTest, InvalidResultsAreRefusedNotFatal) {
  ClassErg r;
  EXPECT_FALSE(r.Yes());
  // rfind from position 0 compared with 0 tests the beginning only; what follows the bracket is
  // left open.
  EXPECT_EQ(SortavoLines().back().rfind("classifier result unknown (", 0), 0u);
  std::ostringstream out;
  out << r;
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(SortavoLines().back().rfind("bad classifier-result (", 0), 0u);
  ClassErg copy = Result("a", 1, 90);
  // Assigning an invalid result passes on the invalid mark but leaves the target's name as it was.
  copy = r;
  EXPECT_FALSE(copy.valid);
  EXPECT_EQ(copy.name, "a");
}

TEST_F(ClassErgTest, PrintedLines) {
  std::ostringstream out;
  out << Result("Carbonyl", 1, 100, "Ketone", 1.234f, 1) << Result("Aromatic-ring-x", -1, 95.9f, "Benzene", -1.234f, 2)
      << Result("None", 0, 0) << Result("Odd", 1, 60, "t", 0.0f, 0);
  // A precision of 100 prints as 99 and 95.9 is cut to 95. The result with neither answer prints
  // no line, type 0 leaves its column blank, and a name longer than its column pushes the rest to
  // the right.
  EXPECT_EQ(out.str(),
            "Carbonyl     Y   99  0.1234E+01 LDA Ketone\n"
            "Aromatic-ring-x   N 95 -0.1234E+01 RBF Benzene\n"
            "Odd          Y   60  0.0000E+00     t\n");
  // Printing must put the stream's number format back, or later output to it would change; 6 is
  // the standard precision.
  EXPECT_EQ(out.flags() & std::ios::floatfield, std::ios::fmtflags(0));
  EXPECT_EQ(out.precision(), 6);
}

}  // namespace
