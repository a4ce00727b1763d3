// Interim returns on a time slice: the core may stop at any step of its
// search, also inside a canonicity test, and go on exactly where it stopped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/generator/run_support.h"
#include "support/temp_dir_test.h"

namespace {

using run_support::Record;

// The bonds and hydrogens of a structure as text.
std::string Describe(const MOLECULE& m) {
  std::string s;
  for (int a = 1; a <= m.HeavyAtoms(); ++a) {
    s += m.atom_names(KPOS, a).Text();
    s += std::to_string(m.hanz(KPOS, a)) + ":";
    for (int k = 1; k <= m.nb.X2Used(KPOS, a); ++k)
      s += std::to_string(m.nb(KPOS, a, k)) + "/" + std::to_string(m.mult(KPOS, a, k)) + ",";
    s += ";";
  }
  return s;
}

struct Sliced {
  std::vector<std::string> structures;
  int64_t timed_returns = 0;
  int core_points = 0;
};

// `slice_s` < 0 leaves the core's default time slice.
Sliced RunSliced(const INPUTFILE40& record, double slice_s) {
  Sliced out;
  auto driver = std::make_unique<GEN_DRIVER>();
  if (slice_s >= 0) {
    driver->core.options.interimSlice_s = slice_s;
    driver->core.options.sliceCheckEvery = 1;
  }
  EXPECT_TRUE(driver->Init(record, true, nullptr));
  while (driver->Next()) {
    if (driver->interim) {
      if (!driver->new_formula) ++out.core_points;
      out.timed_returns = std::max(out.timed_returns, driver->core.statistics.timedReturns);
      continue;
    }
    out.structures.push_back(Describe(driver->core.molecule));
  }
  EXPECT_TRUE(driver->ok);
  return out;
}

class GenCoreSlicesTest : public testing_support::TempDirTest {};

TEST_F(GenCoreSlicesTest, ReturningAtEveryStepChangesNothing) {
  struct Case {
    const char* formula;
    uint8_t method;
    int32_t comp_max;
  };
  for (const Case& c : {Case{"C6H6", 1, 0}, Case{"C7H8", 1, 0}, Case{"C4H4O2", 1, 0}, Case{"C16H34", 1, 300},
                        Case{"C16H34", 2, 300}}) {
    auto record = Record(c.formula);
    record->gen_method = c.method;
    record->comp_max = c.comp_max;
    const Sliced plain = RunSliced(*record, -1);
    const Sliced every = RunSliced(*record, 0.0);
    EXPECT_EQ(every.structures, plain.structures) << c.formula << " method " << int{c.method};
    EXPECT_FALSE(plain.structures.empty());
    // Stopping at every step: far more interim points than ten-bond ones.
    EXPECT_GT(every.timed_returns, 0) << c.formula;
    EXPECT_GT(every.core_points, 10 * plain.core_points) << c.formula;
  }
}

}  // namespace
