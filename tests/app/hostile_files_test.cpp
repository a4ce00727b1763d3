// The workbench under other users and hostile files: links planted in a shared temporary folder, another
// user's folder at the private folder's name, a second instance of the same user, logs that cannot be
// written, an unusable temporary folder, a signal during an export, and FIFOs and devices where files belong.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "app/generator_worker.h"
#include "app/spectra_document.h"
#include "classify/class_info.h"
#include "gui/launcher.h"
#include "gui/user_messages.h"
#include "gui/worker_runner.h"
#include "kernel/foundation/ms_paths.h"
#include "kernel/foundation/paths_fixture.h"
#include "kernel/foundation/run_folder.h"
#include "kernel/foundation/temp_cleanup.h"
#include "kernel/generator/gen_driver.h"
#include "spectra/empform.h"
#include "spectra/program_tables.h"
#include "support/waiting_child.h"
#include "workbench/app_identity.h"
#include "workbench/app_start.h"
#include "workbench/brisko_model.h"
#include "workbench/file_replace.h"
#include "workbench/formula_editor.h"
#include "workbench/karven_session.h"
#include "workbench/peak_list.h"
#include "workbench/sortavo_model.h"
#include "workbench/structure_handover.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kOtherUser = 65534;  // nobody
constexpr const char* kSetpriv = "/usr/bin/setpriv";
constexpr const char* kId = "4ed5c939";

std::string Read(const std::string& path) { return testing_support::ReadFileBytes(path); }

uid_t OwnerOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_uid : static_cast<uid_t>(-1);
}

int ModeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

class HostileTest : public paths_testing::PathsTest {
 protected:
  void SetUp() override {
    PathsTest::SetUp();
    fs::create_directories(root() + "bin");
    tmp_ = root() + "tmp/";
    saved_runtime_ = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
    saved_tmpdir_ = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    ::unsetenv("XDG_RUNTIME_DIR");
    const std::string tmpdir = (dir() / "tmpdir").string();
    fs::create_directories(tmpdir);
    ::setenv("TMPDIR", tmpdir.c_str(), 1);
  }
  void TearDown() override {
    if (saved_runtime_.empty()) ::unsetenv("XDG_RUNTIME_DIR");
    else ::setenv("XDG_RUNTIME_DIR", saved_runtime_.c_str(), 1);
    if (saved_tmpdir_.empty()) ::unsetenv("TMPDIR");
    else ::setenv("TMPDIR", saved_tmpdir_.c_str(), 1);
    PathsTest::TearDown();
  }

  // Why a second user cannot be had here; empty when it can.
  static std::string NoSecondUser() {
    if (::geteuid() != 0) return "switching to a second user id needs root";
    if (::access(kSetpriv, X_OK) != 0) return std::string(kSetpriv) + " is missing";
    return {};
  }
  // Runs `script` with sh as the other user; its exit code.
  int AsOtherUser(const std::string& script) {
    const std::string command = std::string(kSetpriv) + " --reuid=" + std::to_string(kOtherUser) +
                                " --regid=" + std::to_string(kOtherUser) + " --clear-groups -- sh -c '" + script + "'";
    return std::system(command.c_str());
  }
  // A temporary folder of the installation that every user may write, as a shared installation has it.
  void ShareTmp() {
    for (const std::string& f : {dir().string(), root()}) ASSERT_EQ(::chmod(f.c_str(), 0755), 0);
    fs::create_directories(tmp_);
    ASSERT_EQ(::chmod(tmp_.c_str(), 0777), 0);
  }

  std::string tmp_;
  std::string saved_runtime_, saved_tmpdir_;
};

// Item: another user plants links at every name the workbench used to make in the shared folder, and a
// folder of its own (open to all, with more links) at the private folder's name. Nothing outside is written.
TEST_F(HostileTest, LinksOfAnotherUserInTheSharedTmpLeadNowhere) {
  if (const std::string why = NoSecondUser(); !why.empty()) GTEST_SKIP() << why;
  ShareTmp();
  const std::string victims = (dir() / "victims").string();
  fs::create_directories(victims);
  const std::vector<std::string> names = {std::string(kId) + ".kbf", std::string(kId) + ".err",
                                          std::string(kId) + ".wrn", "karven.inp", "KARVEN.sdf", "Sortavo.txt",
                                          "Brisko.txt", "sortv.err", "karven.err"};
  std::string script = "mkdir -m 777 " + tmp_ + kId;
  for (const std::string& name : names) {
    std::ofstream(victims + "/" + name) << "precious " << name;
    script += " && ln -s " + victims + "/" + name + " " + tmp_ + name;
    script += " && ln -s " + victims + "/" + name + " " + tmp_ + kId + "/" + name;
  }
  ASSERT_EQ(AsOtherUser(script), 0);
  ASSERT_EQ(OwnerOf(tmp_ + kId), kOtherUser);

  RecordingUserMessages messages;
  const WorkbenchStart start = StartWorkbench(root(), kId, &messages);
  ASSERT_TRUE(start.ok) << start.error;
  EXPECT_EQ(OwnerOf(start.run_folder), ::geteuid());
  EXPECT_EQ(ModeOf(start.run_folder), 0700);
  EXPECT_EQ(ms_paths.tmp_dir, start.run_folder);

  // View, Start with "KARVEN Inputfile", the exports at their default names, the logs, a module's log.
  const kernel::RunFolderScope scope(start.run_folder);
  KarvenSession session;
  EmpForm formula(program_atoms);
  ASSERT_EQ(FormulaEditor(program_atoms).Parse("C2H6", formula), 4u);
  ASSERT_TRUE(session.SetFormula(formula, nullptr));
  EXPECT_TRUE(session.WriteInputFile());
  GEN_DRIVER driver;
  ASSERT_TRUE(driver.Init(session.input(), true, nullptr, start.run_folder));
  std::vector<MOLECULE> made;
  while (driver.Next())
    if (!driver.interim) made.push_back(driver.core.molecule);
  ASSERT_EQ(made.size(), 1u);
  RecordingLauncher launcher;
  EXPECT_EQ(structure_handover::View({{&made[0], 0.0f}}, false, launcher), "");
  EXPECT_TRUE(structure_handover::ExportSd({&made[0]}, ms_paths.tmp_dir + "KARVEN.sdf").ok);
  for (const char* name : {"Sortavo.txt", "Brisko.txt"}) {
    std::string error;
    EXPECT_TRUE(ReplaceFile(ms_paths.tmp_dir + name, "list\n", &error)) << error;
  }
  EXPECT_TRUE(ms_paths.LogError("f", 1, "an error"));
  EXPECT_TRUE(ms_paths.AppendWarning("a warning"));
  AppendToLog(kernel::RunPath("sortv.err"), "a module's line\n");

  for (const std::string& name : names) EXPECT_EQ(Read(victims + "/" + name), "precious " + name) << name;
  EXPECT_NE(Read(ms_paths.warning_log).find("belongs to another user"), std::string::npos);
}

// Item: another user's folder, link or file at the private folder's name (the identifier is a hash two users
// may share: "hostabcd" and "hostdbca" give the same) sends the workbench to a private folder of its own.
TEST_F(HostileTest, AnotherUsersFolderAtThePrivateNameGivesAFolderOfOurOwn) {
  EXPECT_EQ(UserIdOf("host", "abcd"), UserIdOf("host", "dbca"));
  if (const std::string why = NoSecondUser(); !why.empty()) GTEST_SKIP() << why;
  ShareTmp();
  const std::string runtime = (dir() / "runtime").string();
  fs::create_directories(runtime);
  ASSERT_EQ(::chmod(runtime.c_str(), 0700), 0);
  struct Case {
    const char* what;
    std::string plant;     // the other user's command
    bool runtime_dir;      // XDG_RUNTIME_DIR set to a private folder of ours
  };
  const std::string at = tmp_ + UserIdOf("host", "dbca");
  const Case cases[] = {
      {"a folder", "mkdir -m 700 " + at, true},
      {"a folder open to all", "mkdir -m 777 " + at, false},
      {"a link to a folder of its own", "mkdir -m 777 " + tmp_ + "theirs && ln -s " + tmp_ + "theirs " + at, true},
      {"a file", "echo x > " + at, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(tmp_);
    ShareTmp();
    ASSERT_EQ(AsOtherUser(c.plant), 0);
    if (c.runtime_dir) ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    else ::unsetenv("XDG_RUNTIME_DIR");
    ms_paths = MS_PATHS();
    RecordingUserMessages messages;
    const WorkbenchStart start = StartWorkbench(root(), UserIdOf("host", "abcd"), &messages);
    ASSERT_TRUE(start.ok) << start.error;
    EXPECT_EQ(start.run_folder.rfind(c.runtime_dir ? runtime + "/karven-ms/" : (dir() / "tmpdir/karven-ms-").string(), 0),
              0u) << start.run_folder;
    EXPECT_EQ(OwnerOf(start.run_folder), ::geteuid());
    EXPECT_EQ(ModeOf(start.run_folder), 0700);
    EXPECT_EQ(ms_paths.error_log.rfind(start.run_folder, 0), 0u);
    EXPECT_NE(Read(ms_paths.warning_log).find("using the private folder " + start.run_folder), std::string::npos);
    ASSERT_FALSE(messages.entries.empty());  // the user hears of the warning
  }
}

// Item: a second instance of the same user gets logs and run files of its own: it neither deletes the first
// one's logs nor reports them. The second instance is a child process that reports through a pipe.
TEST_F(HostileTest, ASecondInstanceKeepsItsOwnLogs) {
  RecordingUserMessages messages;
  const WorkbenchStart first = StartWorkbench(root(), kId, &messages);
  ASSERT_TRUE(first.ok) << first.error;
  EXPECT_EQ(first.run_folder, tmp_ + kId + "/");
  ASSERT_TRUE(ms_paths.LogError("f", 1, "the first instance's refused run"));
  const std::string first_log = ms_paths.error_log;

  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipe_fds[0]);
    RecordingUserMessages heard;
    const WorkbenchStart second = StartWorkbench(root(), kId, &heard);
    std::string report = second.ok ? second.run_folder : "failed: " + second.error;
    int errors = 0;  // its own start warns of the missing element file; an error could only be the first's
    for (const auto& e : heard.entries) errors += e.text.rfind("Error Messages occured", 0) == 0;
    report += "\n" + std::to_string(errors) + "\n" + ms_paths.error_log;
    const bool written = ::write(pipe_fds[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
    ::_exit(written ? 0 : 1);
  }
  ::close(pipe_fds[1]);
  std::string report;
  char buffer[512];
  for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<std::size_t>(n));
  ::close(pipe_fds[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  std::istringstream lines(report);
  std::string second_folder, heard, second_log;
  std::getline(lines, second_folder);
  std::getline(lines, heard);
  std::getline(lines, second_log);
  EXPECT_EQ(second_folder, tmp_ + kId + "/1/") << report;
  EXPECT_EQ(heard, "0");  // the first one's error log is not the second one's to report
  EXPECT_NE(second_log, first_log);
  EXPECT_NE(Read(first_log).find("the first instance's refused run"), std::string::npos);
  // The same process asking again keeps its folder.
  EXPECT_EQ(InstanceFolder(tmp_ + kId + "/", nullptr), first.run_folder);
}

// Item: a message that points to the error log is given only when the log holds the reason.
TEST_F(HostileTest, RefusalsTheLogCannotTakeAreInTheMessage) {
  RecordingUserMessages messages;
  const WorkbenchStart start = StartWorkbench(root(), kId, &messages);
  ASSERT_TRUE(start.ok) << start.error;
  for (const bool log_writable : {true, false}) {
    SCOPED_TRACE(log_writable ? "log writable" : "log lost");
    if (!log_writable) ms_paths.error_log = (dir() / "no-such-folder" / "x.err").string();
    KarvenSession session;
    session.Open();
    generator_job::Settings settings;
    settings.formulas = {"Qq9"};
    settings.run_folder = start.run_folder;
    std::string message;
    bool ended = false;
    WorkerRunner runner({[](int, const std::string&) {}, nullptr, [&](const std::string& m) {
                           ended = true;
                           message = m;
                         }});
    runner.Start([&](const WorkerContext& context) { return generator_job::Run(session, settings, context); });
    while (!ended) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_NE(message.find("1 of 1 molecular formulae refused"), std::string::npos) << message;
    EXPECT_EQ(message.find("see " + ms_paths.error_log) != std::string::npos, log_writable) << message;
    EXPECT_EQ(message.find("KARVEN refused the molecular formula Qq9") != std::string::npos, !log_writable) << message;
    if (log_writable) EXPECT_NE(Read(ms_paths.error_log).find("Qq9"), std::string::npos);
  }
}

// Item: when no temporary folder can be had, the message names the folders and why.
TEST_F(HostileTest, AnUnusableTmpIsNamedWithItsReason) {
  struct Case {
    const char* what;
    void (*plant)(const std::string& tmp);
    int reason;  // the system's text of this error, in the locale the test runs in
  };
  const Case cases[] = {
      {"a file at tmp", [](const std::string& t) { std::ofstream(t.substr(0, t.size() - 1)) << "x"; }, ENOTDIR},
      {"a dangling link at tmp",
       [](const std::string& t) { fs::create_symlink("/nonexistent/karven-tmp", t.substr(0, t.size() - 1)); },
       ENOENT},
  };
  const std::string blocked = (dir() / "cache-is-a-file").string();
  std::ofstream(blocked) << "x";
  ::setenv("XDG_CACHE_HOME", blocked.c_str(), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(tmp_.substr(0, tmp_.size() - 1));
    c.plant(tmp_);
    ms_paths = MS_PATHS();
    const WorkbenchStart start = StartWorkbench(root(), kId, nullptr);
    ASSERT_FALSE(start.ok);
    EXPECT_NE(start.error.find("Can't set up the installation folders under " + root()), std::string::npos);
    EXPECT_NE(start.error.find(tmp_), std::string::npos) << start.error;
    EXPECT_NE(start.error.find(std::strerror(c.reason)), std::string::npos) << start.error;
    EXPECT_NE(start.error.find(blocked), std::string::npos) << start.error;
  }
}

// Item: a save to a chosen name where a link stands replaces the link and says so; the link's target stays.
TEST_F(HostileTest, ASaveReplacesALinkAtTheChosenPathNotItsTarget) {
  ASSERT_TRUE(ms_paths.Init(root(), kId));
  const std::string victim = (dir() / "victim.txt").string();
  struct Case {
    const char* what;
    std::function<std::string(const std::string& path)> save;  // the notice given
  };
  const Case cases[] = {
      {"ReplaceFile",
       [](const std::string& p) {
         std::string error, notice;
         EXPECT_TRUE(ReplaceFile(p, "saved\n", &error, &notice)) << error;
         return notice;
       }},
      {"SD export",
       [](const std::string& p) {
         const structure_handover::SdResult r = structure_handover::ExportSd({}, p);
         EXPECT_TRUE(r.ok) << r.error;
         return structure_handover::ExportMessage(r, p);
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(victim) << "precious";
    const std::string chosen = (dir() / ("chosen" + std::to_string(n++))).string();
    fs::create_symlink(victim, chosen);
    const std::string notice = c.save(chosen);
    EXPECT_EQ(Read(victim), "precious");
    EXPECT_FALSE(fs::is_symlink(chosen));
    EXPECT_TRUE(fs::is_regular_file(chosen));
    EXPECT_NE(notice.find(chosen + " was a symbolic link"), std::string::npos) << notice;
    // A plain file at the name is replaced without a notice.
    EXPECT_EQ(c.save(chosen), "");
  }
}

// Item: SIGTERM or SIGINT during an SD export leaves no temporary file beside the target.
TEST_F(HostileTest, ASignalDuringAnExportLeavesNoTemporaryFile) {
  for (const int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    const std::string target = (dir() / ("out" + std::to_string(sig) + ".sdf")).string();
    FileReplacement file;  // lives on in the child, where the export stops half-way
    const waiting_child::Child child = waiting_child::Start([&] {
      kernel::RemoveTemporariesOnSignals();
      std::string error;
      return file.Begin(target, &error) && file.Append(std::string(100000, 'x'), &error) ? 'b' : 'x';
    });
    ASSERT_EQ(child.answer, 'b');
    int temporaries = 0;
    for (const auto& e : fs::directory_iterator(dir()))
      if (e.path().filename().string().rfind(fs::path(target).filename().string() + ".tmp", 0) == 0) ++temporaries;
    EXPECT_EQ(temporaries, 1);
    EXPECT_TRUE(waiting_child::EndBy(child, sig));
    for (const auto& e : fs::directory_iterator(dir()))
      EXPECT_EQ(e.path().filename().string().find(fs::path(target).filename().string()), std::string::npos)
          << e.path();
  }
}

// Item: FIFOs and devices where a reader expects a file are refused at once; none of these calls blocks or
// reads without end.
TEST_F(HostileTest, FifosAndDevicesAreRefusedByEveryReader) {
  ASSERT_TRUE(ms_paths.Init(root(), kId));
  ms_paths.continue_fl = true;
  ASSERT_TRUE(program_atoms.read_default());
  const std::string folder = dir().string();
  const kernel::RunFolderScope scope(folder);
  const std::string fifo = (dir() / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Source {
    const char* what;
    std::string target;
  };
  int n = 0;
  for (const Source& s : {Source{"FIFO", fifo}, Source{"/dev/zero", "/dev/zero"}, Source{"/dev/urandom", "/dev/urandom"}}) {
    SCOPED_TRACE(s.what);
    auto link = [&](const std::string& ext) {
      const std::string path = (dir() / ("bad" + std::to_string(n++) + ext)).string();
      fs::create_symlink(s.target, path);
      return path;
    };
    SpectraDocument document;
    EXPECT_FALSE(document.Open(link(".tra")));
    EXPECT_FALSE(document.Import(link(".txt")));
    EXPECT_FALSE(document.Import(link(".jdx")));
    BriskoModel brisko(program_atoms);
    EXPECT_FALSE(brisko.LoadLearnFile(link(".lrn")));
    std::vector<ClassInfo> infos;
    EXPECT_FALSE(ReadClassInfoFile(link(".mci"), infos));
    EXPECT_FALSE(ReadableDataFile(link(".mcb")));
  }
  // An element info file that is a FIFO: the start goes on with the default atom table and says so.
  fs::create_directories(root() + "bin");
  ASSERT_EQ(::mkfifo((root() + "bin/organic11.cei").c_str(), 0600), 0);
  ms_paths = MS_PATHS();
  RecordingUserMessages messages;
  const WorkbenchStart start = StartWorkbench(root(), kId, &messages);
  ASSERT_TRUE(start.ok) << start.error;
  EXPECT_NE(Read(ms_paths.warning_log).find("Error reading " + ms_paths.element_file), std::string::npos);
}

// Item: bytes behind the last record of a binary classifier file end the reading at once, with one line in
// "sortv.err", not one per byte.
TEST_F(HostileTest, GarbageBehindTheClassifiersIsLoggedOnce) {
  ASSERT_TRUE(ms_paths.Init(root(), kId));
  ASSERT_TRUE(program_atoms.read_default());
  const std::string folder = dir().string();
  const kernel::RunFolderScope scope(folder);
  const std::string clean = std::string(KARVEN_SOURCE_DATA) + "/mcl/160-9609.mcb";
  SortavoModel model(app_testing::Spectrum(77, {{15, 12.0f}, {43, 100.0f}, {57, 65.0f}, {71, 16.5f}}), ms_paths);
  ASSERT_TRUE(model.LoadClassifiers(clean));
  const unsigned want = model.number;
  ASSERT_GT(want, 0u);
  std::string garbage_random(1 << 20, '\0');
  uint32_t x = 12345;
  for (char& c : garbage_random) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
  struct Case {
    const char* what;
    std::string garbage;
  };
  for (const Case& c : {Case{"1 MB of 0xff", std::string(1 << 20, '\xff')}, Case{"1 MB of random bytes", garbage_random},
                        Case{"an LDA mark and junk", "\x01" + std::string(1 << 20, 'j')}}) {
    SCOPED_TRACE(c.what);
    const std::string path = (dir() / "damaged.mcb").string();
    {
      std::ofstream out(path, std::ios::binary);
      out << Read(clean) << c.garbage;
    }
    fs::remove(dir() / "sortv.err");
    ASSERT_TRUE(model.LoadClassifiers(path));
    EXPECT_EQ(model.number, want);
    const std::string log = Read((dir() / "sortv.err").string());
    EXPECT_LE(std::count(log.begin(), log.end(), '\n'), 1) << log.substr(0, 300);
  }
}

// Item: a peak list of NULs (a file linked to /dev/zero copied to disk) gives no word of a gigabyte.
TEST(PeakListBounds, LongWordsEndTheList) {
  struct Case {
    std::string text;
    std::size_t pairs;
  };
  for (const Case& c : {Case{std::string(8 << 20, '\0'), 0}, Case{"12 100 13 " + std::string(100000, '7'), 2},
                        Case{"12 100 " + std::string(64, '1') + " 5", 1}, Case{"12 100 13 50\n", 2}}) {
    std::istringstream in(c.text);
    bool odd = false;
    EXPECT_EQ(peak_list::ReadPairs(in, &odd).size(), c.pairs) << c.text.substr(0, 20);
  }
}

}  // namespace
