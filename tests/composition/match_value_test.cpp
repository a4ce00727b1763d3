#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "composition/composition_fixture.h"
#include "composition/fraggen.h"
#include "composition/nlpql.h"
#include "optimize/sqp_solver.h"

namespace {

using composition_testing::CompositionTest;

class MatchValueTest : public CompositionTest {
 protected:
  cluster Scaled(const char* formula, float factor) {
    cluster c(Formula(formula));
    for (unsigned m = c.first; m <= c.last; ++m) c.values[m - c.first] *= factor;
    return c;
  }
};

// A formula whose own pattern, times 50, is the whole group: the only fragment at those masses is the
// formula itself (nothing of it is heavier), so the weight is 50 and nothing remains.
TEST_F(MatchValueTest, OwnPatternTimesFiftyIsExplainedExactly) {
  for (const char* text : {"C6H6", "C7H5ClO", "CH2Br2", "C4H12Si", "C2H6OS"}) {
    const cluster g = Scaled(text, 50.0f);
    const fraggen f(g, Formula(text));
    ASSERT_EQ(f.count, 1u) << text;
    nlpql fit;
    ASSERT_TRUE(fit.nlpqlinit(f));
    const double F = fit.optimize();
    EXPECT_LT(F, 1e-12) << text;
    // The group holds single-precision products, so the weight is 50 to single precision only.
    EXPECT_NEAR(fit.X[0], 50.0, 1e-6) << text;
    EXPECT_TRUE(fit.solved);
    EXPECT_EQ(fit.IFAIL, 0);
  }
}

TEST_F(MatchValueTest, WeightStopsAtThousandAndTheRestIsTheResidual) {
  const cluster g = Scaled("C6H6", 2000.0f);
  const fraggen f(g, Formula("C6H6"));
  nlpql fit;
  ASSERT_TRUE(fit.nlpqlinit(f));
  const double F = fit.optimize();
  EXPECT_NEAR(fit.X[0], 1000.0, 1e-9);
  double expected = 0.0;
  for (uint32_t i = 0; i < fit.p; ++i) {
    const double r = fit.c[i] - 1000.0 * fit.D[i];
    expected += r * r;
  }
  EXPECT_GT(F, 1e5);
  EXPECT_NEAR(F, expected, 1e-9 * expected);
}

TEST_F(MatchValueTest, GroupWithoutFragmentLeavesEverySquareUnexplained) {
  EmpForm ethanol = Formula("C2H6O");
  const cluster g = Group(49, {3.0f, 4.0f});
  const fraggen f(g, ethanol);
  ASSERT_EQ(f.count, 0u);
  nlpql fit;
  ASSERT_TRUE(fit.nlpqlinit(f));
  EXPECT_DOUBLE_EQ(fit.optimize(), 25.0);
}

TEST_F(MatchValueTest, ShiftedPatternsSeparateTheHydrogenLosses) {
  const cluster pattern(Formula("C6H6"));
  // 10 x the pattern plus 5 x the pattern one mass lower (the loss of one hydrogen).
  cluster observed = Scaled("C6H6", 10.0f);
  cluster lower(pattern);
  lower.shift(1);
  observed.add_multiple(lower, 5.0f);
  nlpql fit;
  ASSERT_TRUE(fit.nlpqlinit(observed, pattern, 3));
  EXPECT_EQ(fit.n, 3u);
  EXPECT_EQ(fit.p, pattern.last - (pattern.first - 2) + 1);
  EXPECT_LT(fit.optimize(), 1e-9);
  EXPECT_NEAR(fit.X[0], 10.0, 1e-6);
  EXPECT_NEAR(fit.X[1], 5.0, 1e-6);
  EXPECT_NEAR(fit.X[2], 0.0, 1e-6);
}

TEST_F(MatchValueTest, OneShiftIsAnOrdinaryFitOverBothRanges) {
  const cluster pattern(Formula("C6H5Cl"));
  const cluster observed = Group(110, {4.0f, 0.0f, 0.0f, 90.0f, 6.0f, 30.0f});
  nlpql fit;
  ASSERT_TRUE(fit.nlpqlinit(observed, pattern, 1));
  EXPECT_EQ(fit.p, std::max(observed.last, pattern.last) - 110 + 1);
  const double F = fit.optimize();
  // The one-variable least-squares answer, clipped to the bounds: x = <c, d> / <d, d>.
  double cd = 0, dd = 0, cc = 0;
  for (unsigned m = 110; m <= std::max(observed.last, pattern.last); ++m) {
    cd += double{observed.value(m)} * pattern.value(m);
    dd += double{pattern.value(m)} * pattern.value(m);
    cc += double{observed.value(m)} * observed.value(m);
  }
  EXPECT_NEAR(fit.X[0], cd / dd, 1e-7);
  EXPECT_NEAR(F, cc - cd * cd / dd, 1e-7 * cc);
}

TEST_F(MatchValueTest, ShiftBelowTheFirstMassIsClampedAtOne) {
  const cluster pattern = Group(2, {1.0f, 0.5f});
  const cluster observed = Group(1, {2.0f, 4.0f, 2.0f});
  nlpql fit;
  ASSERT_TRUE(fit.nlpqlinit(observed, pattern, 5));
  EXPECT_EQ(fit.p, 3u);
  EXPECT_EQ(fit.n, 5u);
  // Copy k (1-based) starts k - 1 masses lower; copies past mass 1 are cut.
  EXPECT_DOUBLE_EQ(fit.D[0 * 3 + 1], 1.0);
  EXPECT_DOUBLE_EQ(fit.D[1 * 3 + 0], 1.0);
  EXPECT_DOUBLE_EQ(fit.D[1 * 3 + 1], 0.5);
  for (int k = 2; k < 5; ++k)
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(fit.D[k * 3 + i], k == 2 && i == 0 ? 0.5 : 0.0) << k << i;
  EXPECT_NEAR(fit.optimize(), 0.0, 1e-9);
}

TEST_F(MatchValueTest, WorkspaceCoversWhatTheOptimizerNeedsAndAbsurdSizesAreRefused) {
  for (uint32_t p = 1; p <= 40; ++p)
    for (uint32_t n = 1; n <= 80; ++n) {
      const int nmax = static_cast<int>(n) + 1, mmax = static_cast<int>(p) + 1;
      ASSERT_GE(nlpql::real_length(p, n), optimize::SqpSolver::real_workspace(0, mmax, static_cast<int>(n), nmax));
      ASSERT_GE(nlpql::int_length(p, n), optimize::SqpSolver::int_workspace(nmax));
      ASSERT_GE(nlpql::active_length(p), optimize::SqpSolver::active_length(mmax));
    }
  EXPECT_EQ(nlpql::real_length(10, 100000), 0);
  EXPECT_EQ(nlpql::int_length(3000000000u, 1), 0);
  EXPECT_EQ(nlpql::active_length(3000000000u), 0);
}

// Two groups explained exactly by sub-formulas of benzene: C2H2 at 26 and C6H6 at 78.
TEST_F(MatchValueTest, TwoGroupsGiveTwoReportBlocksAndOneFittedSpectrum) {
  const cluster a = Scaled("C2H2", 20.0f), b = Scaled("C6H6", 50.0f);
  std::vector<std::pair<int, float>> list;
  for (const cluster* c : {&a, &b})
    for (unsigned m = c->first; m <= c->last; ++m) list.emplace_back(static_cast<int>(m), c->value(m));
  std::vector<peak> peaks;
  for (const auto& [m, v] : list) peaks.push_back(peak{m, v});
  spectrum s;
  ASSERT_TRUE(s.SetPeaks(peaks, "out of memory (test)"));
  ASSERT_EQ(s.groupCount, 2u);

  EmpForm benzene = Formula("C6H6");
  std::ostringstream report;
  VEK_1D<float> fitted;
  const float value = matchvalue(s, benzene, report, fitted);
  EXPECT_LT(value, 1e-4f);
  EXPECT_EQ(benzene.value, value);

  const std::string text = report.str();
  const size_t first = text.find("Peakgroup:"), second = text.find("Peakgroup:", first + 1);
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(text.find("Peakgroup:", second + 1), std::string::npos);
  EXPECT_NE(text.find("[26,", first), std::string::npos);
  EXPECT_LT(text.find("[26,", first), second);
  EXPECT_NE(text.find("[78,", second), std::string::npos);
  // The first column counts positions, not masses.
  const std::string header = "Masse     Orig      Opt      Diff\n";
  const size_t table = text.find(header, second);
  ASSERT_NE(table, std::string::npos);
  EXPECT_EQ(text.substr(table + header.size(), 23), "    1    50.00    50.00");
  char row2[64];
  std::snprintf(row2, sizeof row2, "\n    2 %8.2f %8.2f ", double{b.value(79)}, double{b.value(79)});
  EXPECT_NE(text.find(row2, table), std::string::npos) << row2;

  ASSERT_EQ(fitted.x1_dim, static_cast<int>(std::max<uint32_t>(s.highestMass, cluster(benzene).last)));
  for (int m = 1; m <= fitted.x1_dim; ++m)
    EXPECT_NEAR(fitted(__FILE__, __LINE__, m), s.intensity(static_cast<uint32_t>(m)), 1e-4) << m;

  EmpForm again = Formula("C6H6");
  EXPECT_EQ(matchvalue_clusters(s, again), value);
  EXPECT_EQ(again.value, value);
}

TEST_F(MatchValueTest, ReportKeepsFixedTwoDecimalsAndPrintsNoSolutionBeforeAFit) {
  const cluster g = Scaled("C6H6", 50.0f);
  const fraggen f(g, Formula("C6H6"));
  nlpql fit;
  std::ostringstream empty;
  empty << fit;
  EXPECT_EQ(empty.str(), "");
  ASSERT_TRUE(fit.nlpqlinit(f));
  std::ostringstream before;
  before << fit;
  EXPECT_EQ(before.str().find("\nf="), std::string::npos);
  EXPECT_EQ(before.str().substr(0, 20), "\nn = 1  p = " + std::to_string(fit.p) + "\nc = ( ");
  fit.optimize();
  std::ostringstream after;
  after << fit << 1.0 / 3.0;
  EXPECT_NE(after.str().find("\nf=0.00\nx = (  50.00 )\n"), std::string::npos);
  EXPECT_EQ(after.str().substr(after.str().size() - 5), "\n0.33");
}

TEST_F(MatchValueTest, SpectrumWithoutGroupsRatesZero) {
  spectrum s;
  EmpForm benzene = Formula("C6H6");
  std::ostringstream report;
  VEK_1D<float> fitted;
  EXPECT_EQ(matchvalue(s, benzene, report, fitted), 0.0f);
  EXPECT_EQ(report.str(), "");
  for (int m = 1; m <= fitted.x1_dim; ++m) EXPECT_EQ(fitted(__FILE__, __LINE__, m), 0.0f);
  EXPECT_EQ(matchvalue_clusters(s, benzene), 0.0f);
}

// Random groups against an independent enumeration of sub-formulas and scipy's bounded least squares.
TEST_F(MatchValueTest, ResidualEqualsScipyOnRandomGroups) {
  std::ifstream in(KARVEN_TEST_DATA "/match_groups.txt");
  ASSERT_TRUE(in);
  std::string line;
  int cases = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream row(line);
    std::string cand, bar;
    unsigned first = 0, p = 0;
    row >> cand >> first >> p;
    std::vector<float> c(p);
    for (float& v : c) row >> v;
    row >> bar;
    std::vector<std::string> names;
    for (std::string w; row >> w && w != "|";)
      if (w != "-") names.push_back(w);
    unsigned a = 0, b = 0;
    double expected = 0;
    row >> a >> b >> bar >> expected;
    ASSERT_TRUE(row) << line;

    EmpForm candidate = Formula(cand.c_str());
    const cluster g(first, first + p - 1, c.data());
    const fraggen f(g, candidate);
    std::vector<std::string> got;
    for (const EmpForm& e : f.fragments) got.push_back(e.ToString());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, names) << line;
    EXPECT_EQ(f.firstMass, a) << line;
    EXPECT_EQ(f.lastMass, b) << line;

    nlpql fit;
    ASSERT_TRUE(fit.nlpqlinit(f));
    const double F = fit.optimize();
    double cc = 0;
    for (float v : c) cc += double{v} * v;
    EXPECT_NEAR(F, expected, 1e-6 * std::max(expected, 1e-3 * cc) + 1e-9) << line;
    ++cases;
  }
  EXPECT_EQ(cases, 100);
}

}  // namespace
