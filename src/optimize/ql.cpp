#include "optimize/ql.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>

#include "optimize/index1.h"

namespace optimize {

namespace {

// s is significant beside the absolute size a when adding f1*|s| changes a
// and adding f2*|s| changes it further: a test that needs no machine epsilon
// and scales with the data.
inline bool significant(double a, double s, double f1, double f2) {
  const double b1 = a + f1 * std::fabs(s);
  const double b2 = a + f2 * std::fabs(s);
  return a < b1 && b1 < b2;
}

// Rotation (c, s) that maps (a, b) to (h, 0); h is stored into a.
inline bool givens(double& a, double& b, double& c, double& s) {
  const double h = std::hypot(a, b);
  if (h == 0.0) {
    c = 1.0;
    s = 0.0;
    return false;
  }
  c = a / h;
  s = b / h;
  a = h;
  b = 0.0;
  return true;
}

// Under ThreadSanitizer the loader would run the clones' resolvers before the sanitizer's runtime is up and
// crash: one plain version then.
#if defined(__SANITIZE_THREAD__)
#define KARVEN_AVX2_CLONES
#else
#define KARVEN_AVX2_CLONES [[gnu::target_clones("avx2", "default")]]
#endif

// One rotation of the columns a (k-1) and b (k): a = c*a + s*b, b = -s*a + c*b.
KARVEN_AVX2_CLONES void rotate_pair(double* __restrict a, double* __restrict b, int rows,
                                                           double c, double s) {
  for (int i = 0; i < rows; ++i) {
    const double x = a[i], y = b[i];
    a[i] = c * x + s * y;
    b[i] = -s * x + c * y;
  }
}

// Four rotations in a row, k, k-1, k-2, k-3, of the columns z0 (k), z1 (k-1),
// ..., z4 (k-4) in one pass: each entry passes through the same operations
// in the same order as with four calls of rotate_pair, but the column that
// two rotations share stays in a register instead of going to memory and
// back.
KARVEN_AVX2_CLONES void rotate_four(double* __restrict z0, double* __restrict z1,
                                                           double* __restrict z2, double* __restrict z3,
                                                           double* __restrict z4, int rows, const double* cs) {
  const double c0 = cs[0], s0 = cs[1], c1 = cs[2], s1 = cs[3], c2 = cs[4], s2 = cs[5], c3 = cs[6], s3 = cs[7];
  for (int i = 0; i < rows; ++i) {
    double t = z0[i], a = z1[i];
    z0[i] = -s0 * a + c0 * t;
    t = c0 * a + s0 * t;
    a = z2[i];
    z1[i] = -s1 * a + c1 * t;
    t = c1 * a + s1 * t;
    a = z3[i];
    z2[i] = -s2 * a + c2 * t;
    t = c2 * a + s2 * t;
    a = z4[i];
    z3[i] = -s3 * a + c3 * t;
    z4[i] = c3 * a + s3 * t;
  }
}

// out[i] += m[i] * f for i < rows.
KARVEN_AVX2_CLONES void add_scaled(double* __restrict out, const double* __restrict m,
                                                          double f, int rows) {
  for (int i = 0; i < rows; ++i) out[i] += m[i] * f;
}

// out[j] = sum of m(i,j) w[i] over i = 0..rows-1 in that order, for each column j of the column-major m. Four
// columns at a time, so that four independent sums hide the latency of the additions.
void column_dots(const double* m, int ld, int rows, int cols, const double* __restrict w, double* __restrict out) {
  const std::ptrdiff_t step = ld;
  int j = 0;
  for (; j + 4 <= cols; j += 4) {
    const double* __restrict m0 = m + j * step;
    const double* __restrict m1 = m0 + step;
    const double* __restrict m2 = m1 + step;
    const double* __restrict m3 = m2 + step;
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    for (int i = 0; i < rows; ++i) {
      const double wi = w[i];
      s0 += m0[i] * wi;
      s1 += m1[i] * wi;
      s2 += m2[i] * wi;
      s3 += m3[i] * wi;
    }
    out[j] = s0;
    out[j + 1] = s1;
    out[j + 2] = s2;
    out[j + 3] = s3;
  }
  for (; j < cols; ++j) {
    const double* mj = m + j * step;
    double s = 0.0;
    for (int i = 0; i < rows; ++i) s += mj[i] * w[i];
    out[j] = s;
  }
}

// x[i] += c[j][i] * f[j] (or -=) for the columns j = 0..count-1 in that
// order; four columns share one pass over x, each entry still takes the
// terms one at a time.
KARVEN_AVX2_CLONES void update_by_four(double* __restrict x, const double* __restrict c0,
                                                              const double* __restrict c1,
                                                              const double* __restrict c2,
                                                              const double* __restrict c3, const double* f,
                                                              int rows, bool subtract) {
  const double f0 = f[0], f1 = f[1], f2 = f[2], f3 = f[3];
  if (subtract) {
    for (int i = 0; i < rows; ++i) {
      double t = x[i];
      t -= c0[i] * f0;
      t -= c1[i] * f1;
      t -= c2[i] * f2;
      t -= c3[i] * f3;
      x[i] = t;
    }
    return;
  }
  for (int i = 0; i < rows; ++i) {
    double t = x[i];
    t += c0[i] * f0;
    t += c1[i] * f1;
    t += c2[i] * f2;
    t += c3[i] * f3;
    x[i] = t;
  }
}

void update_by_columns(double* x, const double* const* c, const double* f, int count, int rows, bool subtract) {
  int j = 0;
  for (; j + 4 <= count; j += 4) update_by_four(x, c[j], c[j + 1], c[j + 2], c[j + 3], f + j, rows, subtract);
  for (; j < count; ++j) {
    const double* cj = c[j];
    const double fj = f[j];
    if (subtract) {
      for (int i = 0; i < rows; ++i) x[i] -= cj[i] * fj;
    } else {
      for (int i = 0; i < rows; ++i) x[i] += cj[i] * fj;
    }
  }
}

// Applies the rotations k = hi down to lo (those with on[k]) to the columns
// k-1, k of the column-major z, as rotate_pair would one after the other.
// The lanes of a vector are independent rows, so the clone the processor
// picks does not change a bit (the library is compiled without contraction
// into fused multiply-adds).
void rotate_columns_down(double* z, int ld, int rows, int lo, int hi, const double* c, const double* s,
                         const unsigned char* on) {
  const std::ptrdiff_t step = ld;
  auto col = [&](int k) { return z + (k - 1) * step; };
  int k = hi;
  while (k >= lo) {
    if (k - 3 >= lo && on[k] && on[k - 1] && on[k - 2] && on[k - 3]) {
      const double cs[8] = {c[k], s[k], c[k - 1], s[k - 1], c[k - 2], s[k - 2], c[k - 3], s[k - 3]};
      rotate_four(col(k), col(k - 1), col(k - 2), col(k - 3), col(k - 4), rows, cs);
      k -= 4;
      continue;
    }
    if (on[k]) rotate_pair(col(k - 1), col(k), rows, c[k], s[k]);
    --k;
  }
}

// Working state of one solve; every array lives in the caller's workspace.
struct Core {
  int n, m, me, nmax;
  bool lql;
  double tolq;
  Mat1<const double> A;  // A(j,i), leading dimension MMAX
  Vec1<const double> D, XL, XU;
  Mat1<double> C;  // leading dimension NMAX
  Mat1<double> Z;  // n x n, leading dimension n
  double* rp;      // active R, packed upper triangle by rows (row i holds columns i..n)
  Vec1<double> diag0, x, g, y, v, x0, lam, work, fac, rhs;
  Vec1<int> act;  // active constraint numbers in order of addition
  int q = 0;
  double xmagr = 0.0;

  // Rows, not columns, are contiguous: the back substitution that runs with
  // every added constraint reads R by rows.
  double& R(int i, int k) const {
    const std::ptrdiff_t r = i - 1;
    return rp[r * n - r * (r - 1) / 2 + (k - i)];
  }

  // Constraint k: general rows, then lower bounds (+e_i), then upper bounds (-e_i).
  int fac_index(int k) const { return k <= m + n ? k : k - n; }
  bool equality(int k) const { return k <= me; }
  double rhs_of(int k) const { return k <= m ? rhs(k) : (k <= m + n ? XL(k - m) : -XU(k - m - n)); }
  double normal_at(int k, int i) const {
    if (k <= m) return A(k, i);
    if (k <= m + n) return k - m == i ? 1.0 : 0.0;
    return k - m - n == i ? -1.0 : 0.0;
  }
  double dot_normal(int k, const Vec1<double>& w) const {
    if (k <= m) {
      double s = 0.0;
      for (int i = 1; i <= n; ++i) s += A(k, i) * w(i);
      return s;
    }
    if (k <= m + n) return w(k - m);
    return -w(k - m - n);
  }
  void add_normal(int k, double alpha, const Vec1<double>& w) const {
    if (k <= m) {
      for (int i = 1; i <= n; ++i) w(i) += alpha * A(k, i);
    } else if (k <= m + n) {
      w(k - m) += alpha;
    } else {
      w(k - m - n) -= alpha;
    }
  }
  double norm_of(int k) const {
    if (k > m) return 1.0;
    double s = 0.0;
    for (int i = 1; i <= n; ++i) s += A(k, i) * A(k, i);
    return std::sqrt(s);
  }

  // Matrix entry; with the factor form computed from R.
  double c_entry(int i, int k) const {
    if (lql) return C(i, k);
    double s = 0.0;
    for (int l = 1; l <= std::min(i, k); ++l) s += C(l, i) * C(l, k);
    return s;
  }
  // out = C * w (out and w distinct). The factor form uses diag0 as scratch.
  void mult_c(const Vec1<double>& w, const Vec1<double>& out) const {
    if (lql) {
      // Every out(i) sums C(i,k) w(k) for k = 1..n in order, as a row dot
      // product would, but C is read by columns.
      for (int i = 1; i <= n; ++i) out(i) = 0.0;
      for (int k = 1; k <= n; ++k) add_scaled(&out(1), &C(1, k), w(k), n);
      return;
    }
    for (int l = 1; l <= n; ++l) {
      double s = 0.0;
      for (int k = l; k <= n; ++k) s += C(l, k) * w(k);
      diag0(l) = s;
    }
    for (int i = 1; i <= n; ++i) {
      double s = 0.0;
      for (int l = 1; l <= i; ++l) s += C(l, i) * diag0(l);
      out(i) = s;
    }
  }

  // v(1..q) = R^-1 y(1..q).
  void solve_r() const {
    for (int k = q; k >= 1; --k) {
      const double* row = &R(k, k);
      double s = y(k);
      for (int l = k + 1; l <= q; ++l) s -= row[l - k] * v(l);
      v(k) = s / row[0];
    }
  }
  // work(1..q) = R'^-1 work(1..q), forward substitution in place.
  void solve_rt_work() const {
    for (int k = 1; k <= q; ++k) {
      double s = work(k);
      for (int l = 1; l < k; ++l) s -= R(l, k) * work(l);
      work(k) = s / R(k, k);
    }
  }

  void magnitude() {
    double s = 0.0;
    for (int i = 1; i <= n; ++i) {
      s += std::fabs(x(i)) * (std::fabs(D(i)) + std::fabs(cdiag(i) * x(i)));
    }
    last_magnitude = s;
    xmagr = std::max(xmagr, s);
  }
  double last_magnitude = 0.0;

  // Gradient of the Lagrangian of the active set at x into g.
  void lagrangian_gradient() const {
    mult_c(x, g);
    for (int i = 1; i <= n; ++i) g(i) += D(i);
    for (int p = 1; p <= q; ++p) add_normal(act(p), -lam(p), g);
  }

  // Step in the free subspace and correction of the multipliers.
  void free_step() {
    column_dots(Z.p, Z.ld, n, n, &g(1), &y(1));
    int count = 0;
    for (int k = q + 1; k <= n; ++k) {
      if (y(k) == 0.0) continue;
      col_ptr[count] = &Z(1, k);
      col_f[count++] = y(k);
    }
    update_by_columns(&x(1), col_ptr, col_f, count, n, true);
    solve_r();
    for (int p = 1; p <= q; ++p) lam(p) += v(p);
  }

  // Moves x onto the active constraints along the columns tied to them.
  void move_onto_active(bool from_zero) {
    for (int p = 1; p <= q; ++p) {
      const int k = act(p);
      work(p) = from_zero ? rhs_of(k) : rhs_of(k) - dot_normal(k, x);
    }
    solve_rt_work();
    for (int p = 1; p <= q; ++p) col_ptr[p - 1] = &Z(1, p);
    update_by_columns(&x(1), col_ptr, &work(1), q, n, false);
  }

  void drop(int p) {
    fac(fac_index(act(p))) = std::fabs(fac(fac_index(act(p))));
    for (int k = p + 1; k <= q; ++k) {
      // Old column k, rows 1..k, becomes column k-1 after the rotation of rows k-1, k.
      for (int i = 1; i <= k; ++i) work(i) = R(i, k);
      double c, s;
      if (givens(work(k - 1), work(k), c, s)) {
        for (int i = 1; i <= n; ++i) {
          const double a = Z(i, k - 1), b = Z(i, k);
          Z(i, k - 1) = c * a + s * b;
          Z(i, k) = -s * a + c * b;
        }
        // Later columns see the same rotation on rows k-1, k.
        for (int l = k + 1; l <= q; ++l) {
          const double a = R(k - 1, l), b = R(k, l);
          R(k - 1, l) = c * a + s * b;
          R(k, l) = -s * a + c * b;
        }
      }
      for (int i = 1; i <= k - 1; ++i) R(i, k - 1) = work(i);
      act(k - 1) = act(k);
      lam(k - 1) = lam(k);
    }
    --q;
  }

  // Zeroes y(q+2..n) by rotations applied to the columns of Z. The
  // rotations depend on y alone, so they are found first and then applied
  // to Z in one pass over its rows.
  void rotate_free() {
    if (q + 2 > n) return;
    for (int k = n; k >= q + 2; --k) rot_on[k] = givens(y(k - 1), y(k), rot_c[k], rot_s[k]) ? 1 : 0;
    rotate_columns_down(Z.p, Z.ld, n, q + 2, n, rot_c, rot_s, rot_on);
  }
  Vec1<double> cdiag{};     // the diagonal of the (shifted) matrix, gathered once
  const double** col_ptr = nullptr;  // columns and factors of a combination of columns of Z
  double* col_f = nullptr;
  double* rot_c = nullptr;  // indexed by k, like rot_s and rot_on
  double* rot_s = nullptr;
  unsigned char* rot_on = nullptr;

  void zt_normal(int k) const {
    for (int l = 1; l <= n; ++l) {
      double s = 0.0;
      if (k <= m) {
        for (int i = 1; i <= n; ++i) s += Z(i, l) * A(k, i);
      } else if (k <= m + n) {
        s = Z(k - m, l);
      } else {
        s = -Z(k - m - n, l);
      }
      y(l) = s;
    }
  }

  // Smallest |lam/v| over active inequalities whose multiplier decreases
  // when the new constraint's multiplier moves in direction dir.
  int ratio_test(double dir, double& rho) const {
    int found = 0;
    for (int p = 1; p <= q; ++p) {
      if (equality(act(p))) continue;
      if (dir * v(p) <= 0.0) continue;
      const double t = std::fabs(lam(p) / v(p));
      if (found == 0 || t < rho) {
        rho = t;
        found = p;
      }
    }
    return found;
  }

  void shift_multipliers(double t) const {
    for (int p = 1; p <= q; ++p) {
      lam(p) -= t * v(p);
      if (!equality(act(p)) && lam(p) < 0.0) lam(p) = 0.0;
    }
  }

  bool independent(int k) const {
    double s = 0.0, a = 0.0, zn = 0.0;
    for (int i = 1; i <= n; ++i) {
      const double ni = normal_at(k, i), zi = Z(i, q + 1);
      s += ni * zi;
      a += std::fabs(ni * zi);
      zn += zi * zi;
    }
    zn = std::sqrt(zn) * norm_of(k);
    if (!(significant(a, s, 0.1, 0.2) && a > tolq)) return false;
    if (significant(zn, s, 0.1, 0.2)) return true;
    // Borderline: look at what is left of the normal after taking out its
    // part along the active normals.
    solve_r();
    for (int i = 1; i <= n; ++i) {
      double res = normal_at(k, i), mag = std::fabs(res);
      for (int p = 1; p <= q; ++p) {
        const double t = v(p) * normal_at(act(p), i);
        res -= t;
        mag += std::fabs(t);
      }
      if (significant(mag, res, 0.1, 0.2) && (k > m || std::fabs(res) > tolq)) return true;
    }
    return false;
  }
};

}  // namespace

QlSolver::Factored* QlSolver::find_factored(int n, const double* C, int NMAX) {
  for (Factored& f : factored_) {
    if (f.n != n || f.tolq != tolq || f.key.size() != static_cast<size_t>(n) * (n + 1) / 2) continue;
    // Bitwise: a matrix that differs only in the sign of a zero or in a NaN's payload is another matrix.
    const double* key = f.key.data();
    bool same = true;
    for (int j = 0; j < n && same; ++j) {
      same = std::memcmp(key, C + static_cast<std::ptrdiff_t>(j) * NMAX, sizeof(double) * (j + 1)) == 0;
      key += j + 1;
    }
    if (same) {
      f.used = ++uses_;
      return &f;
    }
  }
  return nullptr;
}

void QlSolver::keep_factored(int n, const double* C, int NMAX, const double* Z, const double* diag0, bool shifted,
                             double diag) {
  Factored& f = factored_[0].used <= factored_[1].used ? factored_[0] : factored_[1];
  const size_t len = static_cast<size_t>(n) * (n + 1) / 2;
  f.n = 0;
  f.key.resize(len);
  f.z.resize(len);
  double* key = f.key.data();
  double* z = f.z.data();
  for (int j = 0; j < n; ++j) {
    std::memcpy(key, C + static_cast<std::ptrdiff_t>(j) * NMAX, sizeof(double) * (j + 1));
    key[j] = diag0[j];  // C's diagonal may carry the shift by now
    std::memcpy(z, Z + static_cast<std::ptrdiff_t>(j) * n, sizeof(double) * (j + 1));
    key += j + 1;
    z += j + 1;
  }
  f.n = n;
  f.tolq = tolq;
  f.shifted = shifted;
  f.diag = diag;
  f.used = ++uses_;
}

void QlSolver::note(const char* text, int value) const {
  if (debug != nullptr) *debug << text << value << '\n';
}

void QlSolver::ql(int M, int ME, int MMAX, int N, int NMAX, int MNN, double* C, const double* D, const double* A,
                  const double* B, const double* XL, const double* XU, double* X, double* U, int IOUT, int& IFAIL,
                  int IPRINT, double* WAR, int LWAR, int* IWAR, int LIWAR, double& DIAG) {
  if (LWAR < real_workspace(M, MMAX, NMAX)) {
    IFAIL = kQlWorkspace;
    if (debug != nullptr) *debug << "***QL: LWAR TOO SMALL\n";
    return;
  }
  if (LIWAR < N) {
    IFAIL = kQlWorkspace;
    if (debug != nullptr) *debug << "***QL: LIWAR TOO SMALL\n";
    return;
  }
  if (MNN < M + 2 * N) {
    IFAIL = kQlWorkspace;
    if (debug != nullptr) *debug << "***QL: MNN TOO SMALL\n";
    return;
  }
  const bool lql = IWAR[0] == 1;
  // The right-hand sides of the core sit after everything else it keeps.
  double* rhs = WAR + (LWAR - M);
  for (int j = 0; j < M; ++j) rhs[j] = -B[j];
  int nact = 0;
  const int limit = 40 * (M + N);
  const int res =
      ql_dual(N, M, ME, MMAX, NMAX, lql, A, rhs, D, C, XL, XU, X, IWAR, nact, limit, DIAG, WAR, 100);
  if (res == 0) {
    IFAIL = kQlSolved;
    for (int k = 0; k < MNN; ++k) U[k] = 0.0;
    // The core leaves the multipliers of the active list in WAR[0..nact).
    for (int p = 0; p < nact; ++p) U[IWAR[p] - 1] = WAR[p];
    return;
  }
  if (res > 0) {
    IFAIL = res;
    note("***QL: ENDED WITH IFAIL = ", res);
    return;
  }
  IFAIL = kQlInconsistent - res;
  note("***QL: CONSTRAINTS INCONSISTENT, CONSTRAINT ", -res);
}

int QlSolver::ql_dual(int N, int M, int ME, int MMAX, int NMAX, bool lql, const double* A, const double* negb,
                      const double* D, double* C, const double* XL, const double* XU, double* X, int* active,
                      int& nact, int limit, double& diag, double* war, int maxfact) {
  const int n = N;
  Core k{};
  k.n = n;
  k.m = M;
  k.me = ME;
  k.nmax = NMAX;
  k.lql = lql;
  k.tolq = tolq;
  k.A = mat1(A, MMAX);
  k.D = vec1(D);
  k.XL = vec1(XL);
  k.XU = vec1(XU);
  k.C = mat1(C, NMAX);
  k.rhs = vec1(const_cast<double*>(negb));
  double* p = war;
  k.Z = mat1(p, n > 0 ? n : 1);
  p += n * n;
  k.rp = p;
  p += n * (n + 1) / 2;
  Vec1<double>* vecs[] = {&k.diag0, &k.x, &k.g, &k.y, &k.v, &k.x0, &k.lam, &k.work};
  for (Vec1<double>* w : vecs) {
    *w = vec1(p);
    p += n;
  }
  k.fac = vec1(p);
  k.act = vec1(active);
  if (rot_.size() < 4 * static_cast<size_t>(n) + 3) {
    rot_.assign(4 * static_cast<size_t>(n) + 3, 0.0);
    rot_on_.assign(static_cast<size_t>(n) + 1, 0);
  }
  k.cdiag = vec1(rot_.data() + 2 * static_cast<size_t>(n) + 2);
  k.col_f = rot_.data() + 3 * static_cast<size_t>(n) + 2;
  if (cols_.size() < static_cast<size_t>(n) + 1) cols_.assign(static_cast<size_t>(n) + 1, nullptr);
  k.col_ptr = cols_.data();
  k.rot_c = rot_.data();
  k.rot_s = rot_.data() + n + 1;
  k.rot_on = rot_on_.data();
  nact = 0;
  diag = 0.0;
  const Mat1<double>& Z = k.Z;
  const Mat1<double>& Cm = k.C;

  // Normalization; a zero row that cannot hold ends the solve at once.
  for (int j = 1; j <= M; ++j) {
    double s = 0.0;
    for (int i = 1; i <= n; ++i) s += k.A(j, i) * k.A(j, i);
    k.fac(j) = s > 0.0 ? 1.0 / std::sqrt(s) : 0.0;
    if (s == 0.0 && negb[j - 1] != 0.0 && (j <= ME || negb[j - 1] > 0.0)) return -j;
  }
  for (int i = 1; i <= n; ++i) k.fac(M + i) = 1.0;

  Factored* known = lql ? find_factored(n, C, NMAX) : nullptr;
  bool shifted = false;
  if (known != nullptr) {
    // The same matrix as before: its factorization and shift are what factoring it again would give.
    for (int i = 1; i <= n; ++i) k.diag0(i) = Cm(i, i);
    diag = known->diag;
    if (known->shifted) {
      for (int i = 1; i <= n; ++i) Cm(i, i) = k.diag0(i) + diag;
    }
    const double* z = known->z.data();
    for (int j = 1; j <= n; ++j) {
      std::memcpy(&Z(1, j), z, sizeof(double) * j);
      z += j;
      for (int i = j + 1; i <= n; ++i) Z(i, j) = 0.0;
    }
  } else if (lql) {
    // Shift estimate: enough to make every diagonal entry and every 2x2
    // principal minor safely positive.
    for (int i = 1; i <= n; ++i) k.diag0(i) = Cm(i, i);
    for (int i = 1; i <= n; ++i) {
      diag = std::max(diag, tolq - Cm(i, i));
      for (int j = i + 1; j <= n; ++j) {
        const double den = std::fabs(Cm(i, i) - Cm(j, j)) + std::fabs(Cm(i, j));
        if (den > 0.0) diag = std::max(diag, -std::min(Cm(i, i), Cm(j, j)) + Cm(i, j) * Cm(i, j) / den);
      }
    }
    if (diag > 0.0) {
      diag *= 2.0;
      for (int i = 1; i <= n; ++i) Cm(i, i) = k.diag0(i) + diag;
      shifted = true;
    }
    // Cholesky C = R'R into the upper triangle of Z; a failing pivot raises
    // the shift by what that column lacked and starts again.
    int failures = 0;
    for (int j = 1; j <= n;) {
      // The rows above a block of up to four columns, four independent sums
      // at a time; every entry is the same sum in the same order as column
      // by column.
      const int b = std::min(4, n - j + 1);
      if (b == 4) {
        double* z0 = &Z(1, j);
        double* z1 = &Z(1, j + 1);
        double* z2 = &Z(1, j + 2);
        double* z3 = &Z(1, j + 3);
        for (int i = 1; i < j; ++i) {
          const double* zi = &Z(1, i);
          double s0 = Cm(i, j), s1 = Cm(i, j + 1), s2 = Cm(i, j + 2), s3 = Cm(i, j + 3);
          for (int l = 0; l < i - 1; ++l) {
            const double a = zi[l];
            s0 -= a * z0[l];
            s1 -= a * z1[l];
            s2 -= a * z2[l];
            s3 -= a * z3[l];
          }
          const double d = zi[i - 1];
          z0[i - 1] = s0 / d;
          z1[i - 1] = s1 / d;
          z2[i - 1] = s2 / d;
          z3[i - 1] = s3 / d;
        }
      } else {
        for (int jc = j; jc < j + b; ++jc) {
          for (int i = 1; i < j; ++i) {
            double s = Cm(i, jc);
            for (int l = 1; l < i; ++l) s -= Z(l, i) * Z(l, jc);
            Z(i, jc) = s / Z(i, i);
          }
        }
      }
      // Then each column of the block: its rows inside the block and its pivot.
      int failed = 0;
      double t = 0.0;
      for (int jc = j; jc < j + b && failed == 0; ++jc) {
        for (int i = j; i < jc; ++i) {
          double s = Cm(i, jc);
          for (int l = 1; l < i; ++l) s -= Z(l, i) * Z(l, jc);
          Z(i, jc) = s / Z(i, i);
        }
        t = Cm(jc, jc);
        for (int l = 1; l < jc; ++l) t -= Z(l, jc) * Z(l, jc);
        if (t >= tolq) {
          Z(jc, jc) = std::sqrt(t);
        } else {
          failed = jc;
        }
      }
      if (failed == 0) {
        j += b;
        continue;
      }
      if (++failures >= maxfact) {
        for (int i = 1; i <= n; ++i) Cm(i, i) = k.diag0(i);
        return 3;
      }
      const int jf = failed;
      k.work(jf) = 1.0;
      for (int l = jf - 1; l >= 1; --l) {
        double s = 0.0;
        for (int i = l + 1; i <= jf; ++i) s += Z(l, i) * k.work(i);
        k.work(l) = -s / Z(l, l);
      }
      double s = 0.0;
      for (int l = 1; l <= jf; ++l) s += k.work(l) * k.work(l);
      diag = 2.0 * (tolq + diag - t / s);
      for (int i = 1; i <= n; ++i) Cm(i, i) = k.diag0(i) + diag;
      shifted = true;
      j = 1;
    }
  } else {
    for (int j = 1; j <= n; ++j) {
      if (!(Cm(j, j) > 0.0)) return 3;
      for (int i = 1; i <= j; ++i) Z(i, j) = Cm(i, j);
    }
  }
  if (known == nullptr) {
    // Z = R^-1, columns from right to left. R is first copied by rows into
    // the space of the active R (not in use yet), so that the sums below read
    // it by rows and no column of Z is needed as R once it is inverted.
    for (int l = 1; l <= n; ++l) {
      for (int i = 1; i <= l; ++i) k.R(i, l) = Z(i, l);
    }
    auto invert_entry = [&](int i, int jc) {
      const double* ri = &k.R(i, i);  // ri[l - i] = R(i, l)
      double s = ri[jc - i] * Z(jc, jc);
      for (int l = i + 1; l < jc; ++l) s += ri[l - i] * Z(l, jc);
      Z(i, jc) = -s / ri[0];
    };
    for (int j = n; j >= 1;) {
      const int b = std::min(4, j);  // columns j, j-1, ..., j-b+1
      const int top = j - b + 1;
      for (int jc = j; jc >= top; --jc) {
        Z(jc, jc) = 1.0 / k.R(jc, jc);
        for (int i = jc - 1; i >= top; --i) invert_entry(i, jc);
      }
      if (b == 4) {
        // The rows above the block, four columns in step: each entry is the
        // same sum in the same order as column by column.
        const double* z0 = &Z(1, j);
        const double* z1 = &Z(1, j - 1);
        const double* z2 = &Z(1, j - 2);
        const double* z3 = &Z(1, j - 3);
        for (int i = top - 1; i >= 1; --i) {
          const double* ri = &k.R(i, i) - i;  // ri[l] = R(i, l)
          double s0 = ri[j] * z0[j - 1], s1 = ri[j - 1] * z1[j - 2], s2 = ri[j - 2] * z2[j - 3],
                 s3 = ri[j - 3] * z3[j - 4];
          for (int l = i + 1; l < top; ++l) {
            const double r = ri[l];
            s0 += r * z0[l - 1];
            s1 += r * z1[l - 1];
            s2 += r * z2[l - 1];
            s3 += r * z3[l - 1];
          }
          // What is left of each sum lies inside the block.
          for (int l = top; l < j; ++l) s0 += ri[l] * z0[l - 1];
          for (int l = top; l < j - 1; ++l) s1 += ri[l] * z1[l - 1];
          for (int l = top; l < j - 2; ++l) s2 += ri[l] * z2[l - 1];
          const double d = ri[i];
          Z(i, j) = -s0 / d;
          Z(i, j - 1) = -s1 / d;
          Z(i, j - 2) = -s2 / d;
          Z(i, j - 3) = -s3 / d;
        }
      } else {
        for (int jc = j; jc >= top; --jc) {
          for (int i = top - 1; i >= 1; --i) invert_entry(i, jc);
        }
      }
      for (int jc = j; jc >= top; --jc) {
        for (int i = jc + 1; i <= n; ++i) Z(i, jc) = 0.0;
      }
      j = top - 1;
    }
    if (lql) keep_factored(n, C, NMAX, &Z(1, 1), &k.diag0(1), shifted, diag);
  }

  for (int i = 1; i <= n; ++i) k.cdiag(i) = lql ? Cm(i, i) : k.c_entry(i, i);

  int iter = 1;
  int progress = -std::max(10, n);
  bool final_pass = false;
  bool after_scratch = false;
  int result = 0;
  enum class Step { Scratch, FreeStep, Search, Refine, End };
  Step step = Step::Scratch;
  auto finish = [&](int code) {
    if (lql) {
      for (int i = 1; i <= n; ++i) Cm(i, i) = k.diag0(i);
    }
    for (int i = 1; i <= n; ++i) X[i - 1] = k.x(i);
    nact = k.q;
    // The multipliers go to the front of the workspace for the entry.
    for (int p2 = 1; p2 <= k.q; ++p2) k.work(p2) = k.lam(p2);
    for (int p2 = 1; p2 <= k.q; ++p2) war[p2 - 1] = k.work(p2);
    return code;
  };

  for (;;) {
    switch (step) {
      case Step::Scratch: {
        for (int i = 1; i <= n; ++i) k.x(i) = 0.0;
        for (int p2 = 1; p2 <= k.q; ++p2) k.lam(p2) = 0.0;
        k.xmagr = 0.0;
        if (k.q > 0) k.move_onto_active(true);
        k.mult_c(k.x, k.g);
        for (int i = 1; i <= n; ++i) k.g(i) += D[i - 1];
        after_scratch = true;
        step = Step::FreeStep;
        break;
      }
      case Step::Refine: {
        k.move_onto_active(false);
        k.lagrangian_gradient();
        after_scratch = false;
        step = Step::FreeStep;
        break;
      }
      case Step::FreeStep: {
        k.free_step();
        k.magnitude();
        if (final_pass && after_scratch) {
          after_scratch = false;
          step = Step::Refine;
          break;
        }
        after_scratch = false;
        step = Step::Search;
        for (int p2 = 1; p2 <= k.q; ++p2) {
          if (!k.equality(k.act(p2)) && k.lam(p2) < 0.0) {
            k.drop(p2);
            step = Step::Refine;
            break;
          }
        }
        break;
      }
      case Step::Search: {
        result = 0;
        // Most violated constraint by normalized violation.
        int best = 0;
        double vbest = 0.0, rbest = 0.0;
        for (int j = 1; j <= M; ++j) {
          if (!(k.fac(j) > 0.0)) continue;
          double r = 0.0, a = std::fabs(negb[j - 1]);
          for (int i = 1; i <= n; ++i) {
            const double t = k.A(j, i) * k.x(i);
            r += t;
            a += std::fabs(t);
          }
          r -= negb[j - 1];
          double vj = -r * k.fac(j);
          if (j <= ME) vj = std::fabs(vj);
          if (!significant(a, r, 1.0, 1.5)) continue;
          if (best == 0 || vj > vbest) {
            best = j;
            vbest = vj;
            rbest = r;
          }
        }
        for (int i = 1; i <= n; ++i) {
          if (!(k.fac(M + i) > 0.0)) continue;
          double vi;
          int cand;
          double r;
          if (XL[i - 1] - k.x(i) > 0.0) {
            vi = XL[i - 1] - k.x(i);
            cand = M + i;
            r = k.x(i) - XL[i - 1];
          } else if (k.x(i) == XL[i - 1]) {
            continue;
          } else {
            vi = k.x(i) - XU[i - 1];
            cand = M + n + i;
            r = XU[i - 1] - k.x(i);
          }
          if (best == 0 || vi > vbest) {
            best = cand;
            vbest = vi;
            rbest = r;
          }
        }
        if (best == 0 || !(vbest > tolq)) {
          step = Step::End;
          break;
        }
        // Progress of the dual objective over the last three additions.
        if (++progress == 0) {
          for (int i = 1; i <= n; ++i) k.x0(i) = k.x(i);
        } else if (progress == 3) {
          double delta = 0.0, size = 0.0;
          for (int i = 1; i <= n; ++i) {
            double row = 2.0 * D[i - 1], rowa = std::fabs(2.0 * D[i - 1]);
            for (int l = 1; l <= n; ++l) {
              const double t = k.c_entry(i, l) * (k.x0(l) + k.x(l));
              row += t;
              rowa += std::fabs(t);
            }
            const double dx = k.x(i) - k.x0(i);
            delta += dx * row;
            size += std::fabs(dx) * rowa;
          }
          if (!(size < size + delta && size + delta < size + 1.5 * delta)) {
            result = 2;
            step = Step::End;
            break;
          }
          progress = 0;
          for (int i = 1; i <= n; ++i) k.x0(i) = k.x(i);
        }
        if (++iter > limit) return finish(1);

        // Add constraint `best` with residual r.
        double r = rbest;
        double newlam = 0.0;
        bool forced = false;
        step = Step::End;
        for (;;) {
          k.zt_normal(best);
          bool dep = k.q == n;
          if (!dep) {
            k.rotate_free();
            if (!forced) dep = !k.independent(best);
          }
          const double dir = r < 0.0 ? 1.0 : -1.0;
          if (dep) {
            k.solve_r();
            double rho = 0.0;
            const int found = k.ratio_test(dir, rho);
            if (found == 0) {
              result = -best;
              break;
            }
            k.shift_multipliers(dir * rho);
            newlam += dir * rho;
            k.drop(found);
            forced = true;
            continue;
          }
          const double T = k.y(k.q + 1);
          double sigma = -r / T;
          double tau = sigma / T;
          k.solve_r();
          double rho = 0.0;
          const int found = k.ratio_test(tau > 0.0 ? 1.0 : -1.0, rho);
          const bool partial = found != 0 && 1.0 - rho / std::fabs(tau) > 0.0;
          if (partial) {
            const double sg = tau > 0.0 ? 1.0 : -1.0;
            sigma = T * rho * sg;
            r = r * (1.0 - rho / std::fabs(tau));
            tau = rho * sg;
          }
          for (int i = 1; i <= n; ++i) k.x(i) += sigma * Z(i, k.q + 1);
          newlam += tau;
          k.shift_multipliers(tau);
          if (partial) {
            k.drop(found);
            forced = true;
            continue;
          }
          const int q = ++k.q;
          k.act(q) = best;
          k.lam(q) = newlam;
          for (int i = 1; i <= q; ++i) k.R(i, q) = k.y(i);
          k.fac(k.fac_index(best)) = -std::fabs(k.fac(k.fac_index(best)));
          k.magnitude();
          if (k.last_magnitude < 0.01 * k.xmagr) {
            step = Step::Scratch;
          } else {
            step = final_pass ? Step::Refine : Step::Search;
          }
          break;
        }
        break;
      }
      case Step::End: {
        if (!final_pass) {
          final_pass = true;
          progress = -1;
          step = Step::Refine;
          break;
        }
        return finish(result);
      }
    }
  }
}

}  // namespace optimize
