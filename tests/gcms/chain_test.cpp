#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "gcms/ms_int.h"
#include "gcms_test_util.h"

namespace {

using gcms_testing::DecanePeaks;
using gcms_testing::Spectrum;

// A spectrum of 10 rows (masses up to 141, the base peak) whose s28 values are given for the rows 1..10.
ms_int WithS28(const std::vector<float>& s28) {
  std::vector<std::pair<int, float>> peaks;
  for (size_t i = 0; i < s28.size(); ++i) peaks.push_back({14 * static_cast<int>(i + 1), s28[i]});
  peaks.push_back({141, 100.0f});
  return ms_int(Spectrum(peaks));
}

TEST(ChainTest, ArgMaxRowTakesTheFirstLargestPositiveRow) {
  const ms_int m = WithS28({1, 5, 9, 9, 2, 0, 0, 0, 0, 0});
  EXPECT_EQ(m.End(), 10);
  EXPECT_EQ(m.ArgMaxRow(m.s28), 3);
  EXPECT_EQ(m.ArgMaxRow(m.s27), 0);  // nothing above 0
  const ms_int one(Spectrum({{5, 10.0f}}));
  EXPECT_EQ(one.rows, 1);
  EXPECT_EQ(one.ArgMaxRow(one.s28), 0);
}

TEST(ChainTest, RiseAndFallPenaliseTheWrongSlope) {
  const ms_int m = WithS28({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  EXPECT_EQ(m.Rise(1.0f, 2.0f), 1.0f);
  EXPECT_EQ(m.Rise(2.0f, 2.0f), 1.0f);
  EXPECT_FLOAT_EQ(m.Rise(3.0f, 2.0f), 0.8f);  // 1 - 0.2 * 1^2
  EXPECT_EQ(m.Rise(10.0f, 2.0f), 0.0f);
  EXPECT_EQ(m.Fall(2.0f, 1.0f), 1.0f);
  EXPECT_FLOAT_EQ(m.Fall(1.0f, 3.0f), 0.2f);  // 1 - 0.2 * 2^2
  EXPECT_EQ(m.Fall(0.0f, 5.0f), 0.0f);
}

// ln s28 on a downward parabola of the width expected for 10 rows (about 0.8 rows) is recognised as the
// Gaussian envelope of a chain; a flat or upward-opening envelope is not.
TEST(ChainTest, GaussFitRecognisesADownwardEnvelope) {
  std::vector<float> gauss, upward, flat;
  for (int i = 1; i <= 10; ++i) {
    gauss.push_back(100.0f * std::exp(-(i - 4.0f) * (i - 4.0f) / (2 * 0.8f * 0.8f)));
    upward.push_back(std::exp(0.1f * (i - 5.0f) * (i - 5.0f)));
    flat.push_back(1.0f);
  }
  EXPECT_EQ(WithS28(gauss).GaussFit(), 1);
  EXPECT_EQ(WithS28(upward).GaussFit(), 0);
  EXPECT_EQ(WithS28(flat).GaussFit(), 0);
  // A broader envelope still opens downwards; its width (in thousandths) comes back instead of 1.
  const ms_int decane(Spectrum(DecanePeaks()));
  EXPECT_GT(decane.GaussFit(), 1);
}

TEST(ChainTest, DecaneWithItsRetentionIndexIsAPureChain) {
  const ms_int m(Spectrum(DecanePeaks(), 1000.0f));
  ASSERT_EQ(m.End(), 10);
  result r;
  std::ostringstream report;
  m.ChainLength(r, report);
  EXPECT_EQ(r.Get(0), 1.0f);
  EXPECT_EQ(report.str(), "reine Aklanekette erkannt mit 10 Kohlenstoffatome.\n");
}

// Each of the five tests moves the score from 0.5 a tenth up or down; without a retention index that test
// is left out, so 0.9 is the most.
TEST(ChainTest, EachTestMovesTheScoreByATenth) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, float>> peaks;
    std::optional<float> ri;
    float score;
  };
  std::vector<std::pair<int, float>> twoMaxima = DecanePeaks();
  for (auto& [mass, intensity] : twoMaxima)
    if (mass == 98) intensity = 8.0f;  // s28 falls from 56, then rises again at 98
  std::vector<std::pair<int, float>> lateS27 = DecanePeaks();
  for (auto& [mass, intensity] : lateS27)
    if (mass == 69) intensity = 40.0f;  // s27 peaks after s28
  const std::vector<Case> cases = {
      {"no retention index", DecanePeaks(), std::nullopt, 0.9f},
      {"retention index of another chain", DecanePeaks(), 1100.0f, 0.8f},
      {"retention index just inside", DecanePeaks(), 1000.4f, 1.0f},
      {"retention index at the edge", DecanePeaks(), 1000.5f, 0.8f},
      {"second maximum", twoMaxima, 1000.0f, 0.8f},
      {"s27 maximum after s28", lateS27, 1000.0f, 0.8f},
  };
  for (const Case& c : cases) {
    const ms_int m(Spectrum(c.peaks, c.ri));
    result r;
    std::ostringstream report;
    m.ChainLength(r, report);
    EXPECT_NEAR(r.Get(0), c.score, 1e-6f) << c.what;
    if (c.score < 1.0f) {
      EXPECT_EQ(report.str(), "Aklankette nicht eindeutig identifiziert.\n") << c.what;
    }
  }
}

}  // namespace
