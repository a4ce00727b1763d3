// Raw views of the work rows of the canonical numbering for its inner loops.
//
// A row is taken once through the checked access (which stops on a bad row)
// and then indexed 1..n directly; the containers keep slot 0 of every row and
// vector, so the view may be indexed from 1.
#pragma once

#include "kernel/foundation/vek_1d.h"
#include "kernel/foundation/vek_2d.h"

namespace kernel::can_num_detail {

template <class T>
inline T* Row(VEK_2D<T>& t, int z, int line = __builtin_LINE()) {
  return &t("can_num", line, z, 1) - 1;
}
template <class T>
inline const T* Row(const VEK_2D<T>& t, int z, int line = __builtin_LINE()) {
  return &t("can_num", line, z, 1) - 1;
}
template <class T>
inline T* Ptr(VEK_1D<T>& v, int line = __builtin_LINE()) {
  return &v("can_num", line, 1) - 1;
}
template <class T>
inline const T* Ptr(const VEK_1D<T>& v, int line = __builtin_LINE()) {
  return &v("can_num", line, 1) - 1;
}

}  // namespace kernel::can_num_detail
