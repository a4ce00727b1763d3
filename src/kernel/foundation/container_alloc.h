// Element storage of the kernel containers of class objects, with a seam that
// lets tests make a chosen allocation fail.
#pragma once

#include <cstdint>
#include <new>

namespace kernel {

// While >= 0, every container allocation counts it down and the allocation
// that finds it at 0 fails as if memory were exhausted; -1 never fails. Only
// tests set it: the out-of-memory paths cannot be reached reliably otherwise
// (a huge request may succeed under overcommit or abort under a sanitizer).
inline int alloc_fail_countdown = -1;

inline bool AllocationShouldFail() noexcept {
  if (alloc_fail_countdown < 0) [[likely]] return false;
  return alloc_fail_countdown-- == 0;
}

// n value-initialised elements: class types default-constructed, plain types
// zeroed (no container hands out indeterminate values). Null when memory is out.
template <class T>
T* NewElements(int32_t n) {
  if (AllocationShouldFail()) return nullptr;
  return new (std::nothrow) T[static_cast<std::size_t>(n)]();
}

}  // namespace kernel
