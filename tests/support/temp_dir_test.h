// Runs each test in a fresh temporary working directory, so the kernel's
// "./karven.err" and "./karven.wrn" can be read back and never leak between tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace testing_support {

// Whole file as bytes; empty when missing.
std::string ReadFileBytes(const std::filesystem::path& p);

class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string ErrFile() const { return ReadFileBytes(dir_ / "karven.err"); }
  std::string WrnFile() const { return ReadFileBytes(dir_ / "karven.wrn"); }
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
  std::filesystem::path old_cwd_;
};

}  // namespace testing_support

// Death-test helpers: the statement must end the process with the code and
// leave `text` at the end of ./karven.err (checked in the parent, which shares
// the working directory with the forked child).
#define EXPECT_EXIT_CODE(stmt, code) EXPECT_EXIT(stmt, ::testing::ExitedWithCode(code), "")
