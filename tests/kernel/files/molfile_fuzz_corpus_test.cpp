// Inputs the molfile reader fuzzer kept (tools/fuzz/build_molfile.sh): each
// is read or refused without stopping the program, what reads is written
// back and reads again, and a record whose counts line carries the V3000
// stamp is refused by the reader and recognised by the format check.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/files/molfile.h"
#include "support/temp_dir_test.h"

namespace {

namespace fs = std::filesystem;

class MolfileFuzzCorpusTest : public testing_support::TempDirTest {};

// The fourth line of the text, when there is one: the counts line of its
// first record.
bool FirstCountsLineIsV3000(const std::string& text) {
  std::size_t begin = 0;
  for (int k = 0; k < 3; ++k) {
    begin = text.find('\n', begin);
    if (begin == std::string::npos) return false;
    ++begin;
  }
  std::size_t end = text.find('\n', begin);
  if (end == std::string::npos) end = text.size();
  if (end > 900) return false;  // the format check reads lines of up to 1000 bytes
  const std::string line = text.substr(begin, end - begin);
  return line.size() > 33 && line.find("V3000", 33) != std::string::npos;
}

TEST_F(MolfileFuzzCorpusTest, EveryKeptInputIsReadOrRefused) {
  const fs::path dir = fs::path(KARVEN_TEST_DATA) / "fuzz";
  std::vector<fs::path> inputs;
  for (const auto& entry : fs::directory_iterator(dir)) inputs.push_back(entry.path());
  std::sort(inputs.begin(), inputs.end());
  ASSERT_GE(inputs.size(), 20u) << "the kept corpus is missing";
  int read = 0, v3000 = 0;
  for (const fs::path& p : inputs) {
    SCOPED_TRACE(p.filename().string());
    const std::string text = testing_support::ReadFileBytes(p);
    std::istringstream in(text);
    MOLECULE mol;
    const bool first = ReadMolfileStream(mol, in);
    if (FirstCountsLineIsV3000(text) && text.find('\0') == std::string::npos && text.find('\r') == std::string::npos) {
      ++v3000;
      EXPECT_FALSE(first);
      EXPECT_TRUE(IsV3000Molfile(p.string().c_str(), 0));
    }
    if (!first) continue;
    ++read;
    STRING_TG rendered;
    if (WriteMolfile(mol, nullptr, rendered, false)) {
      std::istringstream again(rendered.Text());
      MOLECULE back;
      EXPECT_TRUE(ReadMolfileStream(back, again));
      EXPECT_EQ(back.HeavyAtoms(), mol.HeavyAtoms());
    }
    VEK_1D<int32_t> positions;
    const int records = IndexSDFile(p.string().c_str(), positions);
    if (records > 0) {
      MOLECULE indexed;
      EXPECT_TRUE(ReadMolfile(indexed, p.string().c_str(), positions(KPOS, 1)));
    }
  }
  EXPECT_GT(read, 0);
  EXPECT_GT(v3000, 0);
}

}  // namespace
