// Whole runs that write every structure to "karven.out", compared byte for
// byte (by size and 64-bit FNV-1a hash) with the files of a reference build:
// faster searches must keep the same structures in the same order and the
// same records. The coordinate fields of the atom lines (their first 30
// characters) are left out of the hash: they come from the 2D layout, which
// has its own tests and may change without the search changing. The figures
// come from tools/fixtures/output_hashes.sh run with the runner of the
// reference build.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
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

// Size of the whole file; hash of every byte but the coordinate fields of
// the atom lines (the counts line, the fourth of a record, gives their number).
FileDigest Digest(const std::string& path) {
  FileDigest d;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  int lineOfRecord = 1;
  int atomsLeft = 0;
  while (std::getline(in, line)) {
    const bool newline = !in.eof();
    d.bytes += static_cast<int64_t>(line.size()) + (newline ? 1 : 0);
    std::size_t from = 0;
    if (atomsLeft > 0) {
      from = std::min<std::size_t>(30, line.size());
      --atomsLeft;
    } else if (lineOfRecord == 4) {
      atomsLeft = std::atoi(line.substr(0, 3).c_str());
    }
    std::string bare = line;
    if (!bare.empty() && bare.back() == '\r') bare.pop_back();
    lineOfRecord = bare == "$$$$" ? 1 : lineOfRecord + 1;
    for (std::size_t k = from; k < line.size(); ++k) {
      d.fnv1a ^= static_cast<uint8_t>(line[k]);
      d.fnv1a *= 0x100000001B3ULL;
    }
    if (newline) {
      d.fnv1a ^= static_cast<uint8_t>('\n');
      d.fnv1a *= 0x100000001B3ULL;
    }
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
