// Orderly generation against brute force on seeded random passes.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "brute_force.h"
#include "core_pass.h"
#include "kernel/symmetry/can_hash.h"
#include "random_passes.h"
#include "support/temp_dir_test.h"

namespace core_test {
namespace {

constexpr uint32_t kPropertySeed = 20261216;
constexpr int kPropertyPasses = 600;

using Form = std::vector<uint8_t>;

class GenCoreProperty : public testing_support::TempDirTest {};

bool RespectsPass(const Structure& s, const RandomPass& pass) {
  for (int i = 1; i <= s.n; ++i) {
    int sum = 0;
    for (int j = 1; j <= s.n; ++j) {
      if (s(i, j) != s(j, i) || s(i, j) > pass.maxBond || (i == j && s(i, j) != 0)) return false;
      sum += s(i, j);
    }
    if (sum != pass.states[static_cast<std::size_t>(i - 1)].capacity) return false;
  }
  return true;
}

// Every isomorphism class of the pass exactly once, connected or not.
TEST_F(GenCoreProperty, OrderlyOutputsAreTheIsomorphismClasses) {
  int withStructures = 0;
  for (const RandomPass& pass : MakeRandomPasses(kPropertySeed, kPropertyPasses)) {
    SCOPED_TRACE(pass.Describe());
    const std::vector<int> cls = StateClasses(pass.states);
    // Each class has exactly one numbering whose upper triangle is largest.
    std::set<Form> expectedAll;
    std::set<Form> expectedConnected;
    std::size_t representatives = 0;
    for (const Structure& s : AllLabelledStructures(pass.states, pass.maxBond)) {
      if (!IsUpperMaximal(s, cls)) continue;
      ++representatives;
      const Form f = CanonicalForm(s, cls);
      expectedAll.insert(f);
      if (IsConnected(s)) expectedConnected.insert(f);
    }
    ASSERT_EQ(representatives, expectedAll.size());

    CorePass core;
    PassOptions options;
    options.maxBond = pass.maxBond;
    // The partial structure tested at every saturated atom: the most that
    // test may drop.
    options.earlyTestOrders = 0;
    ASSERT_TRUE(core.SetUp(pass.states, options));
    std::map<Form, std::string> seen;
    std::set<Form> connected;
    CANHASH store;
    store.Init(64);
    while (core.NextStructure()) {
      // The kernel's own canonical forms see no output twice either.
      ASSERT_TRUE(store.InsertIfNew(&core.core.molecule, false));
      const Structure s = core.FromMolecule();
      ASSERT_EQ(s, core.Current());
      ASSERT_TRUE(RespectsPass(s, pass)) << Describe(s);
      const Form f = CanonicalForm(s, cls);
      const auto [it, fresh] = seen.emplace(f, Describe(s));
      ASSERT_TRUE(fresh) << Describe(s) << " is isomorphic to " << it->second;
      if (IsConnected(s)) connected.insert(f);
    }
    EXPECT_EQ(connected, expectedConnected);
    EXPECT_EQ(seen.size(), expectedAll.size());
    withStructures += expectedConnected.empty() ? 0 : 1;
  }
  // The passes are not mostly empty.
  EXPECT_GT(withStructures, kPropertyPasses / 2);
}

// The canonicity test on every complete structure the class rule lets
// through, and the group it collects for those it accepts.
TEST_F(GenCoreProperty, CanonicityTestAndGroupsAgreeWithBruteForce) {
  long tested = 0;
  long accepted = 0;
  long symmetric = 0;
  for (const RandomPass& pass : MakeRandomPasses(kPropertySeed, kPropertyPasses)) {
    SCOPED_TRACE(pass.Describe());
    const std::vector<int> cls = StateClasses(pass.states);
    CorePass core;
    PassOptions options;
    options.maxBond = pass.maxBond;
    options.skipCanonicity = true;
    options.collectAutomorphisms = true;
    ASSERT_TRUE(core.SetUp(pass.states, options));
    while (core.NextStructure()) {
      const Structure s = core.Current();
      const bool canonical = core.core.IsCanonical();
      const int16_t backtrackFirst = core.core.backtrackFirst;
      const int16_t backtrackSecond = core.core.backtrackSecond;
      ++tested;
      ASSERT_EQ(canonical, IsUpperMaximal(s, cls)) << Describe(s);
      const long order = canonical ? AutomorphismCount(s, cls) : 0;
      if (canonical) {
        ASSERT_TRUE(core.core.automorphisms.Ordnung(KPOS) == static_cast<int>(order)) << Describe(s) << " order " << order;
      }
      // The class rule built it: the test that skips the identity walk and
      // compares rows from their first differing column answers the same,
      // finds the same group and, on a failure, the same backtrack pair
      // (the search drops the same bonds).
      ASSERT_EQ(core.core.IsCanonical(true), canonical) << Describe(s);
      if (!canonical) {
        ASSERT_EQ(core.core.backtrackFirst, backtrackFirst) << Describe(s);
        ASSERT_EQ(core.core.backtrackSecond, backtrackSecond) << Describe(s);
        continue;
      }
      ++accepted;
      symmetric += order > 1 ? 1 : 0;
      ASSERT_TRUE(core.core.automorphisms.Ordnung(KPOS) == static_cast<int>(order)) << Describe(s) << " order " << order;
    }
  }
  EXPECT_GT(tested, accepted);
  EXPECT_GT(symmetric, 100);
}

}  // namespace
}  // namespace core_test
