// The placement against known chemistry: bond lengths and angles of small
// molecules, and no clashes in the real structures of the shared EI index.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "moldriver/driver_records.h"
#include "moldriver/zugriff.h"
#include "placement_fixtures.h"
#include "rdkit_oracle.h"
#include "support/shared_data.h"

namespace {

using moldriver_test::AtomSpec;
using moldriver_test::BondSpec;
using moldriver_test::Record;
using moldriver3d_test::AttachedIndex;
using moldriver3d_test::Distance;
using moldriver3d_test::Points3D;

struct Length {
  int a;          // heavy atom
  int b;          // heavy atom, or -1 for a's first hydrogen
  double expect;  // Angstrom
};

// One molecule with its expected geometry. An atom is given as symbol, valence and hydrogen count,
// a bond as two heavy atom indices and an order. The numbers have to agree: an ethane carbon,
// {"C", 4, 3}, has 3 hydrogens and one single bond, which makes 4.
struct Case {
  const char* name;
  std::vector<AtomSpec> atoms;
  std::vector<BondSpec> bonds;
  std::vector<Length> lengths;
  std::vector<int> sp3;  // heavy atoms whose every angle is tetrahedral
};

// Mean lengths of organic structures (Allen et al. 1987): C-C 1.53, C=C 1.34, C#C 1.20, C-H 1.09, C-O 1.43, C=O 1.21.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"ethane", {{"C", 4, 3}, {"C", 4, 3}}, {{0, 1, 1}}, {{0, 1, 1.53}, {0, -1, 1.09}, {1, -1, 1.09}}, {0, 1}},
      {"ethene", {{"C", 4, 2}, {"C", 4, 2}}, {{0, 1, 2}}, {{0, 1, 1.34}, {0, -1, 1.09}}, {}},
      {"ethyne", {{"C", 4, 1}, {"C", 4, 1}}, {{0, 1, 3}}, {{0, 1, 1.20}, {0, -1, 1.09}}, {}},
      {"methanol", {{"C", 4, 3}, {"O", 2, 1}}, {{0, 1, 1}}, {{0, 1, 1.43}, {0, -1, 1.09}}, {0}},
      {"formaldehyde", {{"C", 4, 2}, {"O", 2, 0}}, {{0, 1, 2}}, {{0, 1, 1.21}, {0, -1, 1.09}}, {}},
  };
  return cases;
}

// The parameter is an index into Cases(), which also supplies the test's name suffix.
class KnownGeometry : public ::testing::TestWithParam<size_t> {};

TEST_P(KnownGeometry, BondLengthsAndTetrahedralAngles) {
  const Case& c = Cases()[GetParam()];
  Molecule m = Record(c.atoms, c.bonds, c.name);
  ZUGRIFF driver;
  // Stops here unless the placement is done, so that no coordinates of a failed run are measured.
  ASSERT_EQ(driver.DISPLAY3D(m, moldriver3d_test::InstalledTables().c_str()), ZUGRIFF::k3DDone) << c.name;
  const std::vector<double> xyz = Points3D(m);
  for (const Length& l : c.lengths) {
    // Turns the -1 of a Length into a point index; for ethane's {1, -1, 1.09} that is point 5.
    const int b = l.b >= 0 ? l.b : AttachedIndex(m, l.a, 0);
    EXPECT_NEAR(Distance(xyz, l.a, b), l.expect, 0.05) << c.name << " " << l.a << "-" << b;
  }
  for (int centre : c.sp3) {
    std::vector<int> ends;
    for (const auto& bond : c.bonds) {
      // A bond may name the centre at either end, so both are looked at.
      if (bond.a == centre) ends.push_back(bond.b);
      if (bond.b == centre) ends.push_back(bond.a);
    }
    for (int k = 0; k < m.atom(centre).h; ++k) ends.push_back(AttachedIndex(m, centre, k));
    // A tetrahedral centre has four neighbours, hence six angles below. Methanol's carbon has its
    // oxygen and three hydrogens.
    ASSERT_EQ(ends.size(), 4u);
    for (size_t x = 0; x < ends.size(); ++x) {
      for (size_t y = x + 1; y < ends.size(); ++y) {
        EXPECT_NEAR(moldriver3d_test::Angle(xyz, ends[x], centre, ends[y]), 109.5, 5.0) << c.name;
      }
    }
  }
}

// Range leaves out its end, so the indices are 0 to 4, one for each entry of Cases(). A case added
// there runs only once this bound is raised too.
INSTANTIATE_TEST_SUITE_P(SmallMolecules, KnownGeometry, ::testing::Range<size_t>(0, 5),
                         [](const ::testing::TestParamInfo<size_t>& info) { return std::string(Cases()[info.param].name); });

// Returns the seventh tab-separated column of each row after the header line. Rows with fewer
// columns are left out, and a file that cannot be opened gives an empty list.
std::vector<std::string> IndexSmiles() {
  std::ifstream in(KARVEN_SHARED_DATA "/ei-spectra/index.tsv");
  std::vector<std::string> out;
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::istringstream row(line);
    for (std::string f; std::getline(row, f, '\t');) fields.push_back(f);
    if (fields.size() > 6) out.push_back(fields[6]);
  }
  return out;
}

// The real structures in eight shards, so that CTest runs them side by side.
class IndexStructures : public ::testing::TestWithParam<int> {};

TEST_P(IndexStructures, NoTwoUnbondedHeavyAtomsCloserThanTwoAngstrom) {
  const std::vector<std::string> all = IndexSmiles();
  // Has to come before the count check, which an empty list would fail.
  if (all.empty()) KARVEN_SKIP_WITHOUT_SHARED_DATA("no shared EI index");
  ASSERT_EQ(all.size(), 136u);
  ZUGRIFF driver;
  // Shard 3 takes structures 3, 11, 19 and so on up to 131; with 136 structures every shard gets
  // 17. The step must equal the number of shards instantiated below, or structures are missed or
  // repeated.
  for (size_t s = static_cast<size_t>(GetParam()); s < all.size(); s += 8) {
    Molecule m;
    ASSERT_TRUE(moldriver3d_test::RecordFromSmiles(all[s], m)) << all[s];
    ASSERT_EQ(driver.DISPLAY3D(m, moldriver3d_test::InstalledTables().c_str()), ZUGRIFF::k3DDone) << all[s];
    const std::vector<double> xyz = Points3D(m);
    const int heavy = static_cast<int>(m.atomC());
    for (int a = 0; a < heavy; ++a) {
      for (int b = a + 1; b < heavy; ++b) {
        // Only directly bonded pairs are exempt. Atoms two bonds apart are still checked, and pass
        // at normal geometry: two 1.53 bonds at 109.5 degrees put their ends about 2.5 apart.
        if (m.Ctab(a, b).order != 0) continue;
        EXPECT_GE(Distance(xyz, a, b), 2.0) << all[s] << " atoms " << a << " and " << b;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(SharedIndex, IndexStructures, ::testing::Range(0, 8));

}  // namespace
