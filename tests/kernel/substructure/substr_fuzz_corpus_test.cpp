// Inputs the substructure reader fuzzer kept (tools/fuzz/build_substr.sh):
// each must read cleanly or be refused with a warning, and none may stop the
// program; a substructure that reads must pass or fail its check the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/substructure/substr_inp.h"
#include "support/temp_dir_test.h"

namespace {

namespace fs = std::filesystem;

class SubstrFuzzCorpusTest : public testing_support::TempDirTest {};

TEST_F(SubstrFuzzCorpusTest, EveryKeptInputIsReadOrRefused) {
  const fs::path dir = fs::path(KARVEN_TEST_DATA) / "fuzz";
  std::vector<fs::path> inputs;
  for (const auto& entry : fs::directory_iterator(dir)) inputs.push_back(entry.path());
  std::sort(inputs.begin(), inputs.end());
  ASSERT_GE(inputs.size(), 20u) << "the kept corpus is missing";
  int read = 0;
  for (const fs::path& p : inputs) {
    SCOPED_TRACE(p.filename().string());
    fs::remove("karven.wrn");
    std::istringstream in(testing_support::ReadFileBytes(p));
    SUBSTR_INP s;
    in >> s;
    if (s.read_ok) {
      ++read;
      SUBSTR_INP copy;
      copy = s;
      copy.TesteInput();
      EXPECT_EQ(copy.AtomCount(), s.AtomCount());
    } else {
      EXPECT_NE(WrnFile(), "") << "a refusal without a warning";
    }
    SUBSTR_INP loaded;
    int8_t kind = kSubstrFileAny;
    const bool ok = Lese_SUBSTR(loaded, STRING_TG(p.string().c_str()), kind, 1, -1);
    EXPECT_EQ(ok, kind != kSubstrFileAny);
    if (s.read_ok) {
      EXPECT_TRUE(ok);
    }
  }
  // The corpus reaches past the base sections for a good share of its inputs.
  EXPECT_GT(read, 0);
}

}  // namespace
