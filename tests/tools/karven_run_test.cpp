// The command-line runner as a user meets it: what it runs, what it says and
// how it ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/sd_records.h"
#include "support/temp_dir_test.h"

namespace {

using testing_support::ReadFileBytes;
namespace fs = std::filesystem;

struct Outcome {
  int code = -1;  // exit code; -1 when the runner did not exit by itself
  std::string out;
  std::string err;
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

void Write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Where the runner's standard error goes.
enum class ErrorStream { kPipe, kTerminal };

// Runs karven_run with `args` in the current folder; its standard output goes
// to a file, its standard error comes back through a pipe or a terminal. Each
// time more of the error stream has arrived, `when` sees all of it so far;
// the first time it answers true, `then` runs (sends a signal, lets the reader
// go); it is asked once before anything has arrived too. An alarm ends a
// runner that hangs.
Outcome RunTool(const std::vector<std::string>& args, const std::function<bool(const std::string&)>& when = {},
                const std::function<void(pid_t)>& then = {}, ErrorStream stream = ErrorStream::kPipe,
                const std::function<void()>& in_child = {}) {
  int read_end = -1, write_end = -1;
  std::string terminal;
  if (stream == ErrorStream::kPipe) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return {};
    read_end = fds[0];
    write_end = fds[1];
  } else {
    read_end = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (read_end < 0 || grantpt(read_end) != 0 || unlockpt(read_end) != 0) return {};
    terminal = ptsname(read_end);
  }
  const pid_t pid = fork();
  if (pid == 0) {
    if (!terminal.empty()) {
      write_end = open(terminal.c_str(), O_RDWR | O_NOCTTY);
      termios mode{};
      tcgetattr(write_end, &mode);
      cfmakeraw(&mode);  // the bytes as written, no "\r\n" for "\n"
      tcsetattr(write_end, TCSANOW, &mode);
    }
    const int out = open("run.stdout", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(write_end, 2);
    alarm(120);
    if (in_child) in_child();
    std::vector<char*> argv{const_cast<char*>(KARVEN_RUN)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(KARVEN_RUN, argv.data());
    _exit(127);
  }
  if (write_end >= 0) close(write_end);
  Outcome o;
  bool done = !when;
  // A condition that holds before anything was written (it waits for an
  // event of its own) lets `then` run at once.
  if (!done && when(o.err)) {
    done = true;
    if (then) then(pid);
  }
  char buf[4096];
  for (;;) {
    const ssize_t n = read(read_end, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // end of the pipe; a terminal whose last writer has gone answers EIO
    o.err.append(buf, static_cast<std::size_t>(n));
    if (!done && when(o.err)) {
      done = true;
      if (then) then(pid);
    }
  }
  close(read_end);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) o.code = WEXITSTATUS(status);
  o.out = ReadFileBytes("run.stdout");
  return o;
}

// The last whole progress line reports more than `n` structures.
bool CountedMoreThan(const std::string& err, int n) {
  const std::size_t end = err.rfind(" structures, ");
  if (end == std::string::npos) return false;
  const std::size_t begin = err.find_last_of("\r\n", end);
  return std::atoi(err.c_str() + (begin == std::string::npos ? 0 : begin + 1)) > n;
}

// Sends `sig` once the run has counted more than ten structures.
Outcome RunUntilCounted(const std::vector<std::string>& args, int sig) {
  return RunTool(args, [](const std::string& err) { return CountedMoreThan(err, 10); },
                 [sig](pid_t pid) { kill(pid, sig); });
}

using testing_support::CountRecords;

class KarvenRunTest : public testing_support::TempDirTest {};

// Waits until the run in `folder` has taken it: its lock file names its
// process. The wait ends on the write, not on a clock; the poll bound only
// keeps a test whose runner never starts from hanging.
bool WaitForRunStart(const std::string& folder) {
  const int fd = inotify_init1(IN_CLOEXEC);
  if (fd < 0) return false;
  const bool watched = inotify_add_watch(fd, folder.c_str(), IN_MODIFY) >= 0;
  bool started = false;
  while (watched && !(started = !ReadFileBytes(folder + "/karven.lock").empty())) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 120000) <= 0) break;
    char events[4096];
    if (read(fd, events, sizeof events) < 0 && errno != EINTR) break;
  }
  close(fd);
  return started;
}

// The input file of a formula walk with billions of candidates and hardly a
// formula: four univalent names, each 0..100 times.
std::string ManyOptionalNamesInput() {
  std::string text = ReadFileBytes("walk.inp");
  for (const char* name : {"F", "Cl", "Br", "I"}) {
    const std::string counts = std::string("          ") + name + "  1  1\n";
    const std::size_t at = text.find(counts);
    if (at == std::string::npos) return {};
    text.replace(at, counts.size(), std::string("          ") + name + "  0  100\n");
  }
  for (std::size_t at; (at = text.find(" 1 0  1\n")) != std::string::npos;) text.replace(at, 8, " 1 0  100\n");
  return text;
}

// A run that stays long in one step (the walk over the candidate formulas;
// the canonical numbering of a large partial structure) ends on SIGTERM with
// the interruption said, its folder's flag down and its lock gone. The
// signal comes once the run holds its folder.
TEST_F(KarvenRunTest, SignalEndsARunThatStaysInOneStep) {
  ASSERT_EQ(RunTool({"-w", "walk.inp", "FClBrI"}).code, 0);
  Write("walk.inp", ManyOptionalNamesInput());
  ASSERT_NE(ReadFileBytes("walk.inp").find("I  0  100"), std::string::npos);
  const std::vector<std::vector<std::string>> jobs = {{"./walk.inp"}, {"-m", "2", "C500H1002"}};
  for (const auto& job : jobs) {
    SCOPED_TRACE(job.back());
    fs::remove_all("run");
    fs::create_directory("run");
    std::vector<std::string> args{"-C", "run"};
    args.insert(args.end(), job.begin(), job.end());
    bool started = false;
    const Outcome o = RunTool(
        args, [&started](const std::string&) { return started || (started = WaitForRunStart("run")); },
        [](pid_t pid) { kill(pid, SIGTERM); });
    ASSERT_TRUE(started);
    EXPECT_EQ(o.code, 1) << o.err;
    EXPECT_TRUE(Contains(o.err, "karven_run: interrupted; 0 saved structures were not written")) << o.err;
    EXPECT_TRUE(Contains(ReadFileBytes("run/karven.wrn"), "interrupted")) << ReadFileBytes("run/karven.wrn");
    EXPECT_FALSE(fs::exists("run/karven.lock"));
    EXPECT_TRUE(Contains(o.out, "structures: 0\n")) << o.out;
  }
}

// A signal that comes before the runner is ready for it (here: pending,
// blocked by the starter) still ends the run with its message, in a run
// folder of its own as well.
TEST_F(KarvenRunTest, SignalBeforeTheRunStartsEndsItWithAMessage) {
  for (const int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig);
    fs::remove_all("run");
    fs::create_directory("run");
    const Outcome o = RunTool({"-C", "run", "-s", "5", "C4H10"}, {}, {}, ErrorStream::kPipe, [sig] {
      sigset_t set;
      sigemptyset(&set);
      sigaddset(&set, sig);
      sigprocmask(SIG_BLOCK, &set, nullptr);
      raise(sig);
    });
    EXPECT_EQ(o.code, 1) << o.err;
    EXPECT_TRUE(Contains(o.err, "karven_run: interrupted")) << o.err;
    EXPECT_FALSE(fs::exists("run/karven.out"));
    EXPECT_FALSE(fs::exists("run/karven.lock"));
  }
}

TEST_F(KarvenRunTest, CompMaxZeroIsRefusedAndAReachedCompMaxIsSaid) {
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* structures;
    bool stopped;
  };
  const Case cases[] = {
      {{"-c", "0", "C6H6"}, 3, nullptr, false},
      {{"-c", "-1", "C6H6"}, 3, nullptr, false},
      {{"-q", "-c", "5", "C6H6"}, 0, "structures: 5\n", true},
      {{"-q", "-c", "1000", "C6H6"}, 0, "structures: 217\n", false},
      {{"-q", "C6H6"}, 0, "structures: 217\n", false},
  };
  for (const Case& c : cases) {
    const Outcome o = RunTool(c.args);
    EXPECT_EQ(o.code, c.code) << c.args[c.args.size() - 2] << o.err;
    if (c.structures != nullptr) {
      EXPECT_TRUE(Contains(o.out, c.structures)) << o.out;
    }
    EXPECT_EQ(Contains(o.out, "stopped at COMP_MAX"), c.stopped) << o.out;
    if (c.stopped) {
      EXPECT_TRUE(Contains(ReadFileBytes("karven.wrn"), "COMP_MAX"));
    }
  }
}

TEST_F(KarvenRunTest, JobIsAFileOnlyByItsForm) {
  // A file named like the formula does not take the formula's place.
  Write("C6H6", "no input file\n");
  Outcome o = RunTool({"-q", "C6H6"});
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_TRUE(Contains(o.out, "structures: 217\n")) << o.out;

  struct Case {
    const char* job;
    const char* said;
  };
  ASSERT_EQ(mkfifo("fifo.inp", 0644), 0);
  fs::create_directory("folder.inp");
  for (const Case& c : {Case{"missing.inp", "cannot read missing.inp: No such file or directory"},
                        Case{"./missing", "cannot read ./missing: No such file or directory"},
                        Case{"fifo.inp", "cannot read fifo.inp: no regular file"},
                        Case{"folder.inp", "cannot read folder.inp: no regular file"}}) {
    o = RunTool({c.job});
    EXPECT_EQ(o.code, 1) << c.job;
    EXPECT_TRUE(Contains(o.err, c.said)) << o.err;
    EXPECT_FALSE(Contains(o.err, "formula")) << o.err;
  }
}

TEST_F(KarvenRunTest, RefusedInputShowsOnlyItsOwnWarnings) {
  ASSERT_EQ(RunTool({"-w", "good.inp", "C6H6"}).code, 0);
  const std::string good = ReadFileBytes("good.inp");
  // Two inputs refused for different reasons, one after the other.
  const auto replace = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    const std::size_t p = text.find(from);
    EXPECT_NE(p, std::string::npos) << from;
    return p == std::string::npos ? text : text.replace(p, from.size(), to);
  };
  Write("first.inp", replace("COMP_MAX", "COMP_MIX"));
  Write("second.inp", replace("SAVE_MAX", "SAVE_MIX"));
  const Outcome first = RunTool({"first.inp"});
  EXPECT_EQ(first.code, 1);
  EXPECT_TRUE(Contains(first.err, "COMP_MAX")) << first.err;
  const Outcome second = RunTool({"second.inp"});
  EXPECT_EQ(second.code, 1);
  EXPECT_TRUE(Contains(second.err, "SAVE_MAX")) << second.err;
  EXPECT_FALSE(Contains(second.err, "COMP_MAX")) << second.err;
  // Both refusals are still on file, and a good run starts with an empty one.
  EXPECT_TRUE(Contains(ReadFileBytes("karven.wrn"), "COMP_MAX"));
  EXPECT_EQ(RunTool({"-q", "good.inp"}).code, 0);
  EXPECT_FALSE(fs::exists("karven.wrn"));
}

TEST_F(KarvenRunTest, SubstructureListNamingNoSubstructureIsRefused) {
  ASSERT_EQ(RunTool({"-w", "good.inp", "C6H6"}).code, 0);
  std::string text = ReadFileBytes("good.inp");
  const std::string off = "WITH_SUBSTR_LIST                                  NO\n";
  const std::size_t p = text.find(off);
  ASSERT_NE(p, std::string::npos);
  text.replace(p, off.size(),
               "WITH_SUBSTR_LIST                                  YES\n"
               "CLOSED_SUBSTRUCTURES                              NO\n"
               "SUBSTR_LIST                                       1\n"
               "     1\t\"notes.txt\"  S  1  1  1\t  1  1\n");
  Write("list.inp", text);
  Write("notes.txt", "a note and no structure\n");
  const Outcome o = RunTool({"list.inp"});
  EXPECT_EQ(o.code, 1);
  EXPECT_TRUE(Contains(o.err, "list.inp is no readable input file")) << o.err;
  EXPECT_TRUE(Contains(ReadFileBytes("karven.wrn"), "Lese_SUBSTR_INP_BASE(a):\nCouldn't read the keyword 'ATOMANZ'"))
      << ReadFileBytes("karven.wrn");
}

TEST_F(KarvenRunTest, ThreadsKeepTheOutputOfOneThread) {
  // A plain run and one with a substructure list whose carbonyl is fixed
  // (canonical labelling): the formulas computed side by side must give the
  // file and the counts of one thread.
  ASSERT_EQ(RunTool({"-w", "plain.inp", "-m", "2", "-s", "100000000", "C6H10O"}).code, 0);
  std::string text = ReadFileBytes("plain.inp");
  const std::string off = "WITH_SUBSTR_LIST                                  NO\n";
  const std::size_t p = text.find(off);
  ASSERT_NE(p, std::string::npos);
  text.replace(p, off.size(),
               "WITH_SUBSTR_LIST                                  YES\n"
               "CLOSED_SUBSTRUCTURES                              NO\n"
               "SUBSTR_LIST                                       1\n"
               "     1\t\"carbonyl.sub\"  S  1  10000000  3\t  1  1\n");
  Write("list.inp", text);
  Write("carbonyl.sub",
        "carbonyl\nATOMANZ 2\nATOMLIST\n1 C no NO 4\n1 O no NO 2\nADJLIST\n1 2\nTYPE_RESTR 0\nEDGE_RESTR 0\n"
        "INTERN_DISTANCES 0\nRING_RESTR 0\nSUB_SETS 0\nWITH_2D_COORDINATES NO\nCLOSED NO\n");
  for (const char* job : {"plain.inp", "list.inp"}) {
    std::string one_out, one_sd;
    for (const char* threads : {"1", "2", "8"}) {
      const Outcome o = RunTool({"-q", "-v", "-j", threads, job});
      ASSERT_EQ(o.code, 0) << job << " " << threads << o.err;
      const std::string sd = ReadFileBytes("karven.out");
      if (one_out.empty()) {
        EXPECT_GT(CountRecords(sd), 10) << job;
        one_out = o.out.substr(o.out.find("\ncandidate bonds"));  // the counts, not the seconds
        one_sd = sd;
        continue;
      }
      EXPECT_TRUE(sd == one_sd) << job << " on " << threads << " threads: karven.out differs";
      EXPECT_EQ(o.out.substr(o.out.find("\ncandidate bonds")), one_out) << job << " on " << threads << " threads";
    }
  }
  for (const char* bad : {"0", "x", "2000"}) EXPECT_EQ(RunTool({"-j", bad, "C6H6"}).code, 3) << bad;
}

TEST_F(KarvenRunTest, SignalEndsTheRunThroughItsFailurePath) {
  for (const int sig : {SIGINT, SIGTERM}) {
    for (const char* f : {"karven.out", ".karvenw", "karven.wrn"}) fs::remove(f);
    const Outcome o = RunUntilCounted({"-s", "100000000", "C20H42"}, sig);
    EXPECT_EQ(o.code, 1) << sig << o.err;
    EXPECT_TRUE(Contains(o.err, "interrupted")) << o.err;
    EXPECT_TRUE(Contains(ReadFileBytes("karven.wrn"), "interrupted"));
    EXPECT_EQ(ReadFileBytes(".karvenw"), "0\n");
    const std::string sd = ReadFileBytes("karven.out");
    EXPECT_GT(CountRecords(sd), 10);
    EXPECT_EQ(sd.compare(sd.size() - 5, 5, "$$$$\n"), 0);
  }
}

TEST_F(KarvenRunTest, SignalReachesARunInAnotherFolder) {
  fs::create_directory("run");
  const Outcome o = RunUntilCounted({"-C", "run", "-s", "100000000", "C20H42"}, SIGTERM);
  EXPECT_EQ(o.code, 1) << o.err;
  EXPECT_EQ(ReadFileBytes("run/.karvenw"), "0\n");
  EXPECT_TRUE(Contains(ReadFileBytes("run/karven.wrn"), "interrupted"));
}

TEST_F(KarvenRunTest, FileSizeLimitFailsTheRunLikeAFullDisk) {
  // Under a file-size limit the run is not killed: it fails with the
  // system's reason, "karven.out" holds whole records only and the writer's
  // flag is down. The limits: below one record, a few records, some dozens.
  for (const rlim_t limit : {rlim_t{300}, rlim_t{5000}, rlim_t{60000}}) {
    SCOPED_TRACE(limit);
    fs::remove("karven.out");
    fs::remove(".karvenw");
    const Outcome o = RunTool({"-q", "-s", "1000", "C6H6"}, {}, {}, ErrorStream::kPipe, [limit] {
      const rlimit lim{limit, limit};
      setrlimit(RLIMIT_FSIZE, &lim);
    });
    EXPECT_EQ(o.code, 1) << o.err;
    EXPECT_TRUE(Contains(o.err, "File too large")) << o.err;
    EXPECT_TRUE(Contains(o.err, "karven_run: the run failed")) << o.err;
    const std::string out = ReadFileBytes("karven.out");
    EXPECT_TRUE(out.empty() || (out.size() >= 5 && out.compare(out.size() - 5, 5, "$$$$\n") == 0)) << out.size();
    EXPECT_LE(out.size(), limit);
    const std::string flag = ReadFileBytes(".karvenw");
    EXPECT_TRUE(flag.empty() || flag == "0\n") << flag;
  }
}

TEST_F(KarvenRunTest, OutputOfAnEarlierRunThatCannotGoFailsTheRun) {
  // With SAVE_MAX 0 the run writes no "karven.out": an old one that stays
  // would be taken for this run's structures.
  struct Case {
    const char* what;
    std::function<void()> prepare;
    int code;
    const char* said;
  };
  const Case cases[] = {
      {"an old file", [] { Write("run/karven.out", "old\n$$$$\n"); }, 0, nullptr},
      {"a folder with a file in it",
       [] {
         fs::create_directories("run/karven.out");
         Write("run/karven.out/x", "old");
       },
       1, "Couldn't remove\tkarven.out of an earlier run: Directory not empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all("run");
    fs::create_directory("run");
    c.prepare();
    const Outcome o = RunTool({"-q", "-C", "run", "-s", "0", "C4H10"});
    EXPECT_EQ(o.code, c.code) << o.err;
    if (c.said != nullptr) {
      EXPECT_TRUE(Contains(o.err, c.said)) << o.err;
      EXPECT_TRUE(Contains(o.err, "karven_run: the run failed")) << o.err;
    } else {
      EXPECT_FALSE(fs::exists("run/karven.out"));
    }
  }
  if (geteuid() != 0) {
    // A folder the user may not change keeps the old file: refused with the
    // system's reason (the super-user changes any folder).
    fs::remove_all("run");
    fs::create_directory("run");
    Write("run/karven.out", "old\n$$$$\n");
    fs::permissions("run", fs::perms::owner_read | fs::perms::owner_exec);
    const Outcome o = RunTool({"-q", "-C", "run", "-s", "0", "C4H10"});
    fs::permissions("run", fs::perms::owner_all);
    EXPECT_EQ(o.code, 1) << o.err;
    EXPECT_TRUE(Contains(o.err, "Permission denied")) << o.err;
    EXPECT_EQ(ReadFileBytes("run/karven.out"), "old\n$$$$\n");
  }
}

TEST_F(KarvenRunTest, SecondRunInAFolderInUseIsRefusedNamingTheFirst) {
  fs::create_directory("run");
  // A lock file left behind by a process that is gone holds nothing.
  Write("run/karven.lock", "999999999\n");
  Outcome stale = RunTool({"-q", "-C", "run", "-s", "5", "C4H10"});
  EXPECT_EQ(stale.code, 0) << stale.err;
  EXPECT_FALSE(fs::exists("run/karven.lock"));

  // The first run waits at its end for the reader of "karven.out"; while it
  // does, a second run in the same folder is refused and touches nothing.
  Write("run/.karvenr", "1\n");
  pid_t first_pid = 0;
  Outcome second;
  std::string out_while_held;
  const Outcome first = RunTool(
      {"-C", "run", "-s", "1000", "C6H6"}, [](const std::string& err) { return Contains(err, "waiting for the reader"); },
      [&](pid_t pid) {
        first_pid = pid;
        out_while_held = ReadFileBytes("run/karven.out");
        second = RunTool({"-q", "-C", "run", "-s", "5", "C4H10"});
        Write("run/.karvenr", "0\n");
      });
  EXPECT_EQ(second.code, 1) << second.err;
  EXPECT_TRUE(Contains(second.err, "is in use by the run of process " + std::to_string(first_pid) + " !"))
      << second.err;
  EXPECT_EQ(first.code, 0) << first.err;
  EXPECT_TRUE(Contains(first.out, "structures: 217\n")) << first.out;
  EXPECT_EQ(CountRecords(ReadFileBytes("run/karven.out")), 217);
  EXPECT_FALSE(fs::exists("run/karven.lock"));

  // Once the first has ended, the folder is free again.
  const Outcome after = RunTool({"-q", "-C", "run", "-s", "5", "C4H10"});
  EXPECT_EQ(after.code, 0) << after.err;
  EXPECT_EQ(CountRecords(ReadFileBytes("run/karven.out")), 2);
}

// A reader that holds "karven.out" while the run goes on pauses the run once
// its buffer is full, and the progress says so; let go, the run writes all.
TEST_F(KarvenRunTest, FullBufferPausesTheRunWhileTheReaderHoldsTheFile) {
  Write(".karvenr", "1\n");
  const Outcome o = RunTool(
      {"-s", "100000", "C14H30"}, [](const std::string& err) { return Contains(err, "generation paused"); },
      [](pid_t) { Write(".karvenr", "0\n"); });
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_TRUE(Contains(o.err, "holds it (.karvenr is not 0) and 1000 structures wait to be written\n")) << o.err;
  EXPECT_TRUE(Contains(o.err, "generation goes on\n")) << o.err;
  EXPECT_TRUE(Contains(o.out, "structures: 1858\n")) << o.out;
  EXPECT_EQ(CountRecords(ReadFileBytes("karven.out")), 1858);
}

TEST_F(KarvenRunTest, EndOfRunShowsTheWaitForTheReader) {
  Write(".karvenr", "1\n");
  // The reader lets go once the run has said that it waits.
  const Outcome o = RunTool(
      {"-s", "3", "C6H6"}, [](const std::string& err) { return Contains(err, "waiting for the reader of karven.out"); },
      [](pid_t) { Write(".karvenr", "0\n"); });
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_TRUE(Contains(o.err, ": 3 structures to write\n")) << o.err;
  EXPECT_EQ(CountRecords(ReadFileBytes("karven.out")), 3);
}

}  // namespace

namespace {

// Help is asked for, so it goes to the standard output with exit code 0 and
// runs nothing; an unknown option stays a usage error on the error stream.
TEST_F(KarvenRunTest, HelpListsTheOptionsAndRunsNothing) {
  struct Case {
    std::vector<std::string> args;
    bool help;
  };
  const Case cases[] = {
      {{"-h"}, true},
      {{"--help"}, true},
      {{"-q", "--help", "C6H6"}, true},
      {{"-h", "C6H6"}, true},
      {{"-x", "C6H6"}, false},
      {{"--helpme", "C6H6"}, false},
  };
  for (const Case& c : cases) {
    const std::string what = c.args[0];
    const Outcome o = RunTool(c.args);
    if (c.help) {
      EXPECT_EQ(o.code, 0) << what;
      EXPECT_EQ(o.out.rfind("usage: karven_run ", 0), 0u) << what << ": " << o.out;
      for (const char* option : {"-C DIR", "-m 1|2", "-s N", "-c N", "-a ", "-b N", "-j N", "-q ", "-w FILE", "--help"})
        EXPECT_TRUE(Contains(o.out, option)) << what << ": " << option;
      EXPECT_EQ(o.err, "") << what;
    } else {
      EXPECT_EQ(o.code, 3) << what;
      EXPECT_EQ(o.out, "") << what;
      EXPECT_TRUE(Contains(o.err, "usage: karven_run ")) << what << ": " << o.err;
    }
    EXPECT_FALSE(fs::exists("karven.out")) << what;
    EXPECT_FALSE(fs::exists("karven.wrn")) << what;
  }
}

}  // namespace

namespace {

// A run shorter than the progress interval must not leave its first interim count ("0 structures") as the
// last word. On a terminal the count overwrites itself on one line; in a pipe or a log every report is a line of
// its own, and the final count is the last one.
TEST_F(KarvenRunTest, ProgressLineEndsOnTheFinalCount) {
  for (const ErrorStream stream : {ErrorStream::kPipe, ErrorStream::kTerminal}) {
    const bool terminal = stream == ErrorStream::kTerminal;
    const Outcome o = RunTool({"C6H14"}, {}, {}, stream);
    ASSERT_EQ(o.code, 0) << o.err;
    ASSERT_TRUE(Contains(o.out, "structures: 5\n")) << o.out;  // the five hexanes
    ASSERT_FALSE(o.err.empty());
    EXPECT_EQ(o.err.back(), '\n') << o.err;
    EXPECT_EQ(Contains(o.err, "\r"), terminal) << o.err;
    // The text after the last line start: the final count.
    const std::size_t last = terminal ? o.err.rfind('\r') : o.err.rfind('\n', o.err.size() - 2);
    EXPECT_EQ(o.err.substr(last == std::string::npos ? 0 : last + 1, 13), "5 structures,") << o.err;
    if (!terminal) {
      std::istringstream lines(o.err);
      for (std::string line; std::getline(lines, line);) {
        EXPECT_TRUE(std::regex_match(line, std::regex("[0-9]+ structures, [0-9]+\\.[0-9] s"))) << line;
      }
    }
  }
}

}  // namespace
