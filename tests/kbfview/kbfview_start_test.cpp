// The command line of kbfview.
#include <gtest/gtest.h>

#include "kbfview/kbfview_start.h"

namespace {

// Feeds argument lists straight to the parser, without starting the program, and compares all the
// fields of the result, on wrong command lines too.
TEST(KbfViewOptions, TheCommandLineIsReadAsWritten) {
  const struct {
    QStringList arguments;
    // The first plain argument is kept even on an error: the unknown --zoom takes no value, so 3
    // becomes the file and a.kbf is one too many.
    const char* file;
    // 0 means no cell was given, so an explicit --cell 0 is an error.
    int cell;
    const char* screenshot;
    bool error;
  } cases[] = {
      {{}, "", 0, "", false},
      {{"list.kbf"}, "list.kbf", 0, "", false},
      {{"--cell", "12", "list.kbf"}, "list.kbf", 12, "", false},
      {{"list.kbf", "--cell=3", "--screenshot", "shot.png"}, "list.kbf", 3, "shot.png", false},
      {{"--screenshot=a.png", "-"}, "-", 0, "a.png", false},
      {{"--cell", "0", "list.kbf"}, "list.kbf", 0, "", true},
      {{"--cell", "x"}, "", 0, "", true},
      {{"--cell"}, "", 0, "", true},
      {{"a.kbf", "b.kbf"}, "a.kbf", 0, "", true},
      {{"--zoom", "3", "a.kbf"}, "3", 0, "", true},
  };
  for (const auto& c : cases) {
    const kbfview::KbfViewOptions o = kbfview::ParseKbfViewOptions(c.arguments);
    const std::string what = c.arguments.join(' ').toStdString();
    EXPECT_EQ(o.file.toStdString(), c.file) << what;
    EXPECT_EQ(o.cell, c.cell) << what;
    EXPECT_EQ(o.screenshot.toStdString(), c.screenshot) << what;
    EXPECT_EQ(!o.error.isEmpty(), c.error) << what << ": " << o.error.toStdString();
  }
}

}  // namespace
