// Whole runs that write every structure to "karven.out", compared byte for
// byte (by size and 64-bit FNV-1a hash) with the files of a reference build:
// faster searches must keep the same structures in the same order and the
// same records. The figures come from tools/fixtures/output_hashes.sh run
// with the runner of the reference build.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "run_support.h"
#include "support/temp_dir_test.h"

namespace {

struct Reference {
  const char* formula;
  int method;
  int32_t structures;
  int64_t bytes;
  uint64_t fnv1a;
};

const Reference kReferences[] = {
#include "data/output_hashes.inc"
};

struct FileDigest {
  int64_t bytes = 0;
  uint64_t fnv1a = 0xCBF29CE484222325ULL;
};

FileDigest Digest(const std::string& path) {
  FileDigest d;
  std::ifstream in(path, std::ios::binary);
  std::vector<char> chunk(1 << 20);
  while (in) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    const std::streamsize got = in.gcount();
    for (std::streamsize k = 0; k < got; ++k) {
      d.fnv1a ^= static_cast<uint8_t>(chunk[static_cast<std::size_t>(k)]);
      d.fnv1a *= 0x100000001B3ULL;
    }
    d.bytes += got;
  }
  return d;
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
  const FileDigest d = Digest((dir() / "karven.out").string());
  EXPECT_EQ(d.bytes, ref.bytes);
  EXPECT_EQ(d.fnv1a, ref.fnv1a) << std::hex << "got 0x" << d.fnv1a;
}

INSTANTIATE_TEST_SUITE_P(Formulas, OutputIdentity, ::testing::ValuesIn(kReferences),
                         [](const ::testing::TestParamInfo<Reference>& info) {
                           return std::string(info.param.formula) + "_method" + std::to_string(info.param.method);
                         });

}  // namespace
