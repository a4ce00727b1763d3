// Shares of a pass: the subtrees below the bonds at one stack height, taken
// in runs of consecutive ones. Searched one after the other, the shares
// return the structures of the whole pass in its order, however the roots
// are divided, and a walk that refuses every root returns nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <iterator>
#include <list>
#include <random>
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

// A part of one root's subtree: what follows the subtree of the bonds
// `after` below the root, up to the end of the subtree of the bonds up to
// height `end`.
struct SubtreePart {
  std::vector<GEN_CORE_BOND> after;
  int end = 0;
  std::vector<Structure> structures;
};

struct SplitRoot {
  std::vector<Structure> structures;  // of the parts, in their order
  int splits = 0;
  int emptyParts = 0;
};

// Searches root `root` of the pass in parts, as workers do for others that
// wait: at random interim points a part hands what follows the subtree of
// its bond at the height below the subtree it ends with to a new part,
// which is read right after it (before the parts it split off earlier,
// which hold later bonds), and ends with that subtree.
SplitRoot RootInParts(const std::vector<AtomState>& states, const PassOptions& options, int depth, int64_t root,
                      std::mt19937& random) {
  SplitRoot r;
  std::list<SubtreePart> parts(1);
  std::deque<std::list<SubtreePart>::iterator> waiting{parts.begin()};
  std::bernoulli_distribution split(0.4);
  while (!waiting.empty()) {
    const auto part = waiting.front();
    waiting.pop_front();
    CorePass pass;
    EXPECT_TRUE(pass.SetUp(states, options));
    GEN_CORE& core = pass.core;
    EXPECT_TRUE(core.WillFilterCanonical());
    core.options.subtreeDepth = depth;
    core.options.subtreeFrom = root;
    core.options.subtreeTo = root + 1;
    core.options.resumeAfter = part->after;
    core.options.resumeEnd = part->end;
    while (core.Next()) {
      if (!pass.interimFlag) {
        part->structures.push_back(pass.FromMolecule());
        continue;
      }
      if (core.Resuming() || !split(random)) continue;
      const int end = std::max(core.SubtreeEnd(), depth);
      const int height = end + 1;
      if (height > core.StackHeight()) continue;
      SubtreePart later;
      for (int h = depth + 1; h <= height; ++h) later.after.push_back(core.StackBond(h));
      later.end = end;
      waiting.push_back(parts.insert(std::next(part), std::move(later)));
      core.EndWithSubtree(height);
      EXPECT_EQ(core.SubtreeEnd(), height);
      ++r.splits;
    }
    EXPECT_TRUE(core.ok);
    EXPECT_FALSE(core.Resuming());
    EXPECT_EQ(pass.partial.bondCount, 0);
  }
  for (const SubtreePart& p : parts) {
    if (p.structures.empty()) ++r.emptyParts;
    r.structures.insert(r.structures.end(), p.structures.begin(), p.structures.end());
  }
  return r;
}

// Every root's subtree split into parts, again and again, wherever the
// search stands: the parts read in order are the whole pass, in orderly
// generation and in canonical labelling with a store of partial structures
// below the roots (whose store sees less in a part than in the pass).
TEST_F(GenCoreShares, SubtreesSplitWhereTheSearchStandsAreTheWholePass) {
  std::mt19937 random(20261219);
  int splits = 0;
  int emptyParts = 0;
  int deepSplits = 0;
  for (const RandomPass& random_pass : MakeRandomPasses(20261221, 80)) {
    const int n = static_cast<int>(random_pass.states.size());
    if (n < 5) continue;
    int bonds = 0;
    for (const AtomState& a : random_pass.states) bonds += a.capacity;
    bonds /= 2;
    for (const int method : {1, 2}) {
      for (int depth = 1; depth <= std::min(2, n - 3); ++depth) {
        PassOptions options;
        options.maxBond = random_pass.maxBond;
        options.connectedOnly = true;
        options.interimReturns = true;
        options.method = method;
        // Canonical labelling shares a pass only where the canonicity test
        // filters it (number order, one structure per class).
        options.canonicalOnly = true;
        if (method == 2)
          for (int p = depth + 1; p <= bonds; p += 2) options.checkPositions.push_back(p);
        SCOPED_TRACE(random_pass.Describe() + " method " + std::to_string(method) + " depth " +
                     std::to_string(depth));
        const SharesOutcome whole = RunShare(random_pass.states, options, Share{});
        const int64_t roots = RunShare(random_pass.states, options, Share{depth, INT64_MAX, INT64_MAX}).roots;
        std::vector<Structure> joined;
        for (int64_t root = 1; root <= roots; ++root) {
          const SplitRoot split = RootInParts(random_pass.states, options, depth, root, random);
          joined.insert(joined.end(), split.structures.begin(), split.structures.end());
          splits += split.splits;
          emptyParts += split.emptyParts;
          if (split.splits > 2) ++deepSplits;
        }
        ASSERT_EQ(joined, whole.structures) << roots << " roots";
      }
    }
  }
  // The table splits often, parts within parts among them, and some parts
  // hold nothing (the bond they follow was the last at its height).
  EXPECT_GT(splits, 200);
  EXPECT_GT(deepSplits, 20);
  EXPECT_GT(emptyParts, 0);
}

// A part whose path the search never meets searched nothing of its own: the
// pass fails instead of ending as if it were complete.
TEST_F(GenCoreShares, APathThatIsNeverMetFailsThePass) {
  PassOptions options;
  options.connectedOnly = true;
  CorePass pass;
  ASSERT_TRUE(pass.SetUp(EqualAtoms(6, 2), options));
  pass.core.options.subtreeDepth = 1;
  pass.core.options.subtreeFrom = 1;
  pass.core.options.subtreeTo = 2;
  // No bond joins an atom to itself.
  pass.core.options.resumeAfter = {GEN_CORE_BOND{2, 2, 1}};
  EXPECT_TRUE(pass.RunAll().empty());
  EXPECT_FALSE(pass.core.ok);
}

}  // namespace
}  // namespace core_test
