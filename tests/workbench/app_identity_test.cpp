/*
 * Tests how the workbench finds its installation root, derives an identifier for the user and
 * makes a private folder for a run. The identifier is a hash of host and user name written in hex,
 * and MakeRunFolder uses such an identifier as the folder's name below a temporary folder. The
 * folder tests work on real directories, because modes, links and owners are what decide the
 * outcome.
 */
#include "workbench/app_identity.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_dir_test.h"

namespace {

namespace fs = std::filesystem;

TEST(RootOfExecutable, FolderAboveBinOfTheWorkbench) {
  // An empty root means the path is refused: the program must be called exactly karven-ms and lie
  // in a folder named bin, with a further folder above it.
  struct Case {
    const char* exe;
    const char* root;
  };
  const Case cases[] = {
      {"/opt/k/bin/karven-ms", "/opt/k/"},
      {"/opt/K/Bin/karven-ms", "/opt/K/"},  // the folder's case is ignored, the root's kept
      {"/a/b/c/BIN/karven-ms", "/a/b/c/"},
      {"/karven-ms", ""},
      {"/opt/k/karven-ms", ""},
      {"/bin/karven-ms", ""},  // nothing above bin
      {"bin/karven-ms", ""},
      {"/opt/k/bin/drafo", ""},
      {"/opt/k/bin/karven-ms.old", ""},
      {"/opt/k/sbin/karven-ms", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(RootOfExecutable(c.exe), c.root) << c.exe;
  EXPECT_EQ(WrongDirectoryText("/karven-ms"), "Wrong directory for the executable !\n(/karven-ms)");
}

// Each character adds its weight times the fourth power of its code, the weights 12345, 1873486
// and 555 being taken in turn, and the sum is kept modulo 2^32. The expected values are worked out
// by hand beside each check.
TEST(HashText, WeightedFourthPowersWrapInThirtyTwoBits) {
  EXPECT_EQ(HashText(""), 0u);
  // "A": 12345 * 65^4 = 220365965625 = 51 * 2^32 + 1322633529 = 0x4ed5c939.
  EXPECT_EQ(HashText("A"), 1322633529u);
  // "AB": 12345 * 65^4 + 1873486 * 66^4 = 220365965625 + 35548902249696 = 35769268215321
  //       = 8328 * 2^32 + 780574233 = 0x2e869e19.
  EXPECT_EQ(HashText("AB"), 780574233u);
  // "ab": 12345 * 97^4 + 1873486 * 98^4 = 1092893973945 + 172804383460576 = 173897277434521
  //       = 40488 * 2^32 + 2641554073 = 0x9d72ea99.
  EXPECT_EQ(HashText("ab"), 2641554073u);
  // The fourth character takes the first weight again: "AAAA" = (12345 + 1873486 + 555 + 12345) * 65^4
  //   = 1898731 * 17850625 = 33893535056875 = 7891 * 2^32 + 1948124139.
  EXPECT_EQ(HashText("AAAA"), 1948124139u);
  // A byte above 127 counts as negative; its fourth power is the same as that of its absolute value:
  // 12345 * 128^4 = 12345 * 2^28 = 0x90000000 (mod 2^32).
  EXPECT_EQ(HashText("\x80"), 0x90000000u);
}

TEST(UserIdOf, HexOfTheHashOfHostThenUser) {
  EXPECT_EQ(UserIdOf("", ""), "0");
  // Host and user are joined without a separator before hashing, so "A" gives the same identifier
  // on either side, and "A" with "B" gives the hash of "AB".
  EXPECT_EQ(UserIdOf("A", ""), "4ed5c939");
  EXPECT_EQ(UserIdOf("", "A"), "4ed5c939");  // no host name: the user name alone
  EXPECT_EQ(UserIdOf("A", "B"), "2e869e19");
  EXPECT_EQ(UserIdOf("a", "b"), "9d72ea99");
  // The real value depends on the machine and the account, so only its presence can be checked.
  EXPECT_FALSE(ReadUserId().empty());
}

class RunFolderTest : public testing_support::TempDirTest {};

TEST_F(RunFolderTest, PrivateFolderOfTheUser) {
  const std::string tmp = dir().string() + "/";
  std::string error;
  const std::string folder = MakeRunFolder(tmp, "4ed5c939", &error);
  ASSERT_EQ(folder, tmp + "4ed5c939/") << error;
  struct stat st {};
  ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // The mask removes the file type but keeps the setuid, setgid and sticky bits, so those must be
  // clear too.
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  // An existing folder of the user with a looser mode is taken and made private.
  ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
  EXPECT_EQ(MakeRunFolder(tmp, "4ed5c939", &error), folder);
  ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
}

TEST_F(RunFolderTest, RefusesLinksFilesAndBadIdentifiers) {
  const std::string tmp = dir().string() + "/";
  fs::create_directories(tmp + "elsewhere");
  // The link leads to a perfectly usable folder, so the refusal can come only from looking at the
  // link itself.
  fs::create_directory_symlink(tmp + "elsewhere", tmp + "linked");
  std::ofstream(tmp + "plain") << "x";
  std::string error;
  EXPECT_EQ(MakeRunFolder(tmp, "linked", &error), "");
  EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
  EXPECT_EQ(MakeRunFolder(tmp, "plain", &error), "");
  EXPECT_NE(error.find("not a folder"), std::string::npos) << error;
  // Joined to the temporary folder, these would name that folder itself, its parent, or something
  // a level deeper, not a direct child.
  for (const char* id : {"", "..", "a/b"}) EXPECT_EQ(MakeRunFolder(tmp, id, &error), "") << id;
  // The parent must already exist; it is not created along the way.
  EXPECT_EQ(MakeRunFolder(tmp + "missing/", "x", &error), "");
}

TEST_F(RunFolderTest, RefusesAFolderOfAnotherUser) {
  // The skip also means that the process runs as user 0 below, so a folder owned by 12345 belongs
  // to somebody else.
  if (::geteuid() != 0) GTEST_SKIP() << "changing a folder's owner needs root";
  const std::string tmp = dir().string() + "/";
  fs::create_directories(tmp + "foreign");
  ASSERT_EQ(::chown((tmp + "foreign").c_str(), 12345, 12345), 0);
  std::string error;
  // Root could use this folder regardless of its mode, so the refusal has to rest on comparing the
  // owner, not on a failed access.
  EXPECT_EQ(MakeRunFolder(tmp, "foreign", &error), "");
  EXPECT_NE(error.find("another user"), std::string::npos) << error;
}

}  // namespace
