// Weights of patterns fitted to observed values under bounds:
//
//   minimize sum over i of (c(i) - sum over k of pattern(k)(i) * x(k))^2
//   subject to lower <= x(k) <= upper,
//
// solved by the SQP optimizer with the exact (constant) Hessian. This is the
// form in which peak-group intensities are explained by isotope patterns.
// One object per thread; set_problem sizes the workspace and a later fit of
// the same or a smaller size allocates nothing.
#pragma once

#include <vector>

#include "optimize/sqp_problem.h"
#include "optimize/sqp_solver.h"

namespace optimize {

class BoundedLeastSquares : public SqpProblem {
 public:
  // observed: p values; patterns: n rows of p values each, row-major.
  void set_problem(int p, int n, const double* observed, const double* patterns, double lower = 0.0,
                   double upper = 1000.0);

  // Runs the optimizer from x = lower (clipped into the bounds). Returns F.
  double fit();

  int ifail() const { return ifail_; }
  const std::vector<double>& x() const { return X_; }  // n + 1 entries, the last is workspace
  const int* counters() const { return KWA_.data(); }  // KWA(1..8) of the last fit
  int p() const { return p_; }
  int n() const { return n_; }

  // Optimizer settings; the defaults are those of the match value.
  double acc = 1e-10;
  double scbou = 1000.0;
  int maxfun = 10;
  int maxit = 100;
  int mode = 100;
  SqpSolver solver;

  void objective(int M, int ME, int MMAX, int N, double& F, double* G, const double* X, const int* flags) override;
  void gradient(int M, int ME, int MMAX, int N, double F, const double* G, double* DF, double* DG, const double* X,
                const int* active, double* scratch) override;
  void hessian(int M, int ME, int MMAX, int N, int NMAX, double F, const double* G, const double* DF,
               const double* DG, const double* X, const double* U, const int* active, double* C) override;

 private:
  int p_ = 0, n_ = 0;
  std::vector<double> c_, patterns_, residual_;
  std::vector<double> X_, G_, DF_, DG_, U_, XL_, XU_, C_, D_, WA_;
  std::vector<int> KWA_, ACTIVE_;
  int ifail_ = 0;
  double F_ = 0.0;
};

}  // namespace optimize
