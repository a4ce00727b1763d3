/*
 * Feeds argument lists to AnswerProgramOptions and compares its exit code and both output streams
 * with a table. No code means that the program goes on to its window; 0 follows a help or version
 * text, 2 an unknown option.
 */
#include "gui/program_options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

// The last field lists the program's own options with the number of arguments each takes; the 1 is
// why "--help" after "--screenshot" is taken as a file name.
const ProgramInfo kInfo{"prog", "Prog 1.0", "Usage: prog [--screenshot FILE] [FILE]\n", {{"--screenshot", 1}}};

TEST(ProgramOptions, HelpVersionAndUnknownOptionsEndTheProgramBeforeAWindow) {
  const struct {
    std::vector<std::string> arguments;
    std::optional<int> code;
    std::string out, err;
  } cases[] = {
      {{}, std::nullopt, "", ""},
      {{"file.tra"}, std::nullopt, "", ""},
      {{"--help"}, 0, "Usage: prog [--screenshot FILE] [FILE]\n", ""},
      {{"file.tra", "--version"}, 0, "Prog 1.0\n", ""},
      {{"--screenshot", "shot.png", "file.tra"}, std::nullopt, "", ""},
      {{"--screenshot=shot.png"}, std::nullopt, "", ""},
      // The argument of an option is no option, whatever it looks like.
      {{"--screenshot", "--help"}, std::nullopt, "", ""},
      {{"--bogus", "file.tra"}, 2, "", "prog: unknown option --bogus\nUsage: prog [--screenshot FILE] [FILE]\n"},
      {{"--screenshotx"}, 2, "", "prog: unknown option --screenshotx\nUsage: prog [--screenshot FILE] [FILE]\n"},
      // The toolkit's own options and whatever follows "--" are left alone.
      {{"-platform", "offscreen"}, std::nullopt, "", ""},
      {{"--", "--help"}, std::nullopt, "", ""},
  };
  // Both streams are captured around each call, so text on the wrong stream fails too; the joined
  // arguments name the failing case.
  for (const auto& c : cases) {
    std::string joined;
    for (const std::string& a : c.arguments) joined += a + " ";
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const std::optional<int> code = AnswerProgramOptions(c.arguments, kInfo);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, c.code) << joined;
    EXPECT_EQ(out, c.out) << joined;
    EXPECT_EQ(err, c.err) << joined;
  }
}

}  // namespace
