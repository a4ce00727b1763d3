#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "gcms/ms_int.h"
#include "gcms_test_util.h"

namespace {

using gcms_testing::F;
using gcms_testing::Spectrum;

// A record of `rows` rows whose s28 and delta are replaced by the given values (from row 0).
ms_int Rows(int rows, const std::vector<float>& s28, const std::vector<float>& delta) {
  ms_int m(Spectrum({{14 * (rows - 1), 1.0f}}));
  EXPECT_EQ(m.rows, rows);
  m.s28.assign(static_cast<size_t>(rows), 0.0f);
  m.delta.assign(static_cast<size_t>(rows), 0.0f);
  for (size_t i = 0; i < s28.size(); ++i) m.s28[i] = s28[i];
  for (size_t i = 0; i < delta.size(); ++i) m.delta[i] = delta[i];
  return m;
}

TEST(BranchingTest, ShortChainsAndSpectraWithoutAPeakInDeltaAreNotInterpreted) {
  const ms_int m = Rows(8, {0, 10, 10, 10}, {0, 1, 2, 3, 4, 5, 6, 7});
  for (int n : {0, 2}) {
    result r;
    r.Set(F(0.7f), 1);
    std::ostringstream report;
    m.BranchingPoint(r, report, n);
    EXPECT_EQ(report.str(), "Keine Interpretation: Kette zu kurz.\n");
    EXPECT_EQ(r.Get(1), 0.0f);
  }
  result r;
  r.Set(F(0.7f), 1);
  std::ostringstream report;
  m.BranchingPoint(r, report, 7);
  EXPECT_EQ(report.str(), "Keine Interpretation: Kein Verzweigungspunkt erkannt.\n");
  EXPECT_EQ(r.Get(1), 0.0f);
}

// One candidate at row 2 (delta 5 before -3): weight 8, share 1. With s28 = 10, 0, 20, 0, 10, 0 over rows
// 1..6 (sum 40) its score is (s28(3) + s28(5) + s28(1) + s28(3)) / 40 + 1 = 60 / 40 + 1 = 2.5.
TEST(BranchingTest, SingleBranchingPointScoresItsIonsAndShare) {
  const ms_int m = Rows(7, {0, 10, 0, 20, 0, 10, 0}, {0, 0, 5, -3, 0, 0, 0});
  result r;
  std::ostringstream report, progress;
  ms_int copy = m;
  copy.SetProgress(&progress);
  copy.BranchingPoint(r, report, 6);
  EXPECT_EQ(report.str(), "1. Vorschlag: Verzweigung bei 2 -> 2.5\nSum:2.5\n");
  EXPECT_EQ(progress.str(), "1 8 2 :\n");
  EXPECT_EQ(r.Get(1), 1.0f);
  EXPECT_EQ(r.Get(2), 0.5f);
}

// Two candidates: row 1 (4 before -2, then -5: weight 4 - -5 = 9) and row 4 (6 before -20, below -10:
// weight 6 - -20 = 26); V = 35. With s28 = 10 on rows 1..7 (sum 70):
//   row 4 first: 4 ions of 10 / 70 + 26 / 35 = 46 / 35; row 1: s28(2) + s28(7) + s28(0) + s28(5) = 30 / 70,
//   + 9 / 35 = 24 / 35. Total 2: the chain is branched, at row 4 (score above 0.8) but not at row 1.
TEST(BranchingTest, CandidatesAreRankedByWeight) {
  const ms_int m = Rows(9, {0, 10, 10, 10, 10, 10, 10, 10}, {0, 4, -2, -5, 6, -20, 0, 0, 0});
  result r;
  std::ostringstream report;
  m.BranchingPoint(r, report, 7);
  std::istringstream in(report.str());
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line.substr(0, 32), "1. Vorschlag: Verzweigung bei 4 ");
  EXPECT_NEAR(std::stof(line.substr(line.find("-> ") + 3)), 46.0f / 35.0f, 1e-5f);
  std::getline(in, line);
  EXPECT_EQ(line.substr(0, 32), "2. Vorschlag: Verzweigung bei 1 ");
  EXPECT_NEAR(std::stof(line.substr(line.find("-> ") + 3)), 24.0f / 35.0f, 1e-5f);
  std::getline(in, line);
  EXPECT_NEAR(std::stof(line.substr(4)), 2.0f, 1e-5f);
  EXPECT_EQ(r.Get(1), 1.0f);
  EXPECT_EQ(r.Get(4), 0.5f);
  for (int i = 2; i < 12; ++i) EXPECT_EQ(r.Get(i), i == 4 ? 0.5f : 0.0f) << i;
}

// A branching point beyond row 11 is reported but leaves the methyl entries alone; the positions past the
// last row read as 0.
TEST(BranchingTest, PositionsBeyondTheVectorAndTheRowsAreHarmless) {
  std::vector<float> delta(16, 0.0f);
  delta[13] = 5.0f;
  delta[14] = -3.0f;
  std::vector<float> s28(16, 10.0f);
  s28[0] = 0.0f;
  const ms_int m = Rows(16, s28, delta);
  result r;
  std::ostringstream report;
  m.BranchingPoint(r, report, 15);  // reads delta and s28 up to row 17
  EXPECT_NE(report.str().find("Verzweigung bei 13 "), std::string::npos);
  EXPECT_EQ(r.Get(1), 1.0f);
  for (int i = 2; i < 12; ++i) EXPECT_EQ(r.Get(i), 0.0f);

  // The same chain asked for more carbon atoms than rows: the missing rows are 0.
  result big;
  std::ostringstream more;
  m.BranchingPoint(big, more, 40);
  EXPECT_NE(more.str().find("Sum:"), std::string::npos);
}

TEST(BranchingTest, MethylAtPosition2And3) {
  // 2-methyl: s29 of row 3 (mass 43) is the base peak and rows 3 carry the s27 and s28 maxima.
  ms_int m = Rows(10, {}, {});
  m.s29.assign(10, 0.0f);
  m.s27.assign(10, 0.0f);
  m.s29[3] = 100.0f;
  m.s28[3] = 40.0f;
  m.s27[3] = 30.0f;
  m.delta[2] = 1.0f;
  m.s29[6] = 20.0f;  // t(rows - 4) > t(rows - 3) < t(rows - 2)
  m.s29[8] = 20.0f;
  result r;
  std::ostringstream report;
  m.TwoMethyl(r, report);
  EXPECT_EQ(report.str(), "2-Methyl-Verzweigung explizit erkannt\n");
  EXPECT_EQ(r.Get(2), 0.5f);
  m.s29[3] = 99.9f;
  std::ostringstream no;
  m.TwoMethyl(r, no);
  EXPECT_EQ(no.str(), "2-Methyl-Verzweigung nicht erkannt\n");
  EXPECT_EQ(r.Get(2), 0.5f);

  // 3-methyl: s28(4) at least 20, 1 < bruch(4) < 8 and bruch(3) > 6.
  ms_int t = Rows(10, {0, 0, 0, 10, 20}, {});
  t.bruch.assign(10, 0.0f);
  t.bruch[4] = 2.0f;
  t.bruch[3] = 6.5f;
  result three;
  std::ostringstream yes;
  t.ThreeMethyl(three, yes);
  EXPECT_EQ(yes.str(), "3-Methyl-Verzweigung explizit erkannt.\n");
  EXPECT_EQ(three.Get(3), 0.5f);
  t.bruch[3] = 6.0f;
  std::ostringstream not3;
  t.ThreeMethyl(three, not3);
  EXPECT_EQ(not3.str(), "3-Methyl-Verzweigung nicht erkannt.\n");
}

}  // namespace
