// Bounded least-squares fits of patterns (the match-value form) against
// SciPy, and the cases whose answers are known in closed form.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fixture_reader.h"
#include "optimize/least_squares.h"

namespace optimize::sqp_test {
namespace {

struct LsqCase {
  int p, n;
  std::vector<double> c, patterns, xstar;
  double fstar;
};

std::vector<LsqCase> read_lsq() {
  NumberLines in(std::string(KARVEN_TEST_DATA) + "/lsq_random.txt");
  EXPECT_TRUE(in.ok());
  std::vector<LsqCase> out;
  while (in.more()) {
    LsqCase k;
    const std::vector<double> head = in.line();
    k.p = static_cast<int>(head.at(0));
    k.n = static_cast<int>(head.at(1));
    k.c = in.line();
    for (int r = 0; r < k.n; ++r) {
      const std::vector<double> row = in.line();
      k.patterns.insert(k.patterns.end(), row.begin(), row.end());
    }
    k.xstar = in.line();
    k.fstar = in.line().at(0);
    out.push_back(std::move(k));
  }
  return out;
}

double objective_at(const LsqCase& k, const std::vector<double>& x) {
  double f = 0.0;
  for (int i = 0; i < k.p; ++i) {
    double s = k.c[i];
    for (int r = 0; r < k.n; ++r) s -= k.patterns[r * k.p + i] * x[r];
    f += s * s;
  }
  return f;
}

TEST(BoundedLeastSquares, RandomFitsEqualScipyLsqLinear) {
  const std::vector<LsqCase> cases = read_lsq();
  ASSERT_EQ(cases.size(), 100u);
  BoundedLeastSquares fit;  // reused: later problems reuse the workspace
  int at_upper = 0, at_lower = 0;
  for (std::size_t t = 0; t < cases.size(); ++t) {
    const LsqCase& k = cases[t];
    SCOPED_TRACE(::testing::Message() << "case " << t << " p " << k.p << " n " << k.n);
    fit.set_problem(k.p, k.n, k.c.data(), k.patterns.data());
    const double f = fit.fit();
    EXPECT_EQ(fit.ifail(), 0);
    // F relative to the value at the start x = 0, so that an exact fit
    // (F near 0) is judged on the problem's own scale.
    double f0 = 0.0;
    for (double v : k.c) f0 += v * v;
    EXPECT_NEAR(f, k.fstar, 1e-8 * std::max(k.fstar, 1e-3 * f0));
    // The returned F is the objective at the returned x, inside the bounds.
    std::vector<double> x(fit.x().begin(), fit.x().begin() + k.n);
    EXPECT_NEAR(objective_at(k, x), f, 1e-9 * f0);
    for (double v : x) {
      EXPECT_GE(v, 0.0);
      EXPECT_LE(v, 1000.0);
    }
    for (double v : k.xstar) {
      at_upper += v >= 1000.0 - 1e-9;
      at_lower += v <= 1e-9;
    }
  }
  // The fixture exercises both bounds.
  EXPECT_GT(at_upper, 10);
  EXPECT_GT(at_lower, 10);
}

TEST(BoundedLeastSquares, KnownAnswers) {
  const std::vector<double> pattern{100.0, 30.0, 5.0};
  struct Case {
    const char* what;
    int n;
    std::vector<double> patterns, c;
    std::vector<double> x;
    double f;
  };
  const std::vector<Case> cases = {
      {"one pattern times 50", 1, pattern, {5000, 1500, 250}, {50}, 0.0},
      // Needs 2000 but stops at 1000: residual (1000 * pattern)^2.
      {"weight beyond the upper bound", 1, pattern, {200000, 60000, 10000}, {1000}, 1e10 + 9e8 + 2.5e7},
      // The best weight would be negative: it stays 0 and F = |c|^2.
      {"weight below the lower bound", 1, pattern, {0, 0, -7}, {0}, 49.0},
      {"two patterns, both used", 2, {100, 0, 0, 0, 50, 10}, {300, 100, 20}, {3, 2}, 0.0},
  };
  for (const Case& k : cases) {
    BoundedLeastSquares fit;
    fit.set_problem(3, k.n, k.c.data(), k.patterns.data());
    const double f = fit.fit();
    EXPECT_EQ(fit.ifail(), 0) << k.what;
    EXPECT_NEAR(f, k.f, 1e-9 * std::max(1.0, k.f)) << k.what;
    for (int r = 0; r < k.n; ++r) EXPECT_NEAR(fit.x()[r], k.x[r], 1e-7) << k.what;
  }
}

TEST(BoundedLeastSquares, IdenticalPatternsShareTheWeight) {
  // Two equal patterns make the Hessian singular; the fit still succeeds.
  const std::vector<double> patterns{1, 2, 0, 1, 2, 0, 0, 1, 1};
  const std::vector<double> c{40, 80, 0};
  BoundedLeastSquares fit;
  fit.set_problem(3, 3, c.data(), patterns.data());
  EXPECT_NEAR(fit.fit(), 0.0, 1e-8);
  EXPECT_EQ(fit.ifail(), 0);
  EXPECT_NEAR(fit.x()[0] + fit.x()[1], 40.0, 1e-6);
  EXPECT_NEAR(fit.x()[2], 0.0, 1e-6);
}

TEST(BoundedLeastSquares, NoPatternLeavesTheWholeIntensity) {
  const std::vector<double> c{3, 4, 0};
  BoundedLeastSquares fit;
  fit.set_problem(3, 0, c.data(), nullptr);
  EXPECT_DOUBLE_EQ(fit.fit(), 25.0);
  EXPECT_EQ(fit.ifail(), 0);
}

}  // namespace
}  // namespace optimize::sqp_test
