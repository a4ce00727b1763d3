// Runs a piece of test code in a forked child whose address space may grow by a given amount over what it
// has at the fork and whose processor time is bounded, so that a reader that allocates or loops without
// bound shows as a failed child instead of taking the test run down with it. The bound is on processor
// time, not on the clock, so that a busy machine cannot end a child that is merely slow to be scheduled;
// a child that blocks (and so uses no processor time) is ended by a clock alarm set just below the
// per-test timeout of CTest, so that the test still reports it itself.
#pragma once

#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace limited_child {

// Wall-clock bound for a child that blocks; below the TIMEOUT of 300 s of the discovered tests.
constexpr unsigned kBlockedSeconds = 280;

// The child's exit status, or 128 + the signal that ended it (SIGXCPU past `cpu_seconds` of processor time,
// SIGALRM when blocked for kBlockedSeconds).
inline int Run(const std::function<int()>& body, unsigned long long headroom_bytes, unsigned cpu_seconds = 120) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    std::signal(SIGALRM, SIG_DFL);
    std::signal(SIGXCPU, SIG_DFL);
    alarm(kBlockedSeconds);
    unsigned long long size_kb = 0;
    std::ifstream status("/proc/self/status");
    for (std::string key; status >> key;)
      if (key == "VmSize:") {
        status >> size_kb;
        break;
      }
    const rlim_t limit = static_cast<rlim_t>(size_kb * 1024ULL + headroom_bytes);
    const rlimit r{limit, limit};
    // The soft bound sends SIGXCPU (no core file: cores are off); the hard one, a little later, SIGKILL.
    const rlimit cpu{static_cast<rlim_t>(cpu_seconds), static_cast<rlim_t>(cpu_seconds) + 5};
    const rlimit no_core{0, 0};
    if (size_kb == 0 || setrlimit(RLIMIT_AS, &r) != 0 || setrlimit(RLIMIT_CPU, &cpu) != 0 ||
        setrlimit(RLIMIT_CORE, &no_core) != 0)
      _exit(125);
    _exit(body());
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

}  // namespace limited_child
