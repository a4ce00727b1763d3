#include "support/process_threads.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>

namespace testing_support {
namespace {

// The kernel's flag of a task on its way out (include/linux/sched.h).
constexpr unsigned long kExitingFlag = 0x00000004;
// pidfd_open's flag for a pidfd of one thread: O_EXCL (include/uapi/linux/pidfd.h).
constexpr unsigned kPidfdThread = O_EXCL;

std::filesystem::path TaskDir(pid_t tid) { return "/proc/self/task/" + std::to_string(tid); }

// Whether task `dir` of the process still runs code of its own (false once it has gone, too).
bool Live(const std::filesystem::path& dir) {
  std::ifstream in(dir / "stat");
  std::string stat;
  if (!std::getline(in, stat)) return false;
  // "tid (name) state ppid pgrp session tty tpgid flags ...": the name may hold blanks and parentheses.
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream fields(stat.substr(close + 1));
  std::string state;
  long skip = 0;
  unsigned long flags = 0;
  fields >> state >> skip >> skip >> skip >> skip >> skip >> flags;
  if (!fields) return false;
  return (flags & kExitingFlag) == 0;
}

template <class F>
void ForEachLiveTask(F&& f) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it("/proc/self/task", ec), end; !ec && it != end; it.increment(ec))
    if (Live(it->path())) f(it->path());
}

}  // namespace

int LiveThreads() {
  int n = 0;
  ForEachLiveTask([&](const std::filesystem::path&) { ++n; });
  return n;
}

std::vector<pid_t> LiveThreadsNamed(const std::string& name) {
  std::vector<pid_t> ids;
  ForEachLiveTask([&](const std::filesystem::path& dir) {
    std::ifstream comm(dir / "comm");
    std::string n;
    if (std::getline(comm, n) && n == name) ids.push_back(static_cast<pid_t>(std::atol(dir.filename().c_str())));
  });
  return ids;
}

bool WaitForThreadEnd(pid_t tid, std::chrono::milliseconds guard) {
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, tid, kPidfdThread));
  if (fd >= 0) {
    pollfd p{fd, POLLIN, 0};
    int ready = 0;
    do {
      ready = ::poll(&p, 1, static_cast<int>(guard.count()));
    } while (ready < 0 && errno == EINTR);
    ::close(fd);
    return ready > 0;
  }
  if (errno == ESRCH) return true;
  const auto give_up = std::chrono::steady_clock::now() + guard;
  while (Live(TaskDir(tid))) {
    if (std::chrono::steady_clock::now() >= give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace testing_support
