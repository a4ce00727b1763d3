/*
 * Starts a helper program through QtLauncher and checks what reached it, then tests which
 * addresses may be opened and how the installation root and temporary folder are derived. The
 * helper reports its working folder, root, temporary folder and arguments as NUL-terminated
 * pieces, either into the pipe named by KARVEN_PRINT_ARGS_TO or to its standard output. ReadFifo
 * or QProcess collects the bytes and SplitNul takes them apart. EnvVar sets an environment
 * variable for one scope, so the pipe's name does not reach later tests.
 */
#include "gui/launcher.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gui/install_tree.h"

namespace {

// An empty piece is kept, since an empty argument must be counted; bytes after the last NUL are
// dropped. "a\0\0b" gives "a" and "".
std::vector<std::string> SplitNul(const std::string& bytes) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find('\0', start);
    if (end == std::string::npos) break;
    out.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// Reads a named pipe to its end; blocks until a writer has opened and closed it.
std::string ReadFifo(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return {};
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  ::close(fd);
  return out;
}

// The destructor removes the variable and does not bring back an earlier value. Only the pointer
// to the name is kept, so the name must outlive the object; the callers pass literals.
class EnvVar {
 public:
  EnvVar(const char* name, const std::string& value) : name_(name) { ::setenv(name, value.c_str(), 1); }
  ~EnvVar() { ::unsetenv(name_); }

 private:
  const char* name_;
};

TEST(Launcher, ProgramWithABlankGetsEachArgumentWholeInItsWorkingFolder) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  namespace fs = std::filesystem;
  const fs::path program_dir = fs::path(dir.path().toStdString()) / "my programs";
  const fs::path work = fs::path(dir.path().toStdString()) / "work folder";
  fs::create_directories(program_dir);
  fs::create_directories(work);
  const fs::path program = program_dir / "print args";
  fs::copy_file(KARVEN_PRINT_ARGS, program);
  fs::permissions(program, fs::perms::owner_all);
  const std::string fifo = (work / "args.fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Must be set before Start, because the child inherits the environment as it is then.
  const EnvVar target("KARVEN_PRINT_ARGS_TO", fifo);

  std::vector<char> before(4096);
  ASSERT_NE(::getcwd(before.data(), before.size()), nullptr);

  // Blanks, an empty argument, quotes and shell syntax: each would be split, lost or expanded if a
  // shell or a joined command line came between.
  const std::vector<std::string> args = {"a;rm -rf x", "two words", "", "$(echo no)", "'quoted'"};
  QtLauncher launcher;
  ASSERT_TRUE(launcher.Start(program.string(), args, work.string()));
  // Start has to return while the child still runs: opening the pipe to write waits for the reader
  // opened here.
  const std::vector<std::string> got = SplitNul(ReadFifo(fifo));
  // Working folder, root and temporary folder come first, so the five arguments begin at index 3.
  ASSERT_EQ(got.size(), 3 + args.size());
  EXPECT_EQ(fs::path(got[0]), work);
  for (std::size_t i = 0; i < args.size(); ++i) EXPECT_EQ(got[3 + i], args[i]);
  EXPECT_FALSE(fs::exists(work / "x"));

  std::vector<char> after(4096);
  ASSERT_NE(::getcwd(after.data(), after.size()), nullptr);
  EXPECT_STREQ(after.data(), before.data()) << "our working folder stays";
}

// A bare name is refused even though a search path might find it; an absolute path must also
// exist.
TEST(Launcher, RelativeOrMissingProgramsAreNotStarted) {
  QtLauncher launcher;
  EXPECT_FALSE(launcher.Start("karven_print_args", {}, "/"));
  EXPECT_FALSE(launcher.Start("", {}, "/"));
  EXPECT_FALSE(launcher.Start("/nonexistent/folder/program", {}, "/"));

  RecordingLauncher recording;
  EXPECT_TRUE(recording.Start("/opt/drafo", {"a b"}, "/sub"));
  ASSERT_EQ(recording.calls.size(), 1u);
  EXPECT_EQ(recording.calls[0].arguments, std::vector<std::string>{"a b"});
  EXPECT_EQ(recording.calls[0].working_folder, "/sub");
}

// Blanks are percent-encoded and an absolute path becomes a file address; a relative path or
// another scheme yields an empty string.
TEST(UrlOpener, OnlyWebMailAndFileAddressesAreOpened) {
  EXPECT_EQ(OpenableUrl("https://example.org/a b"), "https://example.org/a%20b");
  EXPECT_EQ(OpenableUrl("/tmp/report file.txt"), "file:///tmp/report%20file.txt");
  EXPECT_EQ(OpenableUrl("mailto:someone@example.org"), "mailto:someone@example.org");
  for (const char* refused : {"", "javascript:alert(1)", "smb://host/share", "relative/path.txt", "vnd.x:run"}) {
    EXPECT_EQ(OpenableUrl(refused), "") << refused;
  }
}

// The helper program lies in <build>/root/bin/: it finds that installation root, its temporary folder
// <build>/root/tmp/ and the data the build copied there.
TEST(InstallTree, ProgramsRunFromTheBuildsInstallationTree) {
  QProcess p;
  p.start(KARVEN_PRINT_ARGS, {"x"});
  ASSERT_TRUE(p.waitForFinished(-1));
  ASSERT_EQ(p.exitCode(), 0);
  const std::vector<std::string> got = SplitNul(p.readAllStandardOutput().toStdString());
  // Three leading pieces and the single argument "x".
  ASSERT_EQ(got.size(), 4u);
  namespace fs = std::filesystem;
  const fs::path root = fs::canonical(KARVEN_BUILD_ROOT);
  EXPECT_EQ(fs::canonical(got[1]), root);
  // Tested on the raw text, because the canonical form above drops a trailing slash.
  EXPECT_EQ(got[1].back(), '/');
  EXPECT_EQ(fs::canonical(got[2]), root / "tmp");
  EXPECT_TRUE(fs::is_regular_file(root / "bin" / "atoms2.tab"));
  EXPECT_TRUE(fs::is_regular_file(root / "c10h16.inp"));
}

TEST(InstallTree, RootIsTheFolderAboveBinAndTempFallsBackToAPrivateFolder) {
  EXPECT_EQ(InstallRootOf("/opt/karven/bin/drafo"), "/opt/karven/");
  EXPECT_EQ(InstallRootOf("/opt/karven/programs/drafo"), "");

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string root = dir.path().toStdString() + "/";
  EXPECT_EQ(TempFolder(root), root + "tmp/");
  // A root whose "tmp" is a file: not even root can make the folder there.
  const std::string blocked = root + "blocked/";
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(blocked)));
  {
    QFile file(QString::fromStdString(blocked + "tmp"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  // With "tmp" blocked by a file, the fallback lies below this cache folder and is open to its
  // owner only.
  const EnvVar cache("XDG_CACHE_HOME", root + "cache");
  EXPECT_EQ(TempFolder(blocked), root + "cache/karven/tmp/");
  struct stat st {};
  ASSERT_EQ(::stat((root + "cache/karven/tmp").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

}  // namespace
