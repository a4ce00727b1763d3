/*
 * Checks a vector of unsigned integers that owns its storage: filled construction, independent
 * copies, and what remains when memory runs out. The memory tests arm kernel::alloc_fail_countdown
 * right before the operation that is to fail, and ms_paths.continue_fl decides whether the failure
 * is only logged and leaves an empty vector or ends the program with code 2.
 */
#include "kernel/foundation/uint_vec.h"

#include <vector>

#include "kernel/foundation/container_alloc.h"
#include "kernel/foundation/paths_fixture.h"

namespace {

std::vector<uint32_t> UIntValues(const UIntVec& v) { return std::vector<uint32_t>(v.data, v.data + v.length); }

TEST(UIntVecTest, FilledConstructorGivesNValuesOrNoData) {
  const UIntVec none(0, 7);
  EXPECT_EQ(none.data, nullptr);
  EXPECT_EQ(none.length, 0);
  const UIntVec negative(-3, 7);
  EXPECT_EQ(negative.data, nullptr);
  EXPECT_EQ(negative.length, 0);
  const UIntVec three(3, 7);
  EXPECT_EQ(UIntValues(three), (std::vector<uint32_t>{7, 7, 7}));
  const UIntVec empty;
  EXPECT_EQ(empty.data, nullptr);
  EXPECT_EQ(empty.length, 0);
}

TEST(UIntVecTest, CopiesAreIndependent) {
  UIntVec original(3, 7);
  UIntVec copy(original);
  copy.data[0] = 1;
  EXPECT_EQ(UIntValues(original), (std::vector<uint32_t>{7, 7, 7}));
  EXPECT_EQ(UIntValues(copy), (std::vector<uint32_t>{1, 7, 7}));

  UIntVec assigned(5, 2);
  assigned = original;
  original.data[2] = 0;
  EXPECT_EQ(UIntValues(assigned), (std::vector<uint32_t>{7, 7, 7}));

  // Self-assignment must keep the elements, not release them before copying.
  UIntVec& alias = assigned;
  assigned = alias;
  EXPECT_EQ(UIntValues(assigned), (std::vector<uint32_t>{7, 7, 7}));

  assigned = UIntVec();
  EXPECT_EQ(assigned.data, nullptr);
  EXPECT_EQ(assigned.length, 0);
  const UIntVec copy_of_empty(assigned);
  EXPECT_EQ(copy_of_empty.data, nullptr);
}

class UIntVecMemoryTest : public paths_testing::PathsTest {
 protected:
  void SetUp() override {
    PathsTest::SetUp();
    ASSERT_TRUE(ms_paths.Init(root(), nullptr));
  }
  void TearDown() override {
    // The countdown is global; left armed, it would fail an allocation in a later test.
    kernel::alloc_fail_countdown = -1;
    PathsTest::TearDown();
  }
};

TEST_F(UIntVecMemoryTest, FailedAllocationReportsAndLeavesAnEmptyVector) {
  ms_paths.continue_fl = true;
  kernel::alloc_fail_countdown = 0;
  const UIntVec filled(4, 1);
  EXPECT_EQ(filled.data, nullptr);
  EXPECT_EQ(filled.length, 0);

  const UIntVec source(3, 9);
  // Armed anew for each failure, since it fires once: `source` above was built normally, or the
  // log would hold a fourth line.
  kernel::alloc_fail_countdown = 0;
  const UIntVec copy(source);
  EXPECT_EQ(copy.length, 0);

  UIntVec assigned(2, 5);
  kernel::alloc_fail_countdown = 0;
  assigned = source;
  EXPECT_EQ(assigned.data, nullptr);
  EXPECT_EQ(assigned.length, 0);
  EXPECT_EQ(ErrorLog(), "out of memory\nout of memory\nout of memory\n");
}

TEST_F(UIntVecMemoryTest, FailedAllocationEndsTheProgramWithoutTheContinueFlag) {
  ms_paths.continue_fl = false;
  // The statement runs in a child process, so the countdown armed there does not reach the parent,
  // which reads the log afterwards.
  EXPECT_EXIT(
      {
        kernel::alloc_fail_countdown = 0;
        UIntVec v(4, 1);
      },
      ::testing::ExitedWithCode(2), "");
  EXPECT_EQ(ErrorLog(), "out of memory\n");
}

}  // namespace
