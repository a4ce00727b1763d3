/*
 * Checks the arithmetic of a cluster, a run of float intensities over the consecutive unsigned
 * masses first to last, where an empty cluster reports 0 for both ends. The small tests build
 * clusters with Make, apply operations and compare both the range and the intensities that Values
 * reads back. The formula test joins these steps: it takes element patterns from an atomtab,
 * convolves one atom after another with mix, trims with rectify, scales the highest peak to 1 and
 * compares the result with stored reference patterns.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/foundation/paths_fixture.h"
#include "spectra/atomtab.h"
#include "spectra/cluster.h"
#include "support/text_match.h"

namespace {

using paths_testing::PathsTest;

class ClusterTest : public PathsTest {
 protected:
  void SetUp() override {
    PathsTest::SetUp();
    ASSERT_TRUE(ms_paths.Init(root(), "cl"));
    ms_paths.continue_fl = true;
  }
};

// The last mass is inclusive, so three values from mass 12 give 12 to 14. An empty vector must not
// be passed, because last would then fall below first.
cluster Make(unsigned first, std::vector<float> v) {
  return cluster(first, first + static_cast<unsigned>(v.size()) - 1, v.data());
}

// The empty check is needed because an empty cluster has first and last both 0, and the inclusive
// loop would still run once and report a value that is not there.
std::vector<float> Values(const cluster& c) {
  std::vector<float> out;
  if (!c.empty())
    for (unsigned i = 0; i <= c.last - c.first; ++i) out.push_back(c.value(c.first + i));
  return out;
}

TEST_F(ClusterTest, RectifyTrimsBothEnds) {
  struct Case {
    std::vector<float> in;
    int result;
    unsigned first, last;
  };
  // The result tells what rectify did: 0 when nothing is left, 1 when the range stayed as it was,
  // 2 when it shrank. The threshold itself is trimmed too: in the first case masses 10, 11 and 14
  // go, 14 holding exactly 0.0001, which leaves 12 to 13.
  const std::vector<Case> cases = {
      {{0.0f, 0.00005f, 1.0f, 0.5f, 0.0001f}, 2, 12, 13},
      {{1.0f, 0.5f}, 1, 10, 11},
      {{0.0f, 0.0001f}, 0, 0, 0},
      {{-0.5f, 0.0f}, 2, 10, 10},  // magnitude counts, the sign does not
      {{0.0f, 0.0f, 0.0f, 2.0f}, 2, 13, 13},
      {{3.0f}, 1, 10, 10},
  };
  for (const auto& c : cases) {
    cluster k = Make(10, c.in);
    EXPECT_EQ(k.rectify(0.0001f), c.result);
    EXPECT_EQ(k.first, c.first);
    EXPECT_EQ(k.last, c.last);
  }
  cluster k = Make(10, {0.0f, 0.00005f, 1.0f, 0.5f, 0.0001f});
  k.rectify(0.0001f);
  EXPECT_EQ(Values(k), (std::vector<float>{1.0f, 0.5f}));
}

TEST_F(ClusterTest, MixIsAConvolution) {
  cluster a = Make(12, {1.0f, 0.011f});
  cluster b = a;
  // The ends add up, 12+12 and 13+13, giving 24 to 26. The middle value is 1*0.011 taken twice,
  // and the last is 0.011 squared.
  a.mix(b);
  EXPECT_EQ(a.first, 24u);
  EXPECT_EQ(a.last, 26u);
  const auto v = Values(a);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_FLOAT_EQ(v[0], 1.0f);
  EXPECT_FLOAT_EQ(v[1], 0.022f);
  EXPECT_FLOAT_EQ(v[2], 0.000121f);
  cluster empty;
  a.mix(empty);
  EXPECT_TRUE(a.empty());
}

TEST_F(ClusterTest, ShiftMovesTheRangeUnlessItReachesMassZero) {
  cluster k = Make(12, {1.0f, 2.0f, 3.0f});
  // A positive shift moves the range down and the new last mass is returned. Moving by 12 would
  // put first at 0, so the call only logs a warning and returns the old last mass, 14.
  EXPECT_EQ(k.shift(12), 14u);
  EXPECT_EQ(k.first, 12u);
  EXPECT_EQ(WarningLog(), "impossible\tshift\n");
  EXPECT_EQ(k.shift(2), 12u);
  EXPECT_EQ(k.first, 10u);
  EXPECT_EQ(Values(k), (std::vector<float>{1.0f, 2.0f, 3.0f}));
  EXPECT_EQ(k.shift(-5), 17u);
  EXPECT_EQ(k.first, 15u);
}

TEST_F(ClusterTest, AddMultipleCoversTheUnionOfBothRanges) {
  cluster sum;
  cluster other = Make(5, {1.0f, 2.0f, 0.0f, 4.0f});
  EXPECT_EQ(sum.add_multiple(other, 2.0f), 1);
  EXPECT_EQ(sum.first, 5u);
  EXPECT_EQ(Values(sum), (std::vector<float>{2.0f, 4.0f, 0.0f, 8.0f}));
  cluster low = Make(2, {1.0f});
  // The range grows down from 5 to 2. Masses 3 and 4 belong to neither operand and must come out
  // as zero.
  sum.add_multiple(low, -1.0f);
  EXPECT_EQ(sum.first, 2u);
  EXPECT_EQ(Values(sum), (std::vector<float>{-1.0f, 0.0f, 0.0f, 2.0f, 4.0f, 0.0f, 8.0f}));
  EXPECT_EQ(sum.add_multiple(sum, -1.0f), 0) << "subtracting itself leaves nothing";
  EXPECT_TRUE(sum.empty());
}

TEST_F(ClusterTest, QueriesAndOutput) {
  cluster k = Make(7, {1.0f, 3.0f, 3.0f});
  // Masses 8 and 9 both hold 3; the lower one wins the tie.
  EXPECT_EQ(k.max_mass(), 8u);
  EXPECT_FLOAT_EQ(k.sqsum(), 19.0f);
  EXPECT_FLOAT_EQ(k.norm(), std::sqrt(19.0f));
  EXPECT_EQ(k.value(6), 0.0f);
  EXPECT_EQ(k.value(10), 0.0f);
  k.zero_at(8);
  EXPECT_EQ(k.max_mass(), 9u);
  k.truncate(1);
  EXPECT_EQ(k.last, 8u);
  std::ostringstream out;
  out << k;
  EXPECT_EQ(out.str(), "[7,8] 7:1 8:0 \n");
  std::ostringstream none;
  none << cluster();
  EXPECT_EQ(none.str(), "[0,0] \n");
  cluster scaled = Make(1, {0.001f, 1.0f});
  scaled.scale(0.05f);
  EXPECT_EQ(scaled.first, 2u) << "0.00005 is trimmed after scaling";
  cluster copied;
  copied.copy(Make(3, {0.0f, 5.0f}));
  EXPECT_EQ(copied.first, 4u);
  EXPECT_EQ(Values(copied), std::vector<float>{5.0f});
}

// Ranges that end at the largest mass are walked by offset, never by a wrapping mass counter.
TEST_F(ClusterTest, RangeAtTheTopOfTheMassScale) {
  const unsigned top = 0xFFFFFFFFu;
  cluster k = Make(top - 1, {1.0f, 2.0f});
  std::ostringstream out;
  out << k;
  EXPECT_EQ(out.str(), "[4294967294,4294967295] 4294967294:1 4294967295:2 \n");
  cluster sum;
  EXPECT_EQ(sum.add_multiple(k, 1.0f), 1);
  EXPECT_EQ(Values(sum), (std::vector<float>{1.0f, 2.0f}));
}

// Patterns of whole formulas against numpy's convolution of the same element table.
TEST_F(ClusterTest, FormulaPatternsMatchNumpyConvolution) {
  std::filesystem::create_directory(ms_paths.bin_dir);
  atomtab tab;
  ASSERT_TRUE(tab.read_default());
  std::ifstream in(KARVEN_TEST_DATA "/isotope_clusters.txt");
  ASSERT_TRUE(in);
  std::string line;
  int formulas = 0;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string formula;
    unsigned first = 0, last = 0;
    fields >> formula >> first >> last;
    std::vector<double> expected;
    for (double v; fields >> v;) expected.push_back(v);

    cluster total;
    for (const auto& [symbol, count] : testing_support::FormulaTerms(formula)) {
      const unsigned e = tab.get_nu_by_sym(symbol);
      ASSERT_NE(e, atomtab::kMiss) << formula;
      cluster atom(*tab.elemPattern[e]);
      for (unsigned m = atom.first; m <= atom.last; ++m) atom.values[m - atom.first] /= 100.0f;
      for (unsigned i = 0; i < count; ++i) {
        // Mixing with an empty cluster empties the result, so the first atom is assigned instead
        // of mixed.
        if (total.empty()) total = atom;
        else total.mix(atom);
      }
    }
    // Trimming comes first, so kTrim is applied to the raw convolution and not to values relative
    // to the highest peak. The reference ranges depend on this order.
    total.rectify(cluster::kTrim);
    total.scale(1.0f / total.value(total.max_mass()));
    EXPECT_EQ(total.first, first) << formula;
    EXPECT_EQ(total.last, last) << formula;
    for (unsigned m = first; m <= last; ++m) {
      const double want = expected[m - first];
      EXPECT_NEAR(total.value(m), want, 1e-6 + 2e-5 * want) << formula << " at " << m;
    }
    ++formulas;
  }
  // Guards against a data file that opens but holds few lines, which would let the loop pass
  // without checking much.
  EXPECT_GE(formulas, 15);
}

}  // namespace
