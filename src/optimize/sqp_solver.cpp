/*
 * Runs a sequential quadratic programming method as a state machine that can stop wherever it
 * needs values from outside. sqp_solve checks the input, lays the working vectors out in WA and
 * calls sqp_iterate, which returns with a negative IFAIL to request values; in the direct modes
 * the loop calls SqpProblem, in reverse communication the caller evaluates and calls again. An
 * iteration solves a quadratic subproblem for a step, checks convergence, raises merit penalties
 * until the step descends, searches along it and updates the Hessian. Stage, scaling and
 * line-search state live in the solver object between calls, so one object serves one run at a
 * time.
 */
#include "optimize/sqp_solver.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "optimize/index1.h"
#include "optimize/merit.h"

namespace optimize {

namespace {

// Constants of the method.
constexpr double kPenaltyStart = 0.01;
constexpr double kPenaltyGrowth = 10.0;
// Bounds the merit penalties r. The penalty on delta has its own, lower bound in pen_cap.
constexpr double kPenaltyLimit = 1e9;
constexpr double kDamping = 0.2;
constexpr double kDeltaRaise = 0.9;
constexpr double kDeltaPenaltyMin = 1.0;
constexpr double kArmijo = 1e-4;
constexpr double kReductionMin = 0.1;
constexpr double kFirstStep = 1.0;
// Number of nearly converged iterations after which the point is accepted although the Lagrangian
// gradient is still large.
constexpr int kStopCount = 3;

// Decodes MODE; false for a value the optimizer does not know.
bool decode_mode(int mode, bool lql, bool& restart, bool& exact, bool& rc, bool& delta, bool& given) {
  // The hundreds select the exact Hessian, the tens a restart after failure, and the last digit
  // the variant. For example, 107 gives exact, rc and delta, while 13 gives restart, rc and given.
  // Exact modes refuse a caller-supplied start matrix and need the full-matrix form, because the
  // Hessian is written into C directly.
  restart = exact = false;
  int base = mode;
  if (mode < 0) return false;
  if (mode >= 100) {
    exact = true;
    base = mode - 100;
    if (!lql || !(base == 0 || base == 2 || base == 5 || base == 7)) return false;
  } else if (mode >= 10) {
    restart = true;
    base = mode - 10;
  }
  if (base == 4 || base > 8) return false;
  rc = base == 2 || base == 3 || base == 7 || base == 8;
  delta = base >= 5;
  given = base == 1 || base == 3 || base == 6 || base == 8;
  return true;
}

}  // namespace

// The arrays of one call with their views, and where the optimizer's own
// vectors lie in WA.
struct SqpSolver::Args {
  int M, ME, MMAX, N, NMAX, LU;
  double* X;
  double& F;
  double* G;
  double* DF;
  double* DG;
  double* U;
  const double* XL;
  const double* XU;
  double* C;
  double* D;
  double ACC, SCBOU;
  int MAXFUN, MAXIT;
  int& IFAIL;
  double* WA;
  int LWA;
  int* KWA;
  int LKWA;
  int* ACTIVE;
  bool auglag, lql;

  // Number of multipliers: M general constraints, then N lower and N upper bounds.
  int mnn = 0;
  double pen_cap = 0.0;
  // Own vectors in WA (1-based views).
  Vec1<double> x0{}, u{}, u0{}, usave{}, glold{}, glnew{}, d{}, bd{}, r{}, gs{}, dphi{}, dl{}, du{}, tmp{};
  double* scratch = nullptr;
  double* qlwork = nullptr;
  int lqlwork = 0;

  // Cuts WA into consecutive vectors, so the lengths here must add up to no more than
  // own_real_workspace allows; QL gets the rest. d, dl, du and tmp have one extra element for the
  // variable delta. The arrays are laid out again on every call, and their contents survive a
  // reverse-communication return only if the caller leaves WA alone.
  void layout() {
    mnn = M + 2 * N;
    double* p = WA;
    auto take = [&p](int len) {
      double* q = p;
      p += len;
      return vec1(q);
    };
    x0 = take(N);
    u = take(mnn);
    u0 = take(mnn);
    usave = take(M);
    glold = take(N);
    glnew = take(N);
    d = take(N + 1);
    bd = take(N);
    r = take(mnn);
    gs = take(M);
    dphi = take(M + 3 * N);
    dl = take(N + 1);
    du = take(N + 1);
    tmp = take(N + 1);
    scratch = p;
    qlwork = WA + own_real_workspace(M, MMAX, N);
    lqlwork = LWA - own_real_workspace(M, MMAX, N);
    // The factor form stores the square root of the delta penalty on the diagonal of R, so its cap
    // of 1000 equals 1e6 in the full matrix.
    pen_cap = lql ? 1e6 : 1000.0;
  }
  double& c(int i, int k) const { return C[(i - 1) + (k - 1) * NMAX]; }
  double& dg(int j, int i) const { return DG[(j - 1) + (i - 1) * MMAX]; }
  int& kwa(int i) const { return KWA[i - 1]; }
};

void SqpSolver::note(const char* text, int value) const {
  if (debug == nullptr) return;
  *debug << text;
  if (value >= 0) *debug << ' ' << value;
  *debug << '\n';
}

void SqpSolver::sqp_solve(int M, int ME, int MMAX, int N, int NMAX, int LU, double* X, double& F, double* G,
                          double* DF, double* DG, double* U, const double* XL, const double* XU, double* C, double* D,
                          double ACC, double SCBOU, int MAXFUN, int MAXIT, int IPRINT, int& MODE, int IOUT,
                          int& IFAIL, double* WA, int LWA, int* KWA, int LKWA, int* ACTIVE, int LACTIV, int AUGLAG,
                          int LQL, SqpProblem* problem) {
  // Written before the workspace check, hence the guard of its own.
  if (LKWA >= 8) KWA[7] = 0;
  int fixed = 0;
  if (MODE >= 2000) {
    fixed = 1;
    MODE = 2;
  }
  if (!decode_mode(MODE, LQL != 0, restart_, exact_, rc_, delta_mode_, given_)) {
    IFAIL = kSqpBadMode;
    note("**ILLEGAL MODE", MODE);
    return;
  }
  // N must be below NMAX because row and column N + 1 of C hold the variable delta. LU has two
  // elements beyond M + 2N for the bounds of delta.
  if (N < 0 || M < 0 || ME < 0 || ME > M || N >= NMAX || M > MMAX || LU != M + 2 * N + 2 ||
      (!rc_ && problem == nullptr)) {
    IFAIL = kSqpBadSize;
    note("**WRONG INPUT PARAMETER");
    return;
  }
  if (LWA < own_real_workspace(M, MMAX, N) || LKWA < 19 || LACTIV < active_length(MMAX)) {
    IFAIL = kSqpWorkspace;
    note("**WORKING ARRAY TOO SHORT");
    return;
  }
  KWA[7] = fixed;
  // A nonnegative IFAIL starts a new run. A negative one is the answer to a request, so stage_ and
  // X must stay as the last return left them.
  if (IFAIL >= 0) {
    for (int i = 0; i < N; ++i) {
      if (X[i] < XL[i]) X[i] = XL[i];
      if (X[i] > XU[i]) X[i] = XU[i];
    }
    stage_ = Stage::StartRun;
    restarted_ = false;
    limit_ = MAXIT;
  }
  Args a{M,  ME, MMAX, N,   NMAX,   LU,     X,   F,    G,    DF,   DG,     U,      XL,          XU,        C,
         D,  ACC, SCBOU, MAXFUN, MAXIT, IFAIL, WA, LWA, KWA, LKWA, ACTIVE, AUGLAG != 0, LQL != 0};
  a.layout();
  // sqp_iterate returns either finished, with IFAIL >= 0, or with a request. The direct modes
  // answer it here and go round again.
  for (;;) {
    sqp_iterate(a);
    if (IFAIL >= 0 || rc_) return;
    switch (IFAIL) {
      case kSqpObjectiveWanted:
        problem->objective(M, ME, MMAX, N, F, G, X, ACTIVE + M);
        break;
      case kSqpGradientWanted:
        problem->gradient(M, ME, MMAX, N, F, G, DF, DG, X, ACTIVE, a.scratch);
        break;
      default:
        problem->hessian(M, ME, MMAX, N, NMAX, F, G, DF, DG, X, U, ACTIVE, C);
        break;
    }
  }
}

// Scales F and G (forward) or takes the scaling back.
void SqpSolver::scale_fg(Args& a, bool forward) {
  a.F = forward ? a.F * fscale_ : a.F / fscale_;
  for (int j = 1; j <= a.M; ++j) a.G[j - 1] = forward ? a.G[j - 1] * a.gs(j) : a.G[j - 1] / a.gs(j);
}

// Multiplies row j of DG by gs(j), or divides by it. df_too is false where DF is about to be
// recomputed in full and its old contents no longer matter.
void SqpSolver::scale_grad(Args& a, bool forward, bool df_too) {
  if (df_too) {
    for (int i = 0; i < a.N; ++i) a.DF[i] = forward ? a.DF[i] * fscale_ : a.DF[i] / fscale_;
  }
  for (int j = 1; j <= a.M; ++j) {
    const double s = a.gs(j);
    if (s == 1.0) continue;
    for (int i = 1; i <= a.N; ++i) a.dg(j, i) = forward ? a.dg(j, i) * s : a.dg(j, i) / s;
  }
}

// Hands unscaled values and the current multipliers to the Hessian request.
void SqpSolver::request_hessian(Args& a, Stage resume) {
  // The callback expects the Lagrangian F - sum U(j) g(j) in original units. Dividing the scaled
  // Lagrangian by fscale turns u into u * gs / fscale: u = 2, gs = 0.5 and fscale = 0.1 give 10.
  // The subproblem multipliers in U are saved first and put back by after_hessian.
  scale_fg(a, false);
  scale_grad(a, false, true);
  for (int j = 1; j <= a.M; ++j) {
    a.usave(j) = a.U[j - 1];
    a.U[j - 1] = a.u(j) * a.gs(j) / fscale_;
  }
  a.IFAIL = kSqpHessianWanted;
  stage_ = resume;
}

void SqpSolver::after_hessian(Args& a) {
  for (int j = 1; j <= a.M; ++j) a.U[j - 1] = a.usave(j);
  scale_fg(a, true);
  scale_grad(a, true, true);
  for (int k = 1; k <= a.N; ++k) {
    // The multipliers already carried gs / fscale, so one factor fscale brings the whole Hessian
    // into scaled units.
    for (int i = 1; i <= a.N; ++i) a.c(i, k) *= fscale_;
  }
}

void SqpSolver::merit_call(Args& a, int job) {
  // Extra values for merit: d'Bd, delta, the penalty limit and the iteration number. The results
  // go to phi_ and dphi.
  const double p[4] = {dbd_, delta_, kPenaltyLimit, static_cast<double>(a.kwa(3))};
  double* phi_out = &phi_;
  merit(job, a.M, a.ME, a.MMAX, a.N, a.mnn, a.M + 3 * a.N, a.ACC, a.r.p, a.F, a.DF, a.G, a.DG, a.u.p, a.U, a.X, a.XL,
        a.XU, *phi_out, a.dphi.p, a.ACTIVE, p);
}

// Gradient of the Lagrangian with the subproblem multipliers; in the
// fallback direction the merit gradient stands for DF and the constraints
// are left out.
void SqpSolver::lagrangian_gradient(Args& a, double* out) {
  // Called with the same multipliers U at the old and at the new point, so that the difference of
  // the two results measures curvature alone.
  const int M = a.M, N = a.N;
  for (int i = 1; i <= N; ++i) {
    double s = fallback_ ? a.dphi(i) : a.DF[i - 1];
    // A lower bound pushes with +e_i, an upper bound with -e_i.
    s += -a.U[M + i - 1] + a.U[M + N + i - 1];
    if (!fallback_) {
      for (int j = 1; j <= M; ++j) {
        if (a.U[j - 1] != 0.0) s -= a.U[j - 1] * a.dg(j, i);
      }
    }
    out[i - 1] = s;
  }
}

// Solves the subproblem in N (or N + 1 with delta) variables; false on a QL
// failure, whose code is left in IFAIL.
bool SqpSolver::solve_subproblem(Args& a, bool with_delta) {
  const int n = with_delta ? a.N + 1 : a.N;
  // Tells QL how to read C: 1 for the matrix itself, 0 for its factor R.
  a.KWA[17] = a.lql ? 1 : 0;
  int qfail = 0;
  qp.ql(a.M, a.ME, a.MMAX, n, a.NMAX, a.LU, a.C, a.DF, a.DG, a.G, a.dl.p, a.du.p, a.d.p, a.U, 6, qfail, 0,
        a.qlwork, a.lqlwork, a.KWA + 17, a.LKWA - 17, diag_);
  ++a.kwa(4);
  // Remembered because a diagonal shift reported by QL applies to this many diagonal elements.
  ql_size_ = n;
  // Also replaces the last request code by 0 on success.
  a.IFAIL = qfail;
  return qfail == 0;
}

// Updates B to B + zz' - ww' with s = alpha * d, where w is Bs and z is q, each divided by the
// root of its product with s. It needs bd, dbd_ and glold from the Direction stage and glnew from
// the new point, and overwrites glnew, dl and du; the next iteration refills the bounds.
void SqpSolver::bfgs(Args& a) {
  const int N = a.N;
  const double alpha = alpha_;
  const double sbs = alpha * alpha * dbd_;
  b_prev_ = sbs;
  double qs = 0.0;
  for (int i = 1; i <= N; ++i) {
    a.glnew(i) -= a.glold(i);  // q
    qs += a.d(i) * a.glnew(i);
  }
  qs *= alpha;
  if (!(sbs > 0.0)) return;  // no step: nothing to learn
  // Keeps B positive definite where the curvature s'q is too small or negative, by mixing Bs into
  // q until s'q is a fifth of s'Bs. With sbs = 1 and qs = -0.6, theta is 0.8 / 1.6 = 0.5 and the
  // mixture gives -0.3 + 0.5 = 0.2.
  if (qs < kDamping * sbs) {
    const double theta = (sbs - kDamping * sbs) / (sbs - qs);
    for (int i = 1; i <= N; ++i) a.glnew(i) = theta * a.glnew(i) + (1.0 - theta) * alpha * a.bd(i);
    qs = kDamping * sbs;
  }
  const double ws = 1.0 / std::sqrt(sbs), zs = 1.0 / std::sqrt(qs);
  // w in dl, z in du.
  for (int i = 1; i <= N; ++i) {
    a.dl(i) = alpha * a.bd(i) * ws;
    a.du(i) = a.glnew(i) * zs;
  }
  if (a.lql) {
    for (int i = 1; i <= N; ++i) {
      for (int k = i; k <= N; ++k) {
        // Computed once and stored on both sides, so that the matrix stays exactly symmetric.
        const double v = a.c(k, i) + a.du(k) * a.du(i) - a.dl(k) * a.dl(i);
        a.c(k, i) = v;
        a.c(i, k) = v;
      }
    }
    return;
  }
  ldl_update(N, a.NMAX, a.C, a.D, a.du.p, a.dl.p);
  if (!ldl_factor_form(N, a.NMAX, a.C, a.D)) {
    a.IFAIL = kSqpUnderflow;
    note("**UNDERFLOW IN BFGS-UPDATE");
  }
}

// Each pass of the loop runs one stage. A break from the switch goes on with whatever stage_ now
// says; a return hands a request or the final result out, and stage_ must be set before it to the
// place of resumption.
void SqpSolver::sqp_iterate(Args& a) {
  const int M = a.M, N = a.N;
  auto C = [&a](int i, int k) -> double& { return a.c(i, k); };
  for (;;) {
    switch (stage_) {
      case Stage::StartRun: {
        for (int i = 1; i <= 7; ++i) a.kwa(i) = 0;
        alpha_ = 0.0;
        fallback_ = used_delta_ = false;
        delta_ = 0.0;
        diag_ = 0.0;
        dbd_ = b_prev_ = g_prev_ = 0.0;
        iflise_ = 0;
        for (int j = 0; j < M; ++j) a.ACTIVE[j] = 1;
        // In reverse communication the caller supplies the first function and gradient values with
        // the opening call. A restart begins at a moved X, so it has to ask for them.
        if (!rc_ || restarted_) {
          for (int j = 0; j < M; ++j) a.ACTIVE[M + j] = 1;
          a.IFAIL = kSqpObjectiveWanted;
          stage_ = Stage::StartObjective;
          return;
        }
        stage_ = Stage::StartGradient;
        break;
      }
      case Stage::StartObjective:
        a.IFAIL = kSqpGradientWanted;
        stage_ = Stage::StartGradient;
        return;
      case Stage::StartGradient: {
        // The scale factors are fixed here for the whole run. With SCBOU = 1000, F = 10000 gets
        // the factor 0.01 and becomes 100.
        fscale_ = 1.0;
        if (std::fabs(a.F) >= a.SCBOU && a.SCBOU > 0.0) fscale_ = 1.0 / std::sqrt(std::fabs(a.F));
        // One large constraint switches scaling on for all, but the factor never exceeds 1: a
        // value of 400 gets 0.05 and a value of 0.25 keeps 1. SCBOU <= 0 turns scaling off.
        bool scale_g = false;
        for (int j = 1; j <= M; ++j) {
          if (std::fabs(a.G[j - 1]) >= a.SCBOU) scale_g = true;
        }
        for (int j = 1; j <= M; ++j) {
          a.gs(j) = (scale_g && a.SCBOU > 0.0) ? 1.0 / std::max(1.0, std::sqrt(std::fabs(a.G[j - 1]))) : 1.0;
        }
        scale_fg(a, true);
        scale_grad(a, true, true);
        a.kwa(1) = a.kwa(2) = 1;
        // delta has no linear term and no coupling to x; its only cost is the diagonal element. DF
        // therefore needs N + 1 elements.
        a.DF[N] = 0.0;
        for (int i = 1; i <= N; ++i) C(i, N + 1) = C(N + 1, i) = 0.0;
        C(N + 1, N + 1) = kDeltaPenaltyMin;
        if (!exact_) {
          if (given_) {
            if (!a.lql && !ldl_factor_form(N, a.NMAX, a.C, a.D)) {
              a.IFAIL = kSqpUnderflow;
              note("**UNDERFLOW IN BFGS-UPDATE");
              stage_ = Stage::Finish;
              break;
            }
          } else {
            // For the unit matrix the LDL' form and the factor R are the same, so no conversion is
            // needed.
            for (int k = 1; k <= N; ++k) {
              for (int i = 1; i <= N; ++i) C(i, k) = i == k ? 1.0 : 0.0;
              a.D[k - 1] = 1.0;
            }
          }
        }
        for (int k = 1; k <= a.mnn; ++k) {
          a.r(k) = kPenaltyStart;
          a.u(k) = given_ ? a.U[k - 1] : 0.0;
        }
        merit_call(a, kMeritValue + (a.auglag ? 0 : kL1Offset));
        if (exact_) {
          request_hessian(a, Stage::StartHessian);
          return;
        }
        stage_ = Stage::IterBegin;
        break;
      }
      case Stage::StartHessian:
        after_hessian(a);
        stage_ = Stage::IterBegin;
        break;

      case Stage::IterBegin: {
        if (stop != nullptr && stop->load(std::memory_order_relaxed) != 0) {
          a.IFAIL = kSqpStopped;
          note("**STOPPED");
          stage_ = Stage::Finish;
          break;
        }
        // Counted before the test: with a limit of 100 the hundredth pass ends the run before
        // solving a subproblem.
        if (++a.kwa(3) >= limit_) {
          a.IFAIL = kSqpIterationLimit;
          note("**TOO MANY ITERATIONS");
          stage_ = Stage::Finish;
          break;
        }
        first_pass_done_ = false;
        // QL works in the step d, so the bounds are taken relative to the current X.
        for (int i = 1; i <= N; ++i) {
          a.dl(i) = a.XL[i - 1] - a.X[i - 1];
          a.du(i) = a.XU[i - 1] - a.X[i - 1];
        }
        delta_reset_ = true;
        // The plain subproblem is tried first unless the mode asks for delta. If QL fails, for
        // instance on inconsistent linearized constraints, the relaxed problem takes over.
        if (!delta_mode_) {
          const bool ok = solve_subproblem(a, false);
          delta_ = 0.0;
          if (ok) {
            used_delta_ = fallback_ = false;
            stage_ = Stage::Direction;
            break;
          }
        }
        stage_ = Stage::DeltaProblem;
        break;
      }
      case Stage::DeltaProblem: {
        const double cap = a.pen_cap;
        // Picks a new delta penalty from the previous step, once per iteration; solves repeated
        // with a raised penalty skip this. With b = 4, g = -3 and delta = 0, rho is 2 * 12 / 2 =
        // 12, squared to 144 for the full matrix because the factor form is squared by QL.
        if (delta_reset_ && a.kwa(3) > 1) {
          const double b = b_prev_;
          double pen = kDeltaPenaltyMin;
          if (b > 0.0) {
            const double den = (1.0 - delta_) * std::sqrt(b);
            double rho = den > 0.0 ? 2.0 * std::fabs(b * g_prev_) / den : cap;
            if (a.lql) rho *= rho;
            pen = std::min(std::max(kDeltaPenaltyMin, rho), cap);
          }
          C(N + 1, N + 1) = pen;
        }
        delta_reset_ = false;
        // Turns an active row into A d + (1 - delta) G, so that d = 0 with delta = 1 always
        // satisfies it. Rows not marked active are not relaxed.
        for (int j = 1; j <= M; ++j) a.dg(j, N + 1) = a.ACTIVE[j - 1] == 1 ? -a.G[j - 1] : 0.0;
        a.dl(N + 1) = 0.0;
        a.du(N + 1) = 1.0;
        if (!solve_subproblem(a, true)) {
          note("**ERROR IN QL. IFAIL(QL) =", a.IFAIL);
          a.IFAIL += kSqpQlFailed;
          stage_ = Stage::Finish;
          break;
        }
        // Drop the multiplier of delta's lower bound.
        for (int k = M + N + 1; k <= M + 2 * N + 1; ++k) a.U[k - 1] = a.U[k];
        delta_ = a.d(N + 1);
        used_delta_ = true;
        // A delta near 1 means the constraints were mostly ignored. From a penalty of 1, three
        // raises reach the cap in either form (1000 squared is 1e6), and a further large delta
        // leads to the fallback.
        if (delta_ >= kDeltaRaise) {
          const double pen = C(N + 1, N + 1);
          if (pen >= cap) {
            stage_ = Stage::Fallback;
            break;
          }
          C(N + 1, N + 1) = pen * (a.lql ? 100.0 : 10.0);
          break;  // solve again with the raised penalty
        }
        fallback_ = false;
        stage_ = Stage::Direction;
        break;
      }
      case Stage::Fallback: {
        note("**WARNING: AUGMENTED LAGRANGIAN SEARCH DIRECTION");
        fallback_ = true;
        used_delta_ = false;
        // Takes the augmented Lagrangian job whatever AUGLAG says, since dphi is the linear term
        // of the next subproblem.
        merit_call(a, kMeritGradient);
        a.KWA[17] = a.lql ? 1 : 0;
        int qfail = 0;
        // Only the bounds remain as constraints. With M = 0 their multipliers are numbered from 1,
        // so passing U + M puts them in their usual places.
        qp.ql(0, 0, a.MMAX, N, a.NMAX, 2 * N + 2, a.C, a.dphi.p, a.DG, a.G, a.dl.p, a.du.p, a.d.p, a.U + M, 6, qfail,
              0, a.qlwork, a.lqlwork, a.KWA + 17, a.LKWA - 17, diag_);
        ++a.kwa(4);
        ql_size_ = N;
        if (qfail != 0) {
          note("**ERROR IN QL. IFAIL(QL) =", qfail);
          a.IFAIL = kSqpQlFailed + qfail;
          stage_ = Stage::Finish;
          break;
        }
        // QL gave no multipliers for the general constraints; they come from the multiplier part
        // of the merit gradient.
        for (int j = 1; j <= M; ++j) a.U[j - 1] = a.u(j) - a.dphi(N + j);
        stage_ = Stage::Direction;
        break;
      }
      case Stage::Direction: {
        // Removes rounding errors of QL, so that a full step cannot leave the bounds by more than
        // the rounding of the addition.
        for (int i = 1; i <= N; ++i) a.d(i) = std::min(std::max(a.d(i), a.dl(i)), a.du(i));
        lagrangian_gradient(a, a.glold.p);
        // QL restores C after a shift. Adding the shift here makes bd, dbd_ and the later update
        // use the matrix the step was really computed with.
        if (a.lql && diag_ != 0.0) {
          for (int i = 1; i <= ql_size_; ++i) C(i, i) += diag_;
          diag_ = 0.0;
        }
        double dlan = 0.0;
        for (int i = 1; i <= N; ++i) dlan = std::max(dlan, std::fabs(a.glold(i)));
        // Descent may send the same iteration back for another direction. The base point is saved
        // only on the first pass.
        if (!first_pass_done_) {
          for (int i = 1; i <= N; ++i) a.x0(i) = a.X[i - 1];
          for (int k = 1; k <= a.mnn; ++k) a.u0(k) = a.u(k);
        }
        // B*d from the matrix or from its factor R'R.
        if (a.lql) {
          for (int i = 1; i <= N; ++i) {
            double s = 0.0;
            for (int k = 1; k <= N; ++k) s += C(i, k) * a.d(k);
            a.bd(i) = s;
          }
        } else {
          for (int l = 1; l <= N; ++l) {
            double s = 0.0;
            for (int k = l; k <= N; ++k) s += C(l, k) * a.d(k);
            a.tmp(l) = s;
          }
          for (int i = 1; i <= N; ++i) {
            double s = 0.0;
            for (int l = 1; l <= i; ++l) s += C(l, i) * a.tmp(l);
            a.bd(i) = s;
          }
        }
        dbd_ = 0.0;
        double dfd = 0.0;
        for (int i = 1; i <= N; ++i) {
          dbd_ += a.d(i) * a.bd(i);
          dfd += a.DF[i - 1] * a.d(i);
        }
        // kt sums the predicted change of F and the complementarity products; scv sums the
        // violations in original units. An equality of 0.3 and inequalities of -0.2 and 5 give
        // 0.5.
        double scv = 0.0, kt = std::fabs(dfd) / fscale_;
        for (int j = 1; j <= M; ++j) {
          const double gj = a.G[j - 1];
          if (j <= a.ME || gj < 0.0) scv += std::fabs(gj / a.gs(j));
          kt += std::fabs(a.U[j - 1] * gj);
        }
        for (int i = 1; i <= N; ++i) {
          kt += std::fabs(a.U[M + i - 1] * (a.XL[i - 1] - a.X[i - 1])) +
                std::fabs(a.U[M + N + i - 1] * (a.XU[i - 1] - a.X[i - 1]));
        }
        b_prev_ = dbd_;
        g_prev_ = dfd;
        // With ACC = 1e-8 this allows a violation of 1e-4, and the test below a Lagrangian
        // gradient of 1e-2.
        if (kt < a.ACC && scv <= std::sqrt(a.ACC)) {
          if (dlan <= std::pow(a.ACC, 0.25) || dbd_ <= a.ACC) {
            a.IFAIL = kSqpSolved;
            stage_ = Stage::Finish;
            break;
          }
          // The count runs over the whole run, not over consecutive iterations, and a repeated
          // direction does not add to it.
          if (!first_pass_done_ && ++a.kwa(7) >= kStopCount) {
            a.IFAIL = kSqpSolved;
            stage_ = Stage::Finish;
            break;
          }
        }
        first_pass_done_ = true;
        // Penalty update.
        if (!fallback_) {
          merit_call(a, kMeritUpdatePenalty + (a.auglag ? 0 : kL1Offset));
        } else {
          double ktp = 0.0;
          for (int i = 1; i <= N; ++i) {
            ktp += a.d(i) * a.dphi(i) + std::fabs(a.U[M + i - 1] * (a.XL[i - 1] - a.X[i - 1])) +
                   std::fabs(a.U[M + N + i - 1] * (a.XU[i - 1] - a.X[i - 1]));
          }
          if (ktp <= std::pow(a.ACC, 0.25)) {
            // A penalty already above the cap comes down to it. The merit gradient is then
            // recomputed with the new penalties.
            for (int k = 1; k <= a.mnn; ++k) a.r(k) = std::min(kPenaltyGrowth * a.r(k), a.pen_cap);
            merit_call(a, kMeritGradient);
          }
        }
        stage_ = Stage::Descent;
        break;
      }
      case Stage::Descent: {
        const int off = a.auglag ? 0 : kL1Offset;
        bool redo = false;
        // Raises all penalties tenfold until the merit function falls along the joint step in x
        // and the multipliers. The line search needs a negative slope, so nothing else may leave
        // this loop towards it. Starting from 0.01, eleven raises reach the limit of 1e9.
        for (;;) {
          merit_call(a, kMeritValue + off);
          phi0_ = phi_;
          if (!fallback_) merit_call(a, kMeritGradient + off);
          double s = 0.0;
          for (int i = 1; i <= N; ++i) s += a.d(i) * a.dphi(i);
          for (int k = 1; k <= a.mnn; ++k) s += (a.U[k - 1] - a.u(k)) * a.dphi(N + k);
          slope_ = s;
          if (s < 0.0) break;
          double rmax = 0.0;
          for (int k = 1; k <= a.mnn; ++k) {
            a.r(k) *= kPenaltyGrowth;
            rmax = std::max(rmax, a.r(k));
          }
          // The direction cannot be made a descent direction by penalties. A relaxed subproblem is
          // repeated with a dearer delta while that can help, otherwise the fallback is tried; if
          // the fallback itself fails, the run ends.
          if (rmax >= kPenaltyLimit) {
            if (fallback_) {
              a.IFAIL = kSqpNoDescent;
              note("**SEARCH DIRECTION NOT PROFITABLE");
              stage_ = Stage::Finish;
            } else if (!used_delta_ || dbd_ < a.ACC || C(N + 1, N + 1) >= a.pen_cap) {
              stage_ = Stage::Fallback;
            } else {
              C(N + 1, N + 1) *= a.lql ? 100.0 : 10.0;
              stage_ = Stage::DeltaProblem;
            }
            redo = true;
            break;
          }
        }
        if (redo) break;
        // Zero opens a new line search; armijo_step then sets the first alpha_.
        iflise_ = 0;
        armijo_step(alpha_, kFirstStep, phi0_, slope_, kArmijo, kReductionMin, trials_, a.MAXFUN, iflise_, lswork_,
                    a.KWA[7]);
        stage_ = Stage::LineTrial;
        break;
      }
      case Stage::LineTrial: {
        a.kwa(5) = trials_;
        a.kwa(6) = iflise_;
        // Trials start from the saved base point, so a shortened step does not build on the
        // rejected one: x0 = 2, d = 4 and alpha = 0.25 give 3.
        for (int i = 1; i <= N; ++i) a.X[i - 1] = a.x0(i) + alpha_ * a.d(i);
        for (int k = 1; k <= a.mnn; ++k) a.u(k) = a.u0(k) + alpha_ * (a.U[k - 1] - a.u0(k));
        for (int j = 0; j < M; ++j) a.ACTIVE[M + j] = 1;
        a.IFAIL = kSqpObjectiveWanted;
        stage_ = Stage::LineResume;
        return;
      }
      case Stage::LineResume: {
        scale_fg(a, true);
        ++a.kwa(1);
        merit_call(a, kMeritValue + (a.auglag ? 0 : kL1Offset));
        armijo_step(alpha_, kFirstStep, phi_, slope_, kArmijo, kReductionMin, trials_, a.MAXFUN, iflise_, lswork_,
                    a.KWA[7]);
        a.kwa(5) = trials_;
        a.kwa(6) = iflise_;
        // -1 asks for another trial, 1 reports that the allowed trials are used up, and any other
        // value accepts the point.
        if (iflise_ == -1) {
          stage_ = Stage::LineTrial;
          break;
        }
        if (iflise_ == 1) {
          a.IFAIL = kSqpLineSearch;
          note("**MORE THAN MAXFUN FUNC-CALLS IN LINE SEARCH");
          stage_ = Stage::Finish;
          break;
        }
        // Chooses the rows of DG to evaluate next. It has to run while F and G are still scaled.
        merit_call(a, kMeritChooseActive + (a.auglag ? 0 : kL1Offset));
        scale_fg(a, false);
        // Rows not chosen keep their old gradients, so DG is unscaled as a whole and scaled again
        // after the evaluation. DF is rewritten in full and can be left.
        scale_grad(a, false, false);
        a.IFAIL = kSqpGradientWanted;
        stage_ = Stage::StepGradient;
        return;
      }
      case Stage::StepGradient: {
        scale_fg(a, true);
        scale_grad(a, true, true);
        ++a.kwa(2);
        // In the fallback lagrangian_gradient reads dphi, which still belongs to the old point.
        if (fallback_) merit_call(a, kMeritGradient);
        lagrangian_gradient(a, a.glnew.p);
        if (exact_) {
          // bfgs, which otherwise records this value for the next delta penalty, is not called
          // with an exact Hessian.
          b_prev_ = alpha_ * alpha_ * dbd_;
          request_hessian(a, Stage::StepHessian);
          return;
        }
        bfgs(a);
        if (a.IFAIL == kSqpUnderflow) {
          stage_ = Stage::Finish;
          break;
        }
        stage_ = Stage::IterBegin;
        break;
      }
      case Stage::StepHessian:
        after_hessian(a);
        stage_ = Stage::IterBegin;
        break;

      case Stage::Finish: {
        scale_fg(a, false);
        for (int j = 1; j <= M; ++j) a.U[j - 1] = a.U[j - 1] * a.gs(j) / fscale_;
        // After a failure other than a stop request, starts afresh from the X reached, with ten
        // iterations fewer. With MAXIT = 40 the limits are 40, 30, 20 and 10, so at most four runs
        // are made.
        if (restart_ && a.IFAIL >= 1 && a.IFAIL != kSqpStopped && limit_ >= a.MAXIT / 2) {
          limit_ -= 10;
          if (limit_ > 0) {
            restarted_ = true;
            stage_ = Stage::StartRun;
            break;
          }
        }
        stage_ = Stage::StartRun;
        return;
      }
    }
  }
}

}  // namespace optimize
