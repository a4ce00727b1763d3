#include "kernel/foundation/default_atoms_tab.h"

#include <filesystem>
#include <fstream>
#include <string>

#include "kernel/foundation/paths_fixture.h"

namespace {

namespace fs = std::filesystem;
using paths_testing::PathsTest;
using testing_support::ReadFileBytes;

// The golden file was typed by hand from the element values (phosphorus at 30.9738), not written by the code.
TEST_F(PathsTest, DefaultAtomsTabEqualsGoldenFile) {
  ASSERT_TRUE(ms_paths.Init(root(), nullptr));
  fs::create_directory(ms_paths.bin_dir);
  std::ofstream(ms_paths.bin_dir + "atoms2.tab") << "an older, longer table that must be replaced entirely\n"
                                                 << std::string(2000, 'x');
  EXPECT_TRUE(WriteDefaultAtomsTab());
  const std::string golden = ReadFileBytes(KARVEN_TEST_DATA "/atoms2.tab");
  ASSERT_EQ(golden.size(), 992u);
  EXPECT_EQ(ReadFileBytes(ms_paths.bin_dir + "atoms2.tab"), golden);
  EXPECT_FALSE(ms_paths.HasErrorLog());
}

TEST_F(PathsTest, DefaultAtomsTabWithoutBinFolderIsLogged) {
  ASSERT_TRUE(ms_paths.Init(root(), nullptr));
  ms_paths.continue_fl = true;
  EXPECT_FALSE(WriteDefaultAtomsTab());  // no bin folder
  EXPECT_EQ(ErrorLog(), "cannot\twrite atomfile\n");

  // A folder that cannot take the file is no broken invariant: the process goes on in exit mode too.
  ms_paths.continue_fl = false;
  EXPECT_FALSE(WriteDefaultAtomsTab());
  EXPECT_EQ(ErrorLog(), "cannot\twrite atomfile\ncannot\twrite atomfile\n");
  ms_paths.continue_fl = true;
}

}  // namespace
