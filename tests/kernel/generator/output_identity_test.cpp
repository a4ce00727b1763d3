// Whole runs that write every structure to "karven.out", compared byte for
// byte (by size and 64-bit FNV-1a hash) with the files of a reference build:
// faster searches must keep the same structures in the same order and the
// same records. The coordinate fields of the atom lines (their first 30
// characters) are left out of the hash: they come from the 2D layout, which
// has its own tests and may change without the search changing. The figures
// come from tools/fixtures/output_hashes.sh run with the runner of the
// reference build.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kernel/generator/data/output_hashes.h"
#include "run_support.h"
#include "support/sd_digest.h"
#include "support/temp_dir_test.h"

namespace {

using generator_testing::kReferences;
using generator_testing::Reference;

// The smallest formula of the table runs here, under the sanitizers, in both
// methods; every formula runs through the optimised runner in the oracle tests
// (tests/tools/oracles).
std::vector<Reference> SmallReferences() {
  std::vector<Reference> small;
  for (const Reference& r : kReferences) {
    if (std::string(r.formula) == "C7H8") small.push_back(r);
  }
  return small;
}

class OutputIdentity : public testing_support::TempDirTest, public ::testing::WithParamInterface<Reference> {};

TEST_P(OutputIdentity, KarvenOutMatchesTheReferenceRun) {
  const Reference& ref = GetParam();
  auto record = run_support::Record(ref.formula);
  record->gen_method = static_cast<uint8_t>(ref.method);
  record->save_max = 100000000;
  auto driver = std::make_unique<GEN_DRIVER>();
  const run_support::RunResult r = run_support::RunJob(*driver, *record);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.accepted, ref.structures);
  const testing_support::SdDigest d = testing_support::DigestWithoutCoordinates((dir() / "karven.out").string());
  EXPECT_EQ(d.bytes, ref.bytes);
  EXPECT_EQ(d.fnv1a, ref.fnv1a) << std::hex << "got 0x" << d.fnv1a;
}

INSTANTIATE_TEST_SUITE_P(Formulas, OutputIdentity, ::testing::ValuesIn(SmallReferences()),
                         [](const ::testing::TestParamInfo<Reference>& info) {
                           return std::string(info.param.formula) + "_method" + std::to_string(info.param.method);
                         });

}  // namespace
