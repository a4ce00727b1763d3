// The quadratic subproblem solver against SciPy, against the optimality
// conditions, and on the degenerate and failing cases it has to meet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "dense_oracle.h"
#include "fixture_reader.h"
#include "optimize/ql.h"

namespace optimize::sqp_test {
namespace {

constexpr double kTolq = 1e-13;

struct Qp {
  int n = 0, m = 0, me = 0;
  std::vector<double> C, d, A, b, xl, xu;  // C n x n, A m x n by columns
  std::vector<double> xstar;
  double fstar = 0.0;
};

struct QlRun {
  std::vector<double> x, u;
  int ifail = -99;
  double diag = -1.0;
};

// Calls QL with workspaces of exactly the size QlSolver::real_workspace asks for. With lql false
// the upper triangle of C is replaced by the Cholesky factor R (C = R'R).
QlRun solve(const Qp& p, bool lql = true, int mnn = -1, std::vector<double>* x_in = nullptr,
            QlSolver* solver = nullptr) {
  const int nmax = p.n + 1, mmax = std::max(p.m, 1);
  std::vector<double> C(nmax * nmax, 0.0), A(mmax * std::max(p.n, 1), 0.0);
  for (int k = 0; k < p.n; ++k) {
    for (int i = 0; i < p.n; ++i) C[i + k * nmax] = p.C[i + k * p.n];
  }
  if (!lql) {
    dense_oracle::Dense M(p.n, p.n);
    M.a = p.C;
    const dense_oracle::Dense R = dense_oracle::CholeskyUpper(M);
    for (int k = 0; k < p.n; ++k) {
      for (int i = 0; i <= k; ++i) C[i + k * nmax] = R(i, k);
    }
  }
  for (int i = 0; i < p.n; ++i) {
    for (int j = 0; j < p.m; ++j) A[j + i * mmax] = p.A[j + i * p.m];
  }
  QlRun r;
  r.x = x_in != nullptr ? *x_in : std::vector<double>(p.n, 0.0);
  r.u.assign(p.m + 2 * p.n, -7.0);
  const int lwar = QlSolver::real_workspace(p.m, mmax, nmax);
  std::vector<double> war(lwar, 0.0);
  std::vector<int> iwar(p.n + 1, 0);
  iwar[0] = lql ? 1 : 0;
  const std::vector<double> c_before = C;
  QlSolver fresh;
  QlSolver& ql = solver != nullptr ? *solver : fresh;
  ql.ql(p.m, p.me, mmax, p.n, nmax, mnn < 0 ? p.m + 2 * p.n : mnn, C.data(), p.d.data(), A.data(), p.b.data(),
        p.xl.data(), p.xu.data(), r.x.data(), r.u.data(), 6, r.ifail, 0, war.data(), lwar, iwar.data(), p.n,
        r.diag);
  EXPECT_EQ(C, c_before) << "C must come back unchanged";
  return r;
}

// Largest violation of the optimality conditions (stationarity, primal and
// dual feasibility, complementarity), computed from the problem alone.
double kkt_residual(const Qp& p, const QlRun& r) {
  double res = 0.0;
  const int n = p.n, m = p.m;
  for (int i = 0; i < n; ++i) {
    double g = p.d[i];
    for (int k = 0; k < n; ++k) g += p.C[i + k * n] * r.x[k];
    for (int j = 0; j < m; ++j) g -= r.u[j] * p.A[j + i * m];
    g += -r.u[m + i] + r.u[m + n + i];
    res = std::max(res, std::fabs(g));
  }
  for (int j = 0; j < m; ++j) {
    double c = p.b[j];
    for (int i = 0; i < n; ++i) c += p.A[j + i * m] * r.x[i];
    if (j < p.me) {
      res = std::max(res, std::fabs(c));
    } else {
      res = std::max({res, -c, -r.u[j], std::fabs(r.u[j] * c)});
    }
  }
  for (int i = 0; i < n; ++i) {
    res = std::max({res, p.xl[i] - r.x[i], r.x[i] - p.xu[i], -r.u[m + i], -r.u[m + n + i],
                    std::fabs(r.u[m + i] * (r.x[i] - p.xl[i])), std::fabs(r.u[m + n + i] * (p.xu[i] - r.x[i]))});
  }
  return res;
}

std::vector<Qp> read_fixture() {
  NumberLines in(std::string(KARVEN_TEST_DATA) + "/ql_random.txt");
  EXPECT_TRUE(in.ok());
  std::vector<Qp> out;
  while (in.more()) {
    Qp p;
    const std::vector<double> head = in.line();
    p.n = static_cast<int>(head.at(0));
    p.m = static_cast<int>(head.at(1));
    p.me = static_cast<int>(head.at(2));
    p.C.resize(p.n * p.n);
    for (int i = 0; i < p.n; ++i) {
      const std::vector<double> row = in.line();
      for (int k = 0; k < p.n; ++k) p.C[i + k * p.n] = row.at(k);
    }
    p.d = in.line();
    p.A.resize(p.m * p.n);
    for (int j = 0; j < p.m; ++j) {
      const std::vector<double> row = in.line();
      for (int i = 0; i < p.n; ++i) p.A[j + i * p.m] = row.at(i);
    }
    p.b = in.line();
    p.xl = in.line();
    p.xu = in.line();
    p.xstar = in.line();
    p.fstar = in.line().at(0);
    out.push_back(std::move(p));
  }
  return out;
}

TEST(Ql, RandomConvexProblemsAgreeWithScipy) {
  const std::vector<Qp> problems = read_fixture();
  ASSERT_EQ(problems.size(), 200u);
  int with_equalities = 0, with_inequalities = 0;
  for (std::size_t t = 0; t < problems.size(); ++t) {
    const Qp& p = problems[t];
    with_equalities += p.me > 0;
    with_inequalities += p.m > p.me;
    for (bool lql : {true, false}) {
      SCOPED_TRACE(::testing::Message() << "problem " << t << " n " << p.n << " m " << p.m << " me " << p.me
                                        << (lql ? " matrix" : " factor"));
      const QlRun r = solve(p, lql);
      ASSERT_EQ(r.ifail, 0);
      EXPECT_LT(kkt_residual(p, r), 1e-8);
      double dx = 0.0;
      for (int i = 0; i < p.n; ++i) dx = std::max(dx, std::fabs(r.x[i] - p.xstar[i]));
      EXPECT_LT(dx, 1e-7);
    }
  }
  // The fixture exercises both kinds of general constraint.
  EXPECT_GT(with_equalities, 20);
  EXPECT_GT(with_inequalities, 100);
}

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// One solver that meets matrices again (as it does in the optimizer) must answer exactly as a fresh one:
// the same problem twice, the next problem, and copies that differ from it in a single entry of the
// upper triangle, in the last column, or on the diagonal.
TEST(Ql, ReusedSolverAnswersBitForBitAsAFreshOne) {
  std::vector<Qp> problems = read_fixture();
  ASSERT_FALSE(problems.empty());
  // Semidefinite and indefinite matrices, whose factorization carries a shift.
  Qp twins;
  twins.n = 3;
  twins.C = {1, 1, 0, 1, 1, 0, 0, 0, 4};
  twins.d = {-2, -2, -4};
  twins.xl.assign(3, 0.0);
  twins.xu.assign(3, 1000.0);
  problems.insert(problems.begin(), twins);
  Qp negative = twins;
  negative.C = {3, 0, 0, 0, -0.5, 0, 0, 0, 1};
  problems.insert(problems.begin() + 1, negative);
  std::vector<Qp> sequence;
  for (std::size_t t = 0; t < problems.size(); t += 7) {
    const Qp& p = problems[t];
    if (p.n < 2) continue;
    sequence.push_back(p);
    sequence.push_back(p);
    Qp corner = p, last = p, diagonal = p;
    corner.C[0 + (p.n - 1) * p.n] += 0.25;  // C(1, n) and C(n, 1)
    corner.C[(p.n - 1) + 0 * p.n] += 0.25;
    last.C[(p.n - 2) + (p.n - 1) * p.n] *= 1.0 + 1e-15;
    last.C[(p.n - 1) + (p.n - 2) * p.n] = last.C[(p.n - 2) + (p.n - 1) * p.n];
    diagonal.C[(p.n - 1) * (p.n + 1)] += 1e-9;
    sequence.push_back(corner);
    sequence.push_back(p);
    sequence.push_back(last);
    sequence.push_back(diagonal);
    sequence.push_back(p);
  }
  QlSolver reused;
  for (std::size_t t = 0; t < sequence.size(); ++t) {
    SCOPED_TRACE(::testing::Message() << "call " << t << " n " << sequence[t].n);
    const QlRun fresh = solve(sequence[t]);
    const QlRun again = solve(sequence[t], true, -1, nullptr, &reused);
    ASSERT_EQ(fresh.ifail, again.ifail);
    EXPECT_TRUE(same_bits(fresh.x, again.x));
    EXPECT_TRUE(same_bits(fresh.u, again.u));
    EXPECT_TRUE(same_bits(fresh.diag, again.diag));
  }
}

Qp bounds_only(int n, std::vector<double> C, std::vector<double> d, double lo, double hi) {
  Qp p;
  p.n = n;
  p.C = std::move(C);
  p.d = std::move(d);
  p.xl.assign(n, lo);
  p.xu.assign(n, hi);
  return p;
}

TEST(Ql, InteriorMinimumNeedsNoConstraint) {
  // C = [[2,1],[1,2]], d = (-3, 0): minimum at C^-1 (3, 0) = (2, -1).
  const Qp p = bounds_only(2, {2, 1, 1, 2}, {-3, 0}, -10, 10);
  const QlRun r = solve(p);
  ASSERT_EQ(r.ifail, 0);
  EXPECT_NEAR(r.x[0], 2.0, 1e-14);
  EXPECT_NEAR(r.x[1], -1.0, 1e-14);
  EXPECT_EQ(r.u, std::vector<double>(4, 0.0));
  EXPECT_EQ(r.diag, 0.0);
}

TEST(Ql, IdenticalColumnsGetTheSmallestShift) {
  // Two equal patterns: C is singular; the shift estimate is 0, the second
  // pivot is exactly 0, and the solve goes on with DIAG = 2 TOLQ.
  Qp p = bounds_only(3, {1, 1, 0, 1, 1, 0, 0, 0, 4}, {-2, -2, -4}, 0, 1000);
  const QlRun r = solve(p);
  ASSERT_EQ(r.ifail, 0);
  EXPECT_DOUBLE_EQ(r.diag, 2 * kTolq);
  // Any split of 2 between the equal columns is optimal.
  EXPECT_NEAR(r.x[0] + r.x[1], 2.0, 1e-9);
  EXPECT_NEAR(r.x[2], 1.0, 1e-12);
  EXPECT_LT(kkt_residual(p, r), 1e-9);
}

TEST(Ql, NegativeDiagonalIsShiftedByTwiceItsSize) {
  // diag(3, -0.5): the shift is 2 (TOLQ + 0.5), and the shifted problem is
  // solved: min 1/2 (3 + s) x1^2 + 1/2 (s - 0.5) x2^2 - x1 - x2 on [-1, 1],
  // whose x2 runs into its upper bound.
  const Qp p = bounds_only(2, {3, 0, 0, -0.5}, {-1, -1}, -1, 1);
  const QlRun r = solve(p);
  ASSERT_EQ(r.ifail, 0);
  const double s = 2 * (kTolq + 0.5);
  EXPECT_DOUBLE_EQ(r.diag, s);
  EXPECT_NEAR(r.x[0], 1.0 / (3.0 + s), 1e-12);
  EXPECT_DOUBLE_EQ(r.x[1], 1.0);
  EXPECT_NEAR(r.u[2 + 1], 1.0 - (s - 0.5), 1e-12);
}

TEST(Ql, WorkspaceChecksLeaveXUntouched) {
  const Qp p = bounds_only(2, {2, 0, 0, 2}, {-1, 1}, -5, 5);
  std::vector<double> x{0.5, -0.25};
  const QlRun r = solve(p, true, p.m + 2 * p.n - 1, &x);
  EXPECT_EQ(r.ifail, kQlWorkspace);
  EXPECT_EQ(r.x, x);
  EXPECT_EQ(r.u, std::vector<double>(4, -7.0));

  // Short real and integer workspaces.
  const int nmax = 3, mmax = 1;
  std::vector<double> C{2, 0, 0, 0, 2, 0, 0, 0, 0}, A(2), b(1), U(4, -7.0), xr = x;
  std::vector<double> war(QlSolver::real_workspace(0, mmax, nmax));
  std::vector<int> iwar(2, 1);
  int ifail = -1;
  double diag = 0;
  QlSolver ql;
  ql.ql(0, 0, mmax, 2, nmax, 4, C.data(), p.d.data(), A.data(), b.data(), p.xl.data(), p.xu.data(), xr.data(),
        U.data(), 6, ifail, 0, war.data(), static_cast<int>(war.size()) - 1, iwar.data(), 2, diag);
  EXPECT_EQ(ifail, kQlWorkspace);
  ifail = -1;
  ql.ql(0, 0, mmax, 2, nmax, 4, C.data(), p.d.data(), A.data(), b.data(), p.xl.data(), p.xu.data(), xr.data(),
        U.data(), 6, ifail, 0, war.data(), static_cast<int>(war.size()), iwar.data(), 1, diag);
  EXPECT_EQ(ifail, kQlWorkspace);
  EXPECT_EQ(xr, x);
}

Qp one_row(const std::vector<double>& row, double b, int me) {
  Qp p = bounds_only(2, {1, 0, 0, 1}, {-1, -1}, -5, 5);
  p.m = 1;
  p.me = me;
  p.A = row;
  p.b = {b};
  return p;
}

TEST(Ql, ZeroRows) {
  const struct {
    double b;
    int me;
    int ifail;
  } cases[] = {
      {0.0, 1, 0},   // 0 = 0: ignored
      {0.0, 0, 0},   // 0 >= 0: ignored
      {2.0, 0, 0},   // 2 >= 0 holds: ignored
      {2.0, 1, 11},  // 2 = 0 cannot hold
      {-2.0, 0, 11}, // -2 >= 0 cannot hold
  };
  for (const auto& k : cases) {
    std::vector<double> x{0.5, 0.5};
    const QlRun r = solve(one_row({0, 0}, k.b, k.me), true, -1, &x);
    EXPECT_EQ(r.ifail, k.ifail) << "b " << k.b << " me " << k.me;
    if (k.ifail == 0) {
      EXPECT_NEAR(r.x[0], 1.0, 1e-14);
      EXPECT_EQ(r.u[0], 0.0);
    } else {
      EXPECT_EQ(r.x, x);  // unchanged, no iteration
    }
  }
}

TEST(Ql, InconsistentConstraintsNameTheOneThatCannotBeAdded) {
  // x1 - 1 >= 0 is added first; then -x1 >= 0 is dependent on it with no
  // multiplier to trade: constraint 2 is inconsistent.
  Qp p = bounds_only(2, {1, 0, 0, 1}, {0, 0}, -5, 5);
  p.m = 2;
  p.A = {1, -1, 0, 0};
  p.b = {-1, 0};
  const QlRun r = solve(p);
  EXPECT_EQ(r.ifail, 12);
  EXPECT_NEAR(r.x[0], 1.0, 1e-14);  // the point reached
  EXPECT_EQ(r.u, std::vector<double>(6, -7.0));
}

TEST(Ql, EqualityAndActiveBoundsTogether) {
  // min 1/2 |x|^2 - 4 x1 s.t. x1 + x2 + x3 = 3, x1 <= 2: x = (2, 0.5, 0.5),
  // equality multiplier 0.5, upper-bound multiplier 2.5.
  Qp p = bounds_only(3, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {-4, 0, 0}, -10, 2);
  p.m = 1;
  p.me = 1;
  p.A = {1, 1, 1};
  p.b = {-3};
  const QlRun r = solve(p);
  ASSERT_EQ(r.ifail, 0);
  EXPECT_NEAR(r.x[0], 2.0, 1e-13);
  EXPECT_NEAR(r.x[1], 0.5, 1e-13);
  EXPECT_NEAR(r.x[2], 0.5, 1e-13);
  EXPECT_NEAR(r.u[0], 0.5, 1e-13);
  EXPECT_NEAR(r.u[1 + 3 + 0], 2.5, 1e-13);
  EXPECT_LT(kkt_residual(p, r), 1e-12);
}

// The shape of a peak-group fit, larger than the fixture's problems: C = 2 D'D of n patterns over p < n
// masses (semidefinite, so the factorization fails and shifts), weights in [0, 1000], most of them ending on
// their lower bound. The solution must meet the optimality conditions of the shifted problem.
TEST(Ql, LongSemidefiniteFitsMeetTheOptimalityConditions) {
  std::mt19937 rng(20261217);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int n : {37, 64, 101}) {
    const int p = n / 3;
    std::vector<double> D(p * n);
    for (double& v : D) v = unit(rng) < 0.3 ? unit(rng) : 0.0;
    std::vector<double> c(p, 0.0);
    for (int k = 0; k < n; k += 5) {
      for (int i = 0; i < p; ++i) c[i] += 40.0 * unit(rng) * D[i + k * p];
    }
    Qp q;
    q.n = n;
    q.C.assign(n * n, 0.0);
    q.d.assign(n, 0.0);
    for (int j = 0; j < n; ++j) {
      for (int k = 0; k < n; ++k) {
        double s = 0.0;
        for (int i = 0; i < p; ++i) s += D[i + j * p] * D[i + k * p];
        q.C[j + k * n] = 2.0 * s;
      }
      double s = 0.0;
      for (int i = 0; i < p; ++i) s += D[i + j * p] * c[i];
      q.d[j] = -2.0 * s;
    }
    q.xl.assign(n, 0.0);
    q.xu.assign(n, 1000.0);
    SCOPED_TRACE(::testing::Message() << "n " << n << " p " << p);
    const QlRun r = solve(q);
    ASSERT_EQ(r.ifail, 0);
    EXPECT_GT(r.diag, 0.0);
    Qp shifted = q;
    for (int i = 0; i < n; ++i) shifted.C[i * (n + 1)] += r.diag;
    double scale = 1.0;
    for (double v : q.d) scale = std::max(scale, std::fabs(v));
    EXPECT_LT(kkt_residual(shifted, r), 1e-9 * scale);
    int on_lower = 0;
    for (int i = 0; i < n; ++i) on_lower += r.u[i] > 0.0;
    EXPECT_GT(on_lower, n / 3);
  }
}

}  // namespace
}  // namespace optimize::sqp_test
