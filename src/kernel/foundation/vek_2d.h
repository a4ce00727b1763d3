// VEK_2D<T>: the kernel's ragged two-dimensional array of plain values.
//
// Rows 1..x1_dim, each with its own capacity (x2_dim[z]) and used length
// (x2_used[z]); all indices start at 1 and every access is checked against
// the capacities. Each row is a block of its own: growing the row table moves
// only the table of pointers, so a reference into a row stays valid until that
// row itself grows, is released or is exchanged. Growth is exact, never
// shrinks and zero-fills what it adds; a failed allocation is reported and
// clears ok for good. The used counts belong to the users.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "kernel/foundation/messages.h"
#include "kernel/foundation/raw_memory.h"
#include "kernel/foundation/vek_1d.h"
#include "kernel/foundation/vek_messages.h"

template <class T>
class VEK_3D;

namespace kernel::vek_detail {
// Lines of cdaty passed by the steps VEK_2D performs through its own checked members.
inline constexpr int kVek2DSortPivotLine = 398;
inline constexpr int kVek2DSortCompareLine = 402;
inline constexpr int kVek2DSortSwapLine = 403;
inline constexpr int kVek2DSortPlaceLine = 407;
inline constexpr int kVek2DSortDescPivotLine = 422;
inline constexpr int kVek2DSortDescCompareLine = 426;
inline constexpr int kVek2DSortDescSwapLine = 427;
inline constexpr int kVek2DSortDescPlaceLine = 431;
inline constexpr int kVek2DAssignRowsLine = 481;
inline constexpr int kVek2DAssignRowLine = 485;
inline constexpr int kVek2DAssignCopyLine = 487;
inline constexpr int kVek2DAssignUsedLine = 488;
inline constexpr int kVek2DFromVek1DReAllocLine = 511;
inline constexpr int kVek2DFromVek1DUsedLine = 512;
inline constexpr int kVek2DFromVek1DDimLine = 513;
inline constexpr int kVek2DFromVek1DCopyLine = 514;
inline constexpr int kVek2DCopyRowReAllocLine = 543;
inline constexpr int kVek2DCopyRowUsedLine = 544;
inline constexpr int kVek2DCopyRowDimLine = 545;
inline constexpr int kVek2DEqualUsedLine = 598;
inline constexpr int kVek2DEqualBoundLine = 600;
inline constexpr int kVek2DEqualElementLine = 601;
inline constexpr int kVek2DVerglUsedLine = 634;
inline constexpr int kVek2DVerglLessLine = 636;
inline constexpr int kVek2DVerglGreaterLine = 637;
inline constexpr int kVek2DVerglLongerLine = 639;
inline constexpr int kVek2DVerglShorterLine = 640;
inline constexpr int kVek2DSwapElementsLine = 707;
inline constexpr int kVek2DSwapRowsLine = 767;
inline constexpr int kVek2DReallocRowsLine = 784;
inline constexpr int kVek2DReallocRowLine = 786;
inline constexpr int kVek2DIdDimLine = 978;
}  // namespace kernel::vek_detail

template <class T>
class VEK_2D {
  static_assert(std::is_trivially_copyable_v<T>, "VEK_2D holds plain values; use MATRIX for class objects");
  template <class U>
  friend class VEK_3D;  // VEK_3D::SWAP hands row storage to and from a cell

  // Without rows (x1_dim 0) the two tables the accessor reads point at a
  // shared entry 0 (no storage, capacity 0) that is never written, so the
  // accessor can read them before it tests anything.
  static inline T* no_rows_[1] = {nullptr};
  static inline int32_t no_dims_[1] = {0};

  T** rows = no_rows_;         // rows[z]: block of x2_dim[z] + 1 elements, absent at capacity 0
  int32_t x1_dim = 0;          // rows allocated; the tables exist exactly when it is positive
  int32_t* x2_dim = no_dims_;  // capacity of each row; entry 0 stays 0
  int32_t x1_used = 0;         // rows in use; kept by the users
  int32_t* x2_used = nullptr;  // used length of each row; kept by the users

 public:
  bool ok = true;  // cleared by a failed allocation, never set again

  VEK_2D() = default;
  VEK_2D(const VEK_2D& v) { *this = v; }
  ~VEK_2D() { ReleaseAll(); }

  // A bad row is read as row 0, whose capacity 0 fails the column test, so
  // one comparison covers both indices; both loads come before the test, so a
  // loop over s keeps them out of its body.
  T& operator()(const char* file, int line, int z, int s) {
    const int row = RowValid(z) ? z : 0;
    T* const block = rows[row];
    if (static_cast<uint32_t>(s) - 1u >= static_cast<uint32_t>(x2_dim[row])) [[unlikely]]
      kernel::vek_detail::Vek2DAccessStop(file, line, x1_dim, x2_dim, z, s);
    return block[s];
  }
  const T& operator()(const char* file, int line, int z, int s) const {
    const int row = RowValid(z) ? z : 0;
    const T* const block = rows[row];
    if (static_cast<uint32_t>(s) - 1u >= static_cast<uint32_t>(x2_dim[row])) [[unlikely]]
      kernel::vek_detail::Vek2DAccessStop(file, line, x1_dim, x2_dim, z, s);
    return block[s];
  }

  int32_t& X1Used() { return x1_used; }
  int32_t X1Used() const { return x1_used; }
  int32_t X1Dim() const { return x1_dim; }

  int32_t& X2Used(const char* file, int line, int z) {
    if (!RowValid(z)) [[unlikely]]
      kernel::vek_detail::Stop(file, line, "VEK_2D<T>::X2Used(%d) mit x1_dim =\t%d\n", z, x1_dim);
    return x2_used[z];
  }
  int32_t X2Used(const char* file, int line, int z) const {
    if (!RowValid(z)) [[unlikely]]
      kernel::vek_detail::Stop(file, line, "VEK_2D<T>::X2Used(%d) mit x1_dim =\t%d\n", z, x1_dim);
    return x2_used[z];
  }
  int32_t X2Dim(const char* file, int line, int z) const {
    if (!RowValid(z)) [[unlikely]]
      kernel::vek_detail::Stop(file, line, "VEK_2D<T>::X2Dim(%d) mit x1_dim =\t%d\n", z, x1_dim);
    return x2_dim[z];
  }

  // Grows the number of rows to z; new rows are empty. Existing rows stay where they are.
  void ReAlloc(const char* file, int line, int z) {
    if (z < 0) kernel::vek_detail::Stop(file, line, "VEK_2D-ReAlloc mit z < 0\n");
    if (z == 0) return;
    if (x1_dim == 0) {
      FirstTables(file, line, z);
      return;
    }
    if (z <= x1_dim) return;
    if (!GrowTable(file, line, x2_dim, z) || !GrowTable(file, line, x2_used, z) || !GrowTable(file, line, rows, z))
      return;
    x1_dim = z;
  }

  // Grows row z to capacity s; the row keeps its elements and used length.
  void ReAlloc(const char* file, int line, int z, int s) {
    if (!RowValid(z) || s < 0)
      kernel::vek_detail::Stop(file, line, "VEK_2D-ReAlloc(%d,%d) mit x1_dim=%d\n", z, s, x1_dim);
    GrowRow(file, line, z, s);
  }

  // At least z rows, rows 1..z with at least s elements each. Only negative
  // values are refused, whatever the text says.
  void REALLOC(const char* file, int line, int z, int s) {
    using namespace kernel::vek_detail;
    if (z < 0 || s < 0) Stop(file, line, "VEK_2D-REALLOC mit z <= 0\toder s <= 0 !!\n");
    ReAlloc(kCdaty, kVek2DReallocRowsLine, z);
    for (int i = 1; i <= z && ok; ++i) ReAlloc(kCdaty, kVek2DReallocRowLine, i, s);
  }

  // A copy with V's row count, row capacities, elements and used counts.
  // Self-assignment leaves the array as it is.
  VEK_2D& operator=(const VEK_2D& v) {
    using namespace kernel::vek_detail;
    if (&v == this) return *this;
    ReleaseAll();
    ReAlloc(kCdaty, kVek2DAssignRowsLine, v.x1_dim);
    if (!ok) return *this;
    x1_used = v.x1_used;
    for (int z = 1; z <= x1_dim; ++z) {
      ReAlloc(kCdaty, kVek2DAssignRowLine, z, v.X2Dim(kCdaty, kVek2DAssignRowLine, z));
      if (!ok) return *this;
      CopyElements(rows[z], v.rows[z], x2_dim[z]);
      X2Used(kCdaty, kVek2DAssignUsedLine, z) = v.X2Used(kCdaty, kVek2DAssignUsedLine, z);
    }
    return *this;
  }

  // Same used row count, same used lengths and same used elements;
  // capacities play no part.
  bool operator==(const VEK_2D& v) const {
    using namespace kernel::vek_detail;
    if (x1_used > x1_dim) StopUnlocated("VEK_2D::operator== mit x1_used > x1_dim\n");
    if (v.x1_used > v.x1_dim) StopUnlocated("VEK_2D::operator== mit V.x1_used > V.x1_dim\n");
    if (x1_used != v.x1_used) return false;
    for (int z = 1; z <= x1_used; ++z) {
      if (X2Used(kCdaty, kVek2DEqualUsedLine, z) != v.X2Used(kCdaty, kVek2DEqualUsedLine, z)) return false;
      const int n = X2Used(kCdaty, kVek2DEqualBoundLine, z);
      for (int s = 1; s <= n; ++s) {
        const T& b = v(kCdaty, kVek2DEqualElementLine, z, s);
        const T& a = (*this)(kCdaty, kVek2DEqualElementLine, z, s);
        if (!(a == b)) return false;
      }
    }
    return true;
  }

  // Row znr becomes a copy of row qnr of V (V may be this array): its
  // capacity, elements and used length. A larger target row is given up.
  void ISGLEICH(const char* file, int line, int znr, const VEK_2D& v, int qnr) {
    using namespace kernel::vek_detail;
    if (!RowValid(znr)) Stop(file, line, "VEK_2D::ISGLEICH(znr,VEK_2D<T> &V,int qnr) mit falscher znr\t!\n");
    if (!v.RowValid(qnr)) Stop(file, line, "VEK_2D::ISGLEICH(znr,VEK_2D<T> &V,int qnr) mit falscher qnr\t!\n");
    if (v.x2_dim[qnr] < x2_dim[znr]) ReleaseRow(znr);
    ReAlloc(kCdaty, kVek2DCopyRowReAllocLine, znr, v.X2Dim(kCdaty, kVek2DCopyRowReAllocLine, qnr));
    if (!ok) return;
    X2Used(kCdaty, kVek2DCopyRowUsedLine, znr) = v.X2Used(kCdaty, kVek2DCopyRowUsedLine, qnr);
    const int n = X2Dim(kCdaty, kVek2DCopyRowDimLine, znr);
    if (rows[znr] != v.rows[qnr]) CopyElements(rows[znr], v.rows[qnr], n);
  }

  // Row znr becomes a copy of V: capacity V.x1_dim, V's elements 1..x1_dim
  // and used length V.x1_used.
  void ISGLEICH(const char* file, int line, int znr, const VEK_1D<T>& v) {
    using namespace kernel::vek_detail;
    if (!RowValid(znr)) Stop(file, line, "VEK_2D::ISGLEICH(znr,VEK_1D<T> &V) mit falscher znr\t!\n");
    if (v.x1_dim < x2_dim[znr]) ReleaseRow(znr);
    ReAlloc(kCdaty, kVek2DFromVek1DReAllocLine, znr, v.x1_dim);
    if (!ok) return;
    X2Used(kCdaty, kVek2DFromVek1DUsedLine, znr) = v.x1_used;
    const int n = X2Dim(kCdaty, kVek2DFromVek1DDimLine, znr);
    if (n > 0) CopyElements(rows[znr], &v(kCdaty, kVek2DFromVek1DCopyLine, 1) - 1, n);
  }

  // Zeroes the whole block of row znr, element 0 included; the used length stays.
  void Clear(const char* file, int line, int znr) {
    if (!RowValid(znr)) kernel::vek_detail::Stop(file, line, "VEK_2D<T>::Clear(znr) mit falschem Argument\n");
    if (rows[znr] != nullptr)
      std::memset(static_cast<void*>(rows[znr]), 0, (static_cast<std::size_t>(x2_dim[znr]) + 1) * sizeof(T));
  }

  // Row znr := 1, 2, ..., its capacity; the used length stays.
  void Id(const char* file, int line, int znr) {
    using namespace kernel::vek_detail;
    if (!RowValid(znr)) Stop(file, line, "VEK_2D<T>::Id(znr) mit falscher znr\n");
    const int n = X2Dim(kCdaty, kVek2DIdDimLine, znr);
    for (int s = 1; s <= n; ++s) rows[znr][s] = static_cast<T>(s);
  }

  // Exchanges row z with row vnr of V (V may be this array) without copying.
  void SWAP(const char* file, int line, int z, VEK_2D& v, int vnr) {
    using namespace kernel::vek_detail;
    if (!RowValid(z)) Stop(file, line, "Fehler\tbei VEK_2D.SWAP(%d,VEK_2D<T>& V,%d): falsches z\n", z, vnr);
    if (!v.RowValid(vnr)) Stop(file, line, "Fehler\tbei VEK_2D.SWAP(%d,VEK_2D<T>& V,%d): falsche vnr\n", z, vnr);
    std::swap(x2_used[z], v.X2Used(kCdaty, kVek2DSwapRowsLine, vnr));
    std::swap(x2_dim[z], v.x2_dim[vnr]);
    std::swap(rows[z], v.rows[vnr]);
  }

  // Exchanges elements s1 and s2 of row z; the bound is the capacity.
  void swap(const char* file, int line, int z, int s1, int s2) {
    using namespace kernel::vek_detail;
    if (!RowValid(z)) Stop(file, line, "Fehler\tbei VEK_2D.swap(%d,%d,%d): falsches z\n", z, s1, s2);
    if (!ColumnValid(z, s1) || !ColumnValid(z, s2))
      Stop(file, line, "Fehler\tbei VEK_2D.swap(%d,%d,%d): falsches s1\toder s2\n", z, s1, s2);
    std::swap((*this)(kCdaty, kVek2DSwapElementsLine, z, s1), (*this)(kCdaty, kVek2DSwapElementsLine, z, s2));
  }

  // Sorts the used part of row z ascending by T's <.
  void Sort(const char* file, int line, int z) {
    using namespace kernel::vek_detail;
    if (!RowValid(z)) Stop(file, line, "Fehler bei VEK_2D<T>::Sort(%d) mit x1_dim=%d\n", z, x1_dim);
    if (x2_dim[z] == 0) Stop(file, line, "Fehler bei VEK_2D<T>::Sort(%d)\tmit x2_dim[z]==0\n", z);
    if (x2_used[z] == 0) Stop(file, line, "Fehler bei VEK_2D<T>::Sort(%d)\tmit x2_used[z]==0\n", z);
    QuickSort(z, 1, x2_used[z]);
  }

  // Sorts the used part of row z descending by T's <.
  void SortDesc(const char* file, int line, int z) {
    using namespace kernel::vek_detail;
    if (!RowValid(z)) Stop(file, line, "Fehler bei\tVEK_2D<T>::SortDesc(%d) mit x1_dim=%d\n", z, x1_dim);
    if (x2_dim[z] == 0) Stop(file, line, "Fehler bei VEK_2D<T>::SortDesc(%d) mit\tx2_dim[z]==0\n", z);
    if (x2_used[z] == 0) Stop(file, line, "Fehler bei VEK_2D<T>::SortDesc(%d) mit\tx2_used[z]==0\n", z);
    if (x2_used[z] == 1) return;
    QuickSortDesc(z, 1, x2_used[z]);
  }

  // Ascending quicksort of elements lo..hi of row z, middle element as
  // pivot, not stable; a range beyond the capacity ends in the stops of swap
  // and operator().
  void QuickSort(int z, int lo, int hi) {
    using namespace kernel::vek_detail;
    while (lo < hi) {
      swap(kCdaty, kVek2DSortPivotLine, z, lo, Middle(lo, hi));
      int last = lo;
      for (int j = lo + 1; j <= hi; ++j) {
        if ((*this)(kCdaty, kVek2DSortCompareLine, z, j) < (*this)(kCdaty, kVek2DSortCompareLine, z, lo)) {
          ++last;
          swap(kCdaty, kVek2DSortSwapLine, z, last, j);
        }
      }
      if (last != lo) swap(kCdaty, kVek2DSortPlaceLine, z, lo, last);
      // Disjoint parts: the smaller one first keeps the recursion shallow.
      if (last - lo < hi - last) {
        QuickSort(z, lo, last - 1);
        lo = last + 1;
      } else {
        QuickSort(z, last + 1, hi);
        hi = last - 1;
      }
    }
  }

  // Descending counterpart of QuickSort.
  void QuickSortDesc(int z, int lo, int hi) {
    using namespace kernel::vek_detail;
    while (lo < hi) {
      swap(kCdaty, kVek2DSortDescPivotLine, z, lo, Middle(lo, hi));
      int last = lo;
      for (int j = lo + 1; j <= hi; ++j) {
        if ((*this)(kCdaty, kVek2DSortDescCompareLine, z, lo) < (*this)(kCdaty, kVek2DSortDescCompareLine, z, j)) {
          ++last;
          swap(kCdaty, kVek2DSortDescSwapLine, z, last, j);
        }
      }
      if (last != lo) swap(kCdaty, kVek2DSortDescPlaceLine, z, lo, last);
      if (last - lo < hi - last) {
        QuickSortDesc(z, lo, last - 1);
        lo = last + 1;
      } else {
        QuickSortDesc(z, last + 1, hi);
        hi = last - 1;
      }
    }
  }

  // Order of the used parts of row z and row v_nr of V: -1, 0 or +1; a
  // proper beginning orders first. V may be this array.
  int16_t Vergl(const char* file, int line, int z, const VEK_2D& v, int v_nr) const {
    using namespace kernel::vek_detail;
    if (!RowValid(z)) Stop(file, line, "VEK_2D<T>::Vergl(z,VEK_2D<T>& V,v_nr) mit falschem z\n");
    if (!v.RowValid(v_nr)) Stop(file, line, "VEK_2D<T>::Vergl(z,VEK_2D<T>& V,v_nr) mit falscher v_nr\n");
    for (int i = 1;
         i <= X2Used(kCdaty, kVek2DVerglUsedLine, z) && i <= v.X2Used(kCdaty, kVek2DVerglUsedLine, v_nr); ++i) {
      if ((*this)(kCdaty, kVek2DVerglLessLine, z, i) < v(kCdaty, kVek2DVerglLessLine, v_nr, i)) return -1;
      if (v(kCdaty, kVek2DVerglGreaterLine, v_nr, i) < (*this)(kCdaty, kVek2DVerglGreaterLine, z, i)) return 1;
    }
    if (X2Used(kCdaty, kVek2DVerglLongerLine, z) > v.X2Used(kCdaty, kVek2DVerglLongerLine, v_nr)) return 1;
    if (X2Used(kCdaty, kVek2DVerglShorterLine, z) < v.X2Used(kCdaty, kVek2DVerglShorterLine, v_nr)) return -1;
    return 0;
  }

 private:
  static long long Bytes(int dim, std::size_t size) { return (static_cast<long long>(dim) + 1) * static_cast<long long>(size); }
  static int Middle(int lo, int hi) { return static_cast<int>((static_cast<long long>(lo) + hi) / 2); }

  bool RowValid(int z) const { return static_cast<uint32_t>(z) - 1u < static_cast<uint32_t>(x1_dim); }
  bool ColumnValid(int z, int s) const { return static_cast<uint32_t>(s) - 1u < static_cast<uint32_t>(x2_dim[z]); }

  static void CopyElements(T* dst, const T* src, int n) {
    if (n > 0) std::memcpy(static_cast<void*>(dst + 1), src + 1, static_cast<std::size_t>(n) * sizeof(T));
  }

  void FirstTables(const char* file, int line, int z) {
    const std::size_t n = static_cast<std::size_t>(z) + 1;
    NoteMemoryUse(kernel::kMemVek2D, Bytes(z, sizeof(T*)));
    T** r = static_cast<T**>(kernel::RawCalloc(n, sizeof(T*)));
    NoteMemoryUse(kernel::kMemVek2D, Bytes(z, sizeof(int32_t)));
    int32_t* d = r ? static_cast<int32_t*>(kernel::RawCalloc(n, sizeof(int32_t))) : nullptr;
    NoteMemoryUse(kernel::kMemVek2D, Bytes(z, sizeof(int32_t)));
    int32_t* u = d ? static_cast<int32_t*>(kernel::RawCalloc(n, sizeof(int32_t))) : nullptr;
    if (u == nullptr) {
      // Give back what was obtained: the array stays empty and destroyable.
      kernel::RawFree(r);
      kernel::RawFree(d);
      NoteMemoryUse(kernel::kMemVek2D, -Bytes(z, sizeof(T*)) - 2 * Bytes(z, sizeof(int32_t)));
      NoMemory(file, line);
      return;
    }
    rows = r;
    x2_dim = d;
    x2_used = u;
    x1_dim = z;
  }

  // Grows one row table to z + 1 entries, the new ones empty; on failure the
  // table keeps its old entries (x1_dim is unchanged, so nothing reads past them).
  template <class U>
  bool GrowTable(const char* file, int line, U*& table, int z) {
    NoteMemoryUse(kernel::kMemVek2D, -Bytes(x1_dim, sizeof(U)));
    NoteMemoryUse(kernel::kMemVek2D, Bytes(z, sizeof(U)));
    U* p = static_cast<U*>(kernel::RawRealloc(table, static_cast<std::size_t>(z) + 1, sizeof(U)));
    if (p == nullptr) {
      NoteMemoryUse(kernel::kMemVek2D, -Bytes(z, sizeof(U)));
      NoteMemoryUse(kernel::kMemVek2D, Bytes(x1_dim, sizeof(U)));
      NoMemory(file, line);
      return false;
    }
    std::memset(static_cast<void*>(p + x1_dim + 1), 0, static_cast<std::size_t>(z - x1_dim) * sizeof(U));
    table = p;
    return true;
  }

  // Row z (valid) to capacity s; the added elements are 0. On failure the row is unchanged.
  void GrowRow(const char* file, int line, int z, int s) {
    const int old = x2_dim[z];
    if (s <= old) return;
    T* p;
    if (old == 0) {
      NoteMemoryUse(kernel::kMemVek2D, Bytes(s, sizeof(T)));
      p = static_cast<T*>(kernel::RawCalloc(static_cast<std::size_t>(s) + 1, sizeof(T)));
      if (p == nullptr) NoteMemoryUse(kernel::kMemVek2D, -Bytes(s, sizeof(T)));
    } else {
      NoteMemoryUse(kernel::kMemVek2D, -Bytes(old, sizeof(T)));
      NoteMemoryUse(kernel::kMemVek2D, Bytes(s, sizeof(T)));
      p = static_cast<T*>(kernel::RawRealloc(rows[z], static_cast<std::size_t>(s) + 1, sizeof(T)));
      if (p == nullptr) {
        NoteMemoryUse(kernel::kMemVek2D, -Bytes(s, sizeof(T)));
        NoteMemoryUse(kernel::kMemVek2D, Bytes(old, sizeof(T)));
      } else {
        std::memset(static_cast<void*>(p + old + 1), 0, static_cast<std::size_t>(s - old) * sizeof(T));
      }
    }
    if (p == nullptr) {
      NoMemory(file, line);
      return;
    }
    rows[z] = p;
    x2_dim[z] = s;
  }

  void NoMemory(const char* file, int line) {
    ok = false;
    kernel::vek_detail::Report(file, line, "Kein Speicher bei VEK_2D-ReAlloc !!\n");
  }

  // Row z (valid) loses its storage: capacity 0, used length kept.
  void ReleaseRow(int z) {
    if (rows[z] == nullptr) return;
    NoteMemoryUse(kernel::kMemVek2D, -Bytes(x2_dim[z], sizeof(T)));
    kernel::RawFree(rows[z]);
    rows[z] = nullptr;
    x2_dim[z] = 0;
  }

  // Back to no tables; x1_used and ok stay.
  void ReleaseAll() {
    if (x1_dim == 0) return;
    for (int z = 1; z <= x1_dim; ++z) ReleaseRow(z);
    NoteMemoryUse(kernel::kMemVek2D, -Bytes(x1_dim, sizeof(T*)));
    kernel::RawFree(rows);
    NoteMemoryUse(kernel::kMemVek2D, -Bytes(x1_dim, sizeof(int32_t)));
    kernel::RawFree(x2_dim);
    NoteMemoryUse(kernel::kMemVek2D, -Bytes(x1_dim, sizeof(int32_t)));
    kernel::RawFree(x2_used);
    rows = no_rows_;
    x2_dim = no_dims_;
    x2_used = nullptr;
    x1_dim = 0;
  }
};
