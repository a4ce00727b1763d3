// The optimizer on published test problems in every way of driving it.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "hs_problems.h"

namespace optimize::sqp_test {
namespace {

struct Variant {
  const char* name;
  int mode;
  int lql;
  int auglag;
};

// Every variant must reach each published optimum.
const Variant kVariants[] = {
    {"bfgs_full", 0, 1, 1},     {"bfgs_factor", 0, 0, 1},  {"exact_hessian", 100, 1, 1},
    {"delta_from_start", 5, 1, 1}, {"restarts", 10, 1, 1}, {"l1_penalty", 0, 1, 0},
};

void expect_optimum(const NlpProblem& p, const SqpOutcome& out, const std::string& what) {
  SCOPED_TRACE(p.name + " / " + what);
  ASSERT_EQ(out.ifail, 0);
  EXPECT_NEAR(out.f, p.fstar, 1e-6 * std::max(1.0, std::fabs(p.fstar)));
  // The stopping rule allows a constraint violation up to sqrt(ACC), so the
  // point is only as close as that to a curved optimum.
  for (std::size_t i = 0; i < p.xstar.size(); ++i) EXPECT_NEAR(out.x[i], p.xstar[i], 1e-4) << "x" << i + 1;
  // The point is feasible.
  std::vector<double> g(p.m);
  p.g(out.x.data(), g.data());
  for (int j = 0; j < p.m; ++j) {
    if (j < p.me) {
      EXPECT_NEAR(g[j], 0.0, 1e-7);
    } else {
      EXPECT_GE(g[j], -1e-7);
    }
  }
  for (int i = 0; i < p.n; ++i) {
    EXPECT_GE(out.x[i], p.xl[i]);
    EXPECT_LE(out.x[i], p.xu[i]);
  }
}

TEST(SqpPublished, EveryVariantReachesTheOptimum) {
  for (const NlpProblem& p : published_problems()) {
    for (const Variant& v : kVariants) {
      SqpSettings s;
      s.mode = v.mode;
      s.lql = v.lql;
      s.auglag = v.auglag;
      expect_optimum(p, run_direct(p, s), v.name);
    }
  }
}

TEST(SqpPublished, ReverseCommunicationRepeatsTheDirectIterates) {
  const struct {
    int direct, reverse, lql;
  } pairs[] = {{0, 2, 1}, {0, 2, 0}, {1, 3, 1}, {5, 7, 1}, {100, 102, 1}, {105, 107, 1}, {10, 12, 1}};
  for (const NlpProblem& p : published_problems()) {
    for (const auto& pr : pairs) {
      SCOPED_TRACE(p.name + " mode " + std::to_string(pr.reverse));
      SqpSettings s;
      s.lql = pr.lql;
      s.mode = pr.direct;
      const SqpOutcome d = run_direct(p, s);
      s.mode = pr.reverse;
      const SqpOutcome r = run_reverse(p, s);
      EXPECT_EQ(d.ifail, r.ifail);
      EXPECT_EQ(d.f, r.f);
      EXPECT_EQ(d.x, r.x);
      EXPECT_EQ(d.u, r.u);
      EXPECT_EQ(d.iterates, r.iterates);
      EXPECT_EQ(d.hessian_calls, r.hessian_calls);
      for (int i = 0; i < 7; ++i) EXPECT_EQ(d.kwa[i], r.kwa[i]) << "KWA(" << i + 1 << ")";
    }
  }
}

// The multipliers returned satisfy the optimality conditions at the optimum
// (unscaled for the constraints; the bound multipliers stay scaled, so the
// test uses problems whose objective is not scaled).
TEST(SqpPublished, MultipliersSatisfyStationarity) {
  for (const NlpProblem& p : published_problems()) {
    if (p.name == "BoundedRosenbrock") continue;  // no active constraint
    SqpSettings s;
    s.mode = 100;
    const SqpOutcome out = run_direct(p, s);
    ASSERT_EQ(out.ifail, 0) << p.name;
    if (std::fabs(p.f(p.x0.data())) >= s.scbou) continue;
    std::vector<double> grad(p.n), row(p.n);
    p.df(out.x.data(), grad.data());
    for (int j = 0; j < p.m; ++j) {
      p.dg(out.x.data(), j, row.data());
      for (int i = 0; i < p.n; ++i) grad[i] -= out.u[j] * row[i];
    }
    for (int i = 0; i < p.n; ++i) {
      grad[i] += -out.u[p.m + i] + out.u[p.m + p.n + i];
      EXPECT_NEAR(grad[i], 0.0, 1e-4) << p.name << " x" << i + 1;
    }
  }
}

// min (x - 1/2)^2 s.t. x^2 - 1 >= 0 on [-2, 2], optimum x = 1. From a start
// near 0 the linearized constraint cannot be met within the bounds: a little
// off 0 the subproblem with the additional variable still gives a direction;
// closer to 0 the variable stays near 1 even at the largest penalty and the
// augmented Lagrangian direction takes over.
TEST(SqpPublished, InconsistentLinearizationsStillReachTheOptimum) {
  NlpProblem p;
  p.name = "OutsideTheUnitInterval";
  p.n = 1, p.m = 1, p.me = 0;
  p.xl = {-2};
  p.xu = {2};
  p.fstar = 0.25;
  p.xstar = {1};
  p.f = [](const double* x) { return (x[0] - 0.5) * (x[0] - 0.5); };
  p.g = [](const double* x, double* g) { g[0] = x[0] * x[0] - 1; };
  p.df = [](const double* x, double* d) { d[0] = 2 * (x[0] - 0.5); };
  p.dg = [](const double* x, int, double* d) { d[0] = 2 * x[0]; };
  p.hess = [](const double*, const double* u, double* h) { h[0] = 2 - 2 * u[0]; };
  const struct {
    double x0;
    bool fallback;
  } starts[] = {{0.1, false}, {0.01, true}};
  for (const auto& st : starts) {
    p.x0 = {st.x0};
    for (const Variant& v : kVariants) {
      std::ostringstream messages;
      SqpSettings s;
      s.mode = v.mode;
      s.lql = v.lql;
      s.auglag = v.auglag;
      s.debug = &messages;
      expect_optimum(p, run_direct(p, s), std::string(v.name) + " from " + std::to_string(st.x0));
      EXPECT_EQ(messages.str().find("AUGMENTED LAGRANGIAN SEARCH DIRECTION") != std::string::npos, st.fallback)
          << v.name << " from " << st.x0;
    }
  }
}

}  // namespace
}  // namespace optimize::sqp_test
