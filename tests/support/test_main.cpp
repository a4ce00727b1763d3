#include <gtest/gtest.h>
#include <unistd.h>

namespace {

pid_t test_process = 0;

}  // namespace

// LeakSanitizer asks this at the end of a process. A death test's forked child ends by the stop under test, with
// everything the test had allocated still held, so its leak check only costs time; the test process itself, where
// a leak of the code under test shows, is still checked at its end.
extern "C" int __lsan_is_turned_off() { return test_process != 0 && getpid() != test_process; }

int main(int argc, char** argv) {
  test_process = getpid();
  ::testing::InitGoogleTest(&argc, argv);
  // "fast" forks without re-executing, so the child keeps the fixture's
  // temporary working directory and its reports can be read by the parent.
  // Tests must not start threads before a death test.
  GTEST_FLAG_SET(death_test_style, "fast");
  return RUN_ALL_TESTS();
}
