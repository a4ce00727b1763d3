/*
 * Fits pattern weights by handing a sum of squared residuals to the SQP solver, which calls back
 * for value, gradient and Hessian. set_problem must come before fit, as it copies the input and
 * sizes the work arrays that fit passes on. The only restrictions are the bounds on the weights;
 * the solver is given no general constraints.
 */
#include "optimize/least_squares.h"

#include <algorithm>

namespace optimize {

void BoundedLeastSquares::set_problem(int p, int n, const double* observed, const double* patterns, double lower,
                                      double upper) {
  p_ = p;
  n_ = n;
  c_.assign(observed, observed + p);
  patterns_.assign(patterns, patterns + static_cast<std::size_t>(n) * p);
  residual_.assign(p, 0.0);
  // The leading dimensions are one larger than p and n; the Hessian callback must therefore step
  // by NMAX and not by N.
  const int mmax = p + 1, nmax = n + 1;
  X_.assign(nmax, 0.0);
  G_.assign(mmax, 0.0);
  DF_.assign(nmax, 0.0);
  DG_.assign(static_cast<std::size_t>(mmax) * nmax, 0.0);
  U_.assign(2 * n + 2, 0.0);
  XL_.assign(nmax, lower);
  XU_.assign(nmax, upper);
  C_.assign(static_cast<std::size_t>(nmax) * nmax, 0.0);
  D_.assign(nmax, 0.0);
  WA_.assign(SqpSolver::real_workspace(0, mmax, n, nmax), 0.0);
  KWA_.assign(SqpSolver::int_workspace(nmax), 0);
  ACTIVE_.assign(SqpSolver::active_length(mmax), 0);
}

double BoundedLeastSquares::fit() {
  const int mmax = p_ + 1, nmax = n_ + 1;
  // Every fit starts again from zeros instead of from the previous solution.
  std::fill(X_.begin(), X_.end(), 0.0);
  ifail_ = 0;
  F_ = 0.0;
  int mode = this->mode;
  solver.sqp_solve(0, 0, mmax, n_, nmax, 2 * n_ + 2, X_.data(), F_, G_.data(), DF_.data(), DG_.data(), U_.data(),
                   XL_.data(), XU_.data(), C_.data(), D_.data(), acc, scbou, maxfun, maxit, 0, mode, 6, ifail_,
                   WA_.data(), static_cast<int>(WA_.size()), KWA_.data(), static_cast<int>(KWA_.size()),
                   ACTIVE_.data(), static_cast<int>(ACTIVE_.size()), 1, 1, this);
  return F_;
}

// With observed (3, 1), one pattern (1, 1) and weight 2, the residuals are 1 and -1 and F is 2. No
// constraint values are written, since there are none.
void BoundedLeastSquares::objective(int, int, int, int N, double& F, double*, const double* X, const int*) {
  double f = 0.0;
  for (int i = 0; i < p_; ++i) {
    double s = c_[i];
    for (int k = 0; k < N; ++k) s -= patterns_[static_cast<std::size_t>(k) * p_ + i] * X[k];
    residual_[i] = s;
    f += s * s;
  }
  F = f;
}

void BoundedLeastSquares::gradient(int, int, int, int N, double, const double*, double* DF, double*, const double* X,
                                   const int*, double*) {
  // The residuals are recomputed from X, so the gradient does not depend on objective having last
  // run at the same point.
  for (int i = 0; i < p_; ++i) {
    double s = c_[i];
    for (int k = 0; k < N; ++k) s -= patterns_[static_cast<std::size_t>(k) * p_ + i] * X[k];
    residual_[i] = s;
  }
  for (int k = 0; k < N; ++k) {
    const double* row = &patterns_[static_cast<std::size_t>(k) * p_];
    double s = 0.0;
    for (int i = 0; i < p_; ++i) s += residual_[i] * row[i];
    // Derivative of the squared sum: -2 times the pattern's product with the residuals. For
    // residuals (1, -1) and pattern (1, 1) it is 0, the minimum.
    DF[k] = -2.0 * s;
  }
}

void BoundedLeastSquares::hessian(int, int, int, int N, int NMAX, double, const double*, const double*, const double*,
                                  const double*, const double*, const int*, double* C) {
  // The Hessian is twice the matrix of pattern products and does not depend on X. Symmetry lets
  // the inner loop start at j and fill both halves.
  for (int j = 0; j < N; ++j) {
    const double* a = &patterns_[static_cast<std::size_t>(j) * p_];
    for (int k = j; k < N; ++k) {
      const double* b = &patterns_[static_cast<std::size_t>(k) * p_];
      double s = 0.0;
      for (int i = 0; i < p_; ++i) s += a[i] * b[i];
      C[j + k * NMAX] = C[k + j * NMAX] = 2.0 * s;
    }
  }
}

}  // namespace optimize
