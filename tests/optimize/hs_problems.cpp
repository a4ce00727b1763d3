/*
 * Defines small nonlinear programs with hand-written derivatives and runs the SQP solver on them
 * in two ways. Both drivers allocate the solver's storage through Arrays, evaluate the problem
 * through Adapter and copy the results out with finish. The direct driver hands the adapter to the
 * solver for its callbacks; the reverse driver passes null and answers the solver's requests
 * itself, calling again until no request is left. Adapter counts evaluations and records points
 * straight into the outcome, so the drivers' statistics are comparable.
 */
#include "hs_problems.h"

#include <cmath>

#include "optimize/sqp_solver.h"

namespace optimize::sqp_test {

namespace {

// Fills xu where a variable has no upper bound, because the solver is handed a bound for each
// variable.
constexpr double kBig = 1e20;

// Constraints are written so that g >= 0 is feasible, with the me equalities first. At the optimum
// (2, 0) the constraint is 20 - 0 - 10 = 10, so it is inactive and only the lower bound of x[0]
// holds the solution: 0.01 * 4 - 100 = -99.96.
NlpProblem hs021() {
  NlpProblem p;
  p.name = "HS021";
  p.n = 2, p.m = 1, p.me = 0;
  // This start lies outside the bounds, as x[0] = -1 is below its lower bound 2.
  p.x0 = {-1, -1};
  p.xl = {2, -50};
  p.xu = {50, 50};
  p.fstar = -99.96;
  p.xstar = {2, 0};
  p.f = [](const double* x) { return 0.01 * x[0] * x[0] + x[1] * x[1] - 100.0; };
  p.g = [](const double* x, double* g) { g[0] = 10 * x[0] - x[1] - 10; };
  p.df = [](const double* x, double* d) { d[0] = 0.02 * x[0], d[1] = 2 * x[1]; };
  p.dg = [](const double*, int, double* d) { d[0] = 10, d[1] = -1; };
  p.hess = [](const double*, const double*, double* h) { h[0] = 0.02, h[1] = 0, h[2] = 0, h[3] = 2; };
  return p;
}

NlpProblem hs035() {
  NlpProblem p;
  p.name = "HS035";
  p.n = 3, p.m = 1, p.me = 0;
  p.x0 = {0.5, 0.5, 0.5};
  p.xl = {0, 0, 0};
  p.xu = {kBig, kBig, kBig};
  p.fstar = 1.0 / 9.0;
  // The constraint is active here: 3 - 4/3 - 7/9 - 8/9 = 0.
  p.xstar = {4.0 / 3.0, 7.0 / 9.0, 4.0 / 9.0};
  p.f = [](const double* x) {
    return 9 - 8 * x[0] - 6 * x[1] - 4 * x[2] + 2 * x[0] * x[0] + 2 * x[1] * x[1] + x[2] * x[2] + 2 * x[0] * x[1] +
           2 * x[0] * x[2];
  };
  p.g = [](const double* x, double* g) { g[0] = 3 - x[0] - x[1] - 2 * x[2]; };
  p.df = [](const double* x, double* d) {
    d[0] = -8 + 4 * x[0] + 2 * x[1] + 2 * x[2];
    d[1] = -6 + 4 * x[1] + 2 * x[0];
    d[2] = -4 + 2 * x[2] + 2 * x[0];
  };
  p.dg = [](const double*, int, double* d) { d[0] = -1, d[1] = -1, d[2] = -2; };
  p.hess = [](const double*, const double*, double* h) {
    // The matrix is symmetric, so listing it by rows or by columns gives the same array.
    const double H[9] = {4, 2, 2, 2, 4, 0, 2, 0, 2};
    for (int i = 0; i < 9; ++i) h[i] = H[i];
  };
  return p;
}

NlpProblem hs071() {
  NlpProblem p;
  p.name = "HS071";
  p.n = 4, p.m = 2, p.me = 1;
  // At this start the equality is violated, 1 + 25 + 25 + 1 - 40 = 12, while the product
  // constraint holds exactly, 25 - 25 = 0.
  p.x0 = {1, 5, 5, 1};
  p.xl = {1, 1, 1, 1};
  p.xu = {5, 5, 5, 5};
  p.fstar = 17.0140173;
  p.xstar = {1.0, 4.7429994, 3.8211503, 1.3794082};
  p.f = [](const double* x) { return x[0] * x[3] * (x[0] + x[1] + x[2]) + x[2]; };
  p.g = [](const double* x, double* g) {
    g[0] = x[0] * x[0] + x[1] * x[1] + x[2] * x[2] + x[3] * x[3] - 40;
    g[1] = x[0] * x[1] * x[2] * x[3] - 25;
  };
  p.df = [](const double* x, double* d) {
    d[0] = x[3] * (2 * x[0] + x[1] + x[2]);
    d[1] = x[0] * x[3];
    d[2] = x[0] * x[3] + 1;
    d[3] = x[0] * (x[0] + x[1] + x[2]);
  };
  p.dg = [](const double* x, int j, double* d) {
    if (j == 0) {
      for (int i = 0; i < 4; ++i) d[i] = 2 * x[i];
    } else {
      d[0] = x[1] * x[2] * x[3], d[1] = x[0] * x[2] * x[3], d[2] = x[0] * x[1] * x[3], d[3] = x[0] * x[1] * x[2];
    }
  };
  // The constraints are nonlinear, so their curvature enters the Hessian of f - u[0] g[0] - u[1]
  // g[1]. This is the only problem here whose Hessian reads the multipliers; with linear
  // constraints those terms vanish.
  p.hess = [](const double* x, const double* u, double* h) {
    // f
    double H[4][4] = {{2 * x[3], x[3], x[3], 2 * x[0] + x[1] + x[2]},
                      {x[3], 0, 0, x[0]},
                      {x[3], 0, 0, x[0]},
                      {2 * x[0] + x[1] + x[2], x[0], x[0], 0}};
    // The sum of squares has second derivative 2 on the diagonal and 0 elsewhere.
    for (int i = 0; i < 4; ++i) H[i][i] -= u[0] * 2;
    // Second derivatives of the product of all four variables: entry (i, k) is the product of the
    // other two, and the diagonal is 0 because each variable occurs once.
    const double P[4][4] = {{0, x[2] * x[3], x[1] * x[3], x[1] * x[2]},
                            {x[2] * x[3], 0, x[0] * x[3], x[0] * x[2]},
                            {x[1] * x[3], x[0] * x[3], 0, x[0] * x[1]},
                            {x[1] * x[2], x[0] * x[2], x[0] * x[1], 0}};
    for (int i = 0; i < 4; ++i) {
      for (int k = 0; k < 4; ++k) h[i + 4 * k] = H[i][k] - u[1] * P[i][k];
    }
  };
  return p;
}

NlpProblem hs076() {
  NlpProblem p;
  p.name = "HS076";
  p.n = 4, p.m = 3, p.me = 0;
  p.x0 = {0.5, 0.5, 0.5, 0.5};
  p.xl = {0, 0, 0, 0};
  p.xu = {kBig, kBig, kBig, kBig};
  p.fstar = -4.681818181818182;  // -103/22
  // Active here are the first constraint, 5 - 3/11 - 46/11 - 6/11 = 0, and the lower bound of
  // x[2]. The other two constraints keep slacks of 18/11 and 13/22.
  p.xstar = {3.0 / 11.0, 23.0 / 11.0, 0.0, 6.0 / 11.0};
  p.f = [](const double* x) {
    return x[0] * x[0] + 0.5 * x[1] * x[1] + x[2] * x[2] + 0.5 * x[3] * x[3] - x[0] * x[2] + x[2] * x[3] - x[0] -
           3 * x[1] + x[2] - x[3];
  };
  p.g = [](const double* x, double* g) {
    g[0] = 5 - x[0] - 2 * x[1] - x[2] - x[3];
    g[1] = 4 - 3 * x[0] - x[1] - 2 * x[2] + x[3];
    g[2] = x[1] + 4 * x[2] - 1.5;
  };
  p.df = [](const double* x, double* d) {
    d[0] = 2 * x[0] - x[2] - 1;
    d[1] = x[1] - 3;
    d[2] = 2 * x[2] - x[0] + x[3] + 1;
    d[3] = x[3] + x[2] - 1;
  };
  p.dg = [](const double*, int j, double* d) {
    // Row j holds the coefficients of g[j], so a change to a constraint above must be repeated
    // here.
    const double A[3][4] = {{-1, -2, -1, -1}, {-3, -1, -2, 1}, {0, 1, 4, 0}};
    for (int i = 0; i < 4; ++i) d[i] = A[j][i];
  };
  p.hess = [](const double*, const double*, double* h) {
    const double H[16] = {2, 0, -1, 0, 0, 1, 0, 0, -1, 0, 2, 1, 0, 0, 1, 1};
    for (int i = 0; i < 16; ++i) h[i] = H[i];
  };
  return p;
}

NlpProblem rosenbrock() {
  NlpProblem p;
  p.name = "BoundedRosenbrock";
  p.n = 2, p.m = 0, p.me = 0;
  p.x0 = {-1.2, 1.0};
  p.xl = {-2, -2};
  p.xu = {2, 2};
  p.fstar = 0.0;
  p.xstar = {1, 1};
  p.f = [](const double* x) { return 100 * std::pow(x[1] - x[0] * x[0], 2) + std::pow(1 - x[0], 2); };
  // Must be set even with m = 0: Adapter::objective calls g unconditionally, and an empty
  // std::function would throw.
  p.g = [](const double*, double*) {};
  p.df = [](const double* x, double* d) {
    d[0] = -400 * x[0] * (x[1] - x[0] * x[0]) - 2 * (1 - x[0]);
    d[1] = 200 * (x[1] - x[0] * x[0]);
  };
  p.dg = [](const double*, int, double*) {};
  p.hess = [](const double* x, const double*, double* h) {
    // The Hessian is not positive definite everywhere: at (0, 1) this entry is -400 + 2 = -398.
    h[0] = 1200 * x[0] * x[0] - 400 * x[1] + 2;
    h[1] = h[2] = -400 * x[0];
    h[3] = 200;
  };
  return p;
}

// Optimum with x1 on its upper bound and x2 on its lower bound.
NlpProblem upper_bound_case() {
  NlpProblem p;
  p.name = "UpperBound";
  p.n = 2, p.m = 0, p.me = 0;
  p.x0 = {0.5, 0.5};
  p.xl = {0, 0};
  p.xu = {2, 2};
  p.fstar = 2.0;
  // The gradient here is (-2, 3): f would fall only by raising x[0] or lowering x[1], and the
  // bounds forbid both. The value is 1 + 1 + 0 = 2.
  p.xstar = {2, 0};
  p.f = [](const double* x) { return (x[0] - 3) * (x[0] - 3) + (x[1] + 1) * (x[1] + 1) + 0.5 * x[0] * x[1]; };
  p.g = [](const double*, double*) {};
  p.df = [](const double* x, double* d) { d[0] = 2 * (x[0] - 3) + 0.5 * x[1], d[1] = 2 * (x[1] + 1) + 0.5 * x[0]; };
  p.dg = [](const double*, int, double*) {};
  p.hess = [](const double*, const double*, double* h) { h[0] = 2, h[1] = h[2] = 0.5, h[3] = 2; };
  return p;
}

// Connects an NlpProblem to the solver's callback interface. It keeps references only, so the
// problem and the outcome must outlive it.
class Adapter : public SqpProblem {
 public:
  Adapter(const NlpProblem& p, SqpOutcome& out) : p_(p), out_(out) {}
  void objective(int M, int, int, int N, double& F, double* G, const double* X, const int*) override {
    F = p_.f(X);
    // All constraint values are computed; the activity flags are ignored.
    p_.g(X, G);
    ++out_.objective_calls;
    // X has a spare entry beyond N, which is left out of the record.
    out_.iterates.emplace_back(X, X + N);
  }
  void gradient(int M, int, int MMAX, int N, double, const double*, double* DF, double* DG, const double* X,
                const int* active, double*) override {
    p_.df(X, DF);
    std::vector<double> row(N);
    for (int j = 0; j < M; ++j) {
      // Rows of constraints not flagged 1 are skipped and keep whatever DG held before.
      if (active[j] != 1) continue;
      p_.dg(X, j, row.data());
      // dg writes its values side by side, but a row of DG is strided by MMAX, hence the buffer.
      // With MMAX = 4, row 1 and variable 2 land in DG[9].
      for (int i = 0; i < N; ++i) DG[j + i * MMAX] = row[i];
    }
    ++out_.gradient_calls;
  }
  void hessian(int, int, int, int N, int NMAX, double, const double*, const double*, const double*, const double* X,
               const double* U, const int*, double* C) override {
    std::vector<double> h(N * N);
    p_.hess(X, U, h.data());
    for (int k = 0; k < N; ++k) {
      // h is packed with leading dimension N and C has NMAX. For N = 2 and NMAX = 3, entry (0, 1)
      // moves from h[2] to C[3].
      for (int i = 0; i < N; ++i) C[i + k * NMAX] = h[i + k * N];
    }
    ++out_.hessian_calls;
  }

 private:
  const NlpProblem& p_;
  SqpOutcome& out_;
};

// Storage for one solver run, with leading dimensions one larger than the problem's sizes. The
// four dimensions must stay declared first, since members are initialized in declaration order and
// the vector sizes are computed from them.
struct Arrays {
  int M, MMAX, N, NMAX;
  std::vector<double> X, G, DF, DG, U, C, D, WA;
  std::vector<int> KWA, ACTIVE;
  explicit Arrays(const NlpProblem& p)
      : M(p.m), MMAX(p.m + 1), N(p.n), NMAX(p.n + 1), X(p.x0), G(MMAX), DF(NMAX), DG(MMAX * NMAX),
        U(M + 2 * N + 2), C(NMAX * NMAX), D(NMAX),
        WA(SqpSolver::real_workspace(M, MMAX, N, NMAX)), KWA(SqpSolver::int_workspace(NMAX)),
        ACTIVE(SqpSolver::active_length(MMAX)) {
    // x0 has n entries; this adds the spare one, set to 0.
    X.resize(NMAX);
  }
};

// Copies the results without the padding: n variables, m constraint values, and m + 2n
// multipliers, one per constraint and two per variable for its bounds.
void finish(const NlpProblem& p, Arrays& a, double F, int ifail, SqpOutcome& out) {
  out.x.assign(a.X.begin(), a.X.begin() + p.n);
  out.u.assign(a.U.begin(), a.U.begin() + p.m + 2 * p.n);
  out.g.assign(a.G.begin(), a.G.begin() + p.m);
  out.f = F;
  out.ifail = ifail;
  for (int i = 0; i < 8; ++i) out.kwa[i] = a.KWA[i];
}

}  // namespace

std::vector<NlpProblem> published_problems() {
  return {hs021(), hs035(), hs071(), hs076(), rosenbrock(), upper_bound_case()};
}

SqpOutcome run_direct(const NlpProblem& p, const SqpSettings& s) {
  SqpOutcome out;
  Arrays a(p);
  Adapter adapter(p, out);
  SqpSolver solver;
  solver.debug = s.debug;
  double F = 0.0;
  int ifail = 0, mode = s.mode;
  // A single call does the whole run, because the adapter answers every evaluation. X still holds
  // x0 as given, not moved into the bounds.
  solver.sqp_solve(a.M, p.me, a.MMAX, a.N, a.NMAX, a.M + 2 * a.N + 2, a.X.data(), F, a.G.data(), a.DF.data(),
                   a.DG.data(), a.U.data(), p.xl.data(), p.xu.data(), a.C.data(), a.D.data(), s.acc, s.scbou,
                   s.maxfun, s.maxit, 0, mode, 6, ifail, a.WA.data(), static_cast<int>(a.WA.size()), a.KWA.data(),
                   static_cast<int>(a.KWA.size()), a.ACTIVE.data(), static_cast<int>(a.ACTIVE.size()), s.auglag,
                   s.lql, &adapter);
  finish(p, a, F, ifail, out);
  return out;
}

SqpOutcome run_reverse(const NlpProblem& p, const SqpSettings& s) {
  SqpOutcome out;
  Arrays a(p);
  Adapter adapter(p, out);
  SqpSolver solver;
  double F = 0.0;
  int ifail = 0, mode = s.mode;
  // The first call brings the values at the start point, inside the bounds.
  std::vector<double> x(p.x0);
  // For HS021 the start (-1, -1) becomes (2, -1). Only this copy is clamped; a.X keeps the
  // original start.
  for (int i = 0; i < p.n; ++i) x[i] = std::min(std::max(x[i], p.xl[i]), p.xu[i]);
  // Flags every row, so the first gradient call fills DG completely. The length MMAX is at least 1
  // even without constraints.
  std::vector<int> all(a.MMAX, 1);
  // These two evaluations go through the adapter too, so they are included in the call counts, and
  // the clamped start is the first recorded iterate.
  adapter.objective(a.M, p.me, a.MMAX, a.N, F, a.G.data(), x.data(), all.data());
  adapter.gradient(a.M, p.me, a.MMAX, a.N, F, a.G.data(), a.DF.data(), a.DG.data(), x.data(), all.data(), nullptr);
  // The cap ends a run that keeps asking. In that case ifail is still a negative request code when
  // finish stores it.
  for (int round = 0; round < 100000; ++round) {
    // The same solver object and arrays must be passed in every round, since the answers below are
    // written into them for the next call.
    solver.sqp_solve(a.M, p.me, a.MMAX, a.N, a.NMAX, a.M + 2 * a.N + 2, a.X.data(), F, a.G.data(), a.DF.data(),
                     a.DG.data(), a.U.data(), p.xl.data(), p.xu.data(), a.C.data(), a.D.data(), s.acc, s.scbou,
                     s.maxfun, s.maxit, 0, mode, 6, ifail, a.WA.data(), static_cast<int>(a.WA.size()),
                     a.KWA.data(), static_cast<int>(a.KWA.size()), a.ACTIVE.data(),
                     static_cast<int>(a.ACTIVE.size()), s.auglag, s.lql, nullptr);
    if (ifail == -1) {
      // Values are wanted at the solver's current X; F and G are overwritten.
      adapter.objective(a.M, p.me, a.MMAX, a.N, F, a.G.data(), a.X.data(), a.ACTIVE.data() + a.M);
    } else if (ifail == -2) {
      // The solver's own flags now decide which rows of DG are renewed.
      adapter.gradient(a.M, p.me, a.MMAX, a.N, F, a.G.data(), a.DF.data(), a.DG.data(), a.X.data(),
                       a.ACTIVE.data(), nullptr);
    } else if (ifail == -3) {
      // The multipliers in U come from the solver, and the Hessian is written to C.
      adapter.hessian(a.M, p.me, a.MMAX, a.N, a.NMAX, F, a.G.data(), a.DF.data(), a.DG.data(), a.X.data(),
                      a.U.data(), a.ACTIVE.data(), a.C.data());
    } else {
      // Every other code, success or failure, ends the run and is reported as it is.
      break;
    }
  }
  finish(p, a, F, ifail, out);
  return out;
}

}  // namespace optimize::sqp_test
