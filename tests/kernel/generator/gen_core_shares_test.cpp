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
  // The search could place no other bond at any height the part covers.
  bool nothingFollows = false;
  std::vector<Structure> structures;
};

struct SplitRoot {
  std::vector<Structure> structures;  // of the parts, in their order
  int splits = 0;
  int emptyParts = 0;
  int foreseenEmpty = 0;
  int resumedPast = 0;
};

// Searches root `root` of the pass in parts, as workers do for others that
// wait: at random interim points a part keeps the subtree of the bond it
// stands on at a random height below the subtree it ends with, and hands
// what follows that subtree to a new part, which is read right after it
// (before the parts it split off earlier, which hold later bonds).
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
    // Interim points at every tenth bond placed, none for time: the same
    // splits on every machine.
    core.options.interimSlice_s = 1e9;
    while (core.Next()) {
      if (!pass.interimFlag) {
        part->structures.push_back(pass.FromMolecule());
        continue;
      }
      if (core.Resuming() || !split(random)) continue;
      const int end = std::max(core.SubtreeEnd(), depth);
      if (end + 1 > core.StackHeight()) continue;
      // Often the newest bond: a search stands there also where nothing
      // lies below it (the next step drops it).
      const int height = split(random) ? core.StackHeight()
                                       : std::uniform_int_distribution<int>(end + 1, core.StackHeight())(random);
      SubtreePart later;
      for (int h = depth + 1; h <= height; ++h) later.after.push_back(core.StackBond(h));
      later.end = end;
      later.nothingFollows = true;
      for (int h = end + 1; h <= height; ++h)
        if (core.MayBranchAt(h)) later.nothingFollows = false;
      waiting.push_back(parts.insert(std::next(part), std::move(later)));
      core.EndWithSubtree(height);
      EXPECT_EQ(core.SubtreeEnd(), height);
      ++r.splits;
    }
    EXPECT_TRUE(core.ok);
    EXPECT_FALSE(core.Resuming());
    EXPECT_EQ(pass.partial.bondCount, 0);
    if (core.ResumedPastPath()) ++r.resumedPast;
  }
  for (const SubtreePart& p : parts) {
    if (p.structures.empty()) ++r.emptyParts;
    if (p.nothingFollows) {
      ++r.foreseenEmpty;
      EXPECT_TRUE(p.structures.empty()) << "a part after bonds that allow no other holds structures";
    }
    r.structures.insert(r.structures.end(), p.structures.begin(), p.structures.end());
  }
  return r;
}

// Every root's subtree split into parts, again and again, wherever the
// search stands and at any height of its stack: the parts read in order are
// the whole pass, in orderly
// generation and in canonical labelling with a store of partial structures
// below the roots (whose store sees less in a part than in the pass).
TEST_F(GenCoreShares, SubtreesSplitWhereTheSearchStandsAreTheWholePass) {
  std::mt19937 random(20261219);
  int splits = 0;
  int emptyParts = 0;
  int foreseenEmpty = 0;
  int resumedPast = 0;
  int deepSplits = 0;
  std::vector<RandomPass> passes = MakeRandomPasses(20261221, 80);
  // Larger ones, whose searches come back from failed canonicity tests deep
  // below their roots.
  passes.push_back(RandomPass{EqualAtoms(8, 3), 2});
  passes.push_back(RandomPass{EqualAtoms(8, 4), 3});
  for (const RandomPass& random_pass : passes) {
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
          foreseenEmpty += split.foreseenEmpty;
          resumedPast += split.resumedPast;
          if (split.splits > 2) ++deepSplits;
        }
        ASSERT_EQ(joined, whole.structures) << roots << " roots";
      }
    }
  }
  // The table splits often, parts within parts among them, and some parts
  // hold nothing, some of them after bonds known to allow no other; some
  // givers stood below bonds their takers drop.
  EXPECT_GT(resumedPast, 0);
  EXPECT_GT(splits, 200);
  EXPECT_GT(deepSplits, 20);
  EXPECT_GT(emptyParts, foreseenEmpty);
  EXPECT_GT(foreseenEmpty, 0);
}

// A path stands for its place in the search's order, met or not: a bond
// before every candidate of its height leaves the part the whole root, one
// after every candidate leaves it nothing, and the pass ends normally.
TEST_F(GenCoreShares, PathsStandForTheirPlaceInTheSearchOrder) {
  PassOptions options;
  options.maxBond = 2;
  options.connectedOnly = true;
  const std::vector<AtomState> states = EqualAtoms(6, 3);
  const int64_t roots = RunShare(states, options, Share{2, INT64_MAX, INT64_MAX}).roots;
  ASSERT_GE(roots, 2);
  int nonEmptyRoots = 0;
  for (int64_t root = 1; root <= roots; ++root) {
    SCOPED_TRACE("root " + std::to_string(root));
    const std::vector<Structure> whole = RunShare(states, options, Share{2, root, root + 1}).structures;
    if (!whole.empty()) ++nonEmptyRoots;
    for (const bool before : {true, false}) {
      CorePass pass;
      ASSERT_TRUE(pass.SetUp(states, options));
      pass.core.options.subtreeDepth = 2;
      pass.core.options.subtreeFrom = root;
      pass.core.options.subtreeTo = root + 1;
      // Atom 0 comes before every atom, atom 7 after the six.
      pass.core.options.resumeAfter = {before ? GEN_CORE_BOND{0, 0, 1} : GEN_CORE_BOND{7, 8, 1}};
      const std::vector<Structure> part = pass.RunAll();
      EXPECT_TRUE(pass.core.ok);
      EXPECT_FALSE(pass.core.Resuming());
      EXPECT_EQ(pass.partial.bondCount, 0);
      if (before) {
        EXPECT_EQ(part, whole);
        EXPECT_EQ(pass.core.ResumedPastPath(), !whole.empty());
      } else {
        EXPECT_TRUE(part.empty());
      }
    }
  }
  EXPECT_GT(nonEmptyRoots, 1);
}

}  // namespace
}  // namespace core_test
