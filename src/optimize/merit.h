// The three stateless steps of the SQP iteration: the merit function with
// its penalty parameters, one step of the Armijo line search, and the
// rank-two update of an L*D*L' factorization with the triangular factor the
// quadratic subproblem solver reads.
//
// Conventions as in the optimizer: values indexed from 1 (X(1) is X[0]),
// DG by columns with leading dimension MMAX, MNN = M + 2N multipliers
// (general constraints, then lower bounds, then upper bounds) and a merit
// gradient DPHI of M + 3N entries (variables, then multipliers).
#pragma once

namespace optimize {

// Jobs of merit(); the L1 variants are the augmented Lagrangian ones + 4.
inline constexpr int kMeritChooseActive = 1;
inline constexpr int kMeritUpdatePenalty = 2;
inline constexpr int kMeritValue = 3;
inline constexpr int kMeritGradient = 4;
inline constexpr int kL1Offset = 4;

// U: current multipliers, V: those of the latest subproblem, R: penalties.
// P (job 2): dBd, delta, upper limit of the computed penalty, iteration.
void merit(int job, int M, int ME, int MMAX, int N, int MNN, int M3N, double TOL, double* R, double F,
           const double* DF, const double* G, const double* DG, const double* U, const double* V, const double* X,
           const double* XL, const double* XU, double& PHI, double* DPHI, int* ACTIVE, const double* P);

// One call of the reverse-communication Armijo search; IFLISE -1 asks for
// the merit value at the new ALPHA, 0 accepts, 1 reports MAXFUN trials.
// WORK holds two cells the caller keeps between calls.
void armijo_step(double& ALPHA, double ALPHA0, double PHI, double& DPHI, double AMUE, double BETA, int& I, int MAXFUN,
                 int& IFLISE, double* WORK, int FIXED);

// L*D*L' := L*D*L' + Z*Z' - W*W'; L in the strict lower triangle of C
// (leading dimension NMAX), D separate. Z and W are overwritten.
void ldl_update(int N, int NMAX, double* C, double* D, double* Z, double* W);

// Writes R = D^(1/2) L' into the upper triangle and diagonal of C.
// False when some D(i) is not positive (the conversion stops there).
bool ldl_factor_form(int N, int NMAX, double* C, const double* D);

}  // namespace optimize
