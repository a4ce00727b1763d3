/*
 * Moves each test into its own new folder and afterwards returns to the old one before deleting
 * the new.
 */
#include "support/temp_dir_test.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace testing_support {

std::string ReadFileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return {};
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void TempDirTest::SetUp() {
  namespace fs = std::filesystem;
  old_cwd_ = fs::current_path();
  std::string tmpl = (fs::temp_directory_path() / "karven-test-XXXXXX").string();
  // Replaces the X's in place, hence the writable string.
  char* made = ::mkdtemp(tmpl.data());
  ASSERT_NE(made, nullptr) << "mkdtemp failed";
  dir_ = made;
  fs::current_path(dir_);
}

void TempDirTest::TearDown() {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::current_path(old_cwd_, ec);
  // Empty when SetUp failed before making the folder, as TearDown runs even then.
  if (!dir_.empty()) fs::remove_all(dir_, ec);
}

}  // namespace testing_support
