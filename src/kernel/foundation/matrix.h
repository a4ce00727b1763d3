// MATRIX<T>: a ragged two-dimensional array of class objects.
//
// The matrix holds x1_dim rows; row z is an array of its own capacity whose
// elements are default-constructed when the row is made and destroyed when it
// is released. Rows and positions are numbered from 1 and every access is
// checked against the row count and the row's capacity. Growth is explicit and
// exact: ReAlloc(z) adds empty rows (only the row tables move, elements stay in
// place); ReAlloc(z, s) replaces row z by a new row of exactly s elements into
// which the old ones are assigned with T's own assignment. Nothing shrinks
// before FREE. The used counts are the users' bookkeeping: the matrix only
// copies them.
#pragma once

#include <cstdint>

#include "kernel/foundation/container_alloc.h"
#include "kernel/foundation/messages.h"

namespace kernel::matrix_detail {

inline constexpr const char* kSourceTag = "cppdaty";
inline constexpr int kAssignRowsLine = 529;
inline constexpr int kAssignRowLine = 533;
inline constexpr int kAssignElementLine = 535;
inline constexpr int kAssignUsedLine = 536;

// Cold reporters (matrix.cpp).
[[noreturn, gnu::cold, gnu::noinline]] void NegativeRowsStop(const char* file, int line);
[[noreturn, gnu::cold, gnu::noinline]] void RowReAllocStop(const char* file, int line, int32_t z, int32_t s,
                                                           int32_t x1_dim);
[[noreturn, gnu::cold, gnu::noinline]] void AccessStop(const char* file, int line, int32_t x1_dim, int32_t z,
                                                       int32_t s);
[[noreturn, gnu::cold, gnu::noinline]] void X2UsedStop(const char* file, int line, int32_t z, int32_t x1_dim);
[[noreturn, gnu::cold, gnu::noinline]] void DimStop(const char* file, int line);
// `existing_row`: a row with elements failed to grow (its text differs).
[[gnu::cold, gnu::noinline]] void OutOfMemoryReport(const char* file, int line, bool existing_row);

}  // namespace kernel::matrix_detail

template <class T>
class MATRIX {
  static constexpr long long kElementBytes = static_cast<long long>(sizeof(T));

 public:
  MATRIX() = default;
  MATRIX(const MATRIX& V) { *this = V; }
  ~MATRIX() { FREE(); }

  // At least z rows; new rows are empty (capacity 0, used length 0).
  void ReAlloc(const char* file, int line, int32_t z) {
    if (z < 0) kernel::matrix_detail::NegativeRowsStop(file, line);
    if (z <= x1_dim) return;  // also z == 0
    // All three new tables are obtained before anything changes, so a failure
    // leaves the matrix exactly as it was (empty, or sized at its old count).
    const bool first = rows == nullptr;
    T** new_rows = nullptr;
    int32_t* new_dim = nullptr;
    int32_t* new_used = nullptr;
    if (first) {
      NoteMemoryUse(kernel::kMemMatrix, TableBytes<T*>(z));
      new_rows = kernel::NewElements<T*>(z);
      if (new_rows != nullptr) {
        NoteMemoryUse(kernel::kMemMatrix, TableBytes<int32_t>(z));
        new_dim = kernel::NewElements<int32_t>(z);
      }
      if (new_dim != nullptr) {
        NoteMemoryUse(kernel::kMemMatrix, TableBytes<int32_t>(z));
        new_used = kernel::NewElements<int32_t>(z);
      }
    } else {
      NoteMemoryUse(kernel::kMemMatrix, TableBytes<int32_t>(z));
      new_dim = kernel::NewElements<int32_t>(z);
      if (new_dim != nullptr) {
        NoteMemoryUse(kernel::kMemMatrix, TableBytes<int32_t>(z));
        new_used = kernel::NewElements<int32_t>(z);
      }
      if (new_used != nullptr) {
        NoteMemoryUse(kernel::kMemMatrix, TableBytes<T*>(z));
        new_rows = kernel::NewElements<T*>(z);
      }
    }
    if (new_rows == nullptr || new_dim == nullptr || new_used == nullptr) {
      ReleaseTables(new_rows, new_dim, new_used, z);
      kernel::matrix_detail::OutOfMemoryReport(file, line, false);
      ok = false;
      return;
    }
    for (int32_t k = 0; k < x1_dim; ++k) {
      new_rows[k] = rows[k];
      new_dim[k] = x2_dim[k];
      new_used[k] = x2_used[k];
    }
    ReleaseTables(rows, x2_dim, x2_used, x1_dim);
    rows = new_rows;
    x2_dim = new_dim;
    x2_used = new_used;
    x1_dim = z;
  }

  // At least s elements in row z, keeping its elements; the used length of
  // the row is left alone.
  void ReAlloc(const char* file, int line, int32_t z, int32_t s) {
    if (z < 1 || z > x1_dim || s < 0) kernel::matrix_detail::RowReAllocStop(file, line, z, s, x1_dim);
    const int32_t b = x2_dim[z - 1];
    if (s <= b) return;
    NoteMemoryUse(kernel::kMemMatrix, s * kElementBytes);
    T* fresh = kernel::NewElements<T>(s);
    if (fresh == nullptr) {
      kernel::matrix_detail::OutOfMemoryReport(file, line, b > 0);
      ok = false;
      return;
    }
    if (b > 0) {
      T* old = rows[z - 1];
      for (int32_t k = 0; k < b; ++k) fresh[k] = old[k];
      NoteMemoryUse(kernel::kMemMatrix, -(b * kElementBytes));
      delete[] old;
    }
    rows[z - 1] = fresh;
    x2_dim[z - 1] = s;
  }

  T& operator()(const char* file, int line, int32_t z, int32_t s) {
    if (!InRange(z, s)) [[unlikely]]
      kernel::matrix_detail::AccessStop(file, line, x1_dim, z, s);
    return rows[z - 1][s - 1];
  }
  const T& operator()(const char* file, int line, int32_t z, int32_t s) const {
    if (!InRange(z, s)) [[unlikely]]
      kernel::matrix_detail::AccessStop(file, line, x1_dim, z, s);
    return rows[z - 1][s - 1];
  }

  // Used length of row z, for the caller to read or set.
  int32_t& X2Used(const char* file, int line, int32_t z) {
    if (z < 1 || z > x1_dim) [[unlikely]]
      kernel::matrix_detail::X2UsedStop(file, line, z, x1_dim);
    return x2_used[z - 1];
  }
  int32_t X2Used(const char* file, int line, int32_t z) const {
    if (z < 1 || z > x1_dim) [[unlikely]]
      kernel::matrix_detail::X2UsedStop(file, line, z, x1_dim);
    return x2_used[z - 1];
  }

  // Capacity of row z.
  int32_t Dim(const char* file, int line, int32_t z) const {
    if (z < 1 || z > x1_dim) [[unlikely]]
      kernel::matrix_detail::DimStop(file, line);
    return x2_dim[z - 1];
  }

  int32_t& X1Used() { return x1_used; }
  int32_t X1Used() const { return x1_used; }
  int32_t X1Dim() const { return x1_dim; }

  // Destroys every element and releases every row and table; x1_used and ok
  // keep their values. Never fails.
  void FREE() {
    if (rows == nullptr) return;
    for (int32_t k = 0; k < x1_dim; ++k) {
      if (rows[k] == nullptr) continue;
      NoteMemoryUse(kernel::kMemMatrix, -(x2_dim[k] * kElementBytes));
      delete[] rows[k];
    }
    ReleaseTables(rows, x2_dim, x2_used, x1_dim);
    rows = nullptr;
    x2_dim = nullptr;
    x2_used = nullptr;
    x1_dim = 0;
  }

  // Deep copy: V's row count, row capacities, every element up to each
  // capacity (used or not) and the used counts. Stops at the first ReAlloc
  // that finds ok cleared (now or earlier).
  MATRIX& operator=(const MATRIX& V) {
    using namespace kernel::matrix_detail;
    if (this == &V) return *this;
    FREE();
    ReAlloc(kSourceTag, kAssignRowsLine, V.x1_dim);
    if (!ok) return *this;
    x1_used = V.x1_used;
    for (int32_t z = 1; z <= x1_dim; ++z) {
      ReAlloc(kSourceTag, kAssignRowLine, z, V.Dim(kSourceTag, kAssignRowLine, z));
      if (!ok) return *this;
      for (int32_t s = 1; s <= x2_dim[z - 1]; ++s) {
        const T& source = V(kSourceTag, kAssignElementLine, z, s);
        (*this)(kSourceTag, kAssignElementLine, z, s) = source;
      }
      X2Used(kSourceTag, kAssignUsedLine, z) = V.X2Used(kSourceTag, kAssignUsedLine, z);
    }
    return *this;
  }

 private:
  bool InRange(int32_t z, int32_t s) const {
    return z >= 1 && z <= x1_dim && rows != nullptr && s >= 1 && s <= x2_dim[z - 1];
  }

  template <class U>
  static long long TableBytes(int32_t entries) {
    return static_cast<long long>(entries) * static_cast<long long>(sizeof(U));
  }

  static void ReleaseTables(T** row_table, int32_t* dim_table, int32_t* used_table, int32_t n) {
    if (row_table != nullptr) {
      NoteMemoryUse(kernel::kMemMatrix, -TableBytes<T*>(n));
      delete[] row_table;
    }
    if (dim_table != nullptr) {
      NoteMemoryUse(kernel::kMemMatrix, -TableBytes<int32_t>(n));
      delete[] dim_table;
    }
    if (used_table != nullptr) {
      NoteMemoryUse(kernel::kMemMatrix, -TableBytes<int32_t>(n));
      delete[] used_table;
    }
  }

  T** rows = nullptr;           // entry z-1 is row z, or null while its capacity is 0
  int32_t x1_dim = 0;           // number of rows
  int32_t* x2_dim = nullptr;    // entry z-1: capacity of row z
  int32_t x1_used = 0;          // kept by the users
  int32_t* x2_used = nullptr;   // entry z-1: used length of row z, kept by the users

 public:
  bool ok = true;  // cleared for good by a failed allocation
};
