/*
 * Finds the weights at which a sum of isotope patterns comes closest to observed intensities, and
 * uses the remaining squared error as a match value, where lower is better. A set-up call fills c
 * and D, sizes the workspace and resets the start point; optimize() then runs the solver, which
 * calls objective(), gradient() and hessian() back on the same object. The solution stays in X
 * until the next set-up, so add_fit() and the report must come before that. The free functions at
 * the end run this cycle, the two match functions once per peak group with the residuals summed.
 */
#include "composition/nlpql.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <new>
#include <ostream>

#include "composition/fraggen.h"
#include "kernel/foundation/ms_paths.h"
#include "spectra/cluster.h"
#include "spectra/empform.h"
#include "spectra/peak_spectrum.h"

// The workspace lengths follow the optimizer's own formulas for this problem shape; they are computed in
// 64 bits so that an absurd group size is refused rather than wrapped into a short array.
int64_t nlpql::real_length(uint64_t p, uint64_t n) {
  const uint64_t nmax = n + 1;
  if (p > INT_MAX / 8 || n > INT_MAX / 8) return 0;
  // The limits above keep these products within 64 bits. For p = 10 and n = 3, nmax is 4 and the
  // length is 40 + 2 * (104 + 60 + 56) = 480.
  const uint64_t len = 5 * nmax * nmax / 2 + 2 * (nmax * (p + 16) + 6 * p + 56);
  return len > INT_MAX ? 0 : static_cast<int64_t>(len);
}

int64_t nlpql::int_length(uint64_t p, uint64_t n) {
  if (p > INT_MAX / 8 || n > INT_MAX / 8) return 0;
  const uint64_t len = 2 * n + 4 * p + 56;
  return len > INT_MAX ? 0 : static_cast<int64_t>(len);
}

int64_t nlpql::active_length(uint64_t p) {
  if (p > INT_MAX / 8) return 0;
  return static_cast<int64_t>(4 * p + 19);
}

nlpql::nlpql() { SizeWorkspace(0, 0); }

bool nlpql::SizeWorkspace(uint32_t newP, uint32_t newN) {
  const int64_t lwa = real_length(newP, newN), lkwa = int_length(newP, newN), lactiv = active_length(newP);
  const uint64_t nmax = uint64_t{newN} + 1, mmax = uint64_t{newP} + 1;
  // A length of 0 is a refusal from the length functions. The matrix sizes are checked apart from
  // them because C and DG are allocated from these products.
  if (lwa == 0 || lkwa == 0 || lactiv == 0 || nmax * nmax > INT_MAX || mmax * nmax > INT_MAX) {
    LogInputError("out of memory (nlpql)");
    return false;
  }
  try {
    X.assign(nmax, 0.0);
    G.assign(mmax, 0.0);
    DF.assign(nmax, 0.0);
    DG.assign(mmax * nmax, 0.0);
    U.assign(mmax + 2 * nmax + 2, 0.0);
    XL.assign(nmax, 0.0);
    XU.assign(nmax, 0.0);
    C.assign(nmax * nmax, 0.0);
    Dvec.assign(nmax, 0.0);
    WA.assign(static_cast<size_t>(lwa), 0.0);
    KWA.assign(static_cast<size_t>(lkwa), 0);
    ACTIVE.assign(static_cast<size_t>(lactiv), 0);
  } catch (const std::bad_alloc&) {
    LogInputError("out of memory (nlpql)");
    return false;
  }
  // NMAX and MMAX change only once every array has been allocated; Allocate() compares against
  // them to decide whether the workspace can be reused.
  NMAX = static_cast<int>(nmax);
  MMAX = static_cast<int>(mmax);
  return true;
}

bool nlpql::Allocate(uint32_t newP, uint32_t newN, bool always) {
  // The old problem is dropped before any allocation, so each failure return leaves p = n = 0 and
  // problemSet false, and optimize() and add_fit() then do nothing.
  problemSet = false;
  hessianReady_ = false;
  solved = false;
  p = n = 0;
  try {
    c.assign(newP, 0.0);
    D.assign(static_cast<size_t>(newP) * newN, 0.0);
    residual_.assign(newP, 0.0);
  } catch (const std::bad_alloc&) {
    c.clear();
    D.clear();
    LogInputError("out of memory (nlpqlinit)");
    return false;
  }
  // NMAX and MMAX are one larger than the sizes they were made for, hence the >= test. After
  // sizing for n = 3, NMAX is 4: another n = 3 fits, while n = 4 forces new arrays.
  if (always || newN >= static_cast<uint32_t>(NMAX) || newP >= static_cast<uint32_t>(MMAX)) {
    if (!SizeWorkspace(newP, newN)) return false;
  }
  p = newP;
  n = newN;
  return true;
}

void nlpql::StartPoint() {
  N = static_cast<int>(n);
  // There are no general constraints, only the bounds XL and XU on each weight. X has to be
  // cleared because a reused workspace still holds the previous solution.
  M = 0;
  ME = 0;
  MNN2 = 2 * N + 2;
  for (int j = 0; j <= N && j < NMAX; ++j) {
    X[j] = 0.0;
    XL[j] = 0.0;
    XU[j] = kUpperWeight;
  }
  problemSet = true;
  solved = false;
}

// Expects p and n from Allocate(). Row k of D becomes the pattern of fragment k, read at the same
// masses as c, so index i means mass firstMass + i in both.
void nlpql::FromFragments(const fraggen& f) {
  const uint32_t a = f.firstMass;
  for (uint32_t i = 0; i < p; ++i) c[i] = f.intensity(a + i);
  for (uint32_t k = 0; k < n; ++k) {
    const cluster pattern(f.fragments[k]);
    double* row = &D[static_cast<size_t>(k) * p];
    for (uint32_t i = 0; i < p; ++i) row[i] = pattern.value(a + i);
  }
  StartPoint();
}

bool nlpql::nlpqlinit(const fraggen& f) {
  // An empty range is a valid problem with p = n = 0, whose residual is 0, and not a failure.
  if (f.lastMass < f.firstMass || f.lastMass == 0) {
    Allocate(0, 0, true);
    StartPoint();
    return true;
  }
  // Both ends belong to the range: masses 77 to 80 give a width of 4.
  const uint64_t width = uint64_t{f.lastMass} - f.firstMass + 1;
  if (!Allocate(static_cast<uint32_t>(width), f.count, true)) return false;
  FromFragments(f);
  return true;
}

bool nlpql::nlpqlinit_cluster(const fraggen& f) { return nlpqlinit(f); }

bool nlpql::nlpqlinit(const cluster& observed, const cluster& pattern, uint32_t s) {
  // At least one copy is fitted; this also keeps s - 1 below from wrapping around.
  if (s == 0) s = 1;
  // The shifted copies reach s - 1 masses below the pattern; the range never starts below mass 1.
  const uint32_t patternLow = pattern.first > s - 1 ? pattern.first - (s - 1) : 1u;
  // With a pattern starting at 78 and s = 3, the copies start at 78, 77 and 76, so patternLow is
  // 76.
  uint32_t a = patternLow, b = pattern.last;
  if (!observed.empty()) {
    a = pattern.empty() ? observed.first : std::min(observed.first, patternLow);
    b = std::max(observed.last, pattern.last);
  }
  if (b < a || b == 0) {
    Allocate(0, 0, false);
    StartPoint();
    return true;
  }
  const uint32_t width = b - a + 1;
  if (!Allocate(width, s, false)) return false;
  for (uint32_t i = 0; i < p; ++i) {
    c[i] = observed.value(a + i);
    D[i] = pattern.value(a + i);
  }
  // Row 0 holds the unshifted pattern, and row k reads it k places further on, which moves the
  // peaks k masses down. From (0, 0, 5, 2), row 1 becomes (0, 5, 2, 0); places past the end are
  // filled with 0.
  for (uint32_t k = 1; k < n; ++k) {
    double* row = &D[static_cast<size_t>(k) * p];
    for (uint32_t i = 0; i < p; ++i) row[i] = i + k < p ? D[i + k] : 0.0;
  }
  StartPoint();
  return true;
}

double nlpql::optimize() {
  stopped = false;
  // Without a problem the result is 0.0, the same number as a perfect fit, but solved stays false.
  if (!problemSet) return 0.0;
  if (n == 0) {
    // Nothing to weigh: the whole group stays unexplained.
    double f = 0.0;
    for (double v : c) f += v * v;
    F = f;
    IFAIL = 0;
    solved = true;
    return F;
  }
  solver_.stop = stop;
  // Passing this lets the solver call the three functions below. X enters as the start point and
  // leaves as the solution, and F receives the residual.
  solver_.sqp_solve(M, ME, MMAX, N, NMAX, MNN2, X.data(), F, G.data(), DF.data(), DG.data(), U.data(), XL.data(),
                    XU.data(), C.data(), Dvec.data(), ACC, SCBOU, MAXFUN, MAXIT, IPRINT, MODE, IOUT, IFAIL, WA.data(),
                    static_cast<int>(WA.size()), KWA.data(), static_cast<int>(KWA.size()), ACTIVE.data(),
                    static_cast<int>(ACTIVE.size()), AUGLAG, LQL, this);
  // A stop and a solver error both leave solved false, so add_fit() skips the group and the report
  // omits the solution. F is returned in every case, so callers must test stopped before using it.
  if (IFAIL == optimize::kSqpStopped) {
    stopped = true;
    solved = false;
  } else if (IFAIL != 0) {
    ms_paths.LogWarning(__FILE__, __LINE__, "internal error during optimization");
    solved = false;
  } else {
    solved = true;
  }
  return F;
}

// Sums the squared residuals over all masses. With c = (10, 4), one pattern (5, 2) and weight 1,
// the residuals are 5 and 2 and f is 29; weight 2 brings it to 0.
void nlpql::objective(int, int, int, int, double& f, double*, const double* x, const int*) {
  double sum = 0.0;
  for (uint32_t i = 0; i < p; ++i) {
    double r = c[i];
    for (uint32_t k = 0; k < n; ++k) r -= D[static_cast<size_t>(k) * p + i] * x[k];
    sum += r * r;
  }
  f = sum;
}

// The residuals are computed once per call and shared by all components, which avoids evaluating
// the whole sum again for each weight. In the example of objective() at weight 1, df[0] is -2 * (5
// * 5 + 2 * 2) = -58.
void nlpql::gradient(int, int, int, int, double, const double*, double* df, double*, const double* x, const int*,
                     double*) {
  for (uint32_t i = 0; i < p; ++i) {
    double r = c[i];
    for (uint32_t k = 0; k < n; ++k) r -= D[static_cast<size_t>(k) * p + i] * x[k];
    residual_[i] = r;
  }
  for (uint32_t k = 0; k < n; ++k) {
    const double* row = &D[static_cast<size_t>(k) * p];
    double s = 0.0;
    for (uint32_t i = 0; i < p; ++i) s += residual_[i] * row[i];
    df[k] = -2.0 * s;
  }
}

void nlpql::hessian(int, int, int, int, int nmax, double, const double*, const double*, const double*, const double*,
                    const double*, const int*, double* b) {
  // B is constant for one problem: formed once, copied on every later call.
  if (!hessianReady_) {
    hessian_.assign(static_cast<size_t>(n) * n, 0.0);
    for (uint32_t j = 0; j < n; ++j) {
      const double* rj = &D[static_cast<size_t>(j) * p];
      // The matrix is symmetric, so only the part with k >= j is computed and stored.
      for (uint32_t k = j; k < n; ++k) {
        const double* rk = &D[static_cast<size_t>(k) * p];
        double s = 0.0;
        for (uint32_t i = 0; i < p; ++i) s += rj[i] * rk[i];
        hessian_[static_cast<size_t>(j) * n + k] = 2.0 * s;
      }
    }
    hessianReady_ = true;
  }
  // Mirrors the stored half into both halves of b, whose stride is nmax and not n. With n = 2 and
  // nmax = 3, the entry for j = 0 and k = 1 goes to b[3] and b[1].
  for (uint32_t j = 0; j < n; ++j)
    for (uint32_t k = j; k < n; ++k)
      b[j + static_cast<size_t>(k) * nmax] = b[k + static_cast<size_t>(j) * nmax] = hessian_[static_cast<size_t>(j) * n + k];
}

float nlpql::fitted_at(uint32_t i) const {
  if (i < 1 || i > p) return 0.0f;
  float v = 0.0f;
  // Each product is formed in double and rounded to float before it is added, so reordering or
  // widening this sum can change the last bits of the result.
  for (uint32_t k = 0; k < n; ++k)
    v += static_cast<float>(D[static_cast<size_t>(k) * p + i - 1] * X[k]);
  return v;
}

bool nlpql::init_spec(const spectrum& s, const EmpForm& formula) {
  const cluster pattern(formula);
  // Covers both the spectrum and the formula's own pattern, which may reach higher. The assignment
  // below also zeroes the sums, so this call belongs before the first add_fit().
  fitLength = std::max<uint32_t>(s.highestMass, pattern.last);
  try {
    fitted.assign(static_cast<size_t>(fitLength) + 1, 0.0f);
  } catch (const std::bad_alloc&) {
    fitted.clear();
    fitLength = 0;
    LogInputError("out of memory (nlpql::init_spec)");
    return false;
  }
  return true;
}

void nlpql::add_fit(const fraggen& f) {
  if (!problemSet || !solved) return;
  for (uint32_t i = 1; i <= p; ++i) {
    // f must be the list this problem was set up from, since position 1 stands for its first mass:
    // with firstMass 77, position 3 is mass 79. Masses beyond the end of fitted are dropped.
    const uint64_t m = uint64_t{f.firstMass} + i - 1;
    if (m < fitted.size()) fitted[m] += fitted_at(i);
  }
}

void nlpql::get_fit(VEK_1D<float>& into) const {
  into.ReAlloc(__FILE__, __LINE__, static_cast<int>(fitLength));
  if (!into.ok) LogInputError("out of memory (nlpql::get_fit)");
  for (uint32_t i = 1; i <= fitLength && i < fitted.size(); ++i)
    into(__FILE__, __LINE__, static_cast<int>(i)) = fitted[i];
  into.x1_used = static_cast<int32_t>(fitLength);
}

namespace {
// Fixed notation with two decimals in the given width, whatever the stream's locale.
void Fixed2(std::ostream& out, double v, int width) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
  const int len = static_cast<int>(r.ptr - buf);
  // Pads on the left and never cuts: 7.5 in width 6 becomes two spaces and 7.50, and width 0 adds
  // nothing.
  for (int i = len; i < width; ++i) out.put(' ');
  out.write(buf, len);
}
}  // namespace

std::ostream& operator<<(std::ostream& out, nlpql& fit) {
  if (!fit.problemSet) return out;
  out.setf(std::ios::fixed, std::ios::floatfield);
  out.precision(2);
  out << "\nn = " << fit.n << "  p = " << fit.p << "\nc = ( ";
  for (uint32_t i = 0; i < fit.p; ++i) {
    Fixed2(out, fit.c[i], 6);
    out << ' ';
  }
  out << ")\nd = ( ";
  for (uint32_t k = 0; k < fit.n; ++k) {
    for (uint32_t i = 0; i < fit.p; ++i) {
      Fixed2(out, fit.D[static_cast<size_t>(k) * fit.p + i], 6);
      out << ' ';
    }
    out << "\n      ";
  }
  out << ")\n";
  // Without a solution the report ends after the input data, because X holds no valid weights.
  if (!fit.solved) return out;
  out << "\nf=";
  Fixed2(out, fit.F, 0);
  out << "\nx = ( ";
  for (uint32_t k = 0; k < fit.n; ++k) {
    Fixed2(out, fit.X[k], 6);
    out << ' ';
  }
  out << ")\n\nMasse     Orig      Opt      Diff\n";
  for (uint32_t i = 1; i <= fit.p; ++i) {
    const float v = fit.fitted_at(i);
    // The Diff column prints the square of this difference, so its entries add up to F apart from
    // rounding.
    const float d = static_cast<float>(fit.c[i - 1]) - v;
    out << ' ';
    out.width(4);
    out << i << ' ';
    Fixed2(out, fit.c[i - 1], 8);
    out << ' ';
    Fixed2(out, v, 8);
    out << ' ';
    Fixed2(out, static_cast<double>(d) * d, 8);
    out << "\n";
  }
  out << "\n";
  return out;
}

namespace {
// Relaxed order is enough because the flag carries no other data with it.
bool StopSeen(const std::atomic<int>* stop) { return stop != nullptr && stop->load(std::memory_order_relaxed) != 0; }
}  // namespace

float matchvalue(const spectrum& s, EmpForm& formula, std::ostream& report, VEK_1D<float>& fit,
                 const std::atomic<int>* stop) {
  // One object serves all groups, since fitted has to collect the contributions of each of them.
  nlpql opt;
  opt.stop = stop;
  opt.init_spec(s, formula);
  float sum = 0.0f;
  const uint32_t groups = s.groupCount;
  for (uint32_t g = 1; g <= groups; ++g) {
    if (StopSeen(stop)) return kFitStopped;
    const cluster group(s.group(g));
    const fraggen frag(group, formula);
    // A group whose set-up fails adds nothing to the sum or the fitted spectrum but still appears
    // in the report, without a problem block.
    if (opt.nlpqlinit(frag)) {
      sum += static_cast<float>(opt.optimize());
      if (opt.stopped) return kFitStopped;
      opt.add_fit(frag);
    }
    report << "Peakgroup:" << group << frag << opt;
  }
  opt.get_fit(fit);
  formula.value = sum;
  return sum;
}

float matchvalue_clusters(const spectrum& s, EmpForm& formula, const std::atomic<int>* stop) {
  float sum = 0.0f;
  const uint32_t groups = s.groupCount;
  for (uint32_t g = 1; g <= groups; ++g) {
    if (StopSeen(stop)) return kFitStopped;
    const cluster group(s.group(g));
    const fraggen frag(group, formula);
    // No fitted spectrum is collected here, so each group can have its own object.
    nlpql opt;
    opt.stop = stop;
    if (opt.nlpqlinit_cluster(frag)) sum += static_cast<float>(opt.optimize());
    if (opt.stopped) return kFitStopped;
  }
  formula.value = sum;
  return sum;
}

float fit_fragments(const spectrum&, const fraggen& f, const std::atomic<int>* stop) {
  if (StopSeen(stop)) return kFitStopped;
  nlpql opt;
  opt.stop = stop;
  if (!opt.nlpqlinit(f)) return 0.0f;
  // A finished residual is a sum of squares and cannot be negative, which keeps it distinct from
  // kFitStopped.
  const double F = opt.optimize();
  return opt.stopped ? kFitStopped : static_cast<float>(F);
}
