// One-based element views of the containers for inner loops.
//
// A loop that runs over a whole vector or row takes its view once, through
// the checked access of element 1 (which stops, naming the caller's file and
// line, on a bad row or an empty vector), and then indexes it 1..n directly:
// view[i] is element i. The containers keep slot 0 of every vector and row,
// so the view stays inside the storage. The view is as long-lived as the
// storage: any ReAlloc of the container may move it, so take it again after
// one. Reporting modules that name themselves in their messages (rather than
// their source file) pass that name as `file`.
#pragma once

#include <cstdint>

#include "kernel/foundation/vek_1d.h"
#include "kernel/foundation/vek_2d.h"
#include "kernel/foundation/vek_3d.h"

template <class T>
inline T* OneBased(VEK_1D<T>& v, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
  return &v(file, line, 1) - 1;
}
template <class T>
inline const T* OneBased(const VEK_1D<T>& v, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
  return &v(file, line, 1) - 1;
}

// Row z of a two-level vector.
template <class T>
inline T* OneBased(VEK_2D<T>& t, int z, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
  return &t(file, line, z, 1) - 1;
}
template <class T>
inline const T* OneBased(const VEK_2D<T>& t, int z, const char* file = __builtin_FILE(),
                         int line = __builtin_LINE()) {
  return &t(file, line, z, 1) - 1;
}

// Row (x1, x2) of a three-level vector.
template <class T>
inline T* OneBased(VEK_3D<T>& t, int x1, int x2, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
  return &t(file, line, x1, x2, 1) - 1;
}

// The used lengths of the rows of a two-level vector: view[z] is row z's.
template <class T>
inline int32_t* OneBasedUsed(VEK_2D<T>& t, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
  return &t.X2Used(file, line, 1) - 1;
}
