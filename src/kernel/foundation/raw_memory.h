// Raw storage of the plain-value containers.
//
// The containers hold bytes, not objects: blocks come zero-filled, grow by
// reallocation and are released without running any destructor. A failed
// request answers nullptr (never throws), so the callers can report it and
// clear their ok flag. Every request goes through here, which also gives the
// tests one place to make an allocation fail on purpose.
#pragma once

#include <cstddef>

namespace kernel {

// Zero-filled block of count * size bytes; nullptr on failure or overflow.
void* RawCalloc(std::size_t count, std::size_t size);
// Resizes p (nullptr allowed) to count * size bytes, keeping the common
// prefix; on failure the old block is untouched and nullptr is returned.
void* RawRealloc(void* p, std::size_t count, std::size_t size);
void RawFree(void* p);

namespace testing_hooks {
// Makes the nth following RawCalloc/RawRealloc fail (1 = the next one);
// 0 disarms. For tests of the out-of-memory paths only.
void FailAllocation(int nth);
}  // namespace testing_hooks

}  // namespace kernel
