/*
 * Checks how MS_PATHS builds its folder and file paths from a root and a job name, and how its
 * error and warning logs behave on disk. All tests but the first work on the shared record
 * ms_paths, which WriteWarning and FatalError also use. Init has to come before logging: it
 * settles the temporary folder, in the root or else in a private cache folder, and removes old
 * logs of the same job. Tests of the fallback put a regular file where the root's tmp folder
 * should be, then compare paths, modes and log contents.
 */
#include "kernel/foundation/ms_paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "kernel/foundation/messages.h"
#include "kernel/foundation/paths_fixture.h"

namespace {

namespace fs = std::filesystem;
using paths_testing::PathsTest;
using testing_support::ReadFileBytes;

// Replaces existing content; the temporary stream closes at the end of the statement, so the file
// is complete on return.
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The mask drops the file type but keeps the setuid, setgid and sticky bits with the permissions,
// so a check for 0700 fails if one of those is set. A missing path is recorded as a test failure.
int ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST(MsPathsRecord, ConstructorDefaults) {
  const MS_PATHS p;
  for (const std::string* s : {&p.root_dir, &p.tmp_dir, &p.bin_dir, &p.error_log, &p.warning_log, &p.tmp_kbf_name})
    EXPECT_TRUE(s->empty());
  EXPECT_FALSE(p.continue_fl || p.opt_error_fl || p.write_input_fl || p.orderly_fl || p.no_store_fl);
  const float floats[] = {p.sortavo_prec, p.vedra_prec_yes, p.vedra_prec_no, p.goodlist_prec, p.mass_confidence, p.brisko_min_prec};
  const float want[] = {95, 95, 95, 90, 98, 95};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(floats[i], want[i]) << i;
  EXPECT_EQ(p.goodlist_entries, 0);
  EXPECT_EQ(p.brisko_max_cand, 0);
}

TEST_F(PathsTest, InitBuildsEveryPathWithAndWithoutJob) {
  struct JobCase {
    const char* job;
    const char* stem;  // name of both logs and of the temporary KBF file
  };
  // The second round runs on the record filled by the first, so Init must replace every
  // job-dependent name. Without a job the logs are called karvenms but the KBF file tmp.kbf.
  for (const JobCase& c : {JobCase{nullptr, nullptr}, JobCase{"ab12", "ab12"}}) {
    SCOPED_TRACE(c.job ? c.job : "(no job)");
    ASSERT_TRUE(ms_paths.Init(root(), c.job));
    const std::string& r = root();
    const std::string t = r + "tmp/";
    const std::vector<std::pair<const std::string*, std::string>> want = {
        {&ms_paths.root_dir, r},
        {&ms_paths.tmp_dir, t},
        {&ms_paths.bin_dir, r + "bin/"},
        {&ms_paths.vedra_sub_dir, r + "sub/vedra/"},
        {&ms_paths.permbad_dir, r + "sub/permbad/"},
        {&ms_paths.vesk_sub_dir, r + "sub/vesk/"},
        {&ms_paths.fragments_dir, r + "sub/fragments/"},
        {&ms_paths.rxn_dir, r + "rxn/"},
        {&ms_paths.classifier_file, r + "mcl/160-9609.mcb"},
        {&ms_paths.classinfo_file, r + "mci/160-9809.mci"},
        {&ms_paths.learn_file, r + "lrn/m1.lrn"},
        {&ms_paths.spectra_file, r + "tra/default.tra"},
        {&ms_paths.settings_file, r + "msf/default.msf"},
        {&ms_paths.element_file, r + "bin/organic11.cei"},
        {&ms_paths.error_log, t + (c.stem ? std::string(c.stem) : "karvenms") + ".err"},
        {&ms_paths.warning_log, t + (c.stem ? std::string(c.stem) : "karvenms") + ".wrn"},
        {&ms_paths.tmp_kbf_file, t + (c.stem ? std::string(c.stem) + ".kbf" : "tmp.kbf")},
        {&ms_paths.tmp_kbf_name, c.stem ? std::string(c.stem) + ".kbf" : "tmp.kbf"},
    };
    for (const auto& [field, text] : want) EXPECT_EQ(*field, text);
    EXPECT_TRUE(fs::is_directory(t));
    EXPECT_FALSE(ms_paths.HasErrorLog());
    EXPECT_FALSE(ms_paths.HasWarningLog());
  }
}

TEST_F(PathsTest, InitCreatesTmpAndDeletesOldLogs) {
  ASSERT_FALSE(fs::exists(root() + "tmp"));
  ASSERT_TRUE(ms_paths.Init(root(), "ab12"));
  EXPECT_TRUE(fs::is_directory(root() + "tmp"));
  EXPECT_FALSE(fs::exists(ms_paths.warning_log)) << "the probe line of SetPaths must not survive Init";

  WriteFile(root() + "tmp/ab12.err", "old error\n");
  WriteFile(root() + "tmp/ab12.wrn", "old warning\n");
  WriteFile(root() + "tmp/karvenms.err", "other job\n");
  ASSERT_TRUE(ms_paths.Init(root(), "ab12"));
  EXPECT_FALSE(fs::exists(root() + "tmp/ab12.err"));
  EXPECT_FALSE(fs::exists(root() + "tmp/ab12.wrn"));
  EXPECT_TRUE(fs::exists(root() + "tmp/karvenms.err")) << "another job's log stays";
}

TEST_F(PathsTest, RootIsNormalised) {
  // A root given as "\a\b" must come out as "/a/b/": the separators are turned round and the final
  // one is added.
  std::string r = root();
  r.pop_back();  // no trailing separator
  for (char& ch : r)
    if (ch == '/') ch = '\\';
  ASSERT_TRUE(ms_paths.Init(r, nullptr));
  EXPECT_EQ(ms_paths.root_dir, root());
  EXPECT_EQ(ms_paths.error_log, root() + "tmp/karvenms.err");
}

TEST_F(PathsTest, UnusableRootFailsAndLeavesTheRecord) {
  WriteFile(root() + "plain", "x");
  // The overlong name exceeds what common file systems accept for one component. In the last entry
  // a C call would stop at the embedded zero byte and find the existing root, so only a check on
  // the whole string rejects it.
  const std::vector<std::string> roots = {
      "",
      root() + "missing/",
      root() + "plain/",
      root() + std::string(5000, 'a') + "/",
      std::string(root()).append(1, '\0').append("x/"),
  };
  for (const std::string& r : roots) {
    SCOPED_TRACE(r.size() > 80 ? r.substr(0, 80) + "..." : r);
    EXPECT_FALSE(ms_paths.Init(r, "job"));
    EXPECT_TRUE(ms_paths.root_dir.empty());
    EXPECT_TRUE(ms_paths.error_log.empty());
    EXPECT_FALSE(ms_paths.LogError("f", 1, "m"));
  }
}

TEST_F(PathsTest, JobIsReducedToSafeFileNameCharacters) {
  struct Case {
    std::string job, stem;
  };
  // Letters, digits, hyphen and underscore stay; other bytes become one underscore each. In the
  // third case "../" gives three, the space one, and "/" with the two bytes of the last letter
  // three more. An overlong job is cut, and an empty one counts as no job.
  const std::vector<Case> cases = {
      {"ab12", "ab12"},
      {"A-z_9", "A-z_9"},
      {"../x y/\xC3\xA9", "___x_y___"},
      {"a\\b.c", "a_b_c"},
      {std::string(200, 'k'), std::string(MS_PATHS::kMaxJobLength, 'k')},
      {"", "karvenms"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.job);
    ASSERT_TRUE(ms_paths.Init(root(), c.job.c_str()));
    EXPECT_EQ(ms_paths.error_log, root() + "tmp/" + c.stem + ".err");
    EXPECT_EQ(ms_paths.warning_log, root() + "tmp/" + c.stem + ".wrn");
    EXPECT_EQ(fs::path(ms_paths.tmp_kbf_file).parent_path(), fs::path(root() + "tmp"));
  }
}

TEST_F(PathsTest, SetPathsTakesTheGivenTmpAndLeavesItsProbeLine) {
  const std::string mine = (dir() / "mytmp").string();
  fs::create_directory(mine);
  ASSERT_TRUE(ms_paths.SetPaths(root(), mine.c_str(), "j"));
  EXPECT_EQ(ms_paths.tmp_dir, mine + "/");
  EXPECT_EQ(ms_paths.error_log, mine + "/j.err");
  EXPECT_EQ(ms_paths.bin_dir, root() + "bin/");
  // SetPaths tests the folder by writing an empty line to the warning log; Init deletes it
  // afterwards, but a direct call leaves it.
  EXPECT_EQ(WarningLog(), "\n");
  EXPECT_FALSE(fs::exists(root() + "tmp"));
}

// Running as root ignores permission bits, so "cannot write" is made by a regular file where the
// folder tmp should be: the log cannot be opened and the folder cannot be created.
TEST_F(PathsTest, UnwritableTmpFallsBackToPrivateCacheFolder) {
  WriteFile(root() + "tmp", "not a folder");
  ASSERT_TRUE(ms_paths.Init(root(), "ab12"));
  const std::string user = cache() + "/karven-ms/tmp/";
  EXPECT_EQ(ms_paths.tmp_dir, user);
  EXPECT_EQ(ms_paths.error_log, user + "ab12.err");
  EXPECT_EQ(ms_paths.warning_log, user + "ab12.wrn");
  EXPECT_EQ(ms_paths.tmp_kbf_file, user + "ab12.kbf");
  EXPECT_EQ(ms_paths.bin_dir, root() + "bin/");
  EXPECT_EQ(ModeOf(user), 0700);
  // Unlike the probe line, this notice is still in the warning log after Init, so it has to be
  // written after the old logs are deleted.
  EXPECT_EQ(WarningLog(), "cannot write into the temporary folder " + root() + "tmp/; using " + user + " instead\n");
  EXPECT_FALSE(ms_paths.HasErrorLog());
  EXPECT_TRUE(ms_paths.LogError("f", 12, "m"));
  EXPECT_EQ(ErrorLog(), "m(f, line:12)\n");
}

TEST_F(PathsTest, FallbackUsesHomeCacheWhenXdgIsUnsetOrRelative) {
  WriteFile(root() + "tmp", "not a folder");
  const std::string home = (dir() / "home").string();
  fs::create_directory(home);
  ::setenv("HOME", home.c_str(), 1);
  // Both values must lead to the cache under HOME: the XDG rules call for ignoring a relative
  // path. The cast gives both list entries the same type.
  for (const char* xdg : {static_cast<const char*>(nullptr), "relative/cache"}) {
    if (xdg) ::setenv("XDG_CACHE_HOME", xdg, 1);
    else ::unsetenv("XDG_CACHE_HOME");
    ASSERT_TRUE(ms_paths.Init(root(), nullptr));
    EXPECT_EQ(ms_paths.tmp_dir, home + "/.cache/karven-ms/tmp/");
    EXPECT_EQ(ModeOf(home + "/.cache"), 0700);
    EXPECT_EQ(ModeOf(ms_paths.tmp_dir), 0700);
  }
  EXPECT_FALSE(fs::exists("relative"));
}

TEST_F(PathsTest, FallbackFolderIsMadePrivate) {
  WriteFile(root() + "tmp", "not a folder");
  const std::string user = cache() + "/karven-ms/tmp";
  // The folder exists beforehand and is set to mode 0755, readable by others; Init has to tighten
  // it to 0700 rather than just accept it.
  fs::create_directories(user);
  ::chmod(user.c_str(), 0755);
  ASSERT_TRUE(ms_paths.Init(root(), nullptr));
  EXPECT_EQ(ms_paths.tmp_dir, user + "/");
  EXPECT_EQ(ModeOf(user), 0700);
}

TEST_F(PathsTest, NoTemporaryFolderMakesInitFail) {
  WriteFile(root() + "tmp", "not a folder");
  // The cache folder cannot be made either: its parent is a regular file.
  ::setenv("XDG_CACHE_HOME", (root() + "tmp/cache").c_str(), 1);
  EXPECT_FALSE(ms_paths.Init(root(), nullptr));
  // After the failure tmp_dir still names the folder in the root, so the return value, not the
  // field, tells whether logging can work.
  EXPECT_EQ(ms_paths.tmp_dir, root() + "tmp/");
  EXPECT_FALSE(ms_paths.AppendWarning("lost"));
}

TEST_F(PathsTest, SymlinkedFallbackFolderIsRefused) {
  WriteFile(root() + "tmp", "not a folder");
  const std::string elsewhere = (dir() / "elsewhere").string();
  fs::create_directories(elsewhere);
  fs::create_directories(cache() + "/karven-ms");
  fs::create_directory_symlink(elsewhere, cache() + "/karven-ms/tmp");
  EXPECT_FALSE(ms_paths.Init(root(), nullptr));
  // The folder has to stay empty: even the probe line must not be written through the link.
  EXPECT_TRUE(fs::is_empty(elsewhere));
}

TEST_F(PathsTest, LogLinesCarryMessageThenFileAndLine) {
  ASSERT_TRUE(ms_paths.Init(root(), "ab12"));
  EXPECT_TRUE(ms_paths.LogError("f", 12, "m"));
  EXPECT_EQ(ErrorLog(), "m(f, line:12)\n");
  EXPECT_TRUE(ms_paths.LogError("cdaty", -3, "second\tpart"));
  EXPECT_EQ(ErrorLog(), "m(f, line:12)\nsecond\tpart(cdaty, line:-3)\n");

  EXPECT_TRUE(ms_paths.LogWarning("w.cpp", 7, "careful"));
  EXPECT_TRUE(ms_paths.AppendWarning("plain"));
  EXPECT_TRUE(ms_paths.AppendWarning(""));
  EXPECT_EQ(WarningLog(), "careful(w.cpp, line:7)\nplain\n\n");
  // A source position names the file, not the folders of the machine that built it.
  EXPECT_TRUE(ms_paths.LogWarning(KPOS, "here"));
  EXPECT_EQ(WarningLog().substr(WarningLog().rfind("here")), "here(ms_paths_test.cpp, line:" + std::to_string(__LINE__ - 1) + ")\n");
  EXPECT_TRUE(ms_paths.HasErrorLog());
  EXPECT_TRUE(ms_paths.HasWarningLog());
  EXPECT_EQ(ModeOf(ms_paths.error_log), 0600);

  ms_paths.DeleteErrorLog();
  ms_paths.DeleteWarningLog();
  EXPECT_FALSE(ms_paths.HasErrorLog());
  EXPECT_FALSE(ms_paths.HasWarningLog());
  ms_paths.DeleteErrorLog();  // a missing log is no error
}

TEST_F(PathsTest, LogsBeforeInitWriteNothing) {
  EXPECT_FALSE(ms_paths.LogError("f", 1, "m"));
  EXPECT_FALSE(ms_paths.LogWarning("f", 1, "m"));
  EXPECT_FALSE(ms_paths.AppendWarning("m"));
  EXPECT_EQ(WriteWarning("m"), -1);
  EXPECT_FALSE(ms_paths.HasErrorLog());
  // With the flag set FatalError returns, so it can run in the test process itself.
  ms_paths.continue_fl = true;
  FatalError("nowhere");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir()), fs::directory_iterator()), 1) << "only the root";
  EXPECT_TRUE(fs::is_empty(root()));
}

TEST_F(PathsTest, LogsDoNotFollowSymlinksNorOpenFifos) {
  ASSERT_TRUE(ms_paths.Init(root(), "ab12"));
  const std::string target = (dir() / "victim").string();
  WriteFile(target, "keep\n");
  fs::create_symlink(target, ms_paths.error_log);
  EXPECT_FALSE(ms_paths.LogError("f", 1, "m"));
  EXPECT_EQ(ReadFileBytes(target), "keep\n");

  // Opening a pipe for writing normally blocks until a reader appears, and there is none here.
  ASSERT_EQ(::mkfifo(ms_paths.warning_log.c_str(), 0600), 0);
  EXPECT_FALSE(ms_paths.AppendWarning("m"));  // must neither block nor write into the pipe
  EXPECT_EQ(WriteWarning("m"), -1);
}

TEST_F(PathsTest, WriteWarningResult) {
  ASSERT_TRUE(ms_paths.Init(root(), nullptr));
  EXPECT_EQ(WriteWarning("first"), 0);
  EXPECT_EQ(WriteWarning("second"), 0);
  EXPECT_EQ(WarningLog(), "first\nsecond\n");
  // The missing folder is not created for the log, so the file cannot be opened and the result is
  // -1.
  ms_paths.warning_log = root() + "missing/karvenms.wrn";
  EXPECT_EQ(WriteWarning("lost"), -1);
}

TEST_F(PathsTest, FatalErrorExits2UnlessContinueFlagIsSet) {
  ASSERT_TRUE(ms_paths.Init(root(), nullptr));
  ms_paths.continue_fl = false;
  // The child process appends "boom" to the log on disk, so the parent can read it, and it is
  // still the first line when the second message arrives.
  EXPECT_EXIT(FatalError("boom"), ::testing::ExitedWithCode(2), "");
  EXPECT_EQ(ErrorLog(), "boom\n");

  ms_paths.continue_fl = true;
  FatalError("goes on");
  EXPECT_EQ(ErrorLog(), "boom\ngoes on\n");
}

}  // namespace
