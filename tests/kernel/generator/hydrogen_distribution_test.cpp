// Hydrogen distributions by name through whole runs, for names of several
// atom types.
#include <gtest/gtest.h>

#include <array>

#include "kernel/generator/run_support.h"
#include "support/temp_dir_test.h"

namespace {

using run_support::Record;
using run_support::RunJob;

int NameIndex(const INPUTFILE40& r, const char* name) {
  for (int i = 1; i <= r.atomnamen.x1_used; ++i)
    if (r.atomnamen(KPOS, i) == name) return i;
  return 0;
}

// C2H6S2 with sulfur of valence 2 or 6.
std::unique_ptr<INPUTFILE40> TwoSulfurTypes() {
  auto r = Record("C2H6S2");
  const int s = NameIndex(*r, "S");
  EXPECT_GT(s, 0);
  ATOMTYP six = r->atomtypen(KPOS, s, 1);
  r->atomtypen(KPOS, s, 1).valence = 2;
  six.valence = 6;
  r->atomtypen.ReAlloc(KPOS, s, 2);
  r->atomtypen.X2Used(KPOS, s) = 2;
  r->atomtypen(KPOS, s, 2) = six;
  for (VEK_2D<int16_t>* v : {&r->atomtyp_min, &r->atomtyp_max}) {
    v->ReAlloc(KPOS, s, 2);
    v->X2Used(KPOS, s) = 2;
  }
  r->atomtyp_min(KPOS, s, 1) = r->atomtyp_min(KPOS, s, 2) = 0;
  r->atomtyp_max(KPOS, s, 1) = r->atomtyp_max(KPOS, s, 2) = 2;
  return r;
}

// "k sulfur atoms carry no hydrogen".
void SulfurWithoutHydrogen(INPUTFILE40& r, int k) {
  const int n = r.atomnamen.x1_used;
  const int s = NameIndex(r, "S");
  r.with_h_distribution_names = true;
  for (VEK_2D<int16_t>* v : {&r.name_H, &r.name_H_min, &r.name_H_max}) {
    v->ReAlloc(KPOS, n);
    v->X1Used() = n;
    for (int i = 1; i <= n; ++i) {
      v->ReAlloc(KPOS, i, 1);
      v->X2Used(KPOS, i) = i == s ? 1 : 0;
    }
  }
  r.name_H(KPOS, s, 1) = 0;
  r.name_H_min(KPOS, s, 1) = static_cast<int16_t>(k);
  r.name_H_max(KPOS, s, 1) = static_cast<int16_t>(k);
}

class HydrogenDistributionTest : public testing_support::TempDirTest {};

TEST_F(HydrogenDistributionTest, ZeroHydrogenEntryHoldsForANameOfSeveralTypes) {
  // The oracle: the unrestricted run, sorted by the sulfur atoms without hydrogen.
  std::array<int, 3> by_bare_sulfur{};
  const run_support::RunResult all = RunJob(*TwoSulfurTypes(), [&](GEN_DRIVER& d) {
    const MOLECULE& m = d.core.molecule;
    int bare = 0;
    for (int a = 1; a <= m.HeavyAtoms(); ++a)
      if (m.atom_names(KPOS, a) == "S" && m.hanz(KPOS, a) == 0) ++bare;
    ++by_bare_sulfur[static_cast<std::size_t>(bare)];
  });
  ASSERT_TRUE(all.ok);
  EXPECT_EQ(all.accepted, by_bare_sulfur[0] + by_bare_sulfur[1] + by_bare_sulfur[2]);
  // With every hydrogen on the carbons only dimethyl disulfide is left.
  EXPECT_EQ(by_bare_sulfur[2], 1);
  for (int k = 0; k <= 2; ++k) {
    auto record = TwoSulfurTypes();
    SulfurWithoutHydrogen(*record, k);
    const run_support::RunResult r = RunJob(*record);
    EXPECT_TRUE(r.init) << k << WrnFile();
    EXPECT_EQ(r.accepted, by_bare_sulfur[static_cast<std::size_t>(k)]) << k;
  }
  // One sulfur type: the entry has always held.
  auto single = Record("C2H6S2");
  SulfurWithoutHydrogen(*single, 2);
  EXPECT_EQ(RunJob(*single).accepted, 1);
}

}  // namespace
