// One-dimensional arrays of class objects: ARRAY<T> and ARRAY_BASE<T>.
//
// Elements are numbered from 1 and every access is checked against the
// capacity (x1_dim). Growth is explicit and exact: ReAlloc(i) makes a new
// storage of exactly i default-constructed elements, assigns the old ones over
// with T's own assignment and destroys the old storage, so element types only
// need a default constructor, a copy assignment and a destructor. x1_used is
// the users' bookkeeping; the array only copies it (assignment) and reads it
// (equality).
//
// The two templates share everything but their message texts, the source lines
// their own members report, and their member sets: ARRAY has operator== and a
// public FREE, ARRAY_BASE has neither.
#pragma once

#include <cstdint>

#include "kernel/foundation/container_alloc.h"
#include "kernel/foundation/messages.h"

namespace kernel::array_detail {

// Source tag under which the members' own checked calls are located.
inline constexpr const char* kSourceTag = "cppdaty";

// Lines the members pass on for their own checked calls.
struct SourceLines {
  int assign_size, assign_copy, equal, swap;
  int sort_front, sort_fetch, sort_exchange, sort_place;
};
inline constexpr SourceLines kArrayLines{352, 354, 381, 421, 432, 436, 439, 444};
inline constexpr SourceLines kArrayBaseLines{31, 33, 0, 172, 183, 187, 190, 195};

// Cold reporters (array.cpp); `base` selects the ARRAY_BASE texts.
[[noreturn, gnu::cold, gnu::noinline]] void AccessStop(bool base, const char* file, int line, int32_t dim,
                                                       int32_t i);
[[noreturn, gnu::cold, gnu::noinline]] void NegativeSizeStop(bool base, const char* file, int line, int32_t i);
[[gnu::cold, gnu::noinline]] void FirstStorageReport(bool base, const char* file, int line, int32_t dim);
[[gnu::cold, gnu::noinline]] void GrowthReport(bool base, const char* file, int line);
[[noreturn, gnu::cold, gnu::noinline]] void SwapStop(const char* file, int line, int32_t i, int32_t j);
[[noreturn, gnu::cold, gnu::noinline]] void DestructorStop(bool base);
[[noreturn, gnu::cold, gnu::noinline]] void EqualityUsedStop(bool other_operand);

template <class T, bool kBase>
class ArrayStorage {
  static constexpr const SourceLines& kLines = kBase ? kArrayBaseLines : kArrayLines;
  static constexpr long long kElementBytes = static_cast<long long>(sizeof(T));

 public:
  T* data = nullptr;     // element i is data[i - 1]; absent while nothing is allocated
  int32_t x1_dim = 0;    // capacity: number of constructed elements
  int32_t x1_used = 0;   // kept by the users
  bool ok = true;        // cleared for good by a failed allocation

  ArrayStorage() = default;
  ArrayStorage(const ArrayStorage& V) { *this = V; }

  ~ArrayStorage() {
    if (data == nullptr) {
      // Only reachable when a user wrote x1_dim of an array without storage.
      if (x1_dim > 0) DestructorStop(kBase);
      return;
    }
    Release();
  }

  T& operator()(const char* file, int line, int32_t i) {
    if (i < 1 || i > x1_dim || data == nullptr) [[unlikely]]
      AccessStop(kBase, file, line, x1_dim, i);
    return data[i - 1];
  }
  const T& operator()(const char* file, int line, int32_t i) const {
    if (i < 1 || i > x1_dim || data == nullptr) [[unlikely]]
      AccessStop(kBase, file, line, x1_dim, i);
    return data[i - 1];
  }

  // At least i elements, keeping the present ones; never shrinks, never
  // touches x1_used. A failed allocation is reported, clears ok and returns.
  void ReAlloc(const char* file, int line, int32_t i) {
    if (i < 0) NegativeSizeStop(kBase, file, line, i);
    if (i == 0 || (data != nullptr && i <= x1_dim)) return;
    NoteMemoryUse(kMemArray, i * kElementBytes);
    T* fresh = NewElements<T>(i);
    if (data == nullptr) {
      if (fresh == nullptr) {
        // The report names the size asked for; the array stays empty, so it
        // can still be released, destroyed or sized again.
        FirstStorageReport(kBase, file, line, i);
        ok = false;
        x1_dim = 0;
        return;
      }
      data = fresh;
      x1_dim = i;
      return;
    }
    if (fresh == nullptr) {
      GrowthReport(kBase, file, line);
      ok = false;
      return;
    }
    for (int32_t k = 0; k < x1_dim; ++k) fresh[k] = data[k];
    Release();
    data = fresh;
    x1_dim = i;
  }

  // Deep copy of V's whole capacity, used or not, and of V's x1_used.
  // Stops after sizing when ok is cleared (now or earlier).
  ArrayStorage& operator=(const ArrayStorage& V) {
    if (this == &V) return *this;
    FREE();
    ReAlloc(kSourceTag, kLines.assign_size, V.x1_dim);
    if (!ok) return *this;
    for (int32_t i = 1; i <= x1_dim; ++i) {
      const T& source = V(kSourceTag, kLines.assign_copy, i);
      (*this)(kSourceTag, kLines.assign_copy, i) = source;
    }
    x1_used = V.x1_used;
    return *this;
  }

  // Exchanges elements i and j through a default-constructed temporary.
  void swap(const char* file, int line, int32_t i, int32_t j) {
    if (i < 1 || i > x1_dim || j < 1 || j > x1_dim) [[unlikely]]
      SwapStop(file, line, i, j);
    T temp{};
    temp = (*this)(kSourceTag, kLines.swap, i);
    (*this)(kSourceTag, kLines.swap, i) = (*this)(kSourceTag, kLines.swap, j);
    (*this)(kSourceTag, kLines.swap, j) = temp;
  }

  // Sorts elements lo..hi increasingly by T's operator<, the middle element as
  // pivot; elements equal to the pivot end on its right (not stable).
  void QuickSort(int32_t lo, int32_t hi) {
    while (lo < hi) {
      const int32_t m = (lo + hi) / 2;
      if (lo != m) swap(kSourceTag, kLines.sort_front, lo, m);
      int32_t b = lo;
      for (int32_t k = lo + 1; k <= hi; ++k) {
        const T& pivot = (*this)(kSourceTag, kLines.sort_fetch, lo);
        const T& element = (*this)(kSourceTag, kLines.sort_fetch, k);
        if (element < pivot) {
          ++b;
          if (b != k) swap(kSourceTag, kLines.sort_exchange, b, k);
        }
      }
      if (lo != b) swap(kSourceTag, kLines.sort_place, lo, b);
      QuickSort(lo, b - 1);
      lo = b + 1;
    }
  }

 protected:
  // Destroys every element and releases the storage; x1_used and ok stay.
  void FREE() {
    if (data == nullptr) return;
    Release();
    data = nullptr;
    x1_dim = 0;
  }

 private:
  void Release() {
    NoteMemoryUse(kMemArray, -(x1_dim * kElementBytes));
    delete[] data;
  }
};

}  // namespace kernel::array_detail

template <class T>
class ARRAY : public kernel::array_detail::ArrayStorage<T, false> {
  using Storage = kernel::array_detail::ArrayStorage<T, false>;

 public:
  using Storage::FREE;

  // Equal used counts and equal elements 1..x1_used (T's operator!=); the
  // capacities and the elements beyond x1_used play no part.
  bool operator==(const ARRAY& V) const {
    if (this->x1_used > this->x1_dim) kernel::array_detail::EqualityUsedStop(false);
    if (V.x1_used > V.x1_dim) kernel::array_detail::EqualityUsedStop(true);
    if (this->x1_used != V.x1_used) return false;
    constexpr int kLine = kernel::array_detail::kArrayLines.equal;
    for (int32_t i = 1; i <= this->x1_used; ++i) {
      const T& other = V(kernel::array_detail::kSourceTag, kLine, i);
      const T& own = (*this)(kernel::array_detail::kSourceTag, kLine, i);
      if (own != other) return false;
    }
    return true;
  }
};

template <class T>
class ARRAY_BASE : public kernel::array_detail::ArrayStorage<T, true> {};
