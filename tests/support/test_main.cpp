#include <gtest/gtest.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // "fast" forks without re-executing, so the child keeps the fixture's
  // temporary working directory and its reports can be read by the parent.
  // Tests must not start threads before a death test.
  GTEST_FLAG_SET(death_test_style, "fast");
  return RUN_ALL_TESTS();
}
