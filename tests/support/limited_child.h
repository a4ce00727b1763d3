// Runs a piece of test code in a forked child whose address space may grow by a given amount over what it
// has at the fork and which is ended by SIGALRM after a bound, so that a reader that allocates without
// bound or blocks shows as a failed child instead of taking the test run down with it.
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

// The child's exit status, or 128 + the signal that ended it.
inline int Run(const std::function<int()>& body, unsigned long long headroom_bytes, unsigned seconds = 120) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    std::signal(SIGALRM, SIG_DFL);
    alarm(seconds);
    unsigned long long size_kb = 0;
    std::ifstream status("/proc/self/status");
    for (std::string key; status >> key;)
      if (key == "VmSize:") {
        status >> size_kb;
        break;
      }
    const rlim_t limit = static_cast<rlim_t>(size_kb * 1024ULL + headroom_bytes);
    const rlimit r{limit, limit};
    if (size_kb == 0 || setrlimit(RLIMIT_AS, &r) != 0) _exit(125);
    _exit(body());
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

}  // namespace limited_child
