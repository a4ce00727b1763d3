// Twin automorphisms of the canonicity test: an exchange of two atoms whose
// rows agree but in their own columns, made away from the identity, is
// taken for the automorphism it is without walking the rows after it. It
// changes how far a test walks, never its verdict, its backtrack pair or
// the automorphisms it keeps: the structures, their order and the counts
// of the search stay those of the test that walks.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "brute_force.h"
#include "core_pass.h"
#include "random_passes.h"
#include "support/temp_dir_test.h"

namespace core_test {
namespace {

class GenCoreTwinAutomorphisms : public testing_support::TempDirTest {};

// Whether two atoms of equal state bond alike to every other atom: then
// exchanging them keeps the structure. Decided on the matrix alone.
bool HasTwins(const Structure& s, const std::vector<int>& cls) {
  for (int p = 1; p <= s.n; ++p) {
    for (int q = p + 1; q <= s.n; ++q) {
      if (cls[static_cast<std::size_t>(p - 1)] != cls[static_cast<std::size_t>(q - 1)]) continue;
      bool same = true;
      for (int k = 1; k <= s.n && same; ++k) same = k == p || k == q || s(p, k) == s(q, k);
      if (same) return true;
    }
  }
  return false;
}

// The automorphisms a test kept, each with the first position it moves.
std::vector<std::vector<int>> KeptAutomorphisms(GEN_CORE& core) {
  std::vector<std::vector<int>> kept;
  for (int row = 1; row <= core.foundAutomorphisms.X1Used(); ++row) {
    std::vector<int> a{core.firstMoved(KPOS, row)};
    for (int p = 1; p <= core.atomCount; ++p) a.push_back(core.foundAutomorphisms(KPOS, row, p));
    kept.push_back(a);
  }
  return kept;
}

// Whole passes with the rule and without, in every setting that runs the
// test: the same structures in the same order and the same counts.
TEST_F(GenCoreTwinAutomorphisms, SameStructuresAndCountsInEverySetting) {
  struct Variant {
    const char* name;
    int method;
    bool connectedOnly;
    bool slices;  // interim returns, every test paused at nearly every row
    bool reuse;
    bool collect;
    int earlyTestOrders;
  };
  const int early = GEN_CORE_OPTIONS{}.earlyTestOrders;
  const Variant variants[] = {
      {"orderly, connected", 1, true, false, true, false, early},
      {"orderly, every multigraph", 1, false, false, true, false, early},
      {"orderly, connected, time slices", 1, true, true, true, false, early},
      {"orderly, connected, no entries taken up", 1, true, false, false, false, early},
      {"orderly, connected, groups collected", 1, true, false, true, true, early},
      {"orderly, connected, every partial test", 1, true, false, true, false, 0},
      {"canonical labelling in number order, connected", 2, true, false, true, false, early},
  };
  int64_t tests = 0;
  for (const RandomPass& random : MakeRandomPasses(20261230, 200)) {
    for (const Variant& v : variants) {
      SCOPED_TRACE(random.Describe() + " " + v.name);
      const auto run = [&](bool twins) {
        CorePass pass;
        PassOptions options;
        options.maxBond = random.maxBond;
        options.method = v.method;
        options.connectedOnly = v.connectedOnly;
        options.interimReturns = v.slices;
        options.collectAutomorphisms = v.collect;
        options.earlyTestOrders = v.earlyTestOrders;
        options.twinAutomorphisms = twins;
        EXPECT_TRUE(pass.SetUp(random.states, options));
        pass.core.options.reuseEntries = v.reuse;
        if (v.slices) {
          pass.core.options.interimSlice_s = 0.0;
          pass.core.options.sliceCheckEvery = 1;
        }
        PassOutcome r;
        r.structures = pass.RunAll();
        EXPECT_TRUE(pass.core.ok);
        r.counts = pass.core.statistics;
        // Fewer rows walked, fewer pauses.
        r.counts.timedReturns = 0;
        return r;
      };
      const PassOutcome with = run(true);
      const PassOutcome without = run(false);
      ASSERT_EQ(with.structures, without.structures);
      EXPECT_EQ(with.counts, without.counts);
      tests += with.counts.canonicityTests;
    }
  }
  EXPECT_GT(tests, 20000);
}

// The test of every complete structure the class rule lets through, with
// the rule and without: the verdict brute force gives, the same backtrack
// pair on a failure, the same automorphisms kept and the group brute force
// counts. The table holds many structures with twins.
TEST_F(GenCoreTwinAutomorphisms, TestsOfBuiltStructuresAgreeWithAndWithoutAndWithBruteForce) {
  int64_t twinned = 0;
  int64_t accepted = 0;
  for (const RandomPass& random : MakeRandomPasses(20261231, 300)) {
    SCOPED_TRACE(random.Describe());
    const std::vector<int> cls = StateClasses(random.states);
    CorePass pass;
    PassOptions options;
    options.maxBond = random.maxBond;
    options.skipCanonicity = true;
    options.collectAutomorphisms = true;
    ASSERT_TRUE(pass.SetUp(random.states, options));
    GEN_CORE& core = pass.core;
    while (pass.NextStructure()) {
      const Structure s = pass.Current();
      core.options.twinAutomorphisms = false;
      const bool walked = core.IsCanonical(true);
      const int16_t first = core.backtrackFirst;
      const int16_t second = core.backtrackSecond;
      const std::vector<std::vector<int>> walkedKept = KeptAutomorphisms(core);
      core.options.twinAutomorphisms = true;
      const bool canonical = core.IsCanonical(true);
      ASSERT_EQ(canonical, walked) << Describe(s);
      ASSERT_EQ(canonical, IsUpperMaximal(s, cls)) << Describe(s);
      if (!canonical) {
        EXPECT_EQ(core.backtrackFirst, first) << Describe(s);
        EXPECT_EQ(core.backtrackSecond, second) << Describe(s);
        continue;
      }
      EXPECT_EQ(KeptAutomorphisms(core), walkedKept) << Describe(s);
      ASSERT_TRUE(core.automorphisms.Ordnung(KPOS) == static_cast<int>(AutomorphismCount(s, cls))) << Describe(s);
      ++accepted;
      twinned += HasTwins(s, cls) ? 1 : 0;
    }
    // The search goes on with the flag as it found it.
    core.options.twinAutomorphisms = true;
  }
  EXPECT_GT(accepted, 1000);
  EXPECT_GT(twinned, 300);
}

// Three carbons and eight fluorines with single bonds: only the chain
// C-C-C carries them all. The two end carbons are twins, and so are the
// fluorines on each carbon: the group has 2 * 3! * 3! * 2! = 144 elements,
// which brute force confirms.
TEST_F(GenCoreTwinAutomorphisms, PerfluoropropaneHasTheGroupOfItsTwins) {
  std::vector<AtomState> states = EqualAtoms(3, 4);
  for (int f = 0; f < 8; ++f) states.push_back(AtomState{"F", 0, false, 1, 0});
  for (bool twins : {false, true}) {
    SCOPED_TRACE(twins ? "with the rule" : "without");
    CorePass pass;
    PassOptions options;
    options.maxBond = 1;
    options.connectedOnly = true;
    options.collectAutomorphisms = true;
    options.twinAutomorphisms = twins;
    ASSERT_TRUE(pass.SetUp(states, options));
    ASSERT_TRUE(pass.NextStructure());
    const Structure s = pass.Current();
    EXPECT_EQ(AutomorphismCount(s, StateClasses(states)), 144);
    EXPECT_TRUE(pass.core.automorphisms.Ordnung(KPOS) == 144) << Describe(s);
    EXPECT_FALSE(pass.NextStructure());
  }
}

}  // namespace
}  // namespace core_test
