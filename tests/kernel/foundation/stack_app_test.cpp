/*
 * Checks a stack that is numbered from 1, grows its capacity in steps of fifty and keeps its
 * storage when emptied. An element type that counts constructions and assignments shows when
 * storage is reused, and a global countdown makes a chosen allocation fail. Both are shared by all
 * tests here, so the fixture resets the counters before each test and the countdown after it.
 */
#include "kernel/foundation/stack_app.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kernel/foundation/bitvek.h"
#include "kernel/foundation/counted_element.h"
#include "support/temp_dir_test.h"

namespace {

using testing_support::Counted;
using testing_support::TempDirTest;

class StackAppTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    Counted::Reset();
  }
  void TearDown() override {
    // Keeps a countdown that a test left armed from failing an allocation in a later test.
    kernel::alloc_fail_countdown = -1;
    TempDirTest::TearDown();
  }
};

TEST_F(StackAppTest, PushedElementsComeBackInOrderAndRowsGrowByFifty) {
  STACK_APP<Counted> stack;
  EXPECT_EQ(stack.Length(), 0);
  EXPECT_EQ(stack.Capacity(), 0);
  std::vector<int> capacities;
  for (int k = 1; k <= 101; ++k) {
    ASSERT_TRUE(stack.Push(Counted(k * 3)));
    capacities.push_back(stack.Capacity());
  }
  // Entry k-1 is the capacity after push k: pushes 1 to 50 give 50, push 51 gives 100 and push 101
  // gives 150.
  EXPECT_EQ(capacities[0], 50);
  EXPECT_EQ(capacities[49], 50);
  EXPECT_EQ(capacities[50], 100);
  EXPECT_EQ(capacities[100], 150);
  ASSERT_EQ(stack.Length(), 101);
  for (int k = 1; k <= 101; ++k) ASSERT_EQ(stack.Get(k).value, k * 3);
  stack.Get(2).value = -1;  // writable in place
  EXPECT_EQ(stack.Get(2).value, -1);
}

TEST_F(StackAppTest, PopAndClearKeepTheStorageForReuse) {
  STACK_APP<Counted> stack;
  // Made once outside the loops, so it does not add to the constructions counted for the refill.
  const Counted e(1);
  for (int k = 0; k < 10; ++k) stack.Push(e);
  EXPECT_TRUE(stack.Pop());
  EXPECT_EQ(stack.Length(), 9);
  stack.Clear();
  EXPECT_EQ(stack.Length(), 0);
  EXPECT_FALSE(stack.Pop());
  // Reset after the first fill, so the counts below cover only the ten pushes into kept storage.
  Counted::Reset();
  for (int k = 0; k < 10; ++k) stack.Push(e);
  EXPECT_EQ(Counted::counts.constructed, 0) << "refilling makes no elements";
  EXPECT_EQ(Counted::counts.assigned, 10);
  EXPECT_EQ(stack.Capacity(), 50);
}

TEST_F(StackAppTest, GetOutsideOneToLengthIsFatal) {
  STACK_APP<Counted> stack;
  stack.Push(Counted(1));
  stack.Push(Counted(2));
  // With two elements, 0 and 3 are the nearest positions outside on either side.
  for (int pos : {0, 3, -1}) {
    SCOPED_TRACE(pos);
    std::filesystem::remove(dir() / "karven.err");
    EXPECT_EXIT(stack.Get(pos), ::testing::ExitedWithCode(2), "");
    EXPECT_EQ(ErrFile(), "STACK_APP::Get(pos) mit falschem\tArgument !\n");
  }
  stack.Pop();
  stack.Pop();
  std::filesystem::remove(dir() / "karven.err");
  EXPECT_EXIT(stack.Get(1), ::testing::ExitedWithCode(2), "") << "a popped position is outside";
  EXPECT_EQ(ErrFile(), "STACK_APP::Get(pos) mit falschem\tArgument !\n");
}

TEST_F(StackAppTest, PushThatCannotGrowFailsAndLeavesTheStackAsItWas) {
  STACK_APP<Counted> stack;
  kernel::alloc_fail_countdown = 0;  // the row table
  EXPECT_FALSE(stack.Push(Counted(1)));
  EXPECT_EQ(stack.Length(), 0);
  // The line number inside stack_app is left open, so only the beginning of the text is compared.
  EXPECT_EQ(ErrFile().rfind("Kein Speicher bei MATRIX-ReAlloc !!\nFILE = stack_app, LINE = ", 0), 0u);

  ASSERT_TRUE(stack.Push(Counted(1)));
  // A capacity of 50 does not mean that the elements exist: position 2 still needs an allocation
  // of its own. The countdown strikes once, so the next push succeeds without a reset.
  kernel::alloc_fail_countdown = 0;  // the row of position 2
  EXPECT_FALSE(stack.Push(Counted(2)));
  EXPECT_EQ(stack.Length(), 1);
  EXPECT_TRUE(stack.Push(Counted(3))) << "a later push may succeed";
  EXPECT_EQ(stack.Get(2).value, 3);
}

TEST_F(StackAppTest, HoldsBitVectorsAsCopies) {
  STACK_APP<BITVEK> stack;
  BITVEK set;
  set.ReAlloc(KPOS, 40);
  set.Clear();
  set.Set(KPOS, 3);
  ASSERT_TRUE(stack.Push(set));
  // Bit 39 is set after the first push; if the stack shared the bits instead of copying them,
  // element 1 would show it too.
  set.Set(KPOS, 39);
  ASSERT_TRUE(stack.Push(set));
  EXPECT_TRUE(stack.Get(1)(KPOS, 3));
  EXPECT_FALSE(stack.Get(1)(KPOS, 39));
  EXPECT_TRUE(stack.Get(2)(KPOS, 39));
}

}  // namespace
