// The placement's plumbing against RDKit itself: the stored energy is
// RDKit's MMFF94 energy of the stored points read back in point order, and
// rigid molecules come out as RDKit's own MMFF94 conformers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "moldriver/zugriff.h"
#include "placement_fixtures.h"
#include "rdkit_oracle.h"

namespace {

using moldriver3d_test::InstalledTables;
using moldriver3d_test::Points3D;
using moldriver3d_test::RecordFromSmiles;

struct Placed {
  Molecule m;
  std::vector<double> xyz;
  double reported = NAN;  // the energy of the final-energy hook
  int result = 0;
};

Placed Place(const std::string& smiles) {
  Placed out;
  EXPECT_TRUE(RecordFromSmiles(smiles, out.m)) << smiles;
  ZUGRIFF driver;
  driver.GetOM4() = [&out](double e) { out.reported = e; };
  out.result = driver.DISPLAY3D(out.m, InstalledTables().c_str());
  out.xyz = Points3D(out.m);
  return out;
}

class StoredEnergy : public ::testing::TestWithParam<const char*> {};

// Ethane and acetic acid have negative MMFF94 totals: the record stores 0 for them (below 0 says "not placed"),
// the hook the true value.
TEST_P(StoredEnergy, IsRdkitsMmffEnergyOfThePointsInPointOrder) {
  const std::string smiles = GetParam();
  const Placed p = Place(smiles);
  ASSERT_EQ(p.result, ZUGRIFF::k3DDone) << smiles;
  const double rdkit = moldriver3d_test::MmffEnergy(smiles, p.xyz);
  ASSERT_TRUE(std::isfinite(rdkit)) << smiles;
  EXPECT_NEAR(p.reported, rdkit, 1e-3) << smiles;
  EXPECT_NEAR(p.m.getEnergy(), std::max(rdkit, 0.0), 1e-3) << smiles;
}

INSTANTIATE_TEST_SUITE_P(Molecules, StoredEnergy,
                         ::testing::Values("CC", "CO", "C=O", "CC(=O)O", "c1ccccc1", "C1CCCCC1", "OCC(O)CO",
                                           "CC(N)C(=O)O", "ClC=CBr", "C[N+](C)(C)C", "CS(=O)(=O)C", "C#CC=C"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::to_string(info.index); });

// The oracle tells point orders apart: a heavy atom swapped with one of its hydrogens is far off.
TEST(StoredEnergy, SwappedPointsGiveAnotherEnergy) {
  const Placed p = Place("CCO");
  ASSERT_EQ(p.result, ZUGRIFF::k3DDone);
  std::vector<double> swapped = p.xyz;
  const size_t h = 3 * p.m.atomC();  // the first hydrogen, of atom 0
  for (size_t d = 0; d < 3; ++d) std::swap(swapped[3 + d], swapped[h + d]);
  EXPECT_GT(std::abs(moldriver3d_test::MmffEnergy("CCO", swapped) - moldriver3d_test::MmffEnergy("CCO", p.xyz)), 10.0);
}

class RigidShape : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(RigidShape, HeavyAtomsWithinHalfAnAngstromOfRdkitsConformer) {
  const auto [name, smiles] = GetParam();
  const Placed p = Place(smiles);
  ASSERT_EQ(p.result, ZUGRIFF::k3DDone) << name;
  EXPECT_LT(moldriver3d_test::RmsdToRdkitConformer(smiles, p.xyz), 0.5) << name;
}

INSTANTIATE_TEST_SUITE_P(Molecules, RigidShape,
                         ::testing::Values(std::make_pair("benzene", "c1ccccc1"),
                                           std::make_pair("cyclohexane", "C1CCCCC1"),
                                           std::make_pair("adamantane", "C1C2CC3CC1CC(C2)C3")),
                         [](const ::testing::TestParamInfo<std::pair<const char*, const char*>>& info) {
                           return std::string(info.param.first);
                         });

// Cyclohexane is a chair: its ring torsions alternate in sign at about 55 degrees.
TEST(RigidShape, CyclohexaneIsAChair) {
  const Placed p = Place("C1CCCCC1");
  ASSERT_EQ(p.result, ZUGRIFF::k3DDone);
  auto torsion = [&](int a, int b, int c, int d) {
    auto v = [&](int i, int j, size_t k) { return p.xyz[3 * static_cast<size_t>(j) + k] - p.xyz[3 * static_cast<size_t>(i) + k]; };
    double b1[3], b2[3], b3[3];
    for (size_t k = 0; k < 3; ++k) {
      b1[k] = v(a, b, k);
      b2[k] = v(b, c, k);
      b3[k] = v(c, d, k);
    }
    auto cross = [](const double* x, const double* y, double* z) {
      z[0] = x[1] * y[2] - x[2] * y[1];
      z[1] = x[2] * y[0] - x[0] * y[2];
      z[2] = x[0] * y[1] - x[1] * y[0];
    };
    double n1[3], n2[3], m1[3];
    cross(b1, b2, n1);
    cross(b2, b3, n2);
    cross(n1, b2, m1);
    const double nb2 = std::sqrt(b2[0] * b2[0] + b2[1] * b2[1] + b2[2] * b2[2]);
    const double x = n1[0] * n2[0] + n1[1] * n2[1] + n1[2] * n2[2];
    const double y = (m1[0] * n2[0] + m1[1] * n2[1] + m1[2] * n2[2]) / nb2;
    return std::atan2(y, x) * 180.0 / M_PI;
  };
  double previous = 0.0;
  for (int i = 0; i < 6; ++i) {
    const double t = torsion(i, (i + 1) % 6, (i + 2) % 6, (i + 3) % 6);
    EXPECT_NEAR(std::abs(t), 55.0, 6.0) << "torsion " << i;
    if (i > 0) {
      EXPECT_LT(t * previous, 0.0) << "torsion " << i;
    }
    previous = t;
  }
}

}  // namespace
