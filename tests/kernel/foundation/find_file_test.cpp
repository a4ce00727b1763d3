/*
 * Checks the search for a file by name in the working folder, in its sub folder, and in the sub
 * folders of up to four folders above. The fixture first descends into a nested folder; each case
 * then creates files relative to it, calls FindFileUp and compares both the returned flag and the
 * path left in the argument. A last test covers the plain readability check.
 */
#include "kernel/foundation/find_file.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir_test.h"

namespace {

namespace fs = std::filesystem;

// Works from w1/w2/w3/w4/work inside the test's temporary folder, so five folders lie above it.
class FindFileTest : public testing_support::TempDirTest {
 protected:
  void SetUp() override {
    // The base class goes first, because the path created next is relative and has to land inside
    // its temporary folder.
    TempDirTest::SetUp();
    fs::create_directories("w1/w2/w3/w4/work");
    fs::current_path("w1/w2/w3/w4/work");
  }
  static void Touch(const std::string& path) {
    const fs::path parent = fs::path(path).parent_path();
    // A bare name has an empty parent path, so there is no folder to create for it.
    if (!parent.empty()) fs::create_directories(parent);
    std::ofstream(path) << "x";
  }
};

TEST_F(FindFileTest, FindsTheNearestReadableCandidate) {
  struct Case {
    std::vector<std::string> files;  // relative to the working folder
    bool found;
    std::string result;
  };
  const std::vector<Case> cases = {
      {{"NAME"}, true, "NAME"},
      {{"sub/NAME"}, true, "sub/NAME"},
      {{"../sub/NAME"}, true, "../sub/NAME"},
      {{"../../sub/NAME"}, true, "../../sub/NAME"},
      {{"../../../sub/NAME"}, true, "../../../sub/NAME"},
      {{"../../../../sub/NAME"}, true, "../../../../sub/NAME"},
      {{"../../../../../sub/NAME"}, false, "../../../../sub/NAME"},  // five folders up is too far
      {{}, false, "../../../../sub/NAME"},
      {{"../../sub/NAME", "../../../sub/NAME"}, true, "../../sub/NAME"},
      {{"NAME", "sub/NAME"}, true, "NAME"},
      {{"../NAME"}, false, "../../../../sub/NAME"},  // the folders above are searched only behind sub/
  };
  int n = 0;
  for (const Case& c : cases) {
    // Files of earlier cases stay on disk, so each case needs a name of its own; otherwise the
    // first case's file would satisfy the second.
    const std::string name = "x" + std::to_string(n++) + ".dat";
    // The text must contain NAME: without it find gives npos and replace throws.
    auto subst = [&](std::string s) { return s.replace(s.find("NAME"), 4, name); };
    for (const std::string& f : c.files) Touch(subst(f));
    std::string text = name;
    SCOPED_TRACE(name);
    EXPECT_EQ(FindFileUp(text), c.found);
    // After a failed search the argument holds the farthest candidate, not the original name.
    EXPECT_EQ(text, subst(c.result));
  }
}

TEST_F(FindFileTest, NameWithFolderAndEmptyName) {
  Touch("../sub/d/y.mol");
  std::string text = "d/y.mol";
  EXPECT_TRUE(FindFileUp(text));
  EXPECT_EQ(text, "../sub/d/y.mol");

  // An empty name fails too, but stays empty instead of turning into a candidate path.
  std::string empty;
  EXPECT_FALSE(FindFileUp(empty));
  EXPECT_EQ(empty, "");
}

TEST_F(FindFileTest, FileReadable) {
  Touch("here.txt");
  EXPECT_TRUE(FileReadable("here.txt"));
  EXPECT_FALSE(FileReadable(""));
  EXPECT_FALSE(FileReadable("absent.txt"));
  // The length 13 keeps the embedded null and the junk behind it; a check that looked only at
  // c_str() would see here.txt and succeed.
  EXPECT_FALSE(FileReadable(std::string("here.txt\0junk", 13)));
}

}  // namespace
