// The generator core's tables grow with the square of the atom count: a large
// formula starts its search without gigabytes of tables.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "kernel/generator/run_support.h"
#include "support/temp_dir_test.h"

namespace {

using run_support::Record;

class GenCoreMemoryTest : public testing_support::TempDirTest {};

// Peak resident memory in MB of a child that sets up the pass of an alkane of
// n carbons and stops at the core's first interim point; -1 when it failed.
long PeakMegabytesToFirstBonds(int n) {
  const pid_t pid = fork();
  if (pid == 0) {
    auto record = Record("C" + std::to_string(n) + "H" + std::to_string(2 * n + 2));
    auto driver = std::make_unique<GEN_DRIVER>();
    if (!driver->Init(*record, true, nullptr) || !driver->Next() || !driver->new_formula) _exit(2);
    if (!driver->Next() || !driver->interim || driver->new_formula) _exit(3);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::ofstream("peak.txt") << usage.ru_maxrss / 1024;
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  long peak = -1;
  std::ifstream("peak.txt") >> peak;
  return peak;
}

TEST_F(GenCoreMemoryTest, ThousandCarbonsStartWithLittleMemory) {
  // Tables of n^3 entries would take a gigabyte here; n^2 ones a few megabytes each.
  const long small = PeakMegabytesToFirstBonds(50);
  const long large = PeakMegabytesToFirstBonds(1000);
  ASSERT_GT(small, 0);
  ASSERT_GT(large, 0);
  EXPECT_LT(large - small, 300) << small << " MB for C50, " << large << " MB for C1000";
}

}  // namespace
