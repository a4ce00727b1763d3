/*
 * Checks that one-based views of the kernel's vectors give pointers whose index is the element
 * number, for one, two and three levels of rows, and that a view of nothing ends the process. Each
 * container is filled through the checked access with values that encode their position and read
 * back through the raw pointer. The fatal calls run in a child process and are judged by exit code
 * 2 and the text in karven.err.
 */
#include "kernel/foundation/one_based.h"
#include "kernel/foundation/vek_1d_int16.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_dir_test.h"

namespace {

class OneBasedTest : public testing_support::TempDirTest {};

// view[i] is element i of the container, for reading and writing.
TEST_F(OneBasedTest, ViewIndexIsTheElementNumber) {
  VEK_1D<int16_t> v;
  v.ReAlloc(KPOS, 5);
  for (int i = 1; i <= 5; ++i) v(KPOS, i) = static_cast<int16_t>(10 * i);
  int16_t* view = OneBased(v);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(view[i], 10 * i) << i;
  view[3] = -7;
  EXPECT_EQ(v(KPOS, 3), -7);
  const VEK_1D<int16_t>& cv = v;
  EXPECT_EQ(OneBased(cv)[5], 50);

  VEK_2D<int32_t> t;
  t.ReAlloc(KPOS, 3);
  for (int z = 1; z <= 3; ++z) {
    t.ReAlloc(KPOS, z, 4);
    // Each row's used length is its own number, so OneBasedUsed(t)[2] must give 2.
    t.X2Used(KPOS, z) = z;
    for (int s = 1; s <= 4; ++s) t(KPOS, z, s) = 100 * z + s;
  }
  for (int z = 1; z <= 3; ++z) {
    const int32_t* row = OneBased(t, z);
    for (int s = 1; s <= 4; ++s) EXPECT_EQ(row[s], 100 * z + s) << z << ',' << s;
    EXPECT_EQ(OneBasedUsed(t)[z], z);
  }

  VEK_3D<int8_t> c;
  c.ReAlloc(KPOS, 2);
  for (int a = 1; a <= 2; ++a) {
    c.ReAlloc(KPOS, a, 2);
    for (int b = 1; b <= 2; ++b) {
      c.ReAlloc(KPOS, a, b, 3);
      // The value tells the position: a=2, b=1, k=3 gives 18+3+3 = 24.
      for (int k = 1; k <= 3; ++k) c(KPOS, a, b, k) = static_cast<int8_t>(a * 9 + b * 3 + k);
    }
  }
  EXPECT_EQ(OneBased(c, 2, 1)[3], 2 * 9 + 1 * 3 + 3);
}

// A view of nothing stops in the checked access, naming the caller's file
// and line, or the module name a caller passes instead.
TEST_F(OneBasedTest, ViewOfAnEmptyVectorOrAMissingRowStopsAtTheCaller) {
  VEK_1D<int16_t> empty;
  EXPECT_EXIT(OneBased(empty), ::testing::ExitedWithCode(2), "");
  EXPECT_NE(ErrFile().find("FILE = one_based_test.cpp, LINE = "), std::string::npos) << ErrFile();

  // Removed so that the text checked below can only come from the second call.
  std::filesystem::remove("karven.err");
  VEK_2D<int16_t> t;
  t.ReAlloc(KPOS, 2);
  t.ReAlloc(KPOS, 1, 2);
  // Must stay directly above the call, whose line number it computes.
  const int line = __LINE__ + 1;
  EXPECT_EXIT(OneBased(t, 3, "labra"), ::testing::ExitedWithCode(2), "");
  EXPECT_NE(ErrFile().find("FILE = labra, LINE = " + std::to_string(line)), std::string::npos) << ErrFile();
}

}  // namespace
