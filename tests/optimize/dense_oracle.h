// Dense linear algebra by Eigen as the tests' independent oracle. Eigen is
// included by dense_oracle.cpp alone: its templates cost every file that
// includes them minutes of compile time under the sanitizers.
#pragma once

#include <vector>

namespace optimize::dense_oracle {

// A dense matrix of doubles stored by columns.
struct Dense {
  Dense() = default;
  Dense(int r, int c, double fill = 0.0) : rows(r), cols(c), a(static_cast<std::size_t>(r) * c, fill) {}
  static Dense Identity(int n);
  // The n x n diagonal matrix of d.
  static Dense Diagonal(const std::vector<double>& d);

  double& operator()(int i, int j) { return a[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * rows]; }
  double operator()(int i, int j) const { return a[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * rows]; }

  int rows = 0, cols = 0;
  std::vector<double> a;
};

Dense operator*(const Dense& x, const Dense& y);
Dense operator+(const Dense& x, const Dense& y);
Dense operator-(const Dense& x, const Dense& y);
Dense Transpose(const Dense& x);
// u v'
Dense Outer(const std::vector<double>& u, const std::vector<double>& v);
// Largest absolute entry.
double MaxAbs(const Dense& x);
double Norm(const std::vector<double>& v);

// Smallest eigenvalue of a symmetric matrix (its lower triangle is read).
double MinEigenvalue(const Dense& symmetric);
// The Cholesky factors of a positive definite matrix: L (A = L L') and R (A = R' R).
Dense CholeskyLower(const Dense& spd);
Dense CholeskyUpper(const Dense& spd);

}  // namespace optimize::dense_oracle
