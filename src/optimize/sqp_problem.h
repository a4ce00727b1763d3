// The problem functions the SQP optimizer calls in its direct modes.
//
// Arrays as in the optimizer: X(1..N) is X[0..N-1], DG by columns with
// leading dimension MMAX (DG(j,i) = dg(j)/dx(i)), C by columns with leading
// dimension NMAX. Values are handed over unscaled.
#pragma once

namespace optimize {

class SqpProblem {
 public:
  virtual ~SqpProblem() = default;

  // F = f(X) and G(j) = g(j)(X). flags(1..M) are all 1.
  virtual void objective(int M, int ME, int MMAX, int N, double& F, double* G, const double* X, const int* flags) = 0;

  // DF(1..N) and the rows j of DG with active(j) = 1 at X; F and G hold the
  // values at X. scratch is workspace of at least MMAX + N reals.
  virtual void gradient(int M, int ME, int MMAX, int N, double F, const double* G, double* DF, double* DG,
                        const double* X, const int* active, double* scratch) = 0;

  // C(1..N,1..N) = Hessian of F - sum U(j) g(j) at X; exact-Hessian modes only.
  virtual void hessian(int M, int ME, int MMAX, int N, int NMAX, double F, const double* G, const double* DF,
                       const double* DG, const double* X, const double* U, const int* active, double* C) {}
};

}  // namespace optimize
