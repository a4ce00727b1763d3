/*
 * Checks how a TranSpec fills, thins, scales, compares and copies its peak list. The tests build
 * small records, run an operation on them and compare the outcome with literal values, reading the
 * list back through Peaks where its contents matter. The fixture sets up ms_paths before each
 * test, and the warning log then shows whether a base peak search came up empty.
 */
#include <gtest/gtest.h>

#include <vector>

#include "kernel/foundation/paths_fixture.h"
#include "spectra/transpec.h"
#include "spectra_test_util.h"

namespace {

using paths_testing::PathsTest;
using spectra_testing::Spectrum;

class TranSpecTest : public PathsTest {
 protected:
  void SetUp() override {
    PathsTest::SetUp();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on paths that
    // failed to initialise.
    ASSERT_TRUE(ms_paths.Init(root(), "spec"));
    ms_paths.continue_fl = true;
  }
};

// Positions run from 1 to PeakCount inclusive, and a record without peaks gives an empty vector.
std::vector<std::pair<int, float>> Peaks(TranSpec& t) {
  std::vector<std::pair<int, float>> p;
  for (int i = 1; i <= t.PeakCount(); ++i) p.emplace_back(t.masses(KPOS, i), t.intensities(KPOS, i));
  return p;
}

struct SelectCase {
  std::vector<float> intensities;
  int n;
  std::vector<float> kept;
};

// The n-th highest intensity is the threshold: for 100, 50, 50, 50, 20 and n = 2 it is 50, so four
// peaks stay although two were asked for. A count of zero, below zero or beyond the list leaves
// the list as it is.
TEST_F(TranSpecTest, SelectHighestKeepsEveryPeakAtTheThreshold) {
  const std::vector<SelectCase> cases = {
      {{100, 50, 50, 50, 20}, 2, {100, 50, 50, 50}},  // ties at the threshold all stay
      {{100, 50, 50, 50, 20}, 1, {100}},
      {{20, 100, 30, 10, 90}, 3, {100, 30, 90}},  // order of the list is kept
      {{1, 2, 3, 4, 5}, 5, {1, 2, 3, 4, 5}},      // n equal to the peak count: no change
      {{1, 2, 3}, 5, {1, 2, 3}},
      {{1, 2, 3}, 0, {1, 2, 3}},
      {{1, 2, 3}, -1, {1, 2, 3}},
      {{7, 7, 7, 7}, 2, {7, 7, 7, 7}},
  };
  for (const auto& c : cases) {
    TranSpec t;
    std::vector<std::pair<int, float>> in;
    // The mass encodes the index, 10 for the first intensity, 11 for the next, so the loop over
    // the kept peaks can look up which intensity each mass started with.
    for (std::size_t i = 0; i < c.intensities.size(); ++i) in.emplace_back(static_cast<int>(10 + i), c.intensities[i]);
    VEK_1D<int32_t> m;
    VEK_1D<float> y;
    m.ReAlloc(KPOS, static_cast<int>(in.size()));
    y.ReAlloc(KPOS, static_cast<int>(in.size()));
    for (std::size_t i = 0; i < in.size(); ++i) {
      m(KPOS, static_cast<int>(i + 1)) = in[i].first;
      y(KPOS, static_cast<int>(i + 1)) = in[i].second;
    }
    ASSERT_TRUE(t.SetPeaks(1, m, y, 1, static_cast<uint32_t>(in.size())));
    t.SelectHighest(c.n);
    std::vector<float> kept;
    int lastMass = 0;
    for (auto [mass, intensity] : Peaks(t)) {
      kept.push_back(intensity);
      EXPECT_GT(mass, lastMass) << "masses travel with their intensities in list order";
      EXPECT_EQ(intensity, c.intensities[static_cast<std::size_t>(mass - 10)]);
      lastMass = mass;
    }
    EXPECT_EQ(kept, c.kept) << "n = " << c.n;
    EXPECT_TRUE(t.IsValid());
  }
}

TEST_F(TranSpecTest, DeleteUnderKeepsPeaksAtTheFraction) {
  // The highest peak is 200, so the fraction 0.01 puts the limit at 2.0: 1.9 and 0.5 go, while 2.0
  // itself stays.
  TranSpec t = Spectrum(5, {{10, 1.9f}, {11, 2.0f}, {12, 200.0f}, {13, 0.5f}, {14, 50.0f}});
  t.DeleteUnder(0.01f);
  EXPECT_EQ(Peaks(t), (std::vector<std::pair<int, float>>{{11, 2.0f}, {12, 200.0f}, {14, 50.0f}}));
  EXPECT_EQ(t.basePeak, 3);
  EXPECT_FALSE(ms_paths.HasWarningLog());
}

TEST_F(TranSpecTest, DeleteUnderOutsideTheOpenIntervalChangesNothing) {
  for (float fraction : {0.0f, 1.0f, -0.5f, 1.5f}) {
    // With all intensities zero a base peak search would log a warning, so a silent log shows that
    // the fraction was turned down before any search.
    TranSpec t = Spectrum(5, {{10, 0.0f}, {11, 0.0f}});
    t.DeleteUnder(fraction);
    EXPECT_EQ(t.PeakCount(), 2);
  }
  EXPECT_FALSE(ms_paths.HasWarningLog()) << "no base peak search, so no warning";
}

// basePeak is a position counted from 1, so the first of the two 80s gives 2, and 0 means that
// none was found. The check for a silent log has to come before the all-zero record, which writes
// the warning.
TEST_F(TranSpecTest, FindBasePeakTakesTheFirstMaximum) {
  TranSpec t = Spectrum(5, {{10, 10.0f}, {11, 80.0f}, {12, 80.0f}});
  t.FindBasePeak();
  EXPECT_EQ(t.basePeak, 2);
  EXPECT_EQ(t.basePeakIntensity, 80.0f);
  EXPECT_FALSE(ms_paths.HasWarningLog());

  TranSpec zero = Spectrum(5, {{10, 0.0f}, {11, 0.0f}});
  zero.FindBasePeak();
  EXPECT_EQ(zero.basePeak, 0);
  EXPECT_NE(WarningLog().find("No base intensity("), std::string::npos);
}

TEST_F(TranSpecTest, NormalizeScalesTheBasePeakToTheValue) {
  // The factor is 100 / 200 = 0.5, which floats hold exactly, so the results can be compared for
  // equality.
  TranSpec t = Spectrum(5, {{10, 50.0f}, {11, 200.0f}, {12, 1.0f}});
  t.Normalize(100.0f);
  EXPECT_EQ(Peaks(t), (std::vector<std::pair<int, float>>{{10, 25.0f}, {11, 100.0f}, {12, 0.5f}}));

  TranSpec zero = Spectrum(5, {{10, 0.0f}, {11, 0.0f}});
  zero.Normalize(100.0f);
  EXPECT_EQ(Peaks(zero), (std::vector<std::pair<int, float>>{{10, 0.0f}, {11, 0.0f}})) << "no division by zero";
}

TEST_F(TranSpecTest, SetPeaksTakesTheRangeAndClearsTheRecord) {
  // Starting from a filled record makes the clearing visible; on a fresh one the checks for empty
  // fields would prove little.
  TranSpec t = spectra_testing::FullRecord();
  VEK_1D<int32_t> m;
  VEK_1D<float> y;
  m.ReAlloc(KPOS, 6);
  y.ReAlloc(KPOS, 6);
  for (int i = 1; i <= 6; ++i) {
    m(KPOS, i) = 100 + i;
    y(KPOS, i) = static_cast<float>(i) * 1.5f;
  }
  // Both ends of the range count: 3 to 5 takes three peaks, the first being mass 103 with 3 * 1.5
  // = 4.5.
  ASSERT_TRUE(t.SetPeaks(7, m, y, 3, 5));
  EXPECT_TRUE(t.IsValid());
  EXPECT_EQ(t.ident, 7u);
  EXPECT_EQ(Peaks(t), (std::vector<std::pair<int, float>>{{103, 4.5f}, {104, 6.0f}, {105, 7.5f}}));
  EXPECT_STREQ(t.name.Text(), "");
  EXPECT_STREQ(t.casNumber.Text(), "");
  EXPECT_STREQ(t.identText.Text(), "");
  EXPECT_EQ(t.formulaSymbols.x1_used, 0);
  EXPECT_EQ(t.aesSymbols.x1_used, 0);
  EXPECT_FALSE(t.hasGcData);
  EXPECT_EQ(t.molWeight, 0u);
  EXPECT_EQ(t.conTab.atomCount, 0u);
  EXPECT_STREQ(t.derivName.Text(), "TMS") << "derivative and ions stay";
  EXPECT_EQ(t.ionValues1.x1_used, 1);

  // A last position one below the first is an empty range, which is accepted and leaves a valid
  // record without peaks.
  ASSERT_TRUE(t.SetPeaks(8, m, y, 4, 3));
  EXPECT_TRUE(t.IsValid());
  EXPECT_EQ(t.PeakCount(), 0);
}

// Equality needs the same ident and two valid records, while the peaks play no part. So a and
// invalid10 are neither equal nor less, and <= fails both ways.
TEST_F(TranSpecTest, EqualityAndOrderGoByIdent) {
  TranSpec a = Spectrum(10, {{1, 1.0f}});
  TranSpec b = Spectrum(10, {{2, 5.0f}});
  TranSpec c = Spectrum(20, {{1, 1.0f}});
  TranSpec invalid10;
  invalid10.ident = 10;
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a != b);
  EXPECT_TRUE(a <= b);
  EXPECT_FALSE(a == invalid10);
  EXPECT_FALSE(a <= invalid10);
  EXPECT_FALSE(invalid10 <= a);
  EXPECT_TRUE(a < c);
  EXPECT_FALSE(c < a);
  EXPECT_TRUE(invalid10 < c) << "the order ignores the valid flag";
  // Read as a signed 32-bit number this ident would be negative and sort before 10.
  TranSpec big = Spectrum(0x80000000u, {{1, 1.0f}});
  EXPECT_TRUE(a < big) << "idents compare unsigned";
}

TEST_F(TranSpecTest, AssigningAnInvalidRecordResetsTheTarget) {
  TranSpec target = spectra_testing::FullRecord();
  TranSpec invalid;
  // The ident is set so that the check for 0 below can tell a reset from a plain copy, which would
  // carry 99 over.
  invalid.ident = 99;
  target = invalid;
  EXPECT_FALSE(target.IsValid());
  EXPECT_EQ(target.ident, 0u);
  EXPECT_EQ(target.PeakCount(), 0);
  EXPECT_FALSE(target.hasGcData);
  EXPECT_STREQ(target.derivName.Text(), "");
  EXPECT_EQ(target.ionValues1.x1_used, 0);
  EXPECT_EQ(target.conTab.atomCount, 0u);
}

TEST_F(TranSpecTest, AssignmentCopiesEveryFieldIndependently) {
  TranSpec source = spectra_testing::FullRecord();
  TranSpec copy;
  copy = source;
  EXPECT_EQ(spectra_testing::Describe(copy), spectra_testing::Describe(source));
  // Changing the source after the copy exposes shared storage: the copy must still show the old
  // values.
  source.masses(KPOS, 1) = 999;
  source.conTab.x(KPOS, 1) = 7;
  source.name = "changed";
  EXPECT_EQ(copy.masses(KPOS, 1), 29);
  EXPECT_EQ(copy.conTab.x(KPOS, 1), 100u);
  EXPECT_STREQ(copy.name.Text(), "ethyl acetate");
  TranSpec& self = copy;
  copy = self;
  EXPECT_EQ(copy.masses(KPOS, 1), 29) << "self-assignment changes nothing";
  TranSpec constructed(copy);
  EXPECT_EQ(spectra_testing::Describe(constructed), spectra_testing::Describe(copy));
}

}  // namespace
