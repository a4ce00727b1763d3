// The subtree counts the workers tell each other: every pass number keeps the first count and depth told, a
// count of no subtrees is known as such, and passes far beyond the first ones are kept as well.
#include <gtest/gtest.h>

#include <cstdint>

#include "kernel/generator/pass_workers.h"

namespace {

TEST(PassSinkSubtrees, EveryPassKeepsTheFirstCountTold) {
  PASS_WORKERS pool;
  PASS_SINK first(pool, 0);
  PASS_SINK second(pool, 1);
  struct Case {
    int pass;
    int64_t count;
    int depth;
  };
  // Both ends of the first blocks of passes, a count of none, a large count, and passes far beyond.
  const Case cases[] = {{1, 96, 3},   {2, 0, 3},          {1024, 13, 4},    {1025, 250, 3},
                        {65536, 7, 4}, {65537, 1, 3},     {100000, 5, 4},   {3, int64_t{1} << 40, 4}};
  for (const Case& c : cases) {
    int depth = -7;
    EXPECT_EQ(second.KnownSubtrees(c.pass, depth), -1) << "pass " << c.pass << " before any count";
    EXPECT_EQ(depth, -7);
    first.TellSubtrees(c.pass, c.count, c.depth);
    // A later count of the same pass (a worker that counted it too) changes nothing.
    second.TellSubtrees(c.pass, c.count + 1, c.depth + 1);
  }
  for (const Case& c : cases) {
    int depth = -1;
    EXPECT_EQ(second.KnownSubtrees(c.pass, depth), c.count) << "pass " << c.pass;
    EXPECT_EQ(depth, c.depth) << "pass " << c.pass;
  }
  int depth = -1;
  EXPECT_EQ(first.KnownSubtrees(4, depth), -1) << "a pass nobody counted";
  EXPECT_EQ(first.KnownSubtrees(1026, depth), -1) << "a pass nobody counted, in a block that exists";

  // A pool that has been stopped knows no count any more.
  pool.Stop();
  for (const Case& c : cases) EXPECT_EQ(first.KnownSubtrees(c.pass, depth), -1) << "pass " << c.pass;
}

}  // namespace
