#include "kernel/foundation/temp_cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace kernel {

namespace {

constexpr int kSlots = 32;
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

// A slot's path is written while the slot is claimed (state 1) and read by the handler only once it is
// published (state 2): the handler may run on any thread at any moment and only reads.
struct Slot {
  std::atomic<int> state{0};  // 0 free, 1 being filled or emptied, 2 published
  char path[PATH_MAX];
};

Slot slots[kSlots];
std::atomic<bool> installed{false};

void RemoveAll() {
  for (Slot& s : slots)
    if (s.state.load(std::memory_order_acquire) == 2) ::unlink(s.path);
}

void OnSignal(int sig) {
  const int saved = errno;
  RemoveAll();
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
  errno = saved;
  ::raise(sig);
}

}  // namespace

int RememberTemporary(const std::string& path) {
  if (path.empty() || path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kSlots; ++i) {
    int expected = 0;
    if (!slots[i].state.compare_exchange_strong(expected, 1, std::memory_order_acq_rel)) continue;
    std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
    slots[i].state.store(2, std::memory_order_release);
    return i;
  }
  return -1;
}

void ForgetTemporary(int handle) {
  if (handle < 0 || handle >= kSlots) return;
  slots[handle].state.store(0, std::memory_order_release);
}

void RemoveTemporariesOnSignals() {
  if (installed.exchange(true)) return;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (int sig : kSignals) sigaddset(&action.sa_mask, sig);
  for (int sig : kSignals) {
    struct sigaction old {};
    // A signal the parent set to be ignored (nohup) stays ignored.
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(sig, &action, nullptr);
  }
  std::atexit(RemoveAll);
}

int RememberedTemporaries() {
  int n = 0;
  for (const Slot& s : slots)
    if (s.state.load(std::memory_order_acquire) == 2) ++n;
  return n;
}

}  // namespace kernel
