// A fresh paths record for each test: the installation root is a folder "inst" in the test's temporary
// folder, and the per-user cache points into the same temporary folder, so no test touches the real
// home folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "kernel/foundation/ms_paths.h"
#include "support/temp_dir_test.h"

namespace paths_testing {

class PathsTest : public testing_support::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ms_paths = MS_PATHS();
    saved_xdg_ = Get("XDG_CACHE_HOME");
    saved_home_ = Get("HOME");
    root_ = (dir() / "inst").string() + "/";
    std::filesystem::create_directory(root_);
    cache_ = (dir() / "cache").string();
    ::setenv("XDG_CACHE_HOME", cache_.c_str(), 1);
  }

  void TearDown() override {
    Restore("XDG_CACHE_HOME", saved_xdg_);
    Restore("HOME", saved_home_);
    ms_paths = MS_PATHS();
    TempDirTest::TearDown();
  }

  std::string ErrorLog() const { return testing_support::ReadFileBytes(ms_paths.error_log); }
  std::string WarningLog() const { return testing_support::ReadFileBytes(ms_paths.warning_log); }
  const std::string& root() const { return root_; }
  const std::string& cache() const { return cache_; }

 private:
  static std::optional<std::string> Get(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  }
  static void Restore(const char* name, const std::optional<std::string>& v) {
    if (v) ::setenv(name, v->c_str(), 1);
    else ::unsetenv(name);
  }

  std::optional<std::string> saved_xdg_, saved_home_;
  std::string root_, cache_;
};

}  // namespace paths_testing
