// SQP optimizer for smooth nonlinear programs:
//
//   minimize F(x) subject to g(j)(x) = 0 (j <= ME), g(j)(x) >= 0
//   (ME < j <= M) and XL <= x <= XU.
//
// Each iteration solves a convex quadratic subproblem with QL, moves along
// its solution with an Armijo line search on an augmented Lagrangian (or L1
// penalty) merit function and then recomputes the exact Hessian or applies
// a damped BFGS update. The caller owns every array; a run allocates
// nothing. Arrays follow the Fortran conventions of the method: X(1) is
// X[0], DG (MMAX x (N+1)) and C ((N+1) x (N+1), leading dimension NMAX) by
// columns, U holds M + 2N + 2 multipliers (general constraints, lower
// bounds, upper bounds).
//
// The run's state lives in the object, so separate objects run
// independently in separate threads; one object serves one run at a time,
// and in reverse communication it must be kept between the calls of a run.
//
// MODE: 0 normal; 1 C (with D when LQL is off) and U given; 2, 3 as 0, 1
// with reverse communication; 5..8 as 0..3 with the additional subproblem
// variable from the start; +10 restarts; 100, 102, 105, 107 exact Hessian
// (LQL on only); 2000 and above is written back as 2 and makes this call's
// line search reduce by a fixed factor without acceptance test.
//
// In reverse communication the optimizer returns with IFAIL = -1 (put F and
// G at X), -2 (put DF and the rows of DG flagged in ACTIVE(1..M)) or -3 (put
// the Hessian of F - sum U(j) g(j) into C) and is called again with
// everything else unchanged. The first call must bring F, G, DF and DG at
// the start point.
//
// A run can be asked to end early: when `stop` points at a nonzero value at the start of an iteration, the
// run ends with kSqpStopped and leaves X at the last accepted point. Without it (or while it reads 0) the
// arithmetic is the same.
#pragma once

#include <atomic>
#include <cstdint>
#include <iosfwd>

#include "optimize/ql.h"
#include "optimize/sqp_problem.h"

namespace optimize {

// Result codes (IFAIL) of the optimizer.
enum SqpResult : int {
  kSqpHessianWanted = -3,
  kSqpGradientWanted = -2,
  kSqpObjectiveWanted = -1,
  kSqpSolved = 0,
  kSqpIterationLimit = 1,
  kSqpNoDescent = 2,
  kSqpUnderflow = 3,
  kSqpLineSearch = 4,
  kSqpWorkspace = 5,
  kSqpBadSize = 6,
  kSqpBadMode = 8,
  kSqpStopped = 9,  // the stop request was seen
  kSqpQlFailed = 10,  // 10 + IFAIL of QL
};

class SqpSolver {
 public:
  // Where failure messages go; nothing is written when null.
  std::ostream* debug = nullptr;
  // The stop request, read between iterations; null for none.
  const std::atomic<int>* stop = nullptr;

  // Workspace the optimizer needs: WA reals, KWA integers, ACTIVE flags.
  static int real_workspace(int M, int MMAX, int N, int NMAX) {
    return own_real_workspace(M, MMAX, N) + QlSolver::real_workspace(M, MMAX, NMAX);
  }
  static int int_workspace(int NMAX) { return 17 + (NMAX > 2 ? NMAX : 2); }
  static int active_length(int MMAX) { return 2 * MMAX + 15; }
  static int own_real_workspace(int M, int MMAX, int N) { return 3 * MMAX + 4 * M + 19 * N + 53; }

  // LU is the length of U (M + 2N + 2). KWA(1..8) on return: objective and
  // gradient evaluations, iterations, QL calls, trial steps and state of
  // the last line search, stopping-rule counter, fixed-reduction flag.
  // problem is called in the direct modes; the reverse-communication modes
  // never touch it (it may be null there). IOUT and IPRINT are accepted and
  // ignored.
  void sqp_solve(int M, int ME, int MMAX, int N, int NMAX, int LU, double* X, double& F, double* G, double* DF,
                 double* DG, double* U, const double* XL, const double* XU, double* C, double* D, double ACC,
                 double SCBOU, int MAXFUN, int MAXIT, int IPRINT, int& MODE, int IOUT, int& IFAIL, double* WA,
                 int LWA, int* KWA, int LKWA, int* ACTIVE, int LACTIV, int AUGLAG, int LQL,
                 SqpProblem* problem = nullptr);

  // The quadratic subproblem solver and its tolerance.
  QlSolver qp;

 private:
  struct Args;
  enum class Stage : std::uint8_t {
    StartRun,
    StartObjective,
    StartGradient,
    StartHessian,
    IterBegin,
    DeltaProblem,
    Direction,
    Fallback,
    Descent,
    LineTrial,
    LineResume,
    StepGradient,
    StepHessian,
    Finish,
  };

  void sqp_iterate(Args& a);
  bool solve_subproblem(Args& a, bool with_delta);
  void request_hessian(Args& a, Stage resume);
  void after_hessian(Args& a);
  void lagrangian_gradient(Args& a, double* out);
  void merit_call(Args& a, int job);
  void bfgs(Args& a);
  void scale_fg(Args& a, bool forward);
  void scale_grad(Args& a, bool forward, bool df_too);
  void note(const char* text, int value = -1) const;

  // Settings decoded from MODE on every entry.
  bool restart_ = false, exact_ = false, rc_ = false, delta_mode_ = false, given_ = false;
  // Run state.
  Stage stage_ = Stage::StartRun;
  bool restarted_ = false;
  int limit_ = 0;
  double fscale_ = 1.0;
  bool first_pass_done_ = false, used_delta_ = false, fallback_ = false, delta_reset_ = true;
  double delta_ = 0.0, diag_ = 0.0;
  int ql_size_ = 0;
  double dbd_ = 0.0, b_prev_ = 0.0, g_prev_ = 0.0;
  double alpha_ = 0.0, slope_ = 0.0, phi0_ = 0.0, phi_ = 0.0;
  int trials_ = 0, iflise_ = 0;
  double lswork_[2] = {0.0, 0.0};
};

}  // namespace optimize
