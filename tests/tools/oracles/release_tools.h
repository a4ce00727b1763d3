// The optimised programs of the release tree (KARVEN_RELEASE_TOOLS), run as a
// user runs them: the whole-run oracles check their results, while the
// sanitizer build runs the same paths on small cases.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir_test.h"

namespace release_tools {

struct Outcome {
  int code = -1;  // exit code; -1 when the program did not exit by itself
  std::string out;
  std::string err;
};

// Path of the optimised program `name`.
std::string Tool(const std::string& name);

// Runs `name` with `args`, its standard output kept in `work` (stderr goes
// there too, to "<name>.stderr").
Outcome RunTool(const std::string& name, const std::vector<std::string>& args, const std::filesystem::path& work);

// The count of "structures: N" in the runner's output; -1 without one.
int Structures(const std::string& out);

// A test in a temporary folder that fails at once, saying how to build them,
// when the optimised programs are missing.
class ReleaseToolTest : public testing_support::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ASSERT_TRUE(std::filesystem::exists(Tool("karven_run")))
        << Tool("karven_run") << " missing: the oracle tests run the optimised programs "
        << "(make test builds them; or cmake --build build/release --target karven_tools)";
  }
};

}  // namespace release_tools
