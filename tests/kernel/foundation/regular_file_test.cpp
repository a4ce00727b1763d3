/*
 * Checks that reading opens regular files only, within a size limit, that writing a fresh file
 * replaces whatever had the name, and that remembered temporary files vanish when a signal ends
 * the process. The first tests try one list of names on all the ways to open or read, and the
 * writing test plants links and older files at the target beforehand. The signal test needs a real
 * process to kill, so it works in a child and looks at the folder from the parent.
 */
#include "kernel/foundation/regular_file.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "kernel/foundation/temp_cleanup.h"
#include "support/temp_dir_test.h"
#include "support/waiting_child.h"

namespace {

namespace fs = std::filesystem;

class RegularFileTest : public testing_support::TempDirTest {
 protected:
  std::string Make(const std::string& name, const std::string& text) {
    const std::string path = (dir() / name).string();
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the path is returned. Binary mode keeps the byte counts exact.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
};

// Every kind of name a reader may be handed. A FIFO without a writer would block a plain open for good, and
// the devices never end: each must be refused at once.
TEST_F(RegularFileTest, OnlyRegularFilesAreOpenedAndNothingBlocks) {
  const std::string fifo = (dir() / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string urandom_link = (dir() / "random.tra").string();
  fs::create_symlink("/dev/urandom", urandom_link);
  const std::string good = Make("good.txt", "12 34\n");
  const std::string good_link = (dir() / "good.lnk").string();
  // A link to a regular file is accepted and a link to a device is refused, so it is the target
  // that decides, not the link or the ending of its name.
  fs::create_symlink(good, good_link);
  struct Case {
    std::string path;
    bool regular;
  };
  for (const Case& c : {Case{good, true}, Case{good_link, true}, Case{fifo, false}, Case{"/dev/zero", false},
                        Case{urandom_link, false}, Case{dir().string(), false},
                        Case{(dir() / "missing").string(), false}, Case{"", false}}) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(kernel::IsRegularFile(c.path), c.regular);
    kernel::RegularFileIn in(c.path);
    EXPECT_EQ(in.is_open(), c.regular);
    EXPECT_EQ(static_cast<bool>(in), c.regular);
    std::string text, why;
    EXPECT_EQ(kernel::ReadRegularFile(c.path, 1024, &text, &why), c.regular);
    if (c.regular) {
      int a = 0, b = 0;
      EXPECT_TRUE(in >> a >> b);
      // Reads 12 and 34, so 12 * 100 + 34 = 1234 checks both numbers at once.
      EXPECT_EQ(a * 100 + b, 1234);
      EXPECT_EQ(text, "12 34\n");
    } else {
      // A refused name must give a reason and no partial text.
      EXPECT_FALSE(why.empty());
      EXPECT_TRUE(text.empty());
    }
  }
}

TEST_F(RegularFileTest, ReadingIsBoundedAndTheStreamSeeks) {
  // 5000 + 4 = 5004 bytes: a limit of 4096 refuses the file as a whole instead of cutting it, and
  // a limit of exactly 5004 still accepts it.
  const std::string path = Make("big", std::string(5000, 'x') + "tail");
  std::string text, why;
  EXPECT_FALSE(kernel::ReadRegularFile(path, 4096, &text, &why));
  EXPECT_TRUE(text.empty());
  EXPECT_NE(why.find("larger than 4096"), std::string::npos) << why;
  EXPECT_TRUE(kernel::ReadRegularFile(path, 5004, &text, &why));
  EXPECT_EQ(text.size(), 5004u);
  kernel::RegularFileIn in(path);
  in.seekg(5000);
  std::string word;
  EXPECT_TRUE(in >> word);
  EXPECT_EQ(word, "tail");
}

// Whatever stands at the name of a file the program makes for itself is removed, never written through.
TEST_F(RegularFileTest, FreshFilesNeverWriteThroughWhatStoodAtTheName) {
  const std::string victim = Make("victim", "precious");
  struct Case {
    const char* what;
    void (*plant)(const std::string& at, const std::string& victim);
  };
  const Case cases[] = {
      {"nothing", [](const std::string&, const std::string&) {}},
      {"a link to another file", [](const std::string& at, const std::string& v) { fs::create_symlink(v, at); }},
      {"a dangling link", [](const std::string& at, const std::string&) { fs::create_symlink("/nonexistent/x", at); }},
      {"a hard link", [](const std::string& at, const std::string& v) { fs::create_hard_link(v, at); }},
      {"an older file", [](const std::string& at, const std::string&) { std::ofstream(at) << "older and longer"; }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The counter gives each case its own name, so nothing planted by an earlier case is in the
    // way.
    const std::string at = (dir() / ("fresh" + std::to_string(n++))).string();
    c.plant(at, victim);
    std::string why;
    ASSERT_TRUE(kernel::WriteFreshFile(at, "new", &why)) << why;
    // The older file was longer than the new text, so overwriting without removing or truncating
    // would leave a tail here.
    EXPECT_EQ(testing_support::ReadFileBytes(at), "new");
    // Fails if the write went through the symbolic link or into the file shared by the hard link.
    EXPECT_EQ(testing_support::ReadFileBytes(victim), "precious");
    struct stat st {};
    // lstat looks at the name itself; stat would follow a link left there and report its target as
    // regular.
    ASSERT_EQ(::lstat(at.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
  // A folder at the name stays and fails the creation.
  const std::string folder = (dir() / "folder").string();
  fs::create_directory(folder);
  std::string why;
  EXPECT_FALSE(kernel::WriteFreshFile(folder, "new", &why));
  EXPECT_FALSE(why.empty());
  EXPECT_TRUE(fs::is_directory(folder));
}

// A child remembers a temporary file, tells the parent, and waits for good; SIGTERM (or
// SIGINT) then ends it the way the signal says, and the file is gone. A forgotten file stays.
TEST_F(RegularFileTest, SignalsRemoveTheRememberedTemporaries) {
  for (const int sig : {SIGTERM, SIGINT}) {
    for (const bool forget : {false, true}) {
      SCOPED_TRACE(std::to_string(sig) + (forget ? " forgotten" : " remembered"));
      // The signal number and the letter give each of the four rounds its own file.
      const std::string temp = Make("out.sdf.tmp" + std::to_string(sig) + (forget ? "f" : "r"), "half an export");
      const waiting_child::Child child = waiting_child::Start([&] {
        // The order matters: the handlers are in place and the file is registered before the
        // answer goes out, so the parent's signal cannot come too early.
        kernel::RemoveTemporariesOnSignals();
        const int handle = kernel::RememberTemporary(temp);
        if (forget) kernel::ForgetTemporary(handle);
        return handle >= 0 ? 'r' : 'x';
      });
      ASSERT_EQ(child.answer, 'r');
      EXPECT_TRUE(waiting_child::EndBy(child, sig));
      EXPECT_EQ(fs::exists(temp), forget);
    }
  }
  // The files were remembered in the children, so the parent's own list must still be empty.
  EXPECT_EQ(kernel::RememberedTemporaries(), 0);
}

}  // namespace
