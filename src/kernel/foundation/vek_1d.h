// VEK_1D<T>: the kernel's range-checked, growable vector of plain values.
//
// Indices run from 1 - ab0 (ab0 = 0: from 1; ab0 = 1: from 0) to x1_dim; the
// storage always holds slots 0..x1_dim. Every access carries the caller's
// source position and ends the program on a bad index. Growth is exact, never
// shrinks and zero-fills what it adds; a failed allocation is reported and
// clears ok for good. x1_dim, x1_used, ab0 and ok are read and written by the
// users directly; x1_used is theirs to keep.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "kernel/foundation/messages.h"
#include "kernel/foundation/raw_memory.h"
#include "kernel/foundation/vek_messages.h"

namespace kernel::vek_detail {
// Lines of cdaty passed by the steps VEK_1D performs through its own checked members.
inline constexpr int kVek1DAssignReAllocLine = 143;
inline constexpr int kVek1DAssignCopyLine = 145;
inline constexpr int kVek1DEqualLine = 172;
inline constexpr int kVek1DLessLine = 196;
inline constexpr int kVek1DGreaterLine = 220;
inline constexpr int kVek1DSwapAccessLine = 247;
inline constexpr int kVek1DSortPivotLine = 262;
inline constexpr int kVek1DSortCompareLine = 266;
inline constexpr int kVek1DSortSwapLine = 267;
inline constexpr int kVek1DSortPlaceLine = 271;
}  // namespace kernel::vek_detail

template <class T>
class VEK_1D {
  static_assert(std::is_trivially_copyable_v<T>, "VEK_1D holds plain values; use ARRAY for class objects");

  T* data = nullptr;  // slots 0..x1_dim; absent while nothing is allocated

 public:
  int32_t x1_dim = 0;   // highest valid index
  int32_t x1_used = 0;  // kept by the users
  int8_t ab0 = 0;       // lowest valid index is 1 - ab0
  bool ok = true;       // cleared by a failed allocation, never set again

  VEK_1D() = default;
  // A copy keeps the source's index base, then takes its storage like operator=.
  VEK_1D(const VEK_1D& v) : ab0(v.ab0) { *this = v; }

  ~VEK_1D() {
    if (data == nullptr) {
      if (x1_dim > 0) kernel::vek_detail::StopUnlocated("Fehler bei VEK_1D-Destruktor !!\n");
      return;
    }
    Release();
  }

  // One unsigned comparison against a span that depends only on the fields:
  // a loop over i keeps a single compare and branch per access.
  T& operator()(const char* file, int line, int i) {
    const int lo = LowestIndex();
    if (static_cast<uint32_t>(i) - static_cast<uint32_t>(lo) >= Span(lo)) [[unlikely]]
      kernel::vek_detail::Vek1DAccessStop(file, line, x1_dim, i, ab0);
    return data[i];
  }
  const T& operator()(const char* file, int line, int i) const {
    const int lo = LowestIndex();
    if (static_cast<uint32_t>(i) - static_cast<uint32_t>(lo) >= Span(lo)) [[unlikely]]
      kernel::vek_detail::Vek1DAccessStop(file, line, x1_dim, i, ab0);
    return data[i];
  }

  // Grows to dimension i; never shrinks; new elements are 0.
  void ReAlloc(const char* file, int line, int i) {
    using namespace kernel::vek_detail;
    if (i < 0) Stop(file, line, "VEK_1D::ReAlloc mit i=%d !!\n", i);
    if (i == 0) return;
    if (data == nullptr) {
      NoteMemoryUse(kernel::kMemVek1D, Bytes(i));
      T* p = static_cast<T*>(kernel::RawCalloc(static_cast<std::size_t>(i) + 1, sizeof(T)));
      if (p == nullptr) {
        // Stay empty (dimension unchanged), so the vector can still be destroyed.
        NoteMemoryUse(kernel::kMemVek1D, -Bytes(i));
        ok = false;
        Report(file, line, "Kein Speicher\tbei VEK_1D-ReAlloc mit x1_dim=%d !!\n", i);
        return;
      }
      data = p;
      x1_dim = i;
      return;
    }
    if (i <= x1_dim) return;
    NoteMemoryUse(kernel::kMemVek1D, -Bytes(x1_dim));
    NoteMemoryUse(kernel::kMemVek1D, Bytes(i));
    T* p = static_cast<T*>(kernel::RawRealloc(data, static_cast<std::size_t>(i) + 1, sizeof(T)));
    if (p == nullptr) {
      // The old storage and its elements stay valid.
      NoteMemoryUse(kernel::kMemVek1D, -Bytes(i));
      NoteMemoryUse(kernel::kMemVek1D, Bytes(x1_dim));
      ok = false;
      Report(file, line, "Kein Speicher bei VEK_1D::ReAlloc !!\n");
      return;
    }
    std::memset(static_cast<void*>(p + x1_dim + 1), 0, static_cast<std::size_t>(i - x1_dim) * sizeof(T));
    data = p;
    x1_dim = i;
  }

  // Releases the storage; without storage nothing changes (x1_dim included).
  void FREE() {
    if (data != nullptr) Release();
  }

  // Self-assignment leaves the vector as it is; ab0 is not copied.
  VEK_1D& operator=(const VEK_1D& v) {
    using namespace kernel::vek_detail;
    if (&v == this) return *this;
    FREE();
    ReAlloc(kCdaty, kVek1DAssignReAllocLine, v.x1_dim);
    if (!ok) return *this;
    if (data != nullptr) {
      // Only the indices both vectors open are copied; a slot only one of
      // them opens stays 0 here.
      const int first = std::max(LowestIndex(), v.LowestIndex());
      if (first <= x1_dim) {
        const T* src = &v(kCdaty, kVek1DAssignCopyLine, first);  // a source without storage stops here
        std::memcpy(static_cast<void*>(data + first), src, static_cast<std::size_t>(x1_dim - first + 1) * sizeof(T));
      }
    }
    x1_used = v.x1_used;
    return *this;
  }

  bool operator==(const VEK_1D& v) const {
    using namespace kernel::vek_detail;
    if (x1_used > x1_dim)
      CoreDump("VEK_1D::operator== mit x1_used > x1_dim\nx1_used = %d, x1_dim = %d\ncore dumped\t=> View\tstack !!\n",
               x1_used, x1_dim);
    if (v.x1_used > v.x1_dim)
      CoreDump("VEK_1D::operator== mit V.x1_used > V.x1_dim\nV.x1_used =\t%d, V.x1_dim = %d\n"
               "core dumped\t=> View\tstack !!\n",
               v.x1_used, v.x1_dim);
    if (x1_used != v.x1_used) return false;
    for (int i = FirstCompared(v); i <= x1_used; ++i)
      if (!((*this)(kCdaty, kVek1DEqualLine, i) == v(kCdaty, kVek1DEqualLine, i))) return false;
    return true;
  }

  // Lexicographic over the used parts; a proper prefix is the smaller.
  bool operator<(const VEK_1D& v) const {
    using namespace kernel::vek_detail;
    if (x1_used > x1_dim) StopUnlocated("VEK_1D::operator< mit x1_used > x1_dim\n");
    if (v.x1_used > v.x1_dim) StopUnlocated("VEK_1D::operator< mit V.x1_used > V.x1_dim\n");
    for (int i = FirstCompared(v); i <= x1_used && i <= v.x1_used; ++i) {
      const T& a = (*this)(kCdaty, kVek1DLessLine, i);
      const T& b = v(kCdaty, kVek1DLessLine, i);
      if (a < b) return true;
      if (b < a) return false;
    }
    return x1_used < v.x1_used;
  }

  bool operator>(const VEK_1D& v) const {
    using namespace kernel::vek_detail;
    if (x1_used > x1_dim) StopUnlocated("VEK_1D::operator> mit x1_used > x1_dim\n");
    if (v.x1_used > v.x1_dim) StopUnlocated("VEK_1D::operator> mit V.x1_used > V.x1_dim\n");
    for (int i = FirstCompared(v); i <= x1_used && i <= v.x1_used; ++i) {
      const T& a = (*this)(kCdaty, kVek1DGreaterLine, i);
      const T& b = v(kCdaty, kVek1DGreaterLine, i);
      if (b < a) return true;
      if (a < b) return false;
    }
    return x1_used > v.x1_used;
  }

  // Zeroes every stored slot (0..x1_dim); x1_used stays.
  void Clear() {
    if (data != nullptr) std::memset(static_cast<void*>(data), 0, (static_cast<std::size_t>(x1_dim) + 1) * sizeof(T));
  }

  int32_t& X1Used() { return x1_used; }

  void swap(const char* file, int line, int i, int j) {
    using namespace kernel::vek_detail;
    const int lo = LowestIndex();
    if (i < lo || i > x1_dim || j < lo || j > x1_dim) Stop(file, line, "VEK_1D<T>::swap(%d,%d) mit ab0=%d\n", i, j, ab0);
    if (data == nullptr) Vek1DAccessStop(kCdaty, kVek1DSwapAccessLine, x1_dim, i, ab0);
    std::swap(data[i], data[j]);
  }

  // Sorts the elements l..r into decreasing order (not stable). A range
  // outside the valid indices ends in the stops of swap and operator().
  void QuickSort(int l, int r) {
    using namespace kernel::vek_detail;
    while (l < r) {
      swap(kCdaty, kVek1DSortPivotLine, l, Middle(l, r));
      int b = l;
      for (int i = l + 1; i <= r; ++i) {
        if ((*this)(kCdaty, kVek1DSortCompareLine, l) < (*this)(kCdaty, kVek1DSortCompareLine, i)) {
          ++b;
          swap(kCdaty, kVek1DSortSwapLine, b, i);
        }
      }
      if (b != l) swap(kCdaty, kVek1DSortPlaceLine, l, b);
      // The two parts are disjoint, so sorting the smaller one first gives
      // the same result and bounds the recursion depth by log n.
      if (b - l < r - b) {
        QuickSort(l, b - 1);
        l = b + 1;
      } else {
        QuickSort(b + 1, r);
        r = b - 1;
      }
    }
  }

 private:
  static long long Bytes(int dim) { return (static_cast<long long>(dim) + 1) * static_cast<long long>(sizeof(T)); }
  static int Middle(int l, int r) { return static_cast<int>((static_cast<long long>(l) + r) / 2); }

  // ab0 other than 0 and 1 never opens an index below 0.
  int LowestIndex() const { return ab0 > 1 ? 0 : 1 - ab0; }

  // Number of valid indices from lo on; 0 without storage. Depends only on
  // the fields, so a loop hoists it.
  uint32_t Span(int lo) const {
    return (data != nullptr && x1_dim >= lo) ? static_cast<uint32_t>(x1_dim) - static_cast<uint32_t>(lo) + 1u : 0u;
  }

  // Where the comparisons start: an index both vectors open, slot 0 only
  // when both hold storage.
  int FirstCompared(const VEK_1D& v) const {
    int first = std::max(LowestIndex(), v.LowestIndex());
    if (first == 0 && (data == nullptr || v.data == nullptr)) first = 1;
    return first;
  }

  void Release() {
    NoteMemoryUse(kernel::kMemVek1D, -Bytes(x1_dim));
    kernel::RawFree(data);
    data = nullptr;
    x1_dim = 0;
  }
};
