// Laying one molecule over another against independent answers: Eigen's symmetric eigensolver for the 4x4
// Jacobi rotations and a Kabsch fit by Eigen's SVD for the RMS of RDKit conformer pairs.
#include "viewer/superposition.h"

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>

#include "kbf/kbf_molecule.h"
#include "platform/user_messages.h"
#include "viewer/sd_file.h"
#include "viewer_test_files.h"

namespace {

// Heavy atoms, then hydrogens, as the superposition pairs them.
Eigen::MatrixXd Points(const Molecule& m) {
  const int atoms = int(m.atomC()), h = int(m.hydrogenC());
  Eigen::MatrixXd p(atoms + h, 3);
  for (int i = 0; i < atoms; ++i) p.row(i) << m.atom3D(i).x, m.atom3D(i).y, m.atom3D(i).z;
  for (int k = 0; k < h; ++k) p.row(atoms + k) << m.HFV3D(k).x, m.HFV3D(k).y, m.HFV3D(k).z;
  return p;
}

// The least RMS of the pairs over all rotations and translations (Kabsch, by SVD, rotations only).
double KabschRms(Eigen::MatrixXd a, Eigen::MatrixXd b) {
  const Eigen::RowVector3d ca = a.colwise().mean(), cb = b.colwise().mean();
  a.rowwise() -= ca;
  b.rowwise() -= cb;
  const Eigen::Matrix3d h = b.transpose() * a;
  Eigen::JacobiSVD<Eigen::Matrix3d> svd(h, Eigen::ComputeFullU | Eigen::ComputeFullV);
  Eigen::Matrix3d d = Eigen::Matrix3d::Identity();
  d(2, 2) = (svd.matrixV() * svd.matrixU().transpose()).determinant() < 0 ? -1 : 1;
  const Eigen::Matrix3d r = svd.matrixV() * d * svd.matrixU().transpose();
  const Eigen::MatrixXd diff = a - (r * b.transpose()).transpose();
  return std::sqrt(diff.squaredNorm() / double(a.rows()));
}

// A turn about an axis through the origin, then a shift.
void Transform(Molecule& m, const Eigen::Matrix3d& r, const Eigen::Vector3d& t) {
  auto move = [&](AtomXYZ& p) {
    const Eigen::Vector3d q = r * Eigen::Vector3d(p.x, p.y, p.z) + t;
    p.set(float(q.x()), float(q.y()), float(q.z()));
  };
  for (int i = 0; i < int(m.atomC()); ++i) move(m.atom3D(i));
  for (int k = 0; k < int(m.hydrogenC() + m.freeValC()); ++k) move(m.HFV3D(k));
}

Eigen::Matrix3d Turn(double angle, Eigen::Vector3d axis) {
  return Eigen::AngleAxisd(angle, axis.normalized()).toRotationMatrix();
}

std::string RmsText(double rms) {
  char text[64];
  std::snprintf(text, sizeof text, "Root mean square  : %8.3f\n", rms);
  return text;
}

TEST(Superposition, ARotatedAndMovedCopyLiesOnTheOriginal) {
  for (const char* name : {"nitrobenzene", "triphenylphosphine", "acetic acid"}) {
    const Molecule a = viewer_test::ImportRecord(viewer_test::FixtureRecord(name));
    Molecule b = a;
    Transform(b, Turn(2.1, {1, -2, 0.5}), {3.5, -7, 12});
    double rms = -1;
    ASSERT_TRUE(SuperposeMolecules(a, b, rms));
    EXPECT_EQ(RmsText(rms), "Root mean square  :    0.000\n") << name;
    for (int i = 0; i < int(a.atomC()); ++i) {
      EXPECT_NEAR(b.atom3D(i).x, a.atom3D(i).x, 1e-4);
      EXPECT_NEAR(b.atom3D(i).y, a.atom3D(i).y, 1e-4);
      EXPECT_NEAR(b.atom3D(i).z, a.atom3D(i).z, 1e-4);
    }
    for (int k = 0; k < int(a.hydrogenC()); ++k) EXPECT_NEAR(b.HFV3D(k).z, a.HFV3D(k).z, 1e-4);
  }
}

TEST(Superposition, TheRmsOfConformerPairsIsTheKabschFit) {
  std::ifstream sdf(std::string(KARVEN_TEST_DATA) + "/rdkit_conformer_pairs.sdf");
  RecordingUserMessages messages;
  int pairs = 0;
  for (;;) {
    MolfileRecord ra, rb;
    if (!ReadMolfileRecord(sdf, ra, messages) || !ReadMolfileRecord(sdf, rb, messages)) break;
    SCOPED_TRACE(ra.name);
    Molecule a, b;
    ASSERT_TRUE(ImportMolfileRecord(ra, a, messages));
    ASSERT_TRUE(ImportMolfileRecord(rb, b, messages));
    ASSERT_EQ(a.hydrogenC(), b.hydrogenC());
    const double expected = KabschRms(Points(a), Points(b));
    double rms = -1;
    ASSERT_TRUE(SuperposeMolecules(a, b, rms));
    EXPECT_NEAR(rms, expected, 1e-4);
    // The moved points are where the fit puts them: their RMS to the reference is the fit's.
    const Eigen::MatrixXd diff = Points(a) - Points(b);
    EXPECT_NEAR(std::sqrt(diff.squaredNorm() / double(diff.rows())), expected, 1e-4);
    EXPECT_GT(expected, 0.05) << "two different conformers";
    ++pairs;
  }
  EXPECT_EQ(pairs, 20);
}

TEST(Superposition, JacobiEigenvaluesEqualEigensOnRandomSymmetricMatrices) {
  std::mt19937 random(17);
  std::uniform_real_distribution<double> entry(-50, 50);
  for (int trial = 0; trial < 100; ++trial) {
    Matrix4 m{};
    Eigen::Matrix4d e;
    for (int i = 0; i < 4; ++i) {
      for (int j = i; j < 4; ++j) {
        // Some matrices with a much smaller scale, some with zeros off the diagonal.
        double x = entry(random) * (trial % 7 == 0 ? 1e-3 : 1.0);
        if (trial % 5 == 0 && i != j && (i + j) % 2 == 1) x = 0;
        m[i][j] = m[j][i] = x;
        e(i, j) = e(j, i) = x;
      }
    }
    std::array<double, 4> values;
    Matrix4 vectors;
    const int sweeps = JacobiEigen4(m, values, vectors, kSuperposeSweeps);
    EXPECT_LT(sweeps, kSuperposeSweeps) << "converged";
    Eigen::SelfAdjointEigenSolver<Eigen::Matrix4d> solver(e);
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR(values[k], solver.eigenvalues()[k], 1e-10) << trial;
      // Each column is a unit eigenvector of its value.
      Eigen::Vector4d v(vectors[0][k], vectors[1][k], vectors[2][k], vectors[3][k]);
      EXPECT_NEAR(v.norm(), 1.0, 1e-12);
      EXPECT_LT((e * v - values[k] * v).norm(), 1e-9);
    }
  }
}

// A cloud of carbons without bonds or hydrogens.
Molecule Cloud(int n, unsigned seed) {
  Molecule m;
  m.allocate(1, n, 0);
  m.setTypeC(1);
  m.setAtomC(n);
  m.atomType(0).set("C", 4, 0, uint32_t(n));
  m.init3D();
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> c(-20, 20);
  for (int i = 0; i < n; ++i) m.atom3D(i).set(c(random), c(random), c(random));
  return m;
}

TEST(Superposition, FiveHundredPairsAreLaidOverEachOther) {
  const Molecule a = Cloud(500, 3);
  Molecule b = a;
  Transform(b, Turn(-1.0, {0.2, 1, 3}), {-4, 2, 9});
  double rms = -1;
  ASSERT_TRUE(SuperposeMolecules(a, b, rms));
  EXPECT_LT(rms, 1e-4);
  for (int i = 0; i < 500; ++i) EXPECT_NEAR(b.atom3D(i).y, a.atom3D(i).y, 1e-3);
}

TEST(Superposition, OfMoleculesOfDifferentSizeThePairsAreTakenByIndexAndTheRestMovesAlong) {
  const Molecule whole = Cloud(9, 5);
  // The reference holds the first six points; the moved molecule all nine, turned and shifted.
  Molecule a = whole;
  a.setAtomC(6);
  Molecule b = whole;
  Transform(b, Turn(0.7, {1, 1, 0}), {10, 0, -3});
  double rms = -1;
  ASSERT_TRUE(SuperposeMolecules(a, b, rms));
  EXPECT_LT(rms, 1e-4);
  for (int i = 0; i < 9; ++i) {
    EXPECT_NEAR(b.atom3D(i).x, whole.atom3D(i).x, 1e-3) << i;
    EXPECT_NEAR(b.atom3D(i).z, whole.atom3D(i).z, 1e-3) << i;
  }
  // The other way round: the larger reference pairs its first points only.
  Molecule small = whole;
  small.setAtomC(4);
  Transform(small, Turn(2.0, {0, 0, 1}), {1, 2, 3});
  ASSERT_TRUE(SuperposeMolecules(whole, small, rms));
  EXPECT_LT(rms, 1e-4);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(small.atom3D(i).y, whole.atom3D(i).y, 1e-3);
  Molecule empty;
  EXPECT_FALSE(SuperposeMolecules(whole, empty, rms));
}

}  // namespace
