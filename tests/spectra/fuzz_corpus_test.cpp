// Inputs the fuzzers kept: whatever the readers accept writes, reads back and writes the same bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "kernel/foundation/paths_fixture.h"
#include "spectra/atomtab.h"
#include "spectra/chem_elem.h"
#include "spectra/transpec.h"

namespace {

namespace fs = std::filesystem;
using paths_testing::PathsTest;
using testing_support::ReadFileBytes;

class FuzzCorpusTest : public PathsTest {
 protected:
  void SetUp() override {
    PathsTest::SetUp();
    ASSERT_TRUE(ms_paths.Init(root(), "fuzz"));
    ms_paths.continue_fl = false;
  }
};

template <class T>
std::string Write(T& t) {
  std::ostringstream out;
  out << t;
  return out.str();
}

TEST_F(FuzzCorpusTest, TranspecInputsRoundTrip) {
  int files = 0, records = 0;
  for (const auto& entry : fs::directory_iterator(KARVEN_TEST_DATA "/fuzz_transpec")) {
    ++files;
    std::istringstream in(ReadFileBytes(entry.path()));
    // One file may hold several records. The cap bounds the work per file, and the stream state
    // ends the loop once reading fails.
    for (int n = 0; n < 64 && in; ++n) {
      TranSpec t;
      in >> t;
      // An invalid record is skipped without failing the test, since kept inputs may be malformed.
      if (!t.IsValid()) continue;
      ++records;
      const std::string first = Write(t);
      std::istringstream again(first);
      TranSpec back;
      again >> back;
      ASSERT_TRUE(back.IsValid()) << entry.path();
      // The comparison is with the first written text and not with the file, whose layout may
      // differ from what the writer produces.
      EXPECT_EQ(Write(back), first) << entry.path();
    }
  }
  // Minimum counts keep the test from passing when the directory is nearly empty or the reader
  // rejects almost everything.
  EXPECT_GE(files, 20);
  EXPECT_GE(records, 10);
}

TEST_F(FuzzCorpusTest, ElementInfoInputsRoundTrip) {
  int files = 0, sets = 0;
  for (const auto& entry : fs::directory_iterator(KARVEN_TEST_DATA "/fuzz_cei")) {
    ++files;
    std::istringstream in(ReadFileBytes(entry.path()));
    ChElemSet set;
    in >> set;
    if (!set.IsValid()) continue;
    ++sets;
    const std::string first = Write(set);
    std::istringstream again(first);
    ChElemSet back;
    again >> back;
    ASSERT_TRUE(back.IsValid()) << entry.path();
    EXPECT_EQ(back.count(), set.count()) << entry.path();
    EXPECT_EQ(Write(back), first) << entry.path();
    atomtab tab;
    // A valid set may still be refused as an atom table. Only when it is accepted must the table
    // hold as many elements as the set.
    if (tab.atomsinit(back, nullptr)) {
      EXPECT_EQ(tab.count, back.count()) << entry.path();
    }
  }
  EXPECT_GE(files, 20);
  EXPECT_GE(sets, 5);
}

}  // namespace
