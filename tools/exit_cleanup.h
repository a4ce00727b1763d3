// Temporary folders of the evaluation tools that go away however the tool ends: on return from main through
// their owners, and on SIGTERM, SIGINT, SIGHUP or SIGQUIT through a handler that removes every folder the
// process itself registered (with system calls only) and then ends the process by the same signal. A worker
// process forked by a tool gets SIGTERM when its parent dies, so it never outlives the tool, and removes the
// folders it made itself.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstring>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace exit_cleanup {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
constexpr std::size_t kSlots = 16;
constexpr std::size_t kPath = 4096;

struct Slot {
  volatile pid_t owner;
  char path[kPath];
};

inline Slot* Slots() {
  static Slot slots[kSlots] = {};
  return slots;
}

// Removes `name` under the open folder `parent` and all it holds; async-signal-safe.
inline void RemoveTree(int parent, const char* name, int depth) {
  if (unlinkat(parent, name, 0) == 0 || depth > 32) return;
  const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    alignas(8) char buffer[2048];
    for (;;) {
      const long n = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
      if (n <= 0) break;
      for (long at = 0; at < n;) {
        const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
        const char* entryName = entry->d_name;
        if (std::strcmp(entryName, ".") != 0 && std::strcmp(entryName, "..") != 0)
          RemoveTree(fd, entryName, depth + 1);
        at += entry->d_reclen;
      }
    }
    close(fd);
  }
  unlinkat(parent, name, AT_REMOVEDIR);
}

inline void OnSignal(int sig) {
  const pid_t self = getpid();
  for (std::size_t i = 0; i < kSlots; ++i)
    if (Slots()[i].owner == self) RemoveTree(AT_FDCWD, Slots()[i].path, 0);
  std::signal(sig, SIG_DFL);
  raise(sig);  // delivered as the handler returns
}

inline void Install() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (int sig : kSignals) sigaddset(&action.sa_mask, sig);
  for (int sig : kSignals) sigaction(sig, &action, nullptr);
}

// Blocks the ending signals while a folder is made and registered, so that none is left unregistered.
class Blocked {
 public:
  Blocked() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kSignals) sigaddset(&set, sig);
    sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~Blocked() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
  Blocked(const Blocked&) = delete;
  Blocked& operator=(const Blocked&) = delete;

 private:
  sigset_t old_;
};

// Registers a folder of this process for removal on an ending signal; call under Blocked.
inline void Remember(const std::string& folder) {
  Install();
  if (folder.size() >= kPath) return;
  for (std::size_t i = 0; i < kSlots; ++i) {
    Slot& slot = Slots()[i];
    if (slot.owner != 0 && slot.owner == getpid()) continue;
    slot.owner = 0;
    std::memcpy(slot.path, folder.c_str(), folder.size() + 1);
    slot.owner = getpid();
    return;
  }
}

inline void Forget(const std::string& folder) {
  const Blocked blocked;
  for (std::size_t i = 0; i < kSlots; ++i)
    if (Slots()[i].owner == getpid() && folder == Slots()[i].path) Slots()[i].owner = 0;
}

// In a worker just forked from `parent`: end with SIGTERM when the parent ends (also when it ended already).
inline void TieToParent(pid_t parent) {
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) _exit(1);
}

}  // namespace exit_cleanup
