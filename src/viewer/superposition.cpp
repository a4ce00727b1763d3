/*
 * Fits one molecule onto another by a rigid motion. SuperposeMolecules copies paired points out of
 * both, centres the copies, and gets the rotation from BestRotation, which builds a 4x4 matrix,
 * has JacobiEigen4 diagonalise it and converts the top eigenvector with QuaternionToMatrix. The
 * motion is then applied to the moved molecule's own points, while the rms is computed from the
 * centred copies.
 */
#include "viewer/superposition.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "kbf/kbf_molecule.h"

namespace {

// Heavy atoms, then the hydrogens among the attached points (free valences left out).
std::vector<Vec3> PairedPoints(const Molecule& m) {
  std::vector<Vec3> out;
  for (int i = 0; i < static_cast<int>(m.atomC()); ++i) out.push_back({m.atom3D(i).x, m.atom3D(i).y, m.atom3D(i).z});
  // k runs through the shared list of attached points, where each heavy atom's hydrogens come
  // before its free valences. If atom 0 has h = 2 and fv = 1, it owns entries 0 to 2 and atom 1
  // starts at 3.
  int k = 0;
  for (int i = 0; i < static_cast<int>(m.atomC()); ++i) {
    for (int h = 0; h < m.atom(i).h; ++h, ++k) out.push_back({m.HFV3D(k).x, m.HFV3D(k).y, m.HFV3D(k).z});
    k += m.atom(i).fv;
  }
  return out;
}

// The weighted centroid (weights taken as square roots), subtracted from the points.
Vec3 ShiftToCentroid(std::vector<Vec3>& points, const std::vector<double>& w) {
  Vec3 c{0, 0, 0};
  double total = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    const double s = std::sqrt(w[i]);
    total += s;
    for (int a = 0; a < 3; ++a) c[a] += s * points[i][a];
  }
  // Avoids dividing by zero for an empty list or all-zero weights; the sums are 0 then too, so the
  // centroid is the origin.
  if (total == 0) total = 0.01;
  for (double& v : c) v /= total;
  for (Vec3& p : points) {
    for (int a = 0; a < 3; ++a) p[a] -= c[a];
  }
  return c;
}

Vec3 Rotated(const Matrix3& r, const Vec3& p) {
  return {r[0][0] * p[0] + r[0][1] * p[1] + r[0][2] * p[2], r[1][0] * p[0] + r[1][1] * p[1] + r[1][2] * p[2],
          r[2][0] * p[0] + r[2][1] * p[1] + r[2][2] * p[2]};
}

}  // namespace

int JacobiEigen4(const Matrix4& matrix, std::array<double, 4>& d, Matrix4& v, int max_sweeps) {
  Matrix4 a = matrix;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) v[i][j] = i == j ? 1.0 : 0.0;
    // From here on d carries the diagonal; the diagonal of a is not updated.
    d[i] = a[i][i];
  }
  // Only the upper triangle (k < j) of a is used and kept up to date.
  auto upper = [&a](int p, int q) -> double& { return p < q ? a[p][q] : a[q][p]; };
  int sweeps = 0;
  for (; sweeps < max_sweeps; ++sweeps) {
    double off = 0, diag = 0;
    for (int j = 1; j < 4; ++j) {
      for (int k = 0; k < j; ++k) off += std::fabs(a[k][j]);
    }
    for (double x : d) diag += std::fabs(x);
    if (diag == 0) diag = 1e-12;
    // Tested before each sweep, so a matrix that is already diagonal returns 0 sweeps.
    if (off / diag <= 1e-12) break;
    for (int j = 1; j < 4; ++j) {
      for (int k = 0; k < j; ++k) {
        const double akj = a[k][j];
        if (akj == 0) continue;
        const double h = d[j] - d[k];
        double t;
        // True when akj is too small to change h in double precision. The exact formula tends to
        // akj / h there, and this form avoids squaring a huge theta.
        if (std::fabs(h) + std::fabs(akj) == std::fabs(h)) {
          t = akj / h;
        } else {
          const double theta = 0.5 * h / akj;
          // The smaller root of t^2 + 2 theta t - 1 = 0, the tangent of an angle of at most 45
          // degrees, which makes a[k][j] zero. With d[j] = d[k] = 2 and akj = 1, theta is 0 and t
          // is 1, so c * c = s * s = c * s = 0.5, e = 1, and the new values are d[j] = 3 and d[k]
          // = 1.
          t = 1.0 / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
          if (theta < 0) t = -t;
        }
        const double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
        a[k][j] = 0;
        for (int l = 0; l < 4; ++l) {
          if (l == k || l == j) continue;
          const double lj = upper(l, j), lk = upper(l, k);
          upper(l, j) = c * lj + s * lk;
          upper(l, k) = c * lk - s * lj;
        }
        // Applies the same rotation to the columns of v, which keeps them orthonormal.
        for (int l = 0; l < 4; ++l) {
          const double lj = v[l][j], lk = v[l][k];
          v[l][j] = s * lk + c * lj;
          v[l][k] = c * lk - s * lj;
        }
        // The old values are saved because d[j] is overwritten before d[k] is computed from it.
        const double e = 2.0 * c * s * akj, dj = d[j], dk = d[k];
        d[j] = e + s * s * dk + c * c * dj;
        d[k] = s * s * dj + c * c * dk - e;
      }
    }
  }
  // Ascending, the vectors swapped with their values.
  for (int i = 0; i < 3; ++i) {
    int least = i;
    for (int j = i + 1; j < 4; ++j) {
      if (d[j] < d[least]) least = j;
    }
    if (least == i) continue;
    std::swap(d[i], d[least]);
    for (int l = 0; l < 4; ++l) std::swap(v[l][i], v[l][least]);
  }
  return sweeps;
}

// The signs give the transpose of the common textbook form: (0.707, 0, 0, 0.707) takes the x axis
// to -y. They match the off-diagonal differences in BestRotation, so the two must change together.
// A quaternion that is not of unit length would also scale the points.
Matrix3 QuaternionToMatrix(const std::array<double, 4>& q) {
  const double q0 = q[0], q1 = q[1], q2 = q[2], q3 = q[3];
  return {{{q0 * q0 + q1 * q1 - q2 * q2 - q3 * q3, 2 * (q1 * q2 + q0 * q3), 2 * (q1 * q3 - q0 * q2)},
           {2 * (q1 * q2 - q0 * q3), q0 * q0 - q1 * q1 + q2 * q2 - q3 * q3, 2 * (q2 * q3 + q0 * q1)},
           {2 * (q1 * q3 + q0 * q2), 2 * (q2 * q3 - q0 * q1), q0 * q0 - q1 * q1 - q2 * q2 + q3 * q3}}};
}

Matrix3 BestRotation(const std::vector<Vec3>& b, const std::vector<Vec3>& a, const std::vector<double>& w,
                     int max_sweeps) {
  // m[p][q] sums component p of the moved point times component q of the reference point; swapping
  // the two would give the inverse rotation.
  double m[3][3] = {};
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    for (int p = 0; p < 3; ++p) {
      for (int q = 0; q < 3; ++q) m[p][q] += w[i] * b[i][p] * a[i][q];
    }
  }
  enum { X, Y, Z };
  Matrix4 n{};
  // For a unit quaternion q, the product q n q equals the weighted sum of reference · R moved.
  // Rotation keeps lengths, so making this sum largest makes the squared distances smallest, and
  // the eigenvector of the largest eigenvalue does that.
  n[0][0] = m[X][X] + m[Y][Y] + m[Z][Z];
  n[0][1] = m[Z][Y] - m[Y][Z];
  n[0][2] = m[X][Z] - m[Z][X];
  n[0][3] = m[Y][X] - m[X][Y];
  n[1][1] = m[X][X] - m[Y][Y] - m[Z][Z];
  n[1][2] = m[X][Y] + m[Y][X];
  n[1][3] = m[X][Z] + m[Z][X];
  n[2][2] = m[Y][Y] - m[X][X] - m[Z][Z];
  n[2][3] = m[Z][Y] + m[Y][Z];
  n[3][3] = m[Z][Z] - m[X][X] - m[Y][Y];
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < i; ++j) n[i][j] = n[j][i];
  }
  std::array<double, 4> values;
  Matrix4 vectors;
  JacobiEigen4(n, values, vectors, max_sweeps);
  return QuaternionToMatrix({vectors[0][3], vectors[1][3], vectors[2][3], vectors[3][3]});
}

bool SuperposeMolecules(const Molecule& reference, Molecule& moved, double& rms) {
  if (!reference.has3D() || !moved.has3D()) return false;
  std::vector<Vec3> a = PairedPoints(reference), b = PairedPoints(moved);
  const size_t n = std::min(a.size(), b.size());
  if (n == 0) return false;
  a.resize(n);
  b.resize(n);
  const std::vector<double> w(n, 1.0);
  // Both copies are centred in place; the returned centroids are needed to place the real points.
  const Vec3 ca = ShiftToCentroid(a, w), cb = ShiftToCentroid(b, w);
  const Matrix3 r = BestRotation(b, a, w, kSuperposeSweeps);
  // Every point of the moved molecule goes with the pairs: heavy atoms, hydrogens and free valences.
  auto place = [&](AtomXYZ& p) {
    // Moves to the moved centroid, rotates, then shifts to the reference centroid.
    const Vec3 q = Rotated(r, {p.x - cb[0], p.y - cb[1], p.z - cb[2]});
    p.set(static_cast<float>(q[0] + ca[0]), static_cast<float>(q[1] + ca[1]), static_cast<float>(q[2] + ca[2]));
  };
  for (int i = 0; i < static_cast<int>(moved.atomC()); ++i) place(moved.atom3D(i));
  for (int k = 0; k < static_cast<int>(moved.hydrogenC() + moved.freeValC()); ++k) place(moved.HFV3D(k));
  double sum = 0, weights = 0;
  // Both sets are centred, so their distances equal those after the move. With unit weights the
  // divisor is the number of pairs: distances 0.3 and 0.4 give sqrt(0.25 / 2), about 0.354.
  for (size_t i = 0; i < n; ++i) {
    const Vec3 q = Rotated(r, b[i]);
    double d2 = 0;
    for (int c = 0; c < 3; ++c) d2 += (a[i][c] - q[c]) * (a[i][c] - q[c]);
    sum += w[i] * d2;
    weights += std::sqrt(w[i]);
  }
  rms = std::sqrt(sum / (weights == 0 ? 1e-12 : weights));
  return true;
}
