// Isomer coordinates and descriptors: the configuration in the built points
// checked by signed volumes and dihedrals computed here, the descriptor sets
// against the literature, and the labels as a fresh RDKit molecule finds them
// in a molfile of our points.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "kbf/kbf_molecule.h"
#include "moldriver/stereoclass.h"
#include "moldriver/zugriff.h"
#include "moldriver3d/placement_fixtures.h"
#include "moldriver3d/rdkit_oracle.h"

namespace stereo_geometry_test {

using moldriver3d_test::RecordFromSmiles;

struct Labelled {
  const char* name;
  const char* smiles;
  // Label tuples (the labels of the centres in atom order, unlabelled ones left out).
  std::set<std::string> tuples;
  // Written in the same way from either end: a tuple and its reverse are the same.
  bool symmetric;
};

const Labelled kLabelled[] = {
    {"tartaric acid", "OC(=O)C(O)C(O)C(=O)O", {"RR", "SS", "RS"}, true},
    {"2,3-dichlorobutane", "CC(Cl)C(Cl)C", {"RR", "SS", "RS"}, true},
    {"butan-2-ol", "CCC(C)O", {"R", "S"}, false},
    {"but-2-ene", "CC=CC", {"E", "Z"}, false},
    {"hexa-2,4-diene", "CC=CC=CC", {"EE", "ZZ", "EZ"}, true},
    {"2,3,4-trihydroxyglutaric acid", "OC(=O)C(O)C(O)C(O)C(=O)O", {"RrS", "RsS", "RR", "SS"}, true},
    {"aldohexose", "O=CC(O)C(O)C(O)C(O)CO",
     {"RRRR", "RRRS", "RRSR", "RRSS", "RSRR", "RSRS", "RSSR", "RSSS", "SRRR", "SRRS", "SRSR", "SRSS", "SSRR", "SSRS",
      "SSSR", "SSSS"},
     false},
};

// The remaining isomer counts of the literature whose coordinates are checked.
const char* const kAlsoBuilt[] = {"CC1CCCCC1C", "CC1CCC(C)CC1", "CC1CC(C)C1", "OC1C(O)C(O)C(O)C(O)C1O"};

std::string Normal(const std::string& t, bool symmetric) {
  if (!symmetric) return t;
  std::string r(t.rbegin(), t.rend());
  return std::min(t, r);
}

std::vector<double> Built(STEREOCLASS& stereo, const Molecule& m) {
  const int points = static_cast<int>(m.atomC() + m.hydrogenC() + m.freeValC());
  std::vector<double> xyz;
  for (int p = 0; p < points; ++p) {
    xyz.push_back(stereo.coord_x(p));
    xyz.push_back(stereo.coord_y(p));
    xyz.push_back(stereo.coord_z(p));
  }
  return xyz;
}

// Neighbour points of heavy atom a (heavy neighbours, then its hydrogens), ascending.
std::vector<int> Neighbours(const Molecule& m, int a) {
  std::vector<int> out;
  for (int j = 0; j < static_cast<int>(m.atomC()); ++j) {
    if (j != a && m.Ctab(a, j).order != 0) out.push_back(j);
  }
  for (int k = 0; k < m.atom(a).h; ++k) out.push_back(moldriver3d_test::AttachedIndex(m, a, k));
  std::sort(out.begin(), out.end());
  return out;
}

double Volume(const std::vector<double>& x, const std::vector<int>& n) {
  double v[3][3];
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) v[r][c] = x[3 * static_cast<size_t>(n[static_cast<size_t>(r) + 1]) + c] - x[3 * static_cast<size_t>(n[0]) + c];
  }
  return v[0][0] * (v[1][1] * v[2][2] - v[1][2] * v[2][1]) - v[0][1] * (v[1][0] * v[2][2] - v[1][2] * v[2][0]) +
         v[0][2] * (v[1][0] * v[2][1] - v[1][1] * v[2][0]);
}

// The heavy atoms of the stereogenic double bonds: the centres that have a doubly bonded heavy neighbour.
int DoubleBondPartner(const Molecule& m, int a) {
  for (int j = 0; j < static_cast<int>(m.atomC()); ++j) {
    if (j != a && m.Ctab(a, j).order == 2) return j;
  }
  return -1;
}

// Checks every isomer's points against its parities; returns the label tuples, each as the table holds it.
std::set<std::string> BuildAll(const char* smiles, bool symmetric) {
  ZUGRIFF driver;
  const auto stereo = driver.NewStereo(1);
  Molecule m;
  EXPECT_TRUE(RecordFromSmiles(smiles, m)) << smiles;
  EXPECT_EQ(stereo->init(m), 0);
  EXPECT_EQ(stereo->generate(), 0);
  EXPECT_EQ(stereo->init_geometry(m), 0);
  std::set<std::string> tuples;
  for (int i = 0; i < stereo->no_of_isomers(); ++i) {
    EXPECT_EQ(stereo->create_coords(i, i == 0 ? 1 : 0), 0) << smiles << " isomer " << i;
    EXPECT_EQ(stereo->state, 1);
    EXPECT_EQ(stereo->construct_ok(), 1) << smiles << " isomer " << i;
    EXPECT_EQ(stereo->cip(i, 0), 0);
    const std::vector<double> xyz = Built(*stereo, m);
    std::vector<std::string> atoms;
    std::vector<std::pair<long, std::string>> bonds;
    if (!moldriver3d_test::CipLabelsFromMolfile(m, xyz, atoms, bonds)) {
      ADD_FAILURE() << smiles << ": RDKit cannot read the molfile of isomer " << i;
      continue;
    }
    std::string tuple;
    for (int k = 0; k < stereo->no_of_centers(); ++k) {
      const StereoDescriptor& d = stereo->descriptors[k];
      const int a = d.point;
      const int partner = DoubleBondPartner(m, a);
      if (partner < 0) {
        // A centre: the signed volume of its ascending neighbours has the sign of its parity.
        const double v = Volume(xyz, Neighbours(m, a));
        EXPECT_GT(v * stereo->parity(i, k), 0.0) << smiles << " isomer " << i << " centre " << a;
        EXPECT_EQ(std::string(d.text), atoms[static_cast<size_t>(a)]) << smiles << " isomer " << i << " at " << a;
      } else {
        std::string found;
        for (const auto& [key, code] : bonds) {
          if (key == std::min(a, partner) * 100000L + std::max(a, partner)) found = code;
        }
        EXPECT_EQ(std::string(d.text), found) << smiles << " isomer " << i << " bond at " << a;
      }
      tuple += d.text;
    }
    tuples.insert(Normal(tuple, symmetric));
  }
  return tuples;
}

TEST(StereoGeometry, DescriptorSetsAgreeWithTheLiterature) {
  for (const Labelled& c : kLabelled) {
    std::set<std::string> expected;
    for (const std::string& t : c.tuples) expected.insert(Normal(t, c.symmetric));
    EXPECT_EQ(BuildAll(c.smiles, c.symmetric), expected) << c.name;
  }
}

TEST(StereoGeometry, RingIsomersAreBuiltExactly) {
  for (const char* smiles : kAlsoBuilt) BuildAll(smiles, false);
}

}  // namespace stereo_geometry_test

namespace stereo_geometry_test {

std::vector<std::string> Labels(STEREOCLASS& stereo) {
  std::vector<std::string> out;
  for (int k = 0; k < stereo.no_of_centers(); ++k) out.emplace_back(stereo.descriptors[k].text);
  return out;
}

TEST(StereoGeometry, Update3DAfterAMinimisationKeepsEveryLabel) {
  for (const char* smiles : {"OC(=O)C(O)C(O)C(O)C(=O)O", "CC=CC=CC"}) {
    ZUGRIFF driver;
    const auto stereo = driver.NewStereo(1);
    Molecule m;
    ASSERT_TRUE(RecordFromSmiles(smiles, m));
    ASSERT_EQ(stereo->init(m), 0);
    ASSERT_EQ(stereo->generate(), 0);
    ASSERT_EQ(stereo->init_geometry(m), 0);
    for (int i = 0; i < stereo->no_of_isomers(); ++i) {
      ASSERT_EQ(stereo->create_coords(i, 0), 0);
      ASSERT_EQ(stereo->cip(i, 0), 0);
      const std::vector<std::string> before = Labels(*stereo);
      // The working copy of the optimisation run: the isomer's points, minimised again by the 3D placement.
      Molecule copy = m;
      ASSERT_NE(copy.init3D(), 0);
      const std::vector<double> xyz = Built(*stereo, m);
      const int heavy = static_cast<int>(copy.atomC());
      for (size_t p = 0; 3 * p < xyz.size(); ++p) {
        const int pi = static_cast<int>(p);
        AtomXYZ& q = pi < heavy ? copy.atom3D(pi) : copy.HFV3D(pi - heavy);
        q.set(static_cast<float>(xyz[3 * p] + 0.05 * (p % 3)), static_cast<float>(xyz[3 * p + 1]),
              static_cast<float>(xyz[3 * p + 2] - 0.05 * (p % 2)));
      }
      ASSERT_EQ(driver.DISPLAY3D(copy, moldriver3d_test::InstalledTables().c_str()), ZUGRIFF::k3DDone);
      EXPECT_EQ(stereo->update3D(copy), 0);
      EXPECT_EQ(stereo->construct_ok(), 1) << smiles << " isomer " << i;
      EXPECT_EQ(Labels(*stereo), before) << smiles << " isomer " << i;
      EXPECT_FLOAT_EQ(static_cast<float>(stereo->coord_x(1)), copy.atom3D(1).x);
      EXPECT_FLOAT_EQ(static_cast<float>(stereo->coord_z(heavy)), copy.HFV3D(0).z);
      // The labels RDKit finds in the minimised points are the kept ones.
      std::vector<std::string> atoms;
      std::vector<std::pair<long, std::string>> bonds;
      ASSERT_TRUE(moldriver3d_test::CipLabelsFromMolfile(copy, moldriver3d_test::Points3D(copy), atoms, bonds));
      for (int k = 0; k < stereo->no_of_centers(); ++k) {
        const int a = stereo->descriptors[k].point;
        if (DoubleBondPartner(m, a) < 0) EXPECT_EQ(before[static_cast<size_t>(k)], atoms[static_cast<size_t>(a)]);
      }
    }
  }
}

TEST(StereoGeometry, CallsOutOfOrderOrRangeAreRefused) {
  ZUGRIFF driver;
  const auto stereo = driver.NewStereo(1);
  Molecule m;
  ASSERT_TRUE(RecordFromSmiles("CCC(C)O", m));
  ASSERT_EQ(stereo->init(m), 0);
  EXPECT_NE(stereo->init_geometry(m), 0);  // before generate
  ASSERT_EQ(stereo->generate(), 0);
  EXPECT_NE(stereo->create_coords(0, 1), 0);  // before init_geometry
  EXPECT_EQ(stereo->construct_ok(), 0);
  EXPECT_NE(stereo->update3D(m), 0);
  ASSERT_EQ(stereo->init_geometry(m), 0);
  EXPECT_EQ(stereo->cip(2, 0), STEREOCLASS::kNoSuchIsomer);
  EXPECT_EQ(stereo->create_coords(-1, 0), STEREOCLASS::kNoSuchIsomer);
  EXPECT_EQ(stereo->state, 0);
  EXPECT_EQ(stereo->coord_x(0), 0.0);
  ASSERT_EQ(stereo->create_coords(1, 0), 0);
  EXPECT_EQ(stereo->state, 1);
  // A molecule of other points is not taken.
  Molecule other;
  ASSERT_TRUE(RecordFromSmiles("CCO", other));
  ASSERT_NE(other.init3D(), 0);
  EXPECT_NE(stereo->update3D(other), 0);
  EXPECT_EQ(stereo->construct_ok(), 1);
}

}  // namespace stereo_geometry_test
