/*
 * Checks two layers of file paths: the pure string functions kernel::AbsolutePathIn and
 * kernel::RelativePathFrom, and the record DIR_ENTRY_TG built for a file on disk. The string
 * functions run without files, against fixed tables and against std::filesystem on random input.
 * The record tests create files in a temporary folder, call Init, then MakeAbs, MakeRel or GetDir,
 * and compare the stored texts and flags. Order matters there: GetAbs and GetRel end the process
 * unless their form was built first. The working folder is shared state, since relative paths are
 * resolved against it when a form is built.
 */
#include "kernel/foundation/dir_entry.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "support/temp_dir_test.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDirTest;

// Both helpers use the working folder at the time of the call, so a test that changes folder must
// create its files first or save Cwd() beforehand.
class DirEntryTest : public TempDirTest {
 protected:
  // Creates the file (and its folders) below the test folder.
  static void Touch(const std::string& rel) {
    const fs::path p = fs::current_path() / rel;
    fs::create_directories(p.parent_path());
    // The temporary stream is closed at the end of this statement, so the file is complete when
    // Touch returns.
    std::ofstream(p) << "x";
  }
  static std::string Cwd() { return fs::current_path().string(); }
};

// ------------------------------------------------------------ lexical forms

TEST(DirEntryPaths, AbsolutePathResolvesDotsAndClampsAtTheRoot) {
  struct Case {
    const char* cwd;
    const char* path;
    const char* abs;
  };
  const Case cases[] = {
      {"/tmp/w", "a/../y.txt", "/tmp/w/y.txt"},
      {"/tmp/w", "./f.txt", "/tmp/w/f.txt"},
      {"/tmp/w", "f.txt", "/tmp/w/f.txt"},
      {"/tmp/w", "/d/x/../y.txt", "/d/y.txt"},       // absolute: the folder is not used
      {"/tmp/w", "//server/share/f", "/server/share/f"},
      {"/", "f.txt", "/f.txt"},                      // no doubled '/' below the root
      {"/tmp/w/", "f.txt", "/tmp/w/f.txt"},
      {"/a", "../../../../x", "/x"},                  // ".." above the root stays there
      {"/tmp/w", "/../../y", "/y"},
      {"/tmp/w", "a/./b/.//c", "/tmp/w/a/b/c"},
      {"/tmp/w", "a/b/../../../v/z", "/tmp/v/z"},
      {"/tmp/w", "b../c.txt", "/tmp/w/b../c.txt"},   // names with dots are names
      {"/tmp/w", "x./.y/...", "/tmp/w/x./.y/..."},
      {"/tmp/w", "C:/x.mol", "/tmp/w/C:/x.mol"},     // no drives here
      {"/tmp/w", "", ""},
  };
  for (const Case& c : cases) {
    // The inputs go in the message because the cases share one loop and a failure would not show
    // which row broke.
    EXPECT_EQ(kernel::AbsolutePathIn(c.cwd, c.path), c.abs) << c.cwd << " + " << c.path;
  }
}

TEST(DirEntryPaths, RelativePathLeadsFromTheFolderToTheFile) {
  struct Case {
    const char* cwd;
    const char* abs;
    const char* rel;
  };
  const Case cases[] = {
      {"/data/run", "/data/sub/x.mol", "../sub/x.mol"},
      {"/data/run", "/data/run/x.mol", "x.mol"},
      {"/data/run", "/data/run/a/b.mol", "a/b.mol"},
      {"/data/run", "/x.mol", "../../x.mol"},
      {"/data/run", "/data/runner/x", "../runner/x"},  // a common beginning is no common folder
      {"/data/run", "/data/run", "../run"},
      {"/data/run/", "/data/sub/x.mol", "../sub/x.mol"},
      {"/", "/x.mol", "x.mol"},                        // the root adds no extra level
      {"/", "/a/b", "a/b"},
      {"/a/b/c/d", "/e/f", "../../../../e/f"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kernel::RelativePathFrom(c.cwd, c.abs), c.rel) << c.cwd << " -> " << c.abs;
  }
}

// Random folder/file pairs against the standard library's lexical path
// algebra, and the round trip: the relative path must lead back to the file.
TEST(DirEntryPaths, RandomPathsAgreeWithTheStandardLibrary) {
  // The fixed seed makes the 2000 rounds identical from run to run, so a failing pair can be
  // reproduced. Adding or removing a draw below changes all pairs after it.
  std::mt19937 rng(20240611);
  const char* names[] = {"a", "b", "ab", "a.b", "..", ".", "c.."};
  // Builds one to max_parts names joined by slashes. Without dots just the first four names are
  // drawn, so a working folder holds no "." or ".." part.
  auto random_path = [&](bool absolute, int max_parts, bool dots) {
    std::string p = absolute ? "/" : "";
    const int n = 1 + static_cast<int>(rng() % max_parts);
    for (int i = 0; i < n; ++i) {
      const char* part = names[rng() % (dots ? 7 : 4)];
      // A path ending in "." or ".." would name a folder, and lexically_normal may then leave a
      // trailing slash that the plain comparison below does not allow for.
      if (i + 1 == n) part = names[rng() % 4];  // the file: a real name
      p += part;
      // About one separator in five is doubled, so runs of slashes must collapse to one.
      if (i + 1 < n) p += (rng() % 5 == 0) ? "//" : "/";
    }
    return p;
  };
  for (int round = 0; round < 2000; ++round) {
    const std::string cwd = random_path(true, 4, false);
    const std::string given = random_path(rng() % 3 == 0, 5, true);
    const std::string abs = kernel::AbsolutePathIn(cwd, given);
    // Joining with an absolute right side drops cwd, which is the rule AbsolutePathIn must follow
    // for the third of the inputs that begin with a slash.
    std::string expected_abs = (fs::path(cwd) / given).lexically_normal().string();
    EXPECT_EQ(abs, expected_abs) << cwd << " + " << given;

    const std::string rel = kernel::RelativePathFrom(cwd, abs);
    const fs::path expected_rel = fs::path(abs).lexically_relative(cwd);
    // A target that is the folder or one above it: the standard library climbs
    // to it, the record names it as a file from one level higher. Both lead there.
    const fs::path last = expected_rel.filename();
    // From /data/run to /data/run the library says ".", while RelativePathFrom gives "../run".
    // Such pairs skip the text comparison but still go through the round trip below.
    if (last != "." && last != "..") {
      EXPECT_EQ(rel, expected_rel.string()) << cwd << " -> " << abs;
    }
    EXPECT_EQ(kernel::AbsolutePathIn(cwd, rel), abs) << cwd << " -> " << abs << " via " << rel;
  }
}

// ------------------------------------------------------------ the record

TEST_F(DirEntryTest, InitReadsBackslashesAsSlashesAndTakesTheName) {
  Touch("sub/x.mol");
  // This also creates the folder a, without which the last case, "./a/../c.txt", could not be
  // opened.
  Touch("a/b/c.txt");
  Touch("c.txt");
  struct Case {
    const char* given;
    const char* path;
    const char* name;
  };
  const Case cases[] = {
      {"sub\\x.mol", "sub/x.mol", "x.mol"},
      {"a/b/c.txt", "a/b/c.txt", "c.txt"},
      {"a\\b/c.txt", "a/b/c.txt", "c.txt"},
      {"c.txt", "c.txt", "c.txt"},
      {".\\a\\..\\c.txt", "./a/../c.txt", "c.txt"},
  };
  for (const Case& c : cases) {
    DIR_ENTRY_TG e;
    // Stale flags and a stale folder are planted first, so the checks below prove that Init resets
    // them and not just that a new record starts empty.
    e.abs_fl = e.rel_fl = true;
    e.dir = "stale";
    STRING_TG p(c.given);
    ASSERT_TRUE(e.Init(p)) << c.given;
    EXPECT_STREQ(p.Text(), c.path);  // the caller's string changes too
    // Only the separators change: "./a/../c.txt" keeps its dots, which are resolved later when the
    // absolute form is built.
    EXPECT_STREQ(e.path.Text(), c.path);
    EXPECT_STREQ(e.name.Text(), c.name);
    EXPECT_STREQ(e.dir.Text(), "");
    EXPECT_FALSE(e.abs_fl);
    EXPECT_FALSE(e.rel_fl);
  }
}

TEST_F(DirEntryTest, InitOfWhatCannotBeReadLeavesTheRecord) {
  Touch("kept.txt");
  fs::create_directory("folder");
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  DIR_ENTRY_TG e;
  STRING_TG kept("kept.txt");
  ASSERT_TRUE(e.Init(kept));
  // Sets abs_fl, so the loop can tell a record left alone from one that a failed Init has reset.
  e.MakeAbs();
  // In turn: no such file, no such folder, a folder instead of a file, an empty path, and a path
  // that leads through something that is not a folder.
  for (const char* bad : {"missing.txt", "no\\such\\file", "folder", "", "pipe/x"}) {
    STRING_TG p(bad);
    EXPECT_FALSE(e.Init(p)) << bad;
    EXPECT_STREQ(e.path.Text(), "kept.txt");
    EXPECT_STREQ(e.name.Text(), "kept.txt");
    EXPECT_TRUE(e.abs_fl);
  }
  STRING_TG slashes("no\\such\\file");
  // Even when Init fails, the caller's string has had its backslashes turned into slashes.
  e.Init(slashes);
  EXPECT_STREQ(slashes.Text(), "no/such/file");
  // a named pipe without a writer opens at once rather than hanging
  STRING_TG pipe("pipe");
  EXPECT_TRUE(e.Init(pipe));
}

TEST_F(DirEntryTest, MakeAbsAndMakeRelInTheWorkingFolder) {
  Touch("w/y.txt");
  // The folder a must exist, because the system walks through it when it opens "a/../y.txt".
  fs::create_directories("w/a");
  Touch("data/sub/x.mol");
  fs::create_directories("data/run");
  const std::string root = Cwd();

  fs::current_path("w");
  DIR_ENTRY_TG e;
  STRING_TG p("a/../y.txt");
  ASSERT_TRUE(e.Init(p));
  e.MakeAbs();
  EXPECT_TRUE(e.abs_fl);
  EXPECT_EQ(std::string(e.GetAbs().Text()), root + "/w/y.txt");
  EXPECT_TRUE(e.MakeRel());
  EXPECT_STREQ(e.GetRel().Text(), "y.txt");  // a file in the folder itself: its name

  fs::current_path(root + "/data/run");
  DIR_ENTRY_TG x;
  // The path is absolute, so Init finds the file although the working folder is now data/run.
  STRING_TG q((root + "/data/sub/x.mol").c_str());
  ASSERT_TRUE(x.Init(q));
  ASSERT_TRUE(x.MakeRel());  // builds abs on the way
  EXPECT_TRUE(x.abs_fl);
  EXPECT_EQ(std::string(x.GetAbs().Text()), root + "/data/sub/x.mol");
  EXPECT_STREQ(x.GetRel().Text(), "../sub/x.mol");
  // Holds only while the working folder is data/run, the folder the relative form was built from.
  EXPECT_TRUE(fs::exists(x.GetRel().Text()));

  // the built forms stay when the folder changes; GetDir rebuilds
  fs::current_path(root);
  EXPECT_STREQ(x.GetRel().Text(), "../sub/x.mol");
  DIR_ENTRY_TG r;
  STRING_TG rp("data\\sub\\x.mol");
  ASSERT_TRUE(r.Init(rp));
  // No MakeAbs came before: GetDir builds the absolute form itself and returns its folder with the
  // closing slash.
  EXPECT_EQ(std::string(r.GetDir().Text()), root + "/data/sub/");
  EXPECT_TRUE(r.abs_fl);
}

TEST_F(DirEntryTest, DotsAboveTheRootDoNotCrash) {
  Touch("y.txt");
  const std::string cwd = Cwd();
  std::string up;
  // Forty steps must exceed the depth of the test folder. The surplus ones stay at the root, and
  // the rest of the path then leads back down to y.txt.
  for (int i = 0; i < 40; ++i) up += "../";
  for (const std::string& given : {up + cwd.substr(1) + "/y.txt", "/" + up + cwd.substr(1) + "/y.txt"}) {
    DIR_ENTRY_TG e;
    STRING_TG p(given.c_str());
    ASSERT_TRUE(e.Init(p)) << given;
    e.MakeAbs();
    EXPECT_EQ(std::string(e.GetAbs().Text()), cwd + "/y.txt");
    ASSERT_TRUE(e.MakeRel());
    EXPECT_STREQ(e.GetRel().Text(), "y.txt");
  }
}

TEST_F(DirEntryTest, GetDirOfAFileInTheRootIsTheRoot) {
  DIR_ENTRY_TG e;
  // Setting path directly bypasses Init, so no file has to exist in the root folder.
  e.path = "/x.mol";
  EXPECT_STREQ(e.GetDir().Text(), "/");
  // An empty path must clear the "/" left by the call before, and must not turn into the working
  // folder.
  e.path = "";
  EXPECT_STREQ(e.GetDir().Text(), "");
}

TEST_F(DirEntryTest, GetBeforeBuildingStopsWithItsWarning) {
  Touch("f.txt");
  DIR_ENTRY_TG e;
  STRING_TG p("f.txt");
  ASSERT_TRUE(e.Init(p));
  // The call runs in a child process, so its exit leaves this test and the record e intact. The
  // warning file is on disk and can be read here afterwards.
  EXPECT_EXIT(e.GetRel(), ::testing::ExitedWithCode(2), "");
  EXPECT_EQ(WrnFile(), "DIR_ENTRY_TG::GetRel() mit rel_fl==FALSCH !\n");
  // Removed so that the next comparison sees the GetAbs message alone.
  fs::remove("karven.wrn");
  EXPECT_EXIT(e.GetAbs(), ::testing::ExitedWithCode(2), "");
  EXPECT_EQ(WrnFile(), "DIR_ENTRY_TG::GetAbs() mit abs_fl==FALSCH !\n");
  EXPECT_EQ(ErrFile(), "");
}

TEST_F(DirEntryTest, AssignmentCopiesAllButTheFolder) {
  Touch("d/f.txt");
  DIR_ENTRY_TG a;
  STRING_TG p("d/f.txt");
  ASSERT_TRUE(a.Init(p));
  a.MakeRel();
  a.GetDir();
  DIR_ENTRY_TG b;
  // The old value shows that assignment empties dir in the target; a fresh record would have an
  // empty dir anyway.
  b.dir = "old";
  b = a;
  EXPECT_STREQ(b.path.Text(), "d/f.txt");
  EXPECT_STREQ(b.name.Text(), "f.txt");
  EXPECT_STREQ(b.abs.Text(), a.abs.Text());
  EXPECT_STREQ(b.GetRel().Text(), "d/f.txt");
  EXPECT_TRUE(b.abs_fl);
  EXPECT_TRUE(b.rel_fl);
  EXPECT_STREQ(b.dir.Text(), "");

  // Assigning through a reference avoids the compiler's self-assignment warning. Without a guard,
  // the copy would empty a.dir as it does for another target.
  DIR_ENTRY_TG& same = a;
  a = same;
  EXPECT_STREQ(a.path.Text(), "d/f.txt");
  EXPECT_STRNE(a.dir.Text(), "");  // self-assignment changes nothing

  // GetAbs would end the process if the copy constructor did not carry abs_fl over.
  const DIR_ENTRY_TG c(a);
  EXPECT_STREQ(c.GetAbs().Text(), a.abs.Text());
}

}  // namespace
