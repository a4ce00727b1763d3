// The rank-two update of L*D*L' against Eigen, and its factor form.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "dense_oracle.h"
#include "optimize/merit.h"

namespace optimize::sqp_test {
namespace {

using dense_oracle::Dense;

struct Factored {
  int n, nmax;
  std::vector<double> C, D;  // L below the diagonal of C (leading dimension nmax)
  Dense L() const {
    Dense l = Dense::Identity(n);
    for (int k = 0; k < n; ++k) {
      for (int i = k + 1; i < n; ++i) l(i, k) = C[i + k * nmax];
    }
    return l;
  }
  Dense matrix() const { return L() * Dense::Diagonal(D) * dense_oracle::Transpose(L()); }
};

Factored random_factored(int n, std::mt19937& rng) {
  std::uniform_real_distribution<double> u(-1, 1), pos(0.5, 3);
  Factored f{n, n + 2, std::vector<double>((n + 2) * (n + 2), 99.0), std::vector<double>(n)};
  for (int k = 0; k < n; ++k) {
    f.D[k] = pos(rng);
    for (int i = k + 1; i < n; ++i) f.C[i + k * f.nmax] = u(rng);
  }
  return f;
}

TEST(LdlUpdate, EqualsTheRankTwoUpdateComputedByEigen) {
  std::mt19937 rng(31);
  std::uniform_real_distribution<double> u(-1, 1);
  int large_growth = 0;
  for (int t = 0; t < 300; ++t) {
    const int n = 1 + t % 12;
    Factored f = random_factored(n, rng);
    const Dense before = f.matrix();
    // z sometimes large, so that both forms of the column update are used.
    const double zscale = t % 3 == 0 ? 10.0 : 1.0;
    std::vector<double> z(n), w(n);
    for (int i = 0; i < n; ++i) z[i] = zscale * u(rng);
    // w small enough against B + zz' to keep the result positive definite.
    const Dense bz = before + dense_oracle::Outer(z, z);
    const double lmin = dense_oracle::MinEigenvalue(bz);
    for (int i = 0; i < n; ++i) w[i] = u(rng);
    const double wscale = 0.7 * std::sqrt(lmin) / dense_oracle::Norm(w);
    for (double& wi : w) wi *= wscale;
    const Dense expected = bz - dense_oracle::Outer(w, w);
    large_growth += zscale > 1.0;

    std::vector<double> zv = z, wv = w;
    ldl_update(n, f.nmax, f.C.data(), f.D.data(), zv.data(), wv.data());
    SCOPED_TRACE(::testing::Message() << "case " << t << " n " << n);
    const double scale = dense_oracle::MaxAbs(expected);
    EXPECT_LT(dense_oracle::MaxAbs(f.matrix() - expected), 1e-10 * scale);
    // The factorization without pivoting is unique: compare with the one
    // Eigen's Cholesky factor gives.
    const Dense chol = dense_oracle::CholeskyLower(expected);
    for (int i = 0; i < n; ++i) {
      const double dii = chol(i, i) * chol(i, i);
      EXPECT_NEAR(f.D[i], dii, 1e-10 * std::max(1.0, dii));
      for (int k = 0; k < i; ++k) EXPECT_NEAR(f.C[i + k * f.nmax], chol(i, k) / chol(k, k), 1e-9);
    }
    // The upper triangle is left for the factor form.
    for (int k = 0; k < n; ++k) {
      for (int i = 0; i <= k; ++i) EXPECT_EQ(f.C[i + k * f.nmax], 99.0);
    }
  }
  EXPECT_EQ(large_growth, 100);
}

TEST(LdlUpdate, ZeroTermsChangeNothing) {
  std::mt19937 rng(3);
  Factored f = random_factored(6, rng);
  const std::vector<double> c0 = f.C, d0 = f.D;
  std::vector<double> z(6, 0.0), w(6, 0.0);
  ldl_update(6, f.nmax, f.C.data(), f.D.data(), z.data(), w.data());
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(f.D[i], d0[i], 1e-15);
  for (std::size_t i = 0; i < c0.size(); ++i) EXPECT_NEAR(f.C[i], c0[i], 1e-15);
}

TEST(LdlUpdate, DestroyedDefinitenessLeavesANonPositiveDiagonal) {
  // B = I (2x2), w = (1.5, 0): B - ww' is indefinite.
  std::vector<double> C{1, 0, 0, 1}, D{1, 1}, z{0, 0}, w{1.5, 0};
  ldl_update(2, 2, C.data(), D.data(), z.data(), w.data());
  EXPECT_EQ(D[1], 0.0);
  EXPECT_FALSE(ldl_factor_form(2, 2, C.data(), D.data()));
}

TEST(LdlFactorForm, WritesRWithRTransposeREqualToTheMatrix) {
  std::mt19937 rng(9);
  Factored f = random_factored(7, rng);
  const Dense m = f.matrix();
  ASSERT_TRUE(ldl_factor_form(f.n, f.nmax, f.C.data(), f.D.data()));
  Dense R(f.n, f.n);
  for (int k = 0; k < f.n; ++k) {
    for (int i = 0; i <= k; ++i) R(i, k) = f.C[i + k * f.nmax];
  }
  EXPECT_LT(dense_oracle::MaxAbs(dense_oracle::Transpose(R) * R - m), 1e-12 * dense_oracle::MaxAbs(m));
  // L stays below the diagonal for the next update.
  EXPECT_EQ(dense_oracle::MaxAbs(f.matrix() - m), 0.0);

  std::vector<double> C(4, 0.0), D{2.0, 0.0};
  EXPECT_FALSE(ldl_factor_form(2, 2, C.data(), D.data()));
  EXPECT_DOUBLE_EQ(C[0], std::sqrt(2.0));  // converted up to the failing entry
}

}  // namespace
}  // namespace optimize::sqp_test
