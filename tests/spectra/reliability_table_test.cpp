/*
 * Checks that a reliability table reads fifty numbers in order into the entries 50 to 99, stops at
 * the first one it cannot read and logs the failure. Numbers() writes 0.5 x i as number i, counted
 * from 0, so entry r must hold 0.5 x (r - 50). Read() presets the entries before reading, which
 * tells those the stream never reached from those it filled.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "kernel/foundation/paths_fixture.h"
#include "spectra/reliability_table.h"

namespace {

using paths_testing::PathsTest;

class ReliabilityTest : public PathsTest {
 protected:
  void SetUp() override {
    PathsTest::SetUp();
    ASSERT_TRUE(ms_paths.Init(root(), "lrn"));
    ms_paths.continue_fl = true;
  }

  // Reads the learn file text after its leading word, into a table preset to -1.
  ReliabilityTable Read(const std::string& text) {
    ReliabilityTable t;
    // A preset of 0 would not do, because the first number read is 0 itself.
    for (unsigned r = 50; r <= 99; ++r) t.Value(r) = -1.0f;
    std::istringstream in(text);
    std::string word;
    in >> word;
    in >> t;
    return t;
  }
};

// The index bad counts from 0, so 9 spoils the tenth number, and -1 spoils none. A line holds
// seven numbers.
std::string Numbers(int n, int bad = -1) {
  std::string s = "statistics\n";
  for (int i = 0; i < n; ++i) s += (i == bad ? std::string("oops") : std::to_string(0.5 * i)) + (i % 7 == 6 ? "\n" : " ");
  return s;
}

TEST_F(ReliabilityTest, FiftyNumbersFillTheTable) {
  // The three texts end in a space, directly behind the last digit, and in blank lines.
  for (const std::string& text : {Numbers(50), Numbers(50).substr(0, Numbers(50).size() - 1), Numbers(50) + "\n\n"}) {
    ReliabilityTable t = Read(text);
    for (unsigned r = 50; r <= 99; ++r) EXPECT_EQ(t.Value(r), 0.5f * static_cast<float>(r - 50)) << r;
  }
  EXPECT_FALSE(ms_paths.HasErrorLog());
}

TEST_F(ReliabilityTest, BadTenthNumberStopsAfterFiftyEight) {
  ReliabilityTable t = Read(Numbers(50, 9));
  // Nine good numbers fill 50 to 58.
  for (unsigned r = 50; r <= 58; ++r) EXPECT_EQ(t.Value(r), 0.5f * static_cast<float>(r - 50));
  for (unsigned r = 59; r <= 99; ++r) EXPECT_EQ(t.Value(r), -1.0f) << r;
  EXPECT_EQ(ErrorLog(), "corrupted statisticfile(2)\n");
}

TEST_F(ReliabilityTest, ShortFileLogsBothMessages) {
  for (const std::string& text : {Numbers(30), Numbers(30) + "   \n"}) {
    // Without this the second text would still find the messages of the first.
    std::filesystem::remove(ms_paths.error_log);
    ReliabilityTable t = Read(text);
    // Thirty numbers reach entry 79, the last being 0.5 x 29 = 14.5.
    EXPECT_EQ(t.Value(79), 14.5f);
    EXPECT_EQ(t.Value(80), -1.0f);
    EXPECT_EQ(ErrorLog(), "corrupted statisticfile(1)\ncorrupted statisticfile(2)\n");
  }
}

TEST_F(ReliabilityTest, ReliabilityOutsideTheTableIsReported) {
  ReliabilityTable t;
  EXPECT_EQ(t.limitCount, 50u);
  EXPECT_EQ(t.Value(50), 0.0f);
  // Value() hands out a reference even for a reliability outside the table, so this write must
  // land outside the fifty entries.
  t.Value(49) = 7.0f;
  EXPECT_EQ(t.Value(100), 0.0f);
  for (unsigned r = 50; r <= 99; ++r) EXPECT_EQ(t.Value(r), 0.0f) << "no entry was written";
  EXPECT_EQ(ErrorLog(), "unknown reliability\nunknown reliability\n");
}

}  // namespace
