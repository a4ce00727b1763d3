// The bounded least-squares fit of isotope patterns to observed intensities, and the match value built
// on it: how well a candidate molecular formula explains a spectrum.
//
//   F(x) = sum over i = 1..p of (c(i) - sum over k = 1..n of D(k)(i) * x(k))^2,   0 <= x(k) <= 1000,
//
// minimised from x = 0 by the SQP optimizer with the exact, constant Hessian. One object serves one
// computation on one thread; each set-up replaces the problem and sizes the workspace for it.
//
// A fit of a heavy spectrum can take minutes, so every fit takes an optional stop request: a value another
// thread sets to nonzero. It is read between peak groups and between optimizer iterations; a stopped fit
// returns kFitStopped, which is no match value and must never be kept as a rating. Without a request the
// results are the same to the bit.
#pragma once

#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <vector>

#include "kernel/foundation/vek_1d.h"
#include "optimize/sqp_problem.h"
#include "optimize/sqp_solver.h"

class EmpForm;
class cluster;
class fraggen;
class spectrum;

class nlpql : public optimize::SqpProblem {
 public:
  static constexpr double kUpperWeight = 1000.0;

  // The problem: p masses, n patterns; c holds c(i) at i - 1, D holds D(k)(i) at (k - 1) * p + i - 1.
  uint32_t p = 0;
  uint32_t n = 0;
  std::vector<double> c;
  std::vector<double> D;

  // Optimizer parameters, in the optimizer's own names.
  int M = 0, ME = 0, MMAX = 1, N = 0, NMAX = 1, MNN2 = 2;
  double ACC = 1.0e-10, SCBOU = 1000.0;
  int MAXFUN = 10, MAXIT = 100, IPRINT = 0, MODE = 100, IOUT = 6, IFAIL = 0;
  int AUGLAG = 1, LQL = 1;
  std::vector<double> X, G, DF, DG, U, XL, XU, C, Dvec, WA;
  std::vector<int32_t> KWA, ACTIVE;

  double F = 0.0;
  bool problemSet = false;
  bool solved = false;
  // The stop request the next optimize() reads (null: none), and whether the last one ended on it.
  const std::atomic<int>* stop = nullptr;
  bool stopped = false;

  // Fitted intensities by nominal mass, [0..length], summed over every group fitted so far.
  uint32_t fitLength = 0;
  std::vector<float> fitted;

  nlpql();

  // The fit of the fragments' patterns over the fragment list's mass range. A problem too large for the
  // workspace (the fragments of a large formula) logs "out of memory (nlpql)" and gives false; the
  // process goes on.
  bool nlpqlinit(const fraggen& f);
  bool nlpqlinit_cluster(const fraggen& f);
  // Observed cluster O against s copies of the pattern P, copy k moved k - 1 masses down.
  bool nlpqlinit(const cluster& observed, const cluster& pattern, uint32_t s);

  double optimize();

  bool init_spec(const spectrum& s, const EmpForm& formula);
  // Adds the fitted intensities of the last fit (over the range starting at f's first mass).
  void add_fit(const fraggen& f);
  void get_fit(VEK_1D<float>& into) const;

  // The fitted value of position i (1..p) of the current problem, in single precision.
  float fitted_at(uint32_t i) const;

  // Workspace lengths for p masses and n patterns; 0 when they do not fit the optimizer's int sizes.
  static int64_t real_length(uint64_t p, uint64_t n);
  static int64_t int_length(uint64_t p, uint64_t n);
  static int64_t active_length(uint64_t p);

  void objective(int M, int ME, int MMAX, int N, double& F, double* G, const double* X, const int* flags) override;
  void gradient(int M, int ME, int MMAX, int N, double F, const double* G, double* DF, double* DG, const double* X,
                const int* active, double* scratch) override;
  void hessian(int M, int ME, int MMAX, int N, int NMAX, double F, const double* G, const double* DF,
               const double* DG, const double* X, const double* U, const int* active, double* C) override;

 private:
  // Sizes c and D for p masses and n patterns and, when `always` or the problem outgrows them, the
  // optimizer arrays. False, logged, when storage cannot be had; the object then holds no problem.
  bool Allocate(uint32_t newP, uint32_t newN, bool always);
  bool SizeWorkspace(uint32_t newP, uint32_t newN);
  void StartPoint();
  void FromFragments(const fraggen& f);

  optimize::SqpSolver solver_;
  std::vector<double> residual_;
  std::vector<double> hessian_;  // 2 D D^T of the current problem, row j at j x n, once formed
  bool hessianReady_ = false;
};

// The report of the problem and, after a successful fit, of its solution.
std::ostream& operator<<(std::ostream& out, nlpql& fit);

// What a stopped fit returns in place of a value.
inline constexpr float kFitStopped = -1.0f;
inline bool FitStopped(float value) { return value < 0.0f; }

// The raw match value of `formula` against the peak groups of `s` (0 explains everything); stored as the
// formula's value. The report gets one block per group; `fit` receives the fitted spectrum. When `stop`
// is seen: kFitStopped, with the formula's value and `fit` left as they were.
float matchvalue(const spectrum& s, EmpForm& formula, std::ostream& report, VEK_1D<float>& fit,
                 const std::atomic<int>* stop = nullptr);
// The same value without report or fitted spectrum.
float matchvalue_clusters(const spectrum& s, EmpForm& formula, const std::atomic<int>* stop = nullptr);
// The smallest residual of the fit of a fragment list over its whole mass range (kFitStopped when stopped).
float fit_fragments(const spectrum& s, const fraggen& f, const std::atomic<int>* stop = nullptr);
