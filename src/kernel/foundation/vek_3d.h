// VEK_3D<T>: the kernel's ragged three-level array of plain values.
//
// Planes x1 = 1..x1_dim, each a row of cells x2 = 1..x2_dim[x1], each cell a
// run of elements x3 = 1..x3_dim[x1][x2]; every level has a capacity and a
// used count, and every table and block one slot more than its capacity (slot
// 0 unused). Every access and resize is checked; growth is exact, never
// shrinks and zero-fills what it adds; a failed allocation is reported and
// clears ok for good. Users keep x1_used and test ok directly and reach the
// other used counts through X2Used and X3Used.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "kernel/foundation/messages.h"
#include "kernel/foundation/raw_memory.h"
#include "kernel/foundation/vek_2d.h"
#include "kernel/foundation/vek_messages.h"

namespace kernel::vek_detail {
// Lines of cdaty passed by the steps VEK_3D performs through its own checked members.
inline constexpr int kVek3DAssignPlanesLine = 1110;
inline constexpr int kVek3DAssignCellsLine = 1114;
inline constexpr int kVek3DAssignX2UsedLine = 1115;
inline constexpr int kVek3DAssignX2DimLine = 1116;
inline constexpr int kVek3DAssignCellLine = 1118;
inline constexpr int kVek3DAssignX3UsedLine = 1119;
inline constexpr int kVek3DAssignX3DimLine = 1120;
inline constexpr int kVek3DCopyCellCompareLine = 1200;
inline constexpr int kVek3DCopyCellReAllocLine = 1207;
inline constexpr int kVek3DCopyCellDimLine = 1208;
inline constexpr int kVek3DCopyCellUsedLine = 1210;
inline constexpr int kVek3DSwapUsedLine = 1495;
inline constexpr int kVek3DReallocPlanesLine = 1546;
inline constexpr int kVek3DReallocPlaneLine = 1548;
inline constexpr int kVek3DReallocX1CellsLine = 1574;
inline constexpr int kVek3DReallocX1CellLine = 1576;
}  // namespace kernel::vek_detail

template <class T>
class VEK_3D {
  static_assert(std::is_trivially_copyable_v<T>, "VEK_3D holds plain values");

  T*** data = nullptr;           // data[x1][x2]: block of the cell, absent at capacity 0
  int32_t x1_dim = 0;            // planes allocated

 public:
  int32_t x1_used = 0;  // planes in use; kept by the users

 private:
  int32_t* x2_dim = nullptr;     // cells allocated per plane
  int32_t* x2_used = nullptr;    // cells in use per plane
  int32_t** x3_dim = nullptr;    // elements allocated per cell; x3_dim[x1] absent while the plane has no cells
  int32_t** x3_used = nullptr;   // elements in use per cell

 public:
  bool ok = true;  // cleared by a failed allocation, never set again

  VEK_3D() = default;
  VEK_3D(const VEK_3D& v) { *this = v; }
  ~VEK_3D() { ReleaseAll(); }

  T& operator()(const char* file, int line, int x1, int x2, int x3) {
    if (!Valid(x1, x2, x3)) [[unlikely]]
      kernel::vek_detail::Vek3DAccessStop(file, line, x1_dim, x2_dim, x3_dim, x1, x2, x3);
    return data[x1][x2][x3];
  }
  const T& operator()(const char* file, int line, int x1, int x2, int x3) const {
    if (!Valid(x1, x2, x3)) [[unlikely]]
      kernel::vek_detail::Vek3DAccessStop(file, line, x1_dim, x2_dim, x3_dim, x1, x2, x3);
    return data[x1][x2][x3];
  }

  int32_t X1Dim() const { return x1_dim; }

  int32_t& X2Used(const char* file, int line, int x1) {
    CheckX2Used(file, line, x1);
    return x2_used[x1];
  }
  int32_t X2Used(const char* file, int line, int x1) const {
    CheckX2Used(file, line, x1);
    return x2_used[x1];
  }
  int32_t X2Dim(const char* file, int line, int x1) const {
    using namespace kernel::vek_detail;
    if (x1 < 1) Stop(file, line, "VEK_3D<T>::X2Dim(x1) mit x1\t< 1\n");
    if (x1 > x1_dim) Stop(file, line, "VEK_3D<T>::X2Dim(x1) mit x1\t> x1_dim\n");
    return x2_dim[x1];
  }
  int32_t& X3Used(const char* file, int line, int x1, int x2) {
    CheckX3Used(file, line, x1, x2);
    return x3_used[x1][x2];
  }
  int32_t X3Used(const char* file, int line, int x1, int x2) const {
    CheckX3Used(file, line, x1, x2);
    return x3_used[x1][x2];
  }
  int32_t X3Dim(const char* file, int line, int x1, int x2) const {
    using namespace kernel::vek_detail;
    if (x1 < 1) Stop(file, line, "VEK_3D<T>::X3Dim(x1,x2) mit\tx1 < 1\n");
    if (x1 > x1_dim) Stop(file, line, "VEK_3D<T>::X3Dim(x1,x2) mit\tx1 > x1_dim\n");
    if (x2 < 1) Stop(file, line, "VEK_3D<T>::X3Dim(x1,x2) mit\tx2 < 1\n");
    if (x2 > x2_dim[x1]) Stop(file, line, "VEK_3D<T>::X3Dim(x1,x2) mit\tx2 > x2_dim[x1]\n");
    return x3_dim[x1][x2];
  }

  // Grows the number of planes to x1; new planes have no cells.
  void ReAlloc(const char* file, int line, int x1) {
    if (x1 < 0) kernel::vek_detail::Stop(file, line, "\tVEK_3D<T>::ReAlloc(x1) mit x1 <\t0\n");
    if (x1 == 0) return;
    if (data == nullptr) {
      x1_used = 0;
      FirstPlanes(file, line, x1);
      return;
    }
    if (x1 <= x1_dim) return;
    if (!GrowTable(x2_dim, x1_dim, x1) || !GrowTable(x2_used, x1_dim, x1) || !GrowTable(x3_dim, x1_dim, x1) ||
        !GrowTable(x3_used, x1_dim, x1) || !GrowTable(data, x1_dim, x1)) {
      NoMemory(file, line, "Kein Speicher bei VEK_3D:::ReAlloc(x1) !!\n");
      return;
    }
    x1_dim = x1;
  }

  // Grows plane x1 to x2 cells; new cells are empty. x2_used[x1] stays.
  void ReAlloc(const char* file, int line, int x1, int x2) {
    using namespace kernel::vek_detail;
    if (x1 < 1) Stop(file, line, "\tVEK_3D<T>::ReAlloc(x1,x2) mit x1 < 1\n");
    if (x1 > x1_dim) Stop(file, line, "\tVEK_3D<T>::ReAlloc(x1,x2) mit x1 > x1_dim\n");
    if (x2 < 0) Stop(file, line, "\tVEK_3D<T>::ReAlloc(x1,x2) mit x2 < 0\n");
    const int old = x2_dim[x1];
    if (x2 <= old) return;
    if (old == 0) {
      int32_t* d = Calloc<int32_t>(x2);
      int32_t* u = d ? Calloc<int32_t>(x2) : nullptr;
      T** c = u ? Calloc<T*>(x2) : nullptr;
      if (c == nullptr) {
        Free(d, x2);
        Free(u, x2);
        NoMemory(file, line, "Kein Speicher bei VEK_3D<T>::ReAlloc(x1,x2)\n");
        return;
      }
      x3_dim[x1] = d;
      x3_used[x1] = u;
      data[x1] = c;
    } else if (!GrowTable(x3_dim[x1], old, x2) || !GrowTable(x3_used[x1], old, x2) || !GrowTable(data[x1], old, x2)) {
      NoMemory(file, line, "Kein Speicher bei VEK_3D<T>::ReAlloc(x1,x2)\n");
      return;
    }
    x2_dim[x1] = x2;
  }

  // Grows cell (x1, x2) to x3 elements; a cell's first storage sets its used count to 0.
  void ReAlloc(const char* file, int line, int x1, int x2, int x3) {
    using namespace kernel::vek_detail;
    if (x1 < 1) Stop(file, line, "\tVEK_3D<T>::ReAlloc(x1,x2,x3) mit x1 < 1\n");
    if (x1 > x1_dim) Stop(file, line, "\tVEK_3D<T>::ReAlloc(x1,x2,x3) mit x1 > x1_dim\n");
    if (x2 < 1) Stop(file, line, "\tVEK_3D<T>::ReAlloc(x1,x2,x3) mit x2 < 1\n");
    if (x2 > x2_dim[x1]) Stop(file, line, "\tVEK_3D<T>::ReAlloc(x1,x2,x3) mit x2 > x2_dim[x1]\n");
    if (x3 < 0) Stop(file, line, "\tVEK_3D<T>::ReAlloc(x1,x2,x3) mit x3 < 0\n");
    const int old = x3_dim[x1][x2];
    if (x3 <= old) return;
    if (old == 0) {
      T* p = Calloc<T>(x3);
      if (p == nullptr) {
        NoMemory(file, line, "Kein Speicher in VEK_3D<T>::ReAlloc(x1,x2,x3)\n");
        return;
      }
      data[x1][x2] = p;
      x3_used[x1][x2] = 0;
    } else if (!GrowTable(data[x1][x2], old, x3)) {
      NoMemory(file, line, "Kein Speicher in VEK_3D<T>::ReAlloc(x1,x2,x3)\n");
      return;
    }
    x3_dim[x1][x2] = x3;
  }

  // Plane x1 gets at least x2 cells of at least x3 elements each.
  void REALLOC_x1(const char* file, int line, int x1, int x2, int x3) {
    using namespace kernel::vek_detail;
    if (x1 < 1) Stop(file, line, "VEK_3D<T>::REALLOC_x1 mit x1 < 1\n");
    if (x1 > x1_dim) Stop(file, line, "VEK_3D<T>::REALLOC_x1 mit x1 > x1_dim\n");
    if (x2 < 0 || x3 < 0) Stop(file, line, "VEK_3D<T>::REALLOC_x1 (x2 < 0)||(x3 < 0)\n");
    ReAlloc(kCdaty, kVek3DReallocX1CellsLine, x1, x2);
    for (int j = 1; j <= x2 && ok; ++j) ReAlloc(kCdaty, kVek3DReallocX1CellLine, x1, j, x3);
  }

  // At least x1 planes of at least x2 cells of at least x3 elements; larger
  // existing capacities and everything beyond stay.
  void REALLOC(const char* file, int line, int x1, int x2, int x3) {
    using namespace kernel::vek_detail;
    if (x1 < 0 || x2 < 0 || x3 < 0) Stop(file, line, "VEK_3D<T>::REALLOC (x1 <\t0)||(x2\t< 0)||(x3 < 0)\n");
    ReAlloc(kCdaty, kVek3DReallocPlanesLine, x1);
    for (int i = 1; i <= x1 && ok; ++i) REALLOC_x1(kCdaty, kVek3DReallocPlaneLine, i, x2, x3);
  }

  // Cell (znr1, znr2) becomes a copy of cell (qnr1, qnr2) of V (V may be this
  // array): capacity, all elements up to it, used count.
  void ISGLEICH(const char* file, int line, int znr1, int znr2, const VEK_3D& v, int qnr1, int qnr2) {
    using namespace kernel::vek_detail;
    if (znr1 < 1 || znr1 > x1_dim) Stop(file, line, "VEK_3D<T>::ISGLEICH(znr1,znr2,VEK_3D<T> &V,qnr1,qnr2) mit falscher znr1\n");
    if (znr2 < 1 || znr2 > x2_dim[znr1])
      Stop(file, line, "VEK_3D<T>::ISGLEICH(znr1,znr2,VEK_3D<T> &V,qnr1,qnr2) mit falscher znr2\n");
    if (&v == this && qnr1 == znr1 && qnr2 == znr2) return;
    if (v.X3Dim(kCdaty, kVek3DCopyCellCompareLine, qnr1, qnr2) < x3_dim[znr1][znr2]) ReleaseCell(znr1, znr2);
    ReAlloc(kCdaty, kVek3DCopyCellReAllocLine, znr1, znr2, v.X3Dim(kCdaty, kVek3DCopyCellReAllocLine, qnr1, qnr2));
    if (!ok) return;
    const int n = v.X3Dim(kCdaty, kVek3DCopyCellDimLine, qnr1, qnr2);
    CopyElements(data[znr1][znr2], v.data[qnr1][qnr2], n);
    X3Used(kCdaty, kVek3DCopyCellUsedLine, znr1, znr2) = v.X3Used(kCdaty, kVek3DCopyCellUsedLine, qnr1, qnr2);
  }

  // Exchanges cell (x1, x2) with row vnr of V: used count, capacity and
  // storage, without copying or allocating.
  void SWAP(const char* file, int line, int x1, int x2, VEK_2D<T>& v, int vnr) {
    using namespace kernel::vek_detail;
    if (x1 < 1) Stop(file, line, "VEK_3D<T>::SWAP(x1,x2,VEK_2D<T>&\tV,vnr) mit x1 <\t1\n");
    if (x1 > x1_dim) Stop(file, line, "VEK_3D<T>::SWAP(x1,x2,VEK_2D<T>&\tV,vnr) mit x1 >\tx1_dim\n");
    if (x2 < 1) Stop(file, line, "VEK_3D<T>::SWAP(x1,x2,VEK_2D<T>&\tV,vnr) mit x2 <\t1\n");
    if (x2 > x2_dim[x1]) Stop(file, line, "VEK_3D<T>::SWAP(x1,x2,VEK_2D<T>&\tV,vnr) mit x2 >\tx2_dim[x1]\n");
    if (vnr < 1) Stop(file, line, "VEK_3D<T>::SWAP(x1,x2,VEK_2D<T>& V,vnr) mit vnr < 1\n");
    if (vnr > v.X1Dim()) Stop(file, line, "VEK_3D<T>::SWAP(x1,x2,VEK_2D<T>& V,vnr) mit vnr > V.X1Dim()\n");
    std::swap(x3_used[x1][x2], v.X2Used(kCdaty, kVek3DSwapUsedLine, vnr));
    std::swap(x3_dim[x1][x2], v.x2_dim[vnr]);
    std::swap(data[x1][x2], v.rows[vnr]);
  }

  // A copy with V's capacities at every level, all elements and all used
  // counts. Self-assignment leaves the array as it is.
  VEK_3D& operator=(const VEK_3D& v) {
    using namespace kernel::vek_detail;
    if (&v == this) return *this;
    ReleaseAll();
    ReAlloc(kCdaty, kVek3DAssignPlanesLine, v.x1_dim);
    if (!ok) return *this;
    x1_used = v.x1_used;
    for (int i = 1; i <= x1_dim; ++i) {
      ReAlloc(kCdaty, kVek3DAssignCellsLine, i, v.X2Dim(kCdaty, kVek3DAssignCellsLine, i));
      if (!ok) return *this;
      X2Used(kCdaty, kVek3DAssignX2UsedLine, i) = v.X2Used(kCdaty, kVek3DAssignX2UsedLine, i);
      for (int j = 1; j <= X2Dim(kCdaty, kVek3DAssignX2DimLine, i); ++j) {
        ReAlloc(kCdaty, kVek3DAssignCellLine, i, j, v.X3Dim(kCdaty, kVek3DAssignCellLine, i, j));
        if (!ok) return *this;
        X3Used(kCdaty, kVek3DAssignX3UsedLine, i, j) = v.X3Used(kCdaty, kVek3DAssignX3UsedLine, i, j);
        CopyElements(data[i][j], v.data[i][j], X3Dim(kCdaty, kVek3DAssignX3DimLine, i, j));
      }
    }
    return *this;
  }

 private:
  bool Valid(int x1, int x2, int x3) const {
    return static_cast<uint32_t>(x1) - 1u < static_cast<uint32_t>(x1_dim) &&
           static_cast<uint32_t>(x2) - 1u < static_cast<uint32_t>(x2_dim[x1]) &&
           static_cast<uint32_t>(x3) - 1u < static_cast<uint32_t>(x3_dim[x1][x2]);
  }

  void CheckX2Used(const char* file, int line, int x1) const {
    using namespace kernel::vek_detail;
    if (x1 < 1) Stop(file, line, "VEK_3D<T>::X2Used(x1) mit x1 < 1\n");
    if (x1 > x1_dim) Stop(file, line, "VEK_3D<T>::X2Used(x1) mit x1 > x1_dim\n");
  }
  void CheckX3Used(const char* file, int line, int x1, int x2) const {
    using namespace kernel::vek_detail;
    if (x1 < 1) Stop(file, line, "VEK_3D<T>::X3Used(x1,x2) mit x1 <\t1\n");
    if (x1 > x1_dim) Stop(file, line, "VEK_3D<T>::X3Used(x1,x2) mit x1 >\tx1_dim\n");
    if (x2 < 1) Stop(file, line, "VEK_3D<T>::X3Used(x1,x2) mit x2 <\t1\n");
    if (x2 > x2_dim[x1]) Stop(file, line, "VEK_3D<T>::X3Used(x1,x2) mit x2 >\tx2_dim[x1]\n");
  }

  static long long Bytes(int dim, std::size_t size) {
    return (static_cast<long long>(dim) + 1) * static_cast<long long>(size);
  }

  // Zero-filled table or block for capacity dim (dim + 1 slots), reported to the hook.
  template <class U>
  static U* Calloc(int dim) {
    NoteMemoryUse(kernel::kMemVek3D, Bytes(dim, sizeof(U)));
    U* p = static_cast<U*>(kernel::RawCalloc(static_cast<std::size_t>(dim) + 1, sizeof(U)));
    if (p == nullptr) NoteMemoryUse(kernel::kMemVek3D, -Bytes(dim, sizeof(U)));
    return p;
  }
  template <class U>
  static void Free(U* p, int dim) {
    if (p == nullptr) return;
    NoteMemoryUse(kernel::kMemVek3D, -Bytes(dim, sizeof(U)));
    kernel::RawFree(p);
  }
  // Grows a table or block from capacity old_dim to dim, zeroing the added
  // slots; on failure it keeps its old slots.
  template <class U>
  static bool GrowTable(U*& p, int old_dim, int dim) {
    NoteMemoryUse(kernel::kMemVek3D, -Bytes(old_dim, sizeof(U)));
    NoteMemoryUse(kernel::kMemVek3D, Bytes(dim, sizeof(U)));
    U* q = static_cast<U*>(kernel::RawRealloc(p, static_cast<std::size_t>(dim) + 1, sizeof(U)));
    if (q == nullptr) {
      NoteMemoryUse(kernel::kMemVek3D, -Bytes(dim, sizeof(U)));
      NoteMemoryUse(kernel::kMemVek3D, Bytes(old_dim, sizeof(U)));
      return false;
    }
    std::memset(static_cast<void*>(q + old_dim + 1), 0, static_cast<std::size_t>(dim - old_dim) * sizeof(U));
    p = q;
    return true;
  }

  static void CopyElements(T* dst, const T* src, int n) {
    if (n > 0) std::memcpy(static_cast<void*>(dst + 1), src + 1, static_cast<std::size_t>(n) * sizeof(T));
  }

  void NoMemory(const char* file, int line, const char* text) {
    ok = false;
    kernel::vek_detail::Report(file, line, "%s", text);
  }

  void FirstPlanes(const char* file, int line, int x1) {
    int32_t* d2 = Calloc<int32_t>(x1);
    int32_t* u2 = d2 ? Calloc<int32_t>(x1) : nullptr;
    int32_t** d3 = u2 ? Calloc<int32_t*>(x1) : nullptr;
    int32_t** u3 = d3 ? Calloc<int32_t*>(x1) : nullptr;
    T*** c = u3 ? Calloc<T**>(x1) : nullptr;
    if (c == nullptr) {
      // Give back what was obtained: the array stays empty and destroyable.
      Free(d2, x1);
      Free(u2, x1);
      Free(d3, x1);
      Free(u3, x1);
      NoMemory(file, line, "Kein Speicher bei VEK_3D:::ReAlloc(x1) !!\n");
      return;
    }
    x2_dim = d2;
    x2_used = u2;
    x3_dim = d3;
    x3_used = u3;
    data = c;
    x1_dim = x1;
  }

  // Cell (x1, x2) (valid) loses its storage: capacity 0, used count kept.
  void ReleaseCell(int x1, int x2) {
    Free(data[x1][x2], x3_dim[x1][x2]);
    data[x1][x2] = nullptr;
    x3_dim[x1][x2] = 0;
  }

  // Back to empty: no tables, x1_dim and x1_used 0; ok stays.
  void ReleaseAll() {
    if (data == nullptr) return;
    for (int i = 1; i <= x1_dim; ++i) {
      if (data[i] == nullptr) continue;
      for (int j = 1; j <= x2_dim[i]; ++j) Free(data[i][j], x3_dim[i][j]);
      Free(data[i], x2_dim[i]);
    }
    Free(data, x1_dim);
    for (int i = 1; i <= x1_dim; ++i) {
      if (x3_dim[i] == nullptr) continue;
      Free(x3_dim[i], x2_dim[i]);
      Free(x3_used[i], x2_dim[i]);
    }
    Free(x3_dim, x1_dim);
    Free(x3_used, x1_dim);
    Free(x2_dim, x1_dim);
    Free(x2_used, x1_dim);
    data = nullptr;
    x2_dim = nullptr;
    x2_used = nullptr;
    x3_dim = nullptr;
    x3_used = nullptr;
    x1_dim = 0;
    x1_used = 0;
  }
};
