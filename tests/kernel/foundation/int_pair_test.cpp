/*
 * Checks that two pairs are equal only when both values match in order, and that the array and
 * matrix containers hand out zeroed pairs and keep the stored ones when they grow.
 */
#include "kernel/foundation/int_pair.h"

#include <vector>

#include "kernel/foundation/array.h"
#include "kernel/foundation/matrix.h"
#include "support/temp_dir_test.h"

namespace {

TEST(IntPairTest, EqualWhenBothValuesAre) {
  struct Case {
    INT_PAIR a, b;
    bool equal;
  };
  const std::vector<Case> cases = {
      {{1, 2}, {1, 2}, true}, {{1, 2}, {1, 3}, false}, {{0, 2}, {1, 2}, false}, {{2, 1}, {1, 2}, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal);
    EXPECT_EQ(c.a != c.b, !c.equal);
  }
  INT_PAIR copy{};
  copy = INT_PAIR{-4, 9};
  EXPECT_EQ(copy, (INT_PAIR{-4, 9}));
}

class IntPairTableTest : public testing_support::TempDirTest {};

TEST_F(IntPairTableTest, ContainersHandOutZeroedPairsAndKeepOldOnes) {
  ARRAY<INT_PAIR> a;
  a.ReAlloc(KPOS, 2);
  a(KPOS, 1) = {5, 6};
  a.ReAlloc(KPOS, 4);
  EXPECT_EQ(a(KPOS, 1), (INT_PAIR{5, 6}));
  EXPECT_EQ(a(KPOS, 2), (INT_PAIR{0, 0}));
  EXPECT_EQ(a(KPOS, 4), (INT_PAIR{0, 0}));

  MATRIX<INT_PAIR> m;
  m.ReAlloc(KPOS, 2);
  m.ReAlloc(KPOS, 2, 1);
  m(KPOS, 2, 1) = {7, 8};
  // Row 2 grows from one column to three: the pair at (2, 1) has to survive and the new places
  // have to read as zero.
  m.ReAlloc(KPOS, 2, 3);
  EXPECT_EQ(m(KPOS, 2, 1), (INT_PAIR{7, 8}));
  EXPECT_EQ(m(KPOS, 2, 3), (INT_PAIR{0, 0}));

  ARRAY<INT_PAIR> b;
  b = a;
  // The pair changed below sits at index 2, the used count given to both arrays here.
  a.x1_used = b.x1_used = 2;
  EXPECT_TRUE(a == b);
  b(KPOS, 2).y = 1;
  EXPECT_FALSE(a == b);
}

}  // namespace
