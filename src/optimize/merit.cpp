/*
 * Numerical parts of an SQP iteration: merit functions with their penalties, a step-length search
 * and updates of a factored Hessian. merit serves an augmented Lagrangian and an L1 form, chosen
 * by the job number. armijo_step asks its caller for new function values between calls, and
 * ldl_update keeps the factors that ldl_factor_form turns into a triangular root.
 */
#include "optimize/merit.h"

#include <algorithm>
#include <cmath>

#include "optimize/index1.h"

namespace optimize {

namespace {

// Contribution of one constraint value c >= 0 with multiplier u and
// penalty r to the augmented Lagrangian; active when c <= u/r.
inline double augmented_term(double c, double u, double r) {
  // Both formulas meet at c = u/r, so the merit has no jump there: for u = 2 and r = 4 the limit
  // is 0.5 and both give -0.5.
  return c <= u / r ? -(u * c - 0.5 * r * c * c) : -0.5 * u * u / r;
}

}  // namespace

// Multipliers and penalties share one layout: M constraints, then N lower bounds, then N upper
// bounds. DPHI holds the N derivatives for x first, followed by those for the multipliers in that
// order. The penalties are divisors in the augmented jobs and must be nonzero there.
void merit(int job, int M, int ME, int MMAX, int N, int MNN, int M3N, double TOL, double* R, double F,
           const double* DF, const double* G, const double* DG, const double* U, const double* V, const double* X,
           const double* XL, const double* XU, double& PHI, double* DPHI, int* ACTIVE, const double* P) {
  const auto r = vec1(R);
  const auto g = vec1(G);
  const auto dg = mat1(DG, MMAX);
  const auto u = vec1(U);
  const auto x = vec1(X);
  const auto xl = vec1(XL);
  const auto xu = vec1(XU);
  const auto dphi = vec1(DPHI);
  const auto active = vec1(ACTIVE);
  const auto df = vec1(DF);

  switch (job) {
    case kMeritUpdatePenalty: {
      const auto v = vec1(V);
      const double rho = P[0] > 0.0 ? 2.0 * M / ((1.0 - P[1]) + P[0]) : P[2];
      for (int k = 1; k <= MNN; ++k) {
        const double d = v(k) - u(k);
        // The second term lets a penalty shrink when the multipliers have settled: with r = 100
        // and P[3] = 2 it falls to 20. The term from the multiplier change is capped at P[2].
        r(k) = std::max(std::min(P[2], rho * d * d), std::min(r(k), P[3] * std::sqrt(r(k))));
      }
      return;
    }
    case kMeritValue:
    case kMeritGradient: {
      // The flags go into the second half of ACTIVE, because the first M entries hold the choice
      // made for the subproblem. Equalities are always active here.
      for (int j = 1; j <= M; ++j) active(M + j) = (j > ME && u(j) / r(j) < g(j)) ? 0 : 1;
      if (job == kMeritValue) {
        double phi = F;
        for (int j = 1; j <= M; ++j) {
          phi -= active(M + j) == 1 ? u(j) * g(j) - 0.5 * r(j) * g(j) * g(j) : 0.5 * u(j) * u(j) / r(j);
        }
        for (int i = 1; i <= N; ++i) {
          phi += augmented_term(x(i) - xl(i), u(M + i), r(M + i));
          phi += augmented_term(xu(i) - x(i), u(M + N + i), r(M + N + i));
        }
        PHI = phi;
        return;
      }
      for (int i = 1; i <= N; ++i) {
        double s = df(i);
        for (int j = 1; j <= M; ++j) {
          if (active(M + j) == 1) s -= (u(j) - r(j) * g(j)) * dg(j, i);
        }
        dphi(i) = s;
      }
      for (int j = 1; j <= M; ++j) dphi(N + j) = active(M + j) == 1 ? -g(j) : -u(j) / r(j);
      for (int i = 1; i <= N; ++i) {
        const double l = x(i) - xl(i);
        const int kl = M + i;
        if (l <= u(kl) / r(kl)) {
          // The lower-bound distance grows with x and the upper-bound distance shrinks, hence the
          // opposite signs here and in the upper-bound branch.
          dphi(i) += -u(kl) + r(kl) * l;
          dphi(N + kl) = -l;
        } else {
          dphi(N + kl) = -u(kl) / r(kl);
        }
        const double h = xu(i) - x(i);
        const int ku = M + N + i;
        if (h <= u(ku) / r(ku)) {
          dphi(i) += u(ku) - r(ku) * h;
          dphi(N + ku) = -h;
        } else {
          dphi(N + ku) = -u(ku) / r(ku);
        }
      }
      return;
    }
    case kMeritChooseActive + kL1Offset:
      for (int j = 1; j <= M; ++j) active(j) = 1;
      return;
    case kMeritUpdatePenalty + kL1Offset: {
      const auto v = vec1(V);
      // Keeps the penalty at or above |v| while moving an excessive one down by halves: v = 2
      // takes r = 10 to 6, then to 4.
      for (int k = 1; k <= MNN; ++k) r(k) = std::max(std::fabs(v(k)), 0.5 * (std::fabs(v(k)) + r(k)));
      return;
    }
    case kMeritValue + kL1Offset: {
      double phi = F;
      for (int j = 1; j <= M; ++j) {
        // An equality counts on either side of zero, an inequality only when it is not positive.
        // Bounds add nothing to this form.
        if (j <= ME || g(j) <= 0.0) phi += r(j) * std::fabs(g(j));
      }
      PHI = phi;
      return;
    }
    case kMeritGradient + kL1Offset: {
      // The L1 merit does not depend on the multipliers, so their derivatives are zero. Entry N is
      // cleared as well, but the next loop sets it.
      for (int k = N; k <= M3N; ++k) dphi(k) = 0.0;
      for (int i = 1; i <= N; ++i) {
        double s = df(i);
        for (int j = 1; j <= M; ++j) {
          if (g(j) <= 0.0) {
            s -= r(j) * dg(j, i);
          } else if (j <= ME) {
            s += r(j) * dg(j, i);
          }
        }
        dphi(i) = s;
      }
      return;
    }
    default:
      // Job 1 and every unknown job: keep in the subproblem every inequality
      // that is not plainly satisfied with a zero multiplier.
      if (M > 0 && ME < M) {
        for (int j = ME + 1; j <= M; ++j) active(j) = (u(j) == 0.0 && g(j) > TOL) ? 0 : 1;
      }
      return;
  }
}

void armijo_step(double& ALPHA, double ALPHA0, double PHI, double& DPHI, double AMUE, double BETA, int& I, int MAXFUN,
                 int& IFLISE, double* WORK, int FIXED) {
  if (IFLISE != -1) {
    WORK[0] = PHI;
    I = 0;
    ALPHA = ALPHA0;
    WORK[1] = ALPHA0;
  } else {
    if (I >= MAXFUN) {
      IFLISE = 1;
      return;
    }
    const double delta = PHI - WORK[0];
    // In this mode the step is cut by BETA without testing the decrease.
    if (FIXED == 1) {
      WORK[1] = BETA;
      ALPHA *= BETA;
    } else {
      if (delta <= DPHI * AMUE) {
        IFLISE = 0;
        return;
      }
      // Minimum of the parabola through the value and slope at 0 and the
      // value at the trial step, as a fraction of that step.
      WORK[1] = std::max(BETA, 0.5 * DPHI / (DPHI - delta));
      // For DPHI = -1 and a rise of 1 the fraction is 0.5 * -1 / -2 = 0.25, used unless BETA is
      // larger.
      ALPHA *= WORK[1];
    }
  }
  ++I;
  // DPHI is scaled along with the step, so it stays the slope times the current ALPHA, which the
  // decrease test and the parabola both expect.
  DPHI *= WORK[1];
  IFLISE = -1;
}

// Updates the factors of B = L D L' in place to those of B + zz' - ww'. L has a unit diagonal and
// sits below the diagonal of C; Z and W are overwritten. For N = 1, d = 2, z = 2 and w = 1, the
// first part gives 6 and the second 5.
void ldl_update(int N, int NMAX, double* C, double* D, double* Z, double* W) {
  const auto L = mat1(C, NMAX);
  const auto d = vec1(D);
  const auto z = vec1(Z);
  const auto w = vec1(W);
  double t = 1.0;
  for (int i = 1; i <= N; ++i) {
    const double v = z(i), di = d(i);
    const double tn = t + v * v / di;
    const double beta = tn / t;
    d(i) = di * beta;
    const double c = v / (di * tn);
    if (i < N) {
      // Both branches give the same L in exact arithmetic. When the pivot grows more than
      // fourfold, correcting the old entry would nearly cancel it, so the other form scales it by
      // 1 / beta instead.
      if (4.0 * di >= di * beta) {
        for (int k = i + 1; k <= N; ++k) {
          z(k) -= v * L(k, i);
          L(k, i) += c * z(k);
        }
      } else {
        for (int k = i + 1; k <= N; ++k) {
          const double l = L(k, i);
          L(k, i) = c * z(k) + l / beta;
          z(k) -= l * v;
        }
      }
    }
    t = tn;
  }
  // Negative term: p = L^-1 w, kept in z.
  for (int i = 1; i <= N; ++i) {
    double s = w(i);
    for (int k = 1; k < i; ++k) s -= L(i, k) * z(k);
    z(i) = s;
  }
  double s = 0.0;
  for (int k = 1; k <= N; ++k) s += z(k) * z(k) / d(k);
  // t stays positive exactly when the matrix remains positive definite after the subtraction.
  t = 1.0 - s;
  if (t <= 0.0) {
    // B - ww' is not positive definite: the last pivot would come out 0
    // (and the divisions by t would follow). Stop with that pivot.
    if (N > 0) d(N) = 0.0;
    return;
  }
  // Runs backwards because t is known for the last pivot and builds up again from there. W
  // collects the z values that the columns further left still need.
  for (int l = N; l >= 1; --l) {
    const double v = z(l), dl = d(l);
    const double tn = v * v / dl + t;
    d(l) = dl * t / tn;
    const double c = -v / (dl * t);
    w(l) = v;
    for (int k = l + 1; k <= N; ++k) {
      const double l0 = L(k, l);
      L(k, l) = c * w(k) + l0;
      w(k) += l0 * v;
    }
    t = tn;
  }
}

// Writes the upper triangular R with R'R = L D L' into the upper half and diagonal of C, leaving L
// below the diagonal intact. With d = 4 and an L entry of 0.5, the row of R is 2, 1.
bool ldl_factor_form(int N, int NMAX, double* C, const double* D) {
  const auto c = mat1(C, NMAX);
  for (int i = 1; i <= N; ++i) {
    const double s = std::sqrt(std::max(D[i - 1], 0.0));
    // The negated test also rejects NaN. On false, the rows before i have already been written.
    if (!(s > 0.0)) return false;
    for (int k = i + 1; k <= N; ++k) c(i, k) = s * c(k, i);
    c(i, i) = s;
  }
  return true;
}

}  // namespace optimize
