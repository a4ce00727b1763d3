// Argument checks, MODE decoding, iteration limits, restarts, bounds of the
// start point and scaling of the optimizer.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "hs_problems.h"
#include "optimize/sqp_solver.h"

namespace optimize::sqp_test {
namespace {

NlpProblem find(const char* name) {
  for (NlpProblem& p : published_problems()) {
    if (p.name == name) return p;
  }
  return {};
}

// A counting problem for calls made with arguments the test can spoil.
class Counting : public SqpProblem {
 public:
  int calls = 0;
  void objective(int, int, int, int, double& F, double*, const double*, const int*) override {
    ++calls;
    F = 1.0;
  }
  void gradient(int, int, int, int, double, const double*, double*, double*, const double*, const int*,
                double*) override {
    ++calls;
  }
};

struct RawCall {
  int M = 1, ME = 0, MMAX = 2, N = 2, NMAX = 3, LU = 1 + 4 + 2;
  int mode = 0, lql = 1;
  std::vector<double> X{0.25, 0.75}, G{0, 0}, DF{0, 0, 0}, DG = std::vector<double>(6), U = std::vector<double>(7);
  std::vector<double> XL{0, 0}, XU{1, 1}, C = std::vector<double>(9), D = std::vector<double>(3);
  std::vector<double> WA = std::vector<double>(SqpSolver::real_workspace(1, 2, 2, 3));
  std::vector<int> KWA = std::vector<int>(SqpSolver::int_workspace(3));
  std::vector<int> ACTIVE = std::vector<int>(SqpSolver::active_length(2));
  int LWA = -1, LKWA = -1, LACTIV = -1;
  double F = 123.0;
  int ifail = 0;
  Counting problem;

  void run() {
    SqpSolver s;
    s.sqp_solve(M, ME, MMAX, N, NMAX, LU, X.data(), F, G.data(), DF.data(), DG.data(), U.data(), XL.data(),
                XU.data(), C.data(), D.data(), 1e-10, 1000.0, 10, 100, 0, mode, 6, ifail, WA.data(),
                LWA < 0 ? static_cast<int>(WA.size()) : LWA, KWA.data(),
                LKWA < 0 ? static_cast<int>(KWA.size()) : LKWA, ACTIVE.data(),
                LACTIV < 0 ? static_cast<int>(ACTIVE.size()) : LACTIV, 1, lql, &problem);
  }
};

TEST(SqpArguments, RefusedModesEndWithCode8BeforeAnyEvaluation) {
  const struct {
    int mode, lql;
  } refused[] = {{-1, 1}, {4, 1}, {9, 1},   {14, 1},  {19, 1},  {50, 1},  {99, 1},  {101, 1},
                 {103, 1}, {104, 1}, {106, 1}, {108, 1}, {1999, 1}, {100, 0}, {102, 0}, {105, 0}, {107, 0}};
  for (const auto& r : refused) {
    RawCall c;
    c.mode = r.mode;
    c.lql = r.lql;
    c.LU = 0;  // also a size error: the mode is checked first
    c.run();
    EXPECT_EQ(c.ifail, kSqpBadMode) << "MODE " << r.mode << " LQL " << r.lql;
    EXPECT_EQ(c.mode, r.mode);
    EXPECT_EQ(c.problem.calls, 0);
    EXPECT_EQ(c.F, 123.0);
    EXPECT_EQ(c.X, (std::vector<double>{0.25, 0.75}));
  }
}

TEST(SqpArguments, SizeErrorsComeBeforeWorkspaceErrors) {
  struct Case {
    const char* what;
    void (*spoil)(RawCall&);
    int expected;
  };
  const Case cases[] = {
      {"N = NMAX", [](RawCall& c) { c.NMAX = 2; }, kSqpBadSize},
      {"M > MMAX", [](RawCall& c) { c.M = 3; c.LU = 3 + 4 + 2; }, kSqpBadSize},
      {"length of U", [](RawCall& c) { c.LU = 8; }, kSqpBadSize},
      {"length of U and of WA", [](RawCall& c) { c.LU = 6; c.LWA = 10; }, kSqpBadSize},
      {"WA", [](RawCall& c) { c.LWA = 3 * 2 + 4 * 1 + 19 * 2 + 52; }, kSqpWorkspace},
      {"KWA", [](RawCall& c) { c.LKWA = 18; }, kSqpWorkspace},
      {"ACTIVE", [](RawCall& c) { c.LACTIV = 2 * 2 + 14; }, kSqpWorkspace},
  };
  for (const Case& k : cases) {
    RawCall c;
    k.spoil(c);
    c.run();
    EXPECT_EQ(c.ifail, k.expected) << k.what;
    EXPECT_EQ(c.problem.calls, 0) << k.what;
    EXPECT_EQ(c.F, 123.0) << k.what;
    EXPECT_EQ(c.X, (std::vector<double>{0.25, 0.75})) << k.what;
  }
}

TEST(SqpArguments, QlWorkspaceTooShortFailsInsideTheRun) {
  // Enough for the optimizer itself but not for its subproblem solver.
  RawCall c;
  c.LWA = SqpSolver::own_real_workspace(1, 2, 2) + 5;
  c.run();
  EXPECT_EQ(c.ifail, static_cast<int>(kSqpQlFailed) + static_cast<int>(kQlWorkspace));
}

TEST(SqpArguments, ModeAbove2000BecomesReverseCommunicationWithFixedReduction) {
  RawCall c;
  c.mode = 2345;
  c.DF = {1.0, -1.0, 0.0};  // not optimal at the start: a line search follows
  c.run();
  EXPECT_EQ(c.mode, 2);
  EXPECT_EQ(c.KWA[7], 1);
  EXPECT_EQ(c.problem.calls, 0);  // reverse communication: the caller evaluates
  EXPECT_EQ(c.ifail, kSqpObjectiveWanted);
}

TEST(SqpArguments, GivenFactorWithANonPositiveDiagonalEndsWithCode3) {
  RawCall c;
  c.mode = 1;
  c.lql = 0;
  c.D = {1.0, 0.0, 0.0};
  c.run();
  EXPECT_EQ(c.ifail, kSqpUnderflow);
  EXPECT_EQ(c.problem.calls, 2);  // the start point was evaluated
  // A positive diagonal is accepted and turned into the factor.
  RawCall ok;
  ok.mode = 1;
  ok.lql = 0;
  ok.D = {4.0, 9.0, 0.0};
  ok.C = {0, 0.5, 0, 0, 0, 0, 0, 0, 0};  // L(2,1) = 0.5
  ok.DF = {1.0, 1.0, 0.0};
  ok.run();
  // The counting problem's objective never falls, so no step is taken and
  // C still holds the factor built at the start.
  EXPECT_EQ(ok.ifail, kSqpLineSearch);
  EXPECT_EQ(ok.C[0], 2.0);        // R(1,1) = sqrt(D(1))
  EXPECT_EQ(ok.C[0 + 3], 1.0);    // R(1,2) = sqrt(D(1)) L(2,1)
}

TEST(SqpLimits, MaxitOneStopsAfterOneEvaluationOfEach) {
  const NlpProblem p = find("HS071");
  for (int mode : {0, 100}) {
    SqpSettings s;
    s.mode = mode;
    s.maxit = 1;
    const SqpOutcome out = run_direct(p, s);
    EXPECT_EQ(out.ifail, kSqpIterationLimit);
    EXPECT_EQ(out.objective_calls, 1);
    EXPECT_EQ(out.gradient_calls, 1);
    EXPECT_EQ(out.hessian_calls, mode == 100 ? 1 : 0);
    EXPECT_EQ(out.kwa[0], 1);
    EXPECT_EQ(out.kwa[1], 1);
    EXPECT_EQ(out.kwa[2], 1);
    EXPECT_EQ(out.kwa[3], 0);  // no subproblem solved
    EXPECT_EQ(out.x, p.x0);
    EXPECT_DOUBLE_EQ(out.f, p.f(p.x0.data()));
  }
}

TEST(SqpLimits, MaxitCountsIterationsCarriedOut) {
  // At most MAXIT - 1 iterations: with MAXIT = 3 two subproblems are solved.
  const NlpProblem p = find("BoundedRosenbrock");
  SqpSettings s;
  s.maxit = 3;
  const SqpOutcome out = run_direct(p, s);
  EXPECT_EQ(out.ifail, kSqpIterationLimit);
  EXPECT_EQ(out.kwa[2], 3);
  EXPECT_EQ(out.kwa[3], 2);
  EXPECT_EQ(out.gradient_calls, 3);
}

TEST(SqpLimits, LineSearchLimitAndRestarts) {
  // With MAXFUN = 1 the first trial value is never tested: every run ends
  // in its first line search.
  const NlpProblem p = find("BoundedRosenbrock");
  const struct {
    int mode, maxit, runs, ifail, objectives;
  } cases[] = {{0, 100, 1, kSqpLineSearch, 2},   {10, 100, 7, kSqpLineSearch, 14}, {10, 15, 2, kSqpLineSearch, 4},
               {10, 20, 2, kSqpLineSearch, 4},   {12, 100, 7, kSqpLineSearch, 14},
               // Limits 21, 11, 1: the third run stops before its first subproblem.
               {10, 21, 3, kSqpIterationLimit, 5}};
  for (const auto& k : cases) {
    SqpSettings s;
    s.mode = k.mode;
    s.maxit = k.maxit;
    s.maxfun = 1;
    const SqpOutcome out = k.mode == 12 ? run_reverse(p, s) : run_direct(p, s);
    SCOPED_TRACE(::testing::Message() << "MODE " << k.mode << " MAXIT " << k.maxit);
    EXPECT_EQ(out.ifail, k.ifail);
    EXPECT_EQ(out.objective_calls, k.objectives);
    EXPECT_EQ(out.gradient_calls, k.runs);
    // Each run starts where the last one stopped.
    for (int r = 1; r < k.runs; ++r) EXPECT_EQ(out.iterates[2 * r], out.iterates[2 * r - 1]);
    if (k.ifail != kSqpLineSearch) continue;
    EXPECT_EQ(out.kwa[4], 1);  // trial steps of the last search
    EXPECT_EQ(out.kwa[5], 1);  // limit reached
    EXPECT_EQ(out.x, out.iterates.back());  // X is the last trial point
  }
}

TEST(SqpStart, StartPointIsMovedIntoTheBoundsBeforeTheFirstEvaluation) {
  NlpProblem p = find("UpperBound");
  p.x0 = {-5.0, 7.0};
  SqpSettings s;
  s.maxit = 1;
  SqpOutcome out = run_direct(p, s);
  EXPECT_EQ(out.iterates.front(), (std::vector<double>{0.0, 2.0}));
  // Crossed bounds: the upper one wins.
  p.xl = {3.0, 0.0};
  p.x0 = {1.0, 1.0};
  out = run_direct(p, s);
  EXPECT_EQ(out.iterates.front()[0], 2.0);
}

// f = (x - 3)^2 + k on 0 <= x <= 2: optimum on the upper bound with the
// unscaled multiplier -f'(2) = 2. The bound multipliers are returned in the
// scaled form, so they tell whether the objective was scaled.
TEST(SqpStart, ObjectiveIsScaledFromScbouOn) {
  NlpProblem p;
  p.name = "Shifted";
  p.n = 1;
  p.x0 = {0.0};
  p.xl = {0.0};
  p.xu = {2.0};
  p.f = [](const double* x) { return (x[0] - 3) * (x[0] - 3) + 991.0; };
  p.g = [](const double*, double*) {};
  p.df = [](const double* x, double* d) { d[0] = 2 * (x[0] - 3); };
  p.dg = [](const double*, int, double*) {};
  p.hess = [](const double*, const double*, double* h) { h[0] = 2; };
  const struct {
    double scbou, factor;
  } cases[] = {{1000.5, 1.0}, {1000.0, 1.0 / std::sqrt(1000.0)}, {999.0, 1.0 / std::sqrt(1000.0)}};
  for (const auto& k : cases) {
    SqpSettings s;
    s.mode = 100;
    s.scbou = k.scbou;
    const SqpOutcome out = run_direct(p, s);
    ASSERT_EQ(out.ifail, 0);
    EXPECT_DOUBLE_EQ(out.x[0], 2.0);
    EXPECT_NEAR(out.f, 992.0, 1e-9);  // returned unscaled
    EXPECT_NEAR(out.u[1], 2.0 * k.factor, 1e-8) << "SCBOU " << k.scbou;
    EXPECT_NEAR(out.u[0], 0.0, 1e-12);
  }
}

}  // namespace
}  // namespace optimize::sqp_test
