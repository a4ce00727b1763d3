/*
 * Computes with Eigen on matrices kept as Dense. Arguments are viewed in place through read-only
 * maps, which works because Dense and MatrixXd both store by columns. Matrix results pass through
 * From, which copies them into fresh storage, so they never refer to their operands.
 */
#include "dense_oracle.h"

#include <Eigen/Dense>

namespace optimize::dense_oracle {
namespace {

using ConstMap = Eigen::Map<const Eigen::MatrixXd>;

ConstMap View(const Dense& x) { return ConstMap(x.a.data(), x.rows, x.cols); }

Dense From(const Eigen::MatrixXd& m) {
  Dense d(static_cast<int>(m.rows()), static_cast<int>(m.cols()));
  Eigen::Map<Eigen::MatrixXd>(d.a.data(), m.rows(), m.cols()) = m;
  return d;
}

ConstMap Column(const std::vector<double>& v) { return ConstMap(v.data(), static_cast<Eigen::Index>(v.size()), 1); }

}  // namespace

Dense Dense::Identity(int n) { return From(Eigen::MatrixXd::Identity(n, n)); }

// col(0) makes the one-column map a vector at compile time, which asDiagonal requires.
Dense Dense::Diagonal(const std::vector<double>& d) { return From(Column(d).col(0).asDiagonal()); }

Dense operator*(const Dense& x, const Dense& y) { return From(View(x) * View(y)); }
Dense operator+(const Dense& x, const Dense& y) { return From(View(x) + View(y)); }
Dense operator-(const Dense& x, const Dense& y) { return From(View(x) - View(y)); }
Dense Transpose(const Dense& x) { return From(View(x).transpose()); }
Dense Outer(const std::vector<double>& u, const std::vector<double>& v) { return From(Column(u) * Column(v).transpose()); }
// maxCoeff needs at least one entry, so an empty matrix is answered with 0.
double MaxAbs(const Dense& x) { return x.a.empty() ? 0.0 : View(x).cwiseAbs().maxCoeff(); }
double Norm(const std::vector<double>& v) { return Column(v).norm(); }

double MinEigenvalue(const Dense& symmetric) {
  const Eigen::MatrixXd m = View(symmetric);
  return m.selfadjointView<Eigen::Lower>().eigenvalues().minCoeff();
}

Dense CholeskyLower(const Dense& spd) {
  const Eigen::MatrixXd m = View(spd);
  // llt() reads the lower triangle only.
  return From(m.llt().matrixL());
}

Dense CholeskyUpper(const Dense& spd) {
  const Eigen::MatrixXd m = View(spd);
  // The factor is the transpose of the one CholeskyLower returns.
  return From(m.llt().matrixU());
}

}  // namespace optimize::dense_oracle
