// Merit function jobs and the Armijo line search step.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "optimize/merit.h"

namespace optimize::sqp_test {
namespace {

// A small problem with a quadratic objective and linear constraints, so
// that finite differences of the merit value are exact up to rounding.
struct MeritCase {
  int M, ME, N;
  std::vector<double> x, xl, xu, g0, dg, u, v, r, c;  // dg M x N by columns; f = 1/2 sum c_i x_i^2
  std::vector<int> active;
  double f(const std::vector<double>& y) const {
    double s = 0.0;
    for (int i = 0; i < N; ++i) s += 0.5 * c[i] * y[i] * y[i];
    return s;
  }
  std::vector<double> g(const std::vector<double>& y) const {
    std::vector<double> out(g0);
    for (int j = 0; j < M; ++j) {
      for (int i = 0; i < N; ++i) out[j] += dg[j + i * M] * (y[i] - x[i]);
    }
    return out;
  }
  double phi(int job, const std::vector<double>& y, const std::vector<double>& uu) {
    std::vector<double> df(N, 0.0), G = g(y), dphi(M + 3 * N + 1);
    double p = 0.0;
    merit(job, M, ME, M, N, M + 2 * N, M + 3 * N, 1e-10, r.data(), f(y), df.data(), G.data(), dg.data(), uu.data(),
          v.data(), y.data(), xl.data(), xu.data(), p, dphi.data(), active.data(), nullptr);
    return p;
  }
  std::vector<double> grad(int job) {
    std::vector<double> df(N), G = g(x), dphi(M + 3 * N + 1, 0.0);
    for (int i = 0; i < N; ++i) df[i] = c[i] * x[i];
    double p = 0.0;
    merit(job, M, ME, M, N, M + 2 * N, M + 3 * N, 1e-10, r.data(), f(x), df.data(), G.data(), dg.data(), u.data(),
          v.data(), x.data(), xl.data(), xu.data(), p, dphi.data(), active.data(), nullptr);
    return dphi;
  }
};

MeritCase random_case(std::mt19937& rng) {
  std::uniform_real_distribution<double> U(-1, 1), P(0.05, 2);
  MeritCase k;
  k.M = 4, k.ME = 1, k.N = 3;
  const int mnn = k.M + 2 * k.N;
  for (int i = 0; i < k.N; ++i) {
    k.x.push_back(U(rng));
    k.xl.push_back(k.x[i] - P(rng));
    k.xu.push_back(k.x[i] + P(rng));
    k.c.push_back(P(rng));
  }
  for (int j = 0; j < k.M; ++j) k.g0.push_back(U(rng));
  for (int t = 0; t < k.M * k.N; ++t) k.dg.push_back(U(rng));
  for (int t = 0; t < mnn; ++t) {
    k.u.push_back(P(rng));
    k.v.push_back(P(rng));
    k.r.push_back(P(rng));
  }
  k.active.assign(2 * k.M + 15, 1);
  return k;
}

TEST(Merit, GradientJobsAreTheDerivativesOfTheValueJobs) {
  std::mt19937 rng(12);
  const double h = 1e-6;
  for (int t = 0; t < 50; ++t) {
    MeritCase k = random_case(rng);
    for (int off : {0, kL1Offset}) {
      const std::vector<double> dphi = k.grad(kMeritGradient + off);
      SCOPED_TRACE(::testing::Message() << "case " << t << (off ? " L1" : " augmented Lagrangian"));
      for (int i = 0; i < k.N; ++i) {
        std::vector<double> a = k.x, b = k.x;
        a[i] += h;
        b[i] -= h;
        const double fd = (k.phi(kMeritValue + off, a, k.u) - k.phi(kMeritValue + off, b, k.u)) / (2 * h);
        EXPECT_NEAR(dphi[i], fd, 1e-6) << "x" << i + 1;
      }
      // The L1 function does not depend on the multipliers.
      for (int q = 0; q < k.M + 2 * k.N; ++q) {
        std::vector<double> a = k.u, b = k.u;
        a[q] += h;
        b[q] -= h;
        const double fd = (k.phi(kMeritValue + off, k.x, a) - k.phi(kMeritValue + off, k.x, b)) / (2 * h);
        EXPECT_NEAR(dphi[k.N + q], fd, 1e-6) << "multiplier " << q + 1;
      }
    }
  }
}

TEST(Merit, AugmentedLagrangianValueOfOneBound) {
  // x = 0.5 in [0, 1]: lower bound active (0.5 <= 1/0.01) contributes
  // -(1 * 0.5 - 0.5 * 0.01 * 0.25); upper bound inactive with u = 0.
  MeritCase k{0, 0, 1, {0.5}, {0}, {1}, {}, {}, {1, 0}, {0, 0}, {0.01, 0.01}, {0}, std::vector<int>(15, 1)};
  EXPECT_DOUBLE_EQ(k.phi(kMeritValue, k.x, k.u), -(0.5 - 0.5 * 0.01 * 0.25));
  // Inactive lower bound: -1/2 u^2 / r.
  k.x = {0.9};
  k.u = {0.001, 0};
  EXPECT_DOUBLE_EQ(k.phi(kMeritValue, k.x, k.u), -0.5 * 0.001 * 0.001 / 0.01);
}

TEST(Merit, L1ValueIgnoresSatisfiedInequalitiesAndBounds) {
  MeritCase k{3, 1, 1, {5}, {0}, {1}, {-2, 3, -4}, {1, 1, 1}, {}, {}, {10, 20, 30, 1, 1}, {0}, std::vector<int>(21, 1)};
  // Equality |-2| * 10, satisfied inequality ignored, violated 4 * 30; x
  // outside its bounds costs nothing.
  EXPECT_DOUBLE_EQ(k.phi(kMeritValue + kL1Offset, k.x, {0, 0, 0, 0, 0}), 20.0 + 120.0);
}

TEST(Merit, PenaltyUpdates) {
  const int M = 0, N = 2, mnn = 4;
  std::vector<double> r(mnn, 0.01), u{0, 0, 0, 0}, v{3, 0, 0, 1}, dphi(7);
  std::vector<int> active(15, 1);
  double phi = 0.0;
  auto job2 = [&](double dbd, double it) {
    const double P[4] = {dbd, 0.0, 1e9, it};
    merit(kMeritUpdatePenalty, M, 0, 1, N, mnn, M + 3 * N, 1e-10, r.data(), 0.0, nullptr, nullptr, nullptr,
          u.data(), v.data(), nullptr, nullptr, nullptr, phi, dphi.data(), active.data(), P);
  };
  // Bounds only with dBd > 0: rho = 0, penalties started at 0.01 stay.
  job2(1.0, 5.0);
  EXPECT_EQ(r, std::vector<double>(mnn, 0.01));
  // dBd <= 0: rho = 1e9 raises every penalty with a multiplier change.
  job2(0.0, 5.0);
  EXPECT_DOUBLE_EQ(r[0], 1e9);  // min(1e9, 1e9 * 9)
  EXPECT_DOUBLE_EQ(r[3], 1e9);
  EXPECT_DOUBLE_EQ(r[1], 0.01);  // max(0, min(0.01, 5 * 0.1))
  // A large iteration count lets penalties shrink only to sqrt-scaled values.
  r.assign(mnn, 100.0);
  job2(1.0, 2.0);
  EXPECT_DOUBLE_EQ(r[1], 20.0);  // min(100, 2 * sqrt(100))
  // L1: R = max(|V|, (|V| + R) / 2).
  r.assign(mnn, 4.0);
  v = {-3, 0, 10, 1};
  merit(kMeritUpdatePenalty + kL1Offset, M, 0, 1, N, mnn, M + 3 * N, 1e-10, r.data(), 0.0, nullptr, nullptr, nullptr,
        u.data(), v.data(), nullptr, nullptr, nullptr, phi, dphi.data(), active.data(), nullptr);
  EXPECT_EQ(r, (std::vector<double>{3.5, 2.0, 10.0, 2.5}));
}

TEST(Merit, ChoiceOfConstraintsForTheSubproblem) {
  const int M = 4, ME = 1, N = 1;
  // Constraint 2: zero multiplier, well satisfied -> left out. 3: zero
  // multiplier, barely satisfied -> kept. 4: satisfied, multiplier not
  // exactly zero -> kept. The equality flag is left as it was.
  std::vector<double> g{5, 1.0, 1e-12, 7}, u{0, 0, 0, 1e-300, 0, 0}, r(6, 1.0), dphi(8);
  double phi = 0.0;
  for (int job : {kMeritChooseActive, 0, 9, -3}) {
    std::vector<int> active(2 * M + 15, 1);
    active[0] = 0;
    merit(job, M, ME, M, N, M + 2 * N, M + 3 * N, 1e-10, r.data(), 0.0, nullptr, g.data(), nullptr, u.data(),
          nullptr, nullptr, nullptr, nullptr, phi, dphi.data(), active.data(), nullptr);
    EXPECT_EQ(active[0], 0) << "job " << job;
    EXPECT_EQ(active[1], 0) << "job " << job;
    EXPECT_EQ(active[2], 1) << "job " << job;
    EXPECT_EQ(active[3], 1) << "job " << job;
  }
  // Only equalities: nothing changes. L1: every constraint is taken.
  std::vector<int> active(2 * M + 15, 0);
  merit(kMeritChooseActive, M, M, M, N, M + 2 * N, M + 3 * N, 1e-10, r.data(), 0.0, nullptr, g.data(), nullptr,
        u.data(), nullptr, nullptr, nullptr, nullptr, phi, dphi.data(), active.data(), nullptr);
  EXPECT_EQ(active, std::vector<int>(2 * M + 15, 0));
  merit(kMeritChooseActive + kL1Offset, M, ME, M, N, M + 2 * N, M + 3 * N, 1e-10, r.data(), 0.0, nullptr, g.data(),
        nullptr, u.data(), nullptr, nullptr, nullptr, nullptr, phi, dphi.data(), active.data(), nullptr);
  for (int j = 0; j < M; ++j) EXPECT_EQ(active[j], 1);
}

// Drives the line search on a merit function of the step length.
struct LineSearch {
  double alpha = 0.0, slope, work[2] = {0, 0};
  int i = 0, iflise = 0, maxfun = 10, fixed = 0;
  std::vector<double> trials;
  explicit LineSearch(double s) : slope(s) {}
  template <class Phi>
  int run(double phi0, Phi phi) {
    armijo_step(alpha, 1.0, phi0, slope, 1e-4, 0.1, i, maxfun, iflise, work, fixed);
    while (iflise == -1) {
      trials.push_back(alpha);
      armijo_step(alpha, 1.0, phi(alpha), slope, 1e-4, 0.1, i, maxfun, iflise, work, fixed);
    }
    return iflise;
  }
};

TEST(ArmijoStep, AcceptsTheFirstTrialWhenItDescendsEnough) {
  LineSearch ls(-1.0);
  EXPECT_EQ(ls.run(1.0, [](double a) { return 1.0 - 0.5 * a; }), 0);
  EXPECT_EQ(ls.i, 1);
  EXPECT_EQ(ls.alpha, 1.0);
}

TEST(ArmijoStep, NextTrialIsTheMinimumOfTheInterpolatingParabola) {
  // phi(a) = 1 - a + a^2: phi(1) = 1 fails the test; the parabola through
  // phi(0), phi'(0) and phi(1) is phi itself, with its minimum at 0.5.
  LineSearch ls(-1.0);
  EXPECT_EQ(ls.run(1.0, [](double a) { return 1.0 - a + a * a; }), 0);
  EXPECT_EQ(ls.trials, (std::vector<double>{1.0, 0.5}));
}

TEST(ArmijoStep, ReductionNeverBelowBeta) {
  LineSearch ls(-1.0);
  EXPECT_EQ(ls.run(0.0, [](double a) { return a > 0.5 ? 1e6 : -a; }), 0);
  EXPECT_EQ(ls.trials, (std::vector<double>{1.0, 0.1}));
}

TEST(ArmijoStep, TheTrialAtMaxfunIsNotTested) {
  LineSearch ls(-1.0);
  int calls = 0;
  // Rising until the tenth trial, which would be acceptable.
  EXPECT_EQ(ls.run(0.0, [&](double a) { return ++calls == 10 ? -1.0 : 1.0 + a; }), 1);
  EXPECT_EQ(ls.i, 10);
  EXPECT_EQ(ls.trials.size(), 10u);
  for (std::size_t t = 1; t < ls.trials.size(); ++t) EXPECT_GE(ls.trials[t], 0.1 * ls.trials[t - 1] * (1 - 1e-15));
}

TEST(ArmijoStep, FixedReductionSkipsTheTest) {
  LineSearch ls(-1.0);
  ls.fixed = 1;
  ls.maxfun = 3;
  EXPECT_EQ(ls.run(1.0, [](double) { return -100.0; }), 1);
  ASSERT_EQ(ls.trials.size(), 3u);
  EXPECT_DOUBLE_EQ(ls.trials[1], 0.1);
  EXPECT_DOUBLE_EQ(ls.trials[2], 0.01);
}

}  // namespace
}  // namespace optimize::sqp_test
