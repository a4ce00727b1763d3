// Shared by the combinatorial enumerators and the degree-sequence test, which
// report their checked steps under one source tag.
#pragma once

#include <algorithm>
#include <cstdint>

#include "kernel/foundation/vek_1d.h"

#define UPOS "utilbase", __LINE__

namespace kernel::enumerators {

// Releases v and sizes it afresh (zero-filled) for `count` entries, used length count.
inline bool Fresh(VEK_1D<int16_t>& v, int count) {
  v.FREE();
  v.ReAlloc(UPOS, std::max(count, 0));
  v.x1_used = std::max(count, 0);
  return v.ok;
}

}  // namespace kernel::enumerators
