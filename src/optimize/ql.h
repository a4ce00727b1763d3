// QL: the convex quadratic subproblem solver of the SQP optimizer.
//
// Minimizes 1/2 x'Cx + D'x subject to A(j,.)x + B(j) = 0 (j <= ME),
// A(j,.)x + B(j) >= 0 (ME < j <= M) and XL <= x <= XU by a dual active-set
// method: it starts at the unconstrained minimum and adds violated
// constraints one at a time, dropping active inequalities whose multipliers
// would turn negative. The Cholesky factor of C is kept in inverse form and
// updated with Givens rotations. Ill-conditioning is met with scale-free
// significance tests rather than a machine epsilon, a diagonal shift when C
// is not positive definite, a periodic progress check and a final
// refinement pass.
//
// Arrays follow the Fortran conventions of the optimizer: values indexed
// from 1 (X(1) is X[0]), matrices by columns with a leading dimension
// (C: NMAX, A: MMAX). Constraint numbers: 1..M general, M+i the lower bound
// of x(i), M+N+i its upper bound.
//
// A QlSolver keeps nothing between calls that changes a result: it only
// remembers the last factorizations (Z = R^-1 and the shift) of the matrices
// it was given, so that the same matrix passed again, as the optimizer does
// in every iteration of one problem, is not factored again. One object per
// thread.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

namespace optimize {

// QL result codes (IFAIL).
enum QlResult : int {
  kQlSolved = 0,
  kQlIterationLimit = 1,
  kQlNoProgress = 2,
  kQlFactorization = 3,
  kQlWorkspace = 5,
  kQlInconsistent = 10,  // 10 + k: constraint k cannot be satisfied
};

class QlSolver {
 public:
  // Smallest significant violation and pivot limit of the factorization.
  double tolq = 1e-13;
  // Where the solver's messages go; nothing is written when null.
  std::ostream* debug = nullptr;

  // Real workspace QL needs for a problem of M constraints, leading
  // dimensions MMAX and NMAX.
  static int real_workspace(int M, int MMAX, int NMAX) { return 3 * NMAX * NMAX / 2 + 10 * NMAX + M + MMAX + 1; }

  // IWAR[0] = 1 on entry: C is the matrix itself; otherwise its upper
  // triangle holds R with matrix = R'R. U receives MNN multipliers by
  // constraint number (zero for inactive ones) on success only. DIAG is
  // the multiple of the unit matrix that had to be added to C (C is
  // restored before return). IOUT and IPRINT are accepted and ignored.
  void ql(int M, int ME, int MMAX, int N, int NMAX, int MNN, double* C, const double* D, const double* A,
          const double* B, const double* XL, const double* XU, double* X, double* U, int IOUT, int& IFAIL,
          int IPRINT, double* WAR, int LWAR, int* IWAR, int LIWAR, double& DIAG);

 private:
  // The core. Returns 0 optimal, 1 iteration limit, 2 no progress,
  // 3 factorization failures, -k constraint k inconsistent. nact receives
  // the length of the active list held in IWAR.
  int ql_dual(int N, int M, int ME, int MMAX, int NMAX, bool lql, const double* A, const double* negb,
              const double* D, double* C, const double* XL, const double* XU, double* X, int* active, int& nact,
              int limit, double& diag, double* war, int maxfact);
  void note(const char* text, int value) const;

  // A factorization of the full matrix (the LQL form) keyed by the matrix's
  // upper triangle, packed by columns, bit for bit.
  struct Factored {
    int n = 0;
    double tolq = 0.0;
    bool shifted = false;  // diag was added to the diagonal
    double diag = 0.0;
    std::vector<double> key;  // the upper triangle of C before any shift
    std::vector<double> z;    // the upper triangle of Z = R^-1
    uint64_t used = 0;
  };
  // Two entries: the optimizer alternates between the problem and the one
  // with the extra variable of its infeasibility fallback.
  Factored factored_[2];
  // Scratch of the core (the rotations of one addition, the diagonal of C,
  // combinations of columns), kept from call to call.
  std::vector<double> rot_;
  std::vector<unsigned char> rot_on_;
  std::vector<const double*> cols_;
  uint64_t uses_ = 0;
  Factored* find_factored(int n, const double* C, int NMAX);
  void keep_factored(int n, const double* C, int NMAX, const double* Z, const double* diag0, bool shifted,
                     double diag);
};

}  // namespace optimize
