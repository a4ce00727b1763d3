// Shares of a pass: the subtrees below the bonds at one stack height, taken
// in runs of consecutive ones. Searched one after the other, the shares
// return the structures of the whole pass in its order, however the roots
// are divided, and a walk that refuses every root returns nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core_pass.h"
#include "random_passes.h"
#include "support/temp_dir_test.h"

namespace core_test {
namespace {

class GenCoreShares : public testing_support::TempDirTest {};

struct Share {
  int depth = 0;
  int64_t from = 1;
  int64_t to = INT64_MAX;
};

struct SharesOutcome {
  std::vector<Structure> structures;
  int64_t roots = 0;
};

SharesOutcome RunShare(const std::vector<AtomState>& states, const PassOptions& options, const Share& share) {
  CorePass pass;
  SharesOutcome r;
  EXPECT_TRUE(pass.SetUp(states, options));
  pass.core.options.subtreeDepth = share.depth;
  pass.core.options.subtreeFrom = share.from;
  pass.core.options.subtreeTo = share.to;
  r.structures = pass.RunAll();
  EXPECT_TRUE(pass.core.ok);
  // A share ends with the partial structure back at the start of the pass.
  EXPECT_EQ(pass.partial.bondCount, 0);
  r.roots = pass.core.SubtreesMet();
  return r;
}

TEST_F(GenCoreShares, SharesReadInOrderAreTheWholePass) {
  int shared = 0;
  for (const RandomPass& random : MakeRandomPasses(20261220, 120)) {
    const int n = static_cast<int>(random.states.size());
    if (n < 4) continue;
    for (const bool interim : {false, true}) {
      PassOptions options;
      options.maxBond = random.maxBond;
      options.connectedOnly = true;
      options.interimReturns = interim;
      const SharesOutcome whole = RunShare(random.states, options, Share{});
      // Complete connected structures hold n - 1 bonds at least.
      for (int depth = 1; depth <= std::min(3, n - 2); ++depth) {
        SCOPED_TRACE(random.Describe() + " depth " + std::to_string(depth) + (interim ? " interim" : ""));
        const SharesOutcome none = RunShare(random.states, options, Share{depth, INT64_MAX, INT64_MAX});
        EXPECT_TRUE(none.structures.empty());
        const int64_t roots = none.roots;
        for (const int64_t parts : {int64_t{1}, int64_t{2}, int64_t{3}, roots}) {
          if (parts < 1 || parts > roots) continue;
          std::vector<Structure> joined;
          for (int64_t u = 0; u < parts; ++u) {
            const Share share{depth, 1 + u * roots / parts, 1 + (u + 1) * roots / parts};
            const SharesOutcome part = RunShare(random.states, options, share);
            joined.insert(joined.end(), part.structures.begin(), part.structures.end());
          }
          ASSERT_EQ(joined, whole.structures) << parts << " shares of " << roots << " roots";
        }
        if (roots >= 4 && !whole.structures.empty()) ++shared;
      }
    }
  }
  // The table holds passes with many roots and structures below them.
  EXPECT_GT(shared, 40);
}

}  // namespace
}  // namespace core_test
