// Raw views of the rows of the group's tables for the inner loops.
//
// The loops of the labelled branching run over whole permutations; they take
// the row once through the checked access (which stops on a bad row) and then
// index it 1..n directly. The containers keep slot 0 of every row and vector,
// so the view may be indexed from 1.
#pragma once

#include "kernel/foundation/vek_1d.h"
#include "kernel/foundation/vek_2d.h"

namespace kernel::labra_detail {

template <class T>
inline T* Row(VEK_2D<T>& t, int z, int line = __builtin_LINE()) {
  return &t("labra", line, z, 1) - 1;
}
template <class T>
inline const T* Row(const VEK_2D<T>& t, int z, int line = __builtin_LINE()) {
  return &t("labra", line, z, 1) - 1;
}
template <class T>
inline T* Ptr(VEK_1D<T>& v, int line = __builtin_LINE()) {
  return &v("labra", line, 1) - 1;
}
template <class T>
inline const T* Ptr(const VEK_1D<T>& v, int line = __builtin_LINE()) {
  return &v("labra", line, 1) - 1;
}

}  // namespace kernel::labra_detail
