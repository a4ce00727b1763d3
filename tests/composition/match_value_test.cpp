#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "composition/composition_fixture.h"
#include "composition/fraggen.h"
#include "composition/nlpql.h"
#include "optimize/sqp_solver.h"
#include "spectra/specin.h"
#include "spectra/transpec.h"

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

// A fit that the optimizer gives up on (one iteration allowed, two fragments to weigh) is logged, shows no
// solution in the report and still answers the objective at the point it reached; the same object then fits
// the next group as if nothing had happened.
TEST_F(MatchValueTest, FailedFitIsLoggedAndAnswersTheObjectiveItReached) {
  EmpForm ethanol = Formula("C2H6O");
  const cluster g = Group(45, {20.0f, 100.0f, 30.0f, 3.0f});
  const fraggen f(g, ethanol);
  ASSERT_GE(f.count, 2u);
  nlpql fit;
  ASSERT_TRUE(fit.nlpqlinit(f));
  fit.MAXIT = 1;
  const double F = fit.optimize();
  EXPECT_NE(fit.IFAIL, 0);
  EXPECT_FALSE(fit.solved);
  EXPECT_NE(WarningLog().find("internal error during optimization"), std::string::npos) << WarningLog();
  // The objective at the iterate the optimizer left, summed here from the problem itself.
  double reached = 0.0;
  for (uint32_t i = 0; i < fit.p; ++i) {
    double r = fit.c[i];
    for (uint32_t k = 0; k < fit.n; ++k) r -= fit.D[static_cast<size_t>(k) * fit.p + i] * fit.X[k];
    reached += r * r;
  }
  EXPECT_NEAR(F, reached, 1e-9 * std::max(reached, 1.0));
  std::ostringstream report;
  report << fit;
  EXPECT_EQ(report.str().find("\nf="), std::string::npos) << report.str();
  EXPECT_NE(report.str().find("\nn = " + std::to_string(fit.n)), std::string::npos) << report.str();

  // The object fits the next group with the iterations it needs: benzene's own pattern times 50.
  fit.MAXIT = 100;
  const cluster own = Scaled("C6H6", 50.0f);
  const fraggen benzene(own, Formula("C6H6"));
  ASSERT_TRUE(fit.nlpqlinit(benzene));
  EXPECT_LT(fit.optimize(), 1e-12);
  EXPECT_EQ(fit.IFAIL, 0);
  EXPECT_TRUE(fit.solved);
  EXPECT_NEAR(fit.X[0], 50.0, 1e-6);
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

namespace {

// A library file may put the base peak of a spectrum at 999 where others put it at 100; the noise
// thresholds of the peak groups read as percent of the base peak. The same spectrum written both ways and
// read by the spectra reader, or taken from a document record, must give the same peak groups and the same
// rating. The spectrum: the isotope patterns of toluene's molecular ion and of two fragments, and a run of
// noise at 0.3 % of the base peak over masses 50 to 70, which is no ion: on the percent scale its 21 masses
// first form one group, which the raised thresholds then dissolve.
class ScaleTest : public CompositionTest {
 protected:
  std::vector<peak> Peaks(float base) {
    std::map<int, float> sum;
    const auto add = [&](const char* formula, float percent) {
      const cluster p(Formula(formula));
      for (unsigned m = p.first; m <= p.last; ++m) sum[static_cast<int>(m)] += percent * p.value(m);
    };
    add("C7H8", 78.0f);
    add("C7H7", 100.0f);
    add("C5H5", 12.0f);
    for (int m = 50; m <= 70; ++m) sum[m] += 0.3f;
    float largest = 0.0f;
    for (const auto& [m, v] : sum) largest = std::max(largest, v);
    std::vector<peak> out;
    for (const auto& [m, v] : sum) out.push_back(peak{m, base * v / largest});
    return out;
  }

  spectrum FromJcamp(float base) {
    const std::vector<peak> peaks = Peaks(base);
    const std::string path =
        (std::filesystem::path(root()) / ("base" + std::to_string(static_cast<int>(base)) + ".jdx")).string();
    {
      std::ofstream out(path);
      out << "##TITLE= 4711\n##NPOINTS= " << peaks.size() << "\n##XYDATA= (XY..XY)\n";
      out.precision(9);
      for (const peak& p : peaks) out << p.mass << ',' << p.intensity << '\n';
      out << "##END=\n";
    }
    specin in(atoms, path);
    spectrum s;
    EXPECT_TRUE(in.read(s));
    return s;
  }

  spectrum FromRecord(float base) {
    const std::vector<peak> peaks = Peaks(base);
    TranSpec t;
    VEK_1D<int32_t> m;
    VEK_1D<float> v;
    const int n = static_cast<int>(peaks.size());
    m.ReAlloc(KPOS, n);
    v.ReAlloc(KPOS, n);
    for (int i = 1; i <= n; ++i) {
      m(KPOS, i) = peaks[static_cast<size_t>(i) - 1].mass;
      v(KPOS, i) = peaks[static_cast<size_t>(i) - 1].intensity;
    }
    m.x1_used = v.x1_used = n;
    EXPECT_TRUE(t.SetPeaks(4711, m, v, 1, static_cast<uint32_t>(peaks.size())));
    spectrum s;
    EXPECT_TRUE(s.from_transpec(t, atoms));
    return s;
  }
};

using Groups = std::vector<std::pair<unsigned, unsigned>>;

Groups GroupsOf(const spectrum& s) {
  Groups out;
  for (unsigned g = 1; g <= s.groupCount; ++g) out.emplace_back(s.group(g).first, s.group(g).last);
  return out;
}

// The scaled match value, as the composition shows it: 100 x sqrt(raw) / cluster norm.
double Rating(const spectrum& s, EmpForm f) {
  matchvalue_clusters(s, f);
  return 100.0 * std::sqrt(static_cast<double>(f.value)) / s.cluster_norm();
}

TEST_F(ScaleTest, BasePeakAt100And999GivesTheSameGroupsAndRating) {
  const spectrum percent = FromJcamp(100.0f);
  // Toluene's groups, known from its patterns: C5H5 at 65 (within the noise run), C7H7 and C7H8 at 91-94.
  // The noise run does not survive as a group of its own.
  const Groups expected = GroupsOf(percent);
  ASSERT_FALSE(expected.empty());
  for (const auto& [first, last] : expected) {
    EXPECT_LE(last - first + 1, spectrum::kMaxGroupSpan) << first << "-" << last;
    EXPECT_TRUE((first >= 64 && last <= 68) || (first >= 90 && last <= 96)) << first << "-" << last;
  }
  const double rating = Rating(percent, Formula("C7H8"));
  struct Case {
    const char* what;
    spectrum s;
  };
  Case cases[] = {{"file at 999", FromJcamp(999.0f)}, {"record at 999", FromRecord(999.0f)},
                  {"record at 100", FromRecord(100.0f)}, {"file at 5", FromJcamp(5.0f)}};
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(GroupsOf(c.s), expected);
    float base = 0.0f;
    for (unsigned m = 1; m <= c.s.highestMass; ++m) base = std::max(base, c.s.intensity(m));
    EXPECT_FLOAT_EQ(base, spectrum::kBasePeak);
    for (unsigned m = 1; m <= percent.highestMass; ++m)
      EXPECT_NEAR(c.s.intensity(m), percent.intensity(m), 1e-4f * spectrum::kBasePeak) << m;
    EXPECT_NEAR(Rating(c.s, Formula("C7H8")), rating, 1e-3 * std::max(1.0, rating));
  }
}

}  // namespace
