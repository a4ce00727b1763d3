// Generator runs in folders of their own: the runner's -C works in its own
// process, and runs on two threads of one process in two folders give the
// same files as two runner processes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kernel/generator/gen_driver.h"
#include "kernel/input/default_record.h"
#include "kernel/input/inputfile40.h"
#include "support/sd_records.h"
#include "support/temp_dir_test.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using testing_support::CountRecords;
using testing_support::ReadFileBytes;

// Every regular file of `folder` (not below it) with its bytes.
std::map<std::string, std::string> FilesOf(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& e : fs::directory_iterator(folder))
    files[e.path().filename().string()] = e.is_regular_file() ? ReadFileBytes(e.path()) : std::string("<folder>");
  return files;
}

// The environment of a traced runner: LeakSanitizer's exit check traces the
// process itself, which a process traced already cannot allow.
std::vector<std::string> TracedEnvironment() {
  std::vector<std::string> env;
  std::string asan = "ASAN_OPTIONS=detect_leaks=0";
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "ASAN_OPTIONS=", 13) == 0) asan = std::string(*e) + ":detect_leaks=0";
    else env.emplace_back(*e);
  }
  env.push_back(asan);
  return env;
}

struct Traced {
  int code = -1;      // exit code of the runner; -1 when it did not exit by itself
  int programs = 0;   // programs started (exec), the runner's own start included
  int processes = 0;  // processes made beside it (fork, vfork, a clone that is no thread)
};

// The thread group of task `tid`, from /proc.
pid_t ThreadGroupOf(pid_t tid) {
  std::ifstream in("/proc/" + std::to_string(tid) + "/status");
  std::string key;
  while (in >> key) {
    if (key == "Tgid:") {
      pid_t tgid = 0;
      in >> tgid;
      return tgid;
    }
  }
  return 0;
}

// Runs karven_run with `args` in the current folder, traced, with its output
// in `log_dir`; counts what it starts.
Traced RunTraced(const std::vector<std::string>& args, const fs::path& log_dir) {
  std::vector<std::string> env = TracedEnvironment();
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<char*> argv{const_cast<char*>(KARVEN_RUN)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const std::string out_path = (log_dir / "traced.stdout").string(), err_path = (log_dir / "traced.stderr").string();
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    alarm(60);
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    raise(SIGSTOP);
    execve(KARVEN_RUN, argv.data(), envp.data());
    _exit(127);
  }
  Traced t;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) return t;
  const long options = PTRACE_O_TRACEEXEC | PTRACE_O_TRACEFORK | PTRACE_O_TRACEVFORK | PTRACE_O_TRACECLONE |
                       PTRACE_O_EXITKILL;
  if (ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(options)) != 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    ADD_FAILURE() << "cannot trace the runner: " << std::strerror(errno);
    return t;
  }
  ptrace(PTRACE_CONT, pid, nullptr, nullptr);
  for (;;) {
    const pid_t w = waitpid(-1, &status, __WALL);
    if (w < 0) break;  // every traced task has ended
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      if (w == pid) t.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      continue;
    }
    if (!WIFSTOPPED(status)) continue;
    const int event = status >> 16;
    int deliver = 0;
    if (event == PTRACE_EVENT_EXEC) {
      ++t.programs;
    } else if (event == PTRACE_EVENT_FORK || event == PTRACE_EVENT_VFORK) {
      ++t.processes;
    } else if (event == PTRACE_EVENT_CLONE) {
      unsigned long child = 0;
      ptrace(PTRACE_GETEVENTMSG, w, nullptr, &child);
      if (ThreadGroupOf(static_cast<pid_t>(child)) != ThreadGroupOf(w)) ++t.processes;
    } else if (event == 0 && WSTOPSIG(status) != SIGSTOP && WSTOPSIG(status) != SIGTRAP) {
      deliver = WSTOPSIG(status);
    }
    ptrace(PTRACE_CONT, w, nullptr, reinterpret_cast<void*>(static_cast<long>(deliver)));
  }
  return t;
}

// Runs karven_run with `args` in `folder`, untraced; the exit code.
int RunIn(const fs::path& folder, const std::vector<std::string>& args) {
  std::vector<char*> argv{const_cast<char*>(KARVEN_RUN)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    alarm(60);
    if (chdir(folder.c_str()) != 0) _exit(126);
    execv(KARVEN_RUN, argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class RunFolderTest : public testing_support::TempDirTest {};

// Before, -C started the runner again inside the folder; the files must be
// those of a runner started there, and nothing may land here.
TEST_F(RunFolderTest, RunnerWorksInTheFolderWithoutASecondProcess) {
  fs::create_directory("logs");
  ASSERT_EQ(RunIn(".", {"-w", "job.inp", "-s", "40", "C6H6"}), 0);
  fs::create_directory("inside");
  fs::copy_file("job.inp", "inside/job.inp");
  struct Case {
    const char* what;
    std::vector<std::string> args;  // the job and its options, the same in both runs
  };
  const Case cases[] = {
      {"formula", {"-q", "-s", "100", "-c", "80", "C6H6"}},
      {"input file", {"-q", "-m", "2", "job.inp"}},
  };
  for (const Case& c : cases) {
    for (const char* f : {"inside/karven.out", "inside/karven.wrn", "inside/.karvenw"}) fs::remove(f);
    fs::remove_all("there");
    fs::create_directory("there");
    ASSERT_EQ(RunIn("inside", c.args), 0) << c.what;
    const std::map<std::string, std::string> here_before = FilesOf(".");
    std::vector<std::string> args{"-C", "there"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Traced t = RunTraced(args, "logs");
    EXPECT_EQ(t.code, 0) << c.what << ReadFileBytes("logs/traced.stderr");
    EXPECT_EQ(t.programs, 1) << c.what;
    EXPECT_EQ(t.processes, 0) << c.what;
    std::map<std::string, std::string> inside = FilesOf("inside");
    inside.erase("job.inp");
    const std::map<std::string, std::string> there = FilesOf("there");
    EXPECT_EQ(there, inside) << c.what;
    EXPECT_TRUE(there.count("karven.out")) << c.what;
    EXPECT_EQ(FilesOf("."), here_before) << c.what;
  }
  EXPECT_EQ(CountRecords(ReadFileBytes("there/karven.out")), 40);
}

TEST_F(RunFolderTest, RefusedInputInAFolderIsShownFromThatFolder) {
  fs::create_directory("logs");
  fs::create_directory("there");
  ASSERT_EQ(RunIn(".", {"-w", "good.inp", "C6H6"}), 0);
  std::string text = ReadFileBytes("good.inp");
  const std::size_t p = text.find("COMP_MAX");
  ASSERT_NE(p, std::string::npos);
  text.replace(p, 8, "COMP_MIX");
  std::ofstream("bad.inp", std::ios::binary) << text;
  const std::map<std::string, std::string> here_before = FilesOf(".");
  const Traced t = RunTraced({"-C", "there", "bad.inp"}, "logs");
  EXPECT_EQ(t.code, 1);
  EXPECT_NE(ReadFileBytes("logs/traced.stderr").find("COMP_MAX"), std::string::npos)
      << ReadFileBytes("logs/traced.stderr");
  EXPECT_NE(ReadFileBytes("there/karven.wrn").find("COMP_MAX"), std::string::npos);
  EXPECT_EQ(FilesOf("."), here_before);

  const Traced missing = RunTraced({"-C", "nowhere", "C6H6"}, "logs");
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(ReadFileBytes("logs/traced.stderr").find("cannot run in nowhere"), std::string::npos);
  EXPECT_FALSE(fs::exists("nowhere"));
}

struct Job {
  const char* folder;
  const char* formula;
  int method;
  int save_max;
  int comp_max;  // 0: none
};

std::vector<std::string> RunnerArgs(const Job& j) {
  std::vector<std::string> args{"-q", "-m", std::to_string(j.method), "-s", std::to_string(j.save_max)};
  if (j.comp_max > 0) args.insert(args.end(), {"-c", std::to_string(j.comp_max)});
  args.push_back(j.formula);
  return args;
}

// One run on this thread in the job's folder; false when it did not end normally.
bool RunOnThread(const Job& j, const std::string& folder) {
  auto record = std::make_unique<INPUTFILE40>();
  std::string error;
  if (!DefaultRecord(j.formula, *record, error)) return false;
  record->gen_method = static_cast<uint8_t>(j.method);
  record->save_max = j.save_max;
  if (j.comp_max > 0) record->comp_max = j.comp_max;
  auto driver = std::make_unique<GEN_DRIVER>();
  if (!driver->Init(*record, true, nullptr, folder)) return false;
  while (driver->Next()) {
  }
  return driver->ok;
}

TEST_F(RunFolderTest, TwoThreadsInTwoFoldersWriteWhatTwoRunnersWrite) {
  const Job jobs[2] = {{"one", "C6H6", 1, 150, 120}, {"two", "C7H14", 2, 30, 0}};
  for (const Job& j : jobs) {
    fs::create_directories(fs::path("runner") / j.folder);
    fs::create_directories(fs::path("threads") / j.folder);
    ASSERT_EQ(RunIn(fs::path("runner") / j.folder, RunnerArgs(j)), 0) << j.formula;
  }
  bool done[2] = {false, false};
  {
    // The second folder is given absolute, the first relative to the working folder.
    const std::string folders[2] = {(fs::path("threads") / jobs[0].folder).string(),
                                    (dir() / "threads" / jobs[1].folder).string()};
    std::thread first([&] { done[0] = RunOnThread(jobs[0], folders[0]); });
    std::thread second([&] { done[1] = RunOnThread(jobs[1], folders[1]); });
    first.join();
    second.join();
  }
  for (int k = 0; k < 2; ++k) {
    EXPECT_TRUE(done[k]) << jobs[k].formula;
    const auto runner = FilesOf(fs::path("runner") / jobs[k].folder);
    EXPECT_EQ(FilesOf(fs::path("threads") / jobs[k].folder), runner) << jobs[k].formula;
    EXPECT_TRUE(runner.count("karven.out")) << jobs[k].formula;
  }
  // The run that stopped at COMP_MAX says so in its own folder only.
  EXPECT_EQ(CountRecords(ReadFileBytes("threads/one/karven.out")), 120);
  EXPECT_NE(ReadFileBytes("threads/one/karven.wrn").find("COMP_MAX"), std::string::npos);
  EXPECT_FALSE(fs::exists("threads/two/karven.wrn"));
  EXPECT_FALSE(fs::exists("karven.wrn"));
  EXPECT_FALSE(fs::exists("karven.out"));
}

}  // namespace
