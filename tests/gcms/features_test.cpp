/*
 * Tests the values the GC/MS interpretation builds on: clamped truth values, the result vector of
 * twelve entries, and the features ms_int derives from a spectrum on construction. Intensities are
 * scaled to percent of the base peak and sorted into rows of fourteen masses, from which shares,
 * curvature and ratios follow. Several spectra have a base peak of exactly 100, so their
 * percentages equal the numbers written in the test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "gcms/fuzzy.h"
#include "gcms/ms_int.h"
#include "gcms_test_util.h"

namespace {

using gcms_testing::F;
using gcms_testing::Spectrum;

// A newline at the start gives an empty first entry, but one at the end adds no entry; an empty
// text gives an empty vector.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(FuzzyTest, ValuesStayWithinZeroAndOne) {
  struct Case {
    float in, out;
  };
  // NaN must end as 0. It fails every ordered comparison, so a clamp that only tests for below 0
  // and above 1 would let it through.
  for (const Case& c : {Case{-0.5f, 0.0f}, Case{0.0f, 0.0f}, Case{0.25f, 0.25f}, Case{1.0f, 1.0f}, Case{1.5f, 1.0f},
                        Case{std::numeric_limits<float>::quiet_NaN(), 0.0f},
                        Case{std::numeric_limits<float>::infinity(), 1.0f}})
    EXPECT_EQ(F(c.in).Get(), c.out) << c.in;

  Fuzzy raw;
  // SetRaw skips the clamping, so 3 stays until the value is assigned.
  raw.SetRaw(3.0f);
  EXPECT_EQ(raw.Get(), 3.0f);
  Fuzzy copy;
  copy = raw;  // assignment clamps
  EXPECT_EQ(copy.Get(), 1.0f);

  Fuzzy x = F(0.5f);
  // 0.5 * 3 = 1.5 is stored as 1; times -1 that is -1, stored as 0, and subtracting 0.2 cannot go
  // lower.
  x *= 3.0f;
  EXPECT_EQ(x.Get(), 1.0f);
  x *= -1.0f;
  EXPECT_EQ(x.Get(), 0.0f);
  x -= F(0.2f);
  EXPECT_EQ(x.Get(), 0.0f);
}

// Five steps of 0.1 from 0.5 reach exactly 1 (the rounding above 1 is clamped), four stay just above 0.9.
TEST(FuzzyTest, RepeatedStepsOfATenth) {
  Fuzzy x = F(0.5f);
  for (int i = 0; i < 4; ++i) x += F(0.1f);
  EXPECT_GT(x.Get(), 0.9f);
  EXPECT_LT(x.Get(), 0.9f + 1e-6f);
  x += F(0.1f);
  EXPECT_EQ(x.Get(), 1.0f);
}

TEST(ResultTest, EntriesAreClampedAndIndexedFrom0To11) {
  result r;
  // Reading outside 0 to 11 gives 0, while writing there is refused with false.
  for (int i = -1; i <= 12; ++i) EXPECT_EQ(r.Get(i), 0.0f);
  EXPECT_TRUE(r.Set(F(0.8f), 4));
  EXPECT_TRUE(r.Add(F(0.5f), 4));
  EXPECT_EQ(r.Get(4), 1.0f);
  EXPECT_FALSE(r.Set(F(0.5f), 12));
  EXPECT_FALSE(r.Add(F(0.5f), -1));
  EXPECT_TRUE(r.Set(F(0.25f), 11));
  EXPECT_EQ(r.Get(11), 0.25f);

  std::ostringstream out;
  out << r;
  std::string expected;
  // Each entry takes seven characters with one decimal; 0.25 lies exactly halfway and is expected
  // as 0.2.
  for (int i = 0; i < 12; ++i) expected += i == 4 ? "   1.0 " : i == 11 ? "   0.2 " : "   0.0 ";
  EXPECT_EQ(out.str(), expected + "\n");

  std::ostringstream one;
  one << F(0.5f);
  EXPECT_EQ(one.str(), " 0.5 ");
}

// The highest mass 55 gives rows 0..3; row 3 holds the masses 41..45.
TEST(MsIntTest, RowsOfFourteenMasses) {
  // 55 / 14 gives 3, plus row 0 makes 4 rows. Row k starts at mass 14k - 1, so 13 is s27 of row 1
  // and 41 is s27 of row 3. Mass 55 would open row 4, which does not exist, so only Intensity
  // reaches it.
  const ms_int m(Spectrum({{13, 1.0f}, {41, 10.0f}, {42, 20.0f}, {43, 30.0f}, {44, 40.0f}, {45, 100.0f}, {55, 5.0f}}));
  ASSERT_TRUE(m.valid);
  EXPECT_EQ(m.n, 55);
  EXPECT_EQ(m.rows, 4);
  EXPECT_EQ(m.End(), 3);
  EXPECT_EQ(m.s27[3], 10.0f);
  EXPECT_EQ(m.s28[3], 20.0f);
  EXPECT_EQ(m.s29[3], 30.0f);
  EXPECT_EQ(m.s30[3], 40.0f);
  EXPECT_EQ(m.s31[3], 100.0f);
  EXPECT_EQ(m.s27[1], 1.0f);
  EXPECT_EQ(m.ri, 0.0f);
  EXPECT_EQ(m.Intensity(0), 0.0f);
  EXPECT_EQ(m.Intensity(56), 0.0f);
  EXPECT_EQ(m.Intensity(55), 5.0f);

  std::ostringstream out;
  out << m;
  const std::vector<std::string> lines = Lines(out.str());
  // An empty line, the row numbers and ten features, with no newline after the last.
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "              1       2       3");
  EXPECT_EQ(lines[2], "s27        1.00    0.00   10.00");
  // Row 3 gives s29 / s28 = 30 / 20 = 1.5.
  EXPECT_EQ(lines[10], "bruch      0.00    0.00    1.50");
  EXPECT_EQ(lines[11].substr(0, 7), "delta  ");
  EXPECT_NE(out.str().back(), '\n');
}

// Hand-derived features of three rows: row 1 (13, 14, 15) = (3, 0, 1), row 2 (27, 28, 29) = (20, 10, 10),
// row 3 (41, 42, 43) = (30, 10, 100).
//   totals t = 4, 40, 140; u = 10 (raised from 4), 40, 140
//   smoothed u1 = 0.25 * (0 + 40) + 0.5 * 10 = 15, u2 = 0.25 * (15 + 140) + 0.5 * 40 = 58.75
//   a - c per row: 100 * 2 / 15, 100 * 10 / 58.75, 100 * -70 / 140 = 13.333, 17.021, -50
//   delta1 = 13.333 - 0.5 * (0 + 17.021) = 4.8227, delta2 = 17.021 - 0.5 * (13.333 - 50) = 35.3546, delta3 = 0
TEST(MsIntTest, SharesCurvatureAndRatios) {
  // The peak at 45 is s31 of row 3 and stays out of the total: 30 + 10 + 100 = 140.
  const ms_int m(Spectrum({{13, 3.0f}, {15, 1.0f}, {27, 20.0f}, {28, 10.0f}, {29, 10.0f}, {41, 30.0f}, {42, 10.0f},
                           {43, 100.0f}, {45, 1.0f}}));
  ASSERT_EQ(m.rows, 4);
  // A row of total 4 keeps its shares of 4 but enters the smoothing as 10.
  EXPECT_FLOAT_EQ(m.ren_s27[1], 75.0f);
  EXPECT_FLOAT_EQ(m.ren_s28[1], 0.0f);
  EXPECT_FLOAT_EQ(m.ren_s29[1], 25.0f);
  EXPECT_FLOAT_EQ(m.ren_s27[2], 50.0f);
  EXPECT_FLOAT_EQ(m.ren_s29[2], 25.0f);
  EXPECT_EQ(m.ren_s27[0], 0.0f);
  EXPECT_NEAR(m.delta[1], 4.82270f, 1e-4f);
  EXPECT_NEAR(m.delta[2], 35.35461f, 1e-4f);
  // The first and last rows stay 0, since the curvature compares a row with the neighbours on both
  // sides.
  EXPECT_EQ(m.delta[3], 0.0f);
  EXPECT_EQ(m.delta[0], 0.0f);
  // s28 = 0 divides by 0.2: 1 / 0.2 in row 1; 10 / 10 in row 2.
  EXPECT_FLOAT_EQ(m.bruch[1], 5.0f);
  EXPECT_FLOAT_EQ(m.bruch[2], 1.0f);
  EXPECT_FLOAT_EQ(m.bruch[3], 10.0f);
}

// Library spectra come with a base peak of 999; the rows hold percent of the base peak.
TEST(MsIntTest, IntensitiesArePercentOfTheBasePeak) {
  const ms_int m(Spectrum({{41, 218.0f}, {43, 999.0f}, {57, 499.5f}}));
  EXPECT_FLOAT_EQ(m.Intensity(43), 100.0f);
  // 499.5 * 100 / 999 = 50.
  EXPECT_FLOAT_EQ(m.Intensity(57), 50.0f);
  EXPECT_FLOAT_EQ(m.s29[3], 100.0f);
  EXPECT_FLOAT_EQ(m.s27[3], 218.0f * 100.0f / 999.0f);
}

TEST(MsIntTest, MissingCH2IonGivesBruch200) {
  const ms_int m(Spectrum({{29, 40.0f}, {43, 100.0f}}));
  // Mass 28 is absent, so the divisor is 0.2: 40 / 0.2 = 200.
  EXPECT_FLOAT_EQ(m.bruch[2], 200.0f);
}

TEST(MsIntTest, RetentionIndexIsTheThirdGcValue) {
  // Spectrum() leaves the other five GC values at 0, so reading the wrong one would show.
  const ms_int m(Spectrum({{43, 100.0f}}, 1234.5f));
  EXPECT_EQ(m.ri, 1234.5f);
}

TEST(MsIntTest, EmptySpectrumIsNoSpectrum) {
  // The braces matter: spectrum() in their place would declare a function. Even without peaks
  // there is one row, and printing gives a message instead of the table.
  const ms_int m(spectrum{});
  EXPECT_FALSE(m.valid);
  EXPECT_EQ(m.rows, 1);
  std::ostringstream out;
  out << m;
  EXPECT_EQ(out.str(), "Kein Massenspektrum aktiv.\n");
}

}  // namespace
