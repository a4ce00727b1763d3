/*
 * Storage comes from Allocate, which sets data and length together; constructors and assignment
 * fill or copy elements only after it succeeds.
 */
#include "kernel/foundation/uint_vec.h"

#include <algorithm>

#include "kernel/foundation/container_alloc.h"
#include "kernel/foundation/ms_paths.h"

namespace {

[[gnu::cold, gnu::noinline]] void ReportOutOfMemory() { FatalError("out of memory"); }

}  // namespace

UIntVec::UIntVec(int32_t n, uint32_t value) {
  if (n <= 0 || !Allocate(n)) return;
  std::fill(data, data + n, value);
}

UIntVec::UIntVec(const UIntVec& other) {
  if (other.length <= 0 || !Allocate(other.length)) return;
  std::copy(other.data, other.data + other.length, data);
}

UIntVec& UIntVec::operator=(const UIntVec& other) {
  // Without this test the delete below would free the very elements to be copied.
  if (this == &other) return *this;
  delete[] data;
  // An empty source skips Allocate, so a pointer left here would be freed again by the destructor.
  data = nullptr;
  length = 0;
  if (other.length > 0 && Allocate(other.length)) std::copy(other.data, other.data + other.length, data);
  return *this;
}

UIntVec::~UIntVec() { delete[] data; }

bool UIntVec::Allocate(int32_t n) {
  data = kernel::NewElements<uint32_t>(n);
  if (data == nullptr) {
    length = 0;
    ReportOutOfMemory();
    return false;
  }
  length = n;
  return true;
}
