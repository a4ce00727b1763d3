// Counting in place of returning: a core that counts its complete connected
// structures takes the same search as one that returns them, counts exactly
// the connected ones it would return, and hands the count back whenever it
// reaches the caller's limit, so that a caller stopping at a limit stops at
// the same structure.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core_pass.h"
#include "random_passes.h"
#include "support/temp_dir_test.h"

namespace core_test {
namespace {

class GenCoreCounting : public testing_support::TempDirTest {};

struct Returned {
  int64_t connected = 0;
  GEN_CORE_STATISTICS counts;
};

Returned ReturnAll(const std::vector<AtomState>& states, const PassOptions& options) {
  CorePass pass;
  Returned r;
  EXPECT_TRUE(pass.SetUp(states, options));
  while (pass.NextStructure())
    if (IsConnected(pass.FromMolecule())) ++r.connected;
  EXPECT_TRUE(pass.core.ok);
  r.counts = pass.core.statistics;
  return r;
}

struct Counted {
  int64_t total = 0;
  int64_t limitReturns = 0;  // calls that ended because the count reached the limit
  int64_t returned = 0;      // structures returned all the same
  GEN_CORE_STATISTICS counts;
};

Counted CountAll(const std::vector<AtomState>& states, const PassOptions& options, int64_t limit) {
  CorePass pass;
  Counted r;
  EXPECT_TRUE(pass.SetUp(states, options));
  // The count is left standing over the interim points and taken when it
  // reaches the limit, and at the end of the pass.
  for (;;) {
    pass.core.countStructures = true;
    pass.core.countLimit = limit;
    const bool more = pass.core.Next();
    const int64_t got = pass.core.counted;
    EXPECT_LE(got, limit);
    if (got == limit) {
      EXPECT_TRUE(more);
      EXPECT_TRUE(pass.interimFlag) << "a count at its limit comes back as an interim point";
      ++r.limitReturns;
    }
    if (got == limit || !more) {
      r.total += got;
      pass.core.counted = 0;
    }
    if (!more) break;
    if (!pass.interimFlag) ++r.returned;
  }
  EXPECT_TRUE(pass.core.ok);
  r.counts = pass.core.statistics;
  return r;
}

// Random passes in both methods (canonical labelling filling in number
// order), with limits of one structure, a few and none.
TEST_F(GenCoreCounting, CountsWhatTheReturningSearchReturns) {
  int passes_with_structures = 0;
  for (const RandomPass& random : MakeRandomPasses(20261219, 150)) {
    if (random.states.size() < 2) continue;
    for (const int method : {1, 2}) {
      PassOptions options;
      options.maxBond = random.maxBond;
      options.method = method;
      options.connectedOnly = true;
      options.interimReturns = true;
      const Returned plain = ReturnAll(random.states, options);
      if (plain.connected > 0) ++passes_with_structures;
      for (const int64_t limit : {int64_t{1}, int64_t{3}, INT64_MAX}) {
        SCOPED_TRACE(random.Describe() + " method " + std::to_string(method) + " limit " + std::to_string(limit));
        const Counted counted = CountAll(random.states, options, limit);
        EXPECT_EQ(counted.total, plain.connected);
        EXPECT_EQ(counted.returned, 0);
        if (limit != INT64_MAX) EXPECT_EQ(counted.limitReturns, plain.connected / limit);
        // The same search: the same bonds tried, placed and tested.
        EXPECT_EQ(counted.counts, plain.counts);
      }
    }
  }
  EXPECT_GT(passes_with_structures, 100);
}

// Without the interim flag there is no point to hand a count back at: the
// core returns its structures as before.
TEST_F(GenCoreCounting, ReturnsStructuresWithoutAnInterimFlag) {
  PassOptions options;
  options.connectedOnly = true;
  options.interimReturns = false;
  const std::vector<AtomState> states = EqualAtoms(6, 4);
  const Returned plain = ReturnAll(states, options);
  ASSERT_GT(plain.connected, 0);
  CorePass pass;
  ASSERT_TRUE(pass.SetUp(states, options));
  pass.core.countStructures = true;
  int64_t returned = 0;
  while (pass.core.Next()) ++returned;
  EXPECT_EQ(pass.core.counted, 0);
  EXPECT_EQ(returned, plain.counts.structures);
}

}  // namespace
}  // namespace core_test
