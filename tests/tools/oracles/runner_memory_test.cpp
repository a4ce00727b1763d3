// The peak memory of the optimised runner on a huge formula must not grow
// with threads that have nothing to do: its search tables are sized by the
// formula (n by n entries, tens of MB for hundreds of atoms), and a run
// stopped after a few structures keeps one search busy at most. wall_clock
// reports the peak resident memory of the run from wait4.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "release_tools.h"

namespace {

using release_tools::ReleaseToolTest;
using release_tools::RunTool;
using release_tools::Structures;
using release_tools::Tool;

struct PeakCase {
  const char* formula;
  // The peak on more threads may be at most `ratio` times that on one, plus `extra_kib`.
  double ratio;
  long extra_kib;
};

void PrintTo(const PeakCase& c, std::ostream* os) { *os << c.formula; }

class RunnerPeakMemory : public ReleaseToolTest, public ::testing::WithParamInterface<std::tuple<PeakCase, int>> {
 protected:
  // The peak resident memory in KiB of a run stopped after ten structures; -1 when wall_clock reports none.
  long PeakKib(const char* formula, int threads) {
    const release_tools::Outcome o =
        RunTool("wall_clock",
                {Tool("karven_run"), "-q", "-C", dir().string(), "-c", "10", "-j", std::to_string(threads), formula},
                dir());
    EXPECT_EQ(o.code, 0) << o.out << o.err;
    EXPECT_EQ(Structures(o.out), 10) << o.out;
    const std::size_t at = o.err.find(" peak ");
    EXPECT_NE(at, std::string::npos) << o.err;
    return at == std::string::npos ? -1 : std::atol(o.err.c_str() + at + 6);
  }
};

TEST_P(RunnerPeakMemory, StaysNearThatOfOneThread) {
  const PeakCase& c = std::get<0>(GetParam());
  const int threads = std::get<1>(GetParam());
  const long one = PeakKib(c.formula, 1);
  const long many = PeakKib(c.formula, threads);
  ASSERT_GT(one, 0);
  EXPECT_LE(static_cast<double>(many), c.ratio * static_cast<double>(one) + static_cast<double>(c.extra_kib))
      << c.formula << ": " << one << " KiB on one thread, " << many << " KiB on " << threads;
}

// C800: one set of tables takes about 32 MB, as much as the budget of the
// tables searched side by side: the run searches on one thread at a time.
// C400: a set of about 8 MB; at most the budget (32 MiB) more than on one
// thread, one set more for the unit being read, and 4 MiB for the threads.
INSTANTIATE_TEST_SUITE_P(HugeFormulas, RunnerPeakMemory,
                         ::testing::Combine(::testing::Values(PeakCase{"C800", 1.5, 0},
                                                              PeakCase{"C400", 1.0, 44L << 10}),
                                            ::testing::Values(4, 15)),
                         [](const ::testing::TestParamInfo<std::tuple<PeakCase, int>>& info) {
                           return std::string(std::get<0>(info.param).formula) + "_threads" +
                                  std::to_string(std::get<1>(info.param));
                         });

}  // namespace
