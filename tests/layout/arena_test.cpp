/*
 * Checks the pooled arena, the bitsets allocated from it and the whole-degree trigonometry whose
 * sine table it holds. Each arena test opens a pool before allocating, then watches block counts
 * and pointer distances, using arena_mark as a probe for the current position. Sizes are written
 * as a number of units times 8 bytes, so the cases can sit exactly on a block boundary.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "layout/arena.h"
#include "layout/trig.h"

namespace {

using layout::LayoutArena;

// The distance between two successive allocations shows what the first one reserved: 9 bytes take
// two units, so b lies 16 bytes after a. A request for 0 bytes still returns a pointer but
// reserves nothing.
TEST(LayoutArena, RequestsRoundUpToWholeUnits) {
  struct Case {
    size_t bytes;
    ptrdiff_t reserved;
  };
  const Case cases[] = {{0, 0}, {1, 8}, {8, 8}, {9, 16}, {100, 104}};
  for (const Case& c : cases) {
    LayoutArena arena;
    arena.arena_open(2);
    auto* a = static_cast<char*>(arena.arena_alloc(2, c.bytes));
    auto* b = static_cast<char*>(arena.arena_alloc(2, 8));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(b - a, c.reserved) << c.bytes << " bytes";
  }
}

TEST(LayoutArena, RequestThatDoesNotFitStartsABlockOfAtLeastTheGrowthSize) {
  LayoutArena arena;
  arena.arena_open(2);  // 1000 units
  // Leaves 10 of the 1000 units free, so the next request for 20 has to open a second block.
  ASSERT_NE(arena.arena_alloc(2, 990 * 8), nullptr);
  EXPECT_EQ(arena.BlockCount(2), 1u);
  auto* big = static_cast<char*>(arena.arena_alloc(2, 20 * 8));
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(arena.BlockCount(2), 2u);
  // The new block has room for the growth size: 980 more units fit in it.
  auto* next = static_cast<char*>(arena.arena_alloc(2, 980 * 8));
  EXPECT_EQ(next, big + 20 * 8);
  EXPECT_EQ(arena.BlockCount(2), 2u);
  // A request larger than the growth size gets a block of its own size.
  ASSERT_NE(arena.arena_alloc(2, 5000 * 8), nullptr);
  EXPECT_EQ(arena.BlockCount(2), 3u);
}

TEST(LayoutArena, OversizedRequestIsRefusedAndLeavesThePool) {
  LayoutArena arena;
  arena.arena_open(0);
  char* before = nullptr;
  uint32_t block = 0;
  arena.arena_mark(0, &before, &block);
  // One unit above the limit. The refusal must neither move the position nor add a block, which
  // the two marks and the block count confirm.
  EXPECT_EQ(arena.arena_alloc(0, 3000000ull * 8), nullptr);
  char* after = nullptr;
  arena.arena_mark(0, &after, &block);
  EXPECT_EQ(before, after);
  EXPECT_EQ(arena.BlockCount(0), 1u);
  // The largest allowed block is still given.
  EXPECT_NE(arena.arena_alloc(0, 2999999ull * 8), nullptr);
}

TEST(LayoutArena, ReleaseToAMarkFreesTheBlocksAddedSince) {
  LayoutArena arena;
  arena.arena_open(2);
  // 100 bytes take 13 units and leave 987, so each of the two later requests for 999 units needs a
  // new block.
  ASSERT_NE(arena.arena_alloc(2, 100), nullptr);
  char* mark = nullptr;
  uint32_t block = 0;
  arena.arena_mark(2, &mark, &block);
  ASSERT_NE(arena.arena_alloc(2, 999 * 8), nullptr);
  ASSERT_NE(arena.arena_alloc(2, 999 * 8), nullptr);
  ASSERT_EQ(arena.BlockCount(2), 3u);
  arena.arena_release(2, mark, block);
  EXPECT_EQ(arena.BlockCount(2), 1u);
  // Getting the mark itself back shows that the position was rewound, not just that the later
  // blocks were freed.
  EXPECT_EQ(arena.arena_alloc(2, 8), mark);
}

// The mark here points one past the last unit of its block, so a release that accepted only
// addresses strictly inside the block would refuse it.
TEST(LayoutArena, MarkOnAFullBlockStillReleases) {
  LayoutArena arena;
  arena.arena_open(3);
  ASSERT_NE(arena.arena_alloc(3, 1000 * 8), nullptr);  // exactly full
  char* mark = nullptr;
  uint32_t block = 0;
  arena.arena_mark(3, &mark, &block);
  ASSERT_NE(arena.arena_alloc(3, 8), nullptr);
  ASSERT_EQ(arena.BlockCount(3), 2u);
  arena.arena_release(3, mark, block);
  EXPECT_EQ(arena.BlockCount(3), 1u);
}

TEST(LayoutArena, ReleaseWithAStaleMarkDoesNothing) {
  LayoutArena arena;
  arena.arena_open(2);
  char* mark = nullptr;
  uint32_t block = 0;
  ASSERT_NE(arena.arena_alloc(2, 999 * 8), nullptr);
  ASSERT_NE(arena.arena_alloc(2, 999 * 8), nullptr);
  arena.arena_mark(2, &mark, &block);  // in block 1
  char* at = nullptr;
  arena.arena_mark(2, &at, &block);
  // The pointer is valid but the block number is not, so the release has to be ignored as a whole:
  // position and block count stay as they were.
  arena.arena_release(2, mark, 7);  // no block 7
  char* now = nullptr;
  uint32_t now_block = 0;
  arena.arena_mark(2, &now, &now_block);
  EXPECT_EQ(now, at);
  EXPECT_EQ(arena.BlockCount(2), 2u);
}

TEST(LayoutArena, ReopenAndCloseGiveEverythingBack) {
  LayoutArena arena;
  arena.arena_open(1);
  ASSERT_NE(arena.arena_alloc(1, 5000 * 8), nullptr);
  // Opening a pool that is already in use drops its old blocks and starts again with one.
  arena.arena_open(1);
  EXPECT_EQ(arena.BlockCount(1), 1u);
  arena.arena_close(1);
  EXPECT_EQ(arena.BlockCount(1), 0u);
}

TEST(LayoutBitset, WordsAndFirstCommonWord) {
  EXPECT_EQ(layout::bitset_words(0), 0u);
  EXPECT_EQ(layout::bitset_words(32), 1u);
  EXPECT_EQ(layout::bitset_words(33), 2u);
  LayoutArena arena;
  arena.arena_open(0);
  EXPECT_EQ(layout::bitset_alloc(arena, 0, 0), nullptr);
  uint32_t* a = layout::bitset_alloc_zeroed(arena, 0, 100);
  uint32_t* b = layout::bitset_alloc_zeroed(arena, 0, 100);
  ASSERT_NE(a, nullptr);
  for (uint32_t w = 0; w < 4; ++w) EXPECT_EQ(a[w], 0u);
  layout::bit_set(a, 3);
  layout::bit_set(a, 70);
  layout::bit_set(b, 70);
  layout::bit_set(b, 99);
  uint32_t out = 1;
  // Bit 70 lies in word 2 and is the only common bit, as 3 is set only in a and 99 only in b. The
  // result is one more than that word's index, and out receives the common bits.
  EXPECT_EQ(layout::bitset_first_common(a, b, 4, &out), 3u);
  EXPECT_EQ(out, 1u << (70 & 31));
  layout::bit_clear(a, 70);
  // With no common bit left the result is the word count, 4, and out is cleared.
  EXPECT_EQ(layout::bitset_first_common(a, b, 4, &out), 4u);
  EXPECT_EQ(out, 0u);
}

TEST(LayoutTrig, WholeDegreesMatchTheLibraryInEveryQuadrant) {
  LayoutArena arena;
  arena.arena_open(2);
  const double* table = nullptr;
  ASSERT_EQ(layout::layout_make_sin_table(&table, arena, 2), 1);
  for (uint32_t a = 0; a <= 360; ++a) {
    const double r = a * 3.141592653589793 / 180.0;
    EXPECT_NEAR(layout::layout_sin_deg(a, table), std::sin(r), 1e-12) << a;
    EXPECT_NEAR(layout::layout_cos_deg(a, table), std::cos(r), 1e-12) << a;
  }
  // Exact comparison, unlike the loop above: on these axis angles the table has to give whole
  // values without rounding error.
  EXPECT_EQ(layout::layout_cos_deg(360, table), 1.0);
  EXPECT_EQ(layout::layout_sin_deg(270, table), -1.0);
  EXPECT_EQ(layout::layout_cos_deg(180, table), -1.0);
}

// A component of 0.00005 counts as zero, so the angle snaps to the axis; the true angle of (1,
// 0.00005) would miss the 1e-12 tolerance. The zero vector gets pi / 2, as any vector with a tiny
// x and no negative y does here.
TEST(LayoutTrig, DirectionAngleTakesTheAxesForTinyComponents) {
  struct Case {
    layout::Vec2 v;
    double angle;
  };
  const double pi = 3.141592653589793;
  const Case cases[] = {
      {{1, 1}, pi / 4},          {{-1, 1}, 3 * pi / 4},   {{-1, -1}, 5 * pi / 4}, {{1, -1}, 7 * pi / 4},
      {{1, 0.00005}, 0},         {{-1, 0.00005}, pi},     {{0.00005, 2}, pi / 2}, {{0.00005, -2}, 3 * pi / 2},
      {{0, 0}, pi / 2},          {{2, 0}, 0},
  };
  for (const Case& c : cases) EXPECT_NEAR(layout::DirectionAngle(c.v), c.angle, 1e-12) << c.v.x << "," << c.v.y;
}

}  // namespace
