// Inputs the pattern molfile fuzzer kept (tools/fuzz/build_molgraph.sh): each
// must be refused cleanly or read into a pattern that writes and reads back
// equal.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "molgraph/drafo_substr.h"
#include "molgraph/karven_err.h"

namespace karven4 {
namespace {

namespace fs = std::filesystem;

TEST(PatternFuzzCorpus, EveryKeptInputIsRefusedOrReadsBackEqual) {
  const fs::path dir = fs::path(KARVEN_TEST_DATA) / "fuzz";
  std::vector<fs::path> inputs;
  for (const auto& entry : fs::directory_iterator(dir)) inputs.push_back(entry.path());
  // Directory iteration order is unspecified, so sorting gives the inputs the same order on every
  // run.
  std::sort(inputs.begin(), inputs.end());
  // An empty directory would otherwise pass the loop without testing anything.
  ASSERT_GE(inputs.size(), 10u) << "the kept corpus is missing";
  int read = 0;
  for (const fs::path& p : inputs) {
    SCOPED_TRACE(p.filename().string());
    std::ifstream file(p, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    std::istringstream in(bytes.str());
    DrafoSubstr pattern;
    // Refusal may come as a KarvenErr or as a thrown string literal; an exception of another type
    // escapes and fails the test.
    try {
      pattern.Read(in);
    } catch (const karven4_exception::KarvenErr&) {
      continue;
    } catch (const char*) {
      continue;
    }
    // Refusal can also show in the stream state or in counts outside 1 to 255 atoms and 0 to 255
    // bonds. Reaching the end of input alone does not count as refusal.
    if (in.fail() || in.bad() || pattern.AtomCount() < 1 || pattern.AtomCount() > 255 || pattern.BondCount() > 255)
      continue;
    ++read;
    std::ostringstream out;
    pattern.Write(out);
    ASSERT_TRUE(out.good());
    std::istringstream again(out.str());
    DrafoSubstr back;
    back.Read(again);
    EXPECT_FALSE(again.fail());
    EXPECT_TRUE(back.IsEqual(pattern));
  }
  // If all inputs were refused, the write and read back steps would never have run.
  EXPECT_GT(read, 0);
}

}  // namespace
}  // namespace karven4
