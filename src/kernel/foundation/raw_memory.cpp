/*
 * Passes each request through the failure countdown and the size check before it reaches calloc or
 * realloc, so both refusals leave the heap untouched.
 */
#include "kernel/foundation/raw_memory.h"

#include <atomic>
#include <cstdlib>

namespace kernel {
namespace {

// Countdown to the injected failure; 0 = none armed.
std::atomic<int> g_fail_countdown{0};

bool InjectedFailure() {
  int n = g_fail_countdown.load(std::memory_order_relaxed);
  if (n <= 0) return false;
  g_fail_countdown.store(n - 1, std::memory_order_relaxed);
  // Armed with 2, the countdown lets the first request through at 1 and fails the second as it
  // reaches 0.
  return n == 1;
}

bool Overflows(std::size_t count, std::size_t size) {
  // Dividing the largest size_t avoids forming the product, which could wrap.
  return size != 0 && count > static_cast<std::size_t>(-1) / size;
}

}  // namespace

void* RawCalloc(std::size_t count, std::size_t size) {
  if (InjectedFailure() || Overflows(count, size)) return nullptr;
  return std::calloc(count, size);
}

void* RawRealloc(void* p, std::size_t count, std::size_t size) {
  if (InjectedFailure() || Overflows(count, size)) return nullptr;
  return std::realloc(p, count * size);
}

void RawFree(void* p) { std::free(p); }

namespace testing_hooks {
void FailAllocation(int nth) { g_fail_countdown.store(nth < 0 ? 0 : nth, std::memory_order_relaxed); }
}  // namespace testing_hooks

}  // namespace kernel
