// The bytes the process holds on its heap now, for tests that bound what a list keeps per entry: the
// sanitizer's own count where the address sanitizer replaces the allocator, else the C library's.
// Only differences between two readings on one thread with nothing else running mean something.
#pragma once

#include <cstddef>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KARVEN_HEAP_FROM_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KARVEN_HEAP_FROM_ASAN 1
#endif

#ifdef KARVEN_HEAP_FROM_ASAN
#include <sanitizer/allocator_interface.h>
#else
#include <malloc.h>
#endif

namespace testing_support {

inline std::size_t HeapInUse() {
#ifdef KARVEN_HEAP_FROM_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

}  // namespace testing_support
