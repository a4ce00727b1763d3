// Whole runs of the optimised runner against independent results: isomer
// counts from nauty (connected multigraphs of the heavy atoms with their
// valences, hydrogens filling up), and "karven.out" byte for byte (size and
// hash without the coordinate fields) against the runner of a reference
// build (tools/fixtures/output_hashes.sh). The sanitizer build runs the
// small ones of each in process (tests/kernel/generator).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>

#include "kernel/generator/data/output_hashes.h"
#include "release_tools.h"
#include "support/sd_digest.h"

namespace {

using release_tools::ReleaseToolTest;
using release_tools::RunTool;
using release_tools::Structures;

struct Count {
  const char* formula;
  int method;  // 0: the default record's
  int32_t isomers;
};

std::string CountName(const ::testing::TestParamInfo<Count>& info) {
  std::string name = info.param.formula;
  if (info.param.method != 0) name += "_method" + std::to_string(info.param.method);
  return name;
}

class RunnerIsomerCount : public ReleaseToolTest, public ::testing::WithParamInterface<Count> {};

TEST_P(RunnerIsomerCount, MatchesNauty) {
  const Count c = GetParam();
  std::vector<std::string> args{"-q", "-C", dir().string(), "-s", "100000000"};
  if (c.method != 0) args.insert(args.end(), {"-m", std::to_string(c.method)});
  args.push_back(c.formula);
  const release_tools::Outcome o = RunTool("karven_run", args, dir());
  EXPECT_EQ(o.code, 0) << o.out;
  EXPECT_EQ(Structures(o.out), c.isomers) << o.out;
}

// Nothing saved: the structures are counted in the search instead of being
// built one by one, on one thread and on eight.
TEST_P(RunnerIsomerCount, CountedWithoutSavingMatchesNauty) {
  const Count c = GetParam();
  for (const char* threads : {"1", "8"}) {
    std::vector<std::string> args{"-q", "-C", dir().string(), "-s", "0", "-j", threads};
    if (c.method != 0) args.insert(args.end(), {"-m", std::to_string(c.method)});
    args.push_back(c.formula);
    const release_tools::Outcome o = RunTool("karven_run", args, dir());
    EXPECT_EQ(o.code, 0) << o.out;
    EXPECT_EQ(Structures(o.out), c.isomers) << threads << " threads: " << o.out;
  }
}

INSTANTIATE_TEST_SUITE_P(Nauty, RunnerIsomerCount,
                         ::testing::Values(Count{"C6H6", 0, 217}, Count{"C7H8", 0, 1031}, Count{"C8H8", 0, 7437},
                                           Count{"C8H10", 0, 4679}, Count{"C10H16", 0, 24938},
                                           Count{"C6H6O", 0, 2237}, Count{"C5H5N", 0, 685}, Count{"C3H6O", 0, 9},
                                           Count{"C2H4O2", 0, 10}, Count{"C4H10O", 0, 7}, Count{"C3H9N", 0, 4},
                                           Count{"C2H2Cl2", 0, 2}, Count{"C7H16", 0, 9}, Count{"C10H22", 0, 75},
                                           Count{"C14H30", 0, 1858}, Count{"C14H30", 1, 1858},
                                           Count{"C14H30", 2, 1858}, Count{"C16H34", 1, 10359},
                                           Count{"C16H34", 2, 10359}),
                         CountName);

using generator_testing::kReferences;
using generator_testing::Reference;

// Each reference run on 1, 2 and 8 threads: the concrete formulas computed
// side by side must give the file of one thread.
class RunnerOutputIdentity : public ReleaseToolTest,
                             public ::testing::WithParamInterface<std::tuple<Reference, int>> {};

TEST_P(RunnerOutputIdentity, KarvenOutMatchesTheReferenceRun) {
  const Reference& ref = std::get<0>(GetParam());
  const int threads = std::get<1>(GetParam());
  const release_tools::Outcome o =
      RunTool("karven_run",
              {"-q", "-C", dir().string(), "-s", "100000000", "-j", std::to_string(threads), "-m",
               std::to_string(ref.method), ref.formula},
              dir());
  ASSERT_EQ(o.code, 0) << o.out;
  EXPECT_EQ(Structures(o.out), ref.structures) << o.out;
  const testing_support::SdDigest d = testing_support::DigestWithoutCoordinates((dir() / "karven.out").string());
  EXPECT_EQ(d.bytes, ref.bytes);
  EXPECT_EQ(d.fnv1a, ref.fnv1a) << std::hex << "got 0x" << d.fnv1a;
}

INSTANTIATE_TEST_SUITE_P(Formulas, RunnerOutputIdentity,
                         ::testing::Combine(::testing::ValuesIn(kReferences), ::testing::Values(1, 2, 8)),
                         [](const ::testing::TestParamInfo<std::tuple<Reference, int>>& info) {
                           const Reference& r = std::get<0>(info.param);
                           return std::string(r.formula) + "_method" + std::to_string(r.method) + "_threads" +
                                  std::to_string(std::get<1>(info.param));
                         });

}  // namespace
