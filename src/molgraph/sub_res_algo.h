// The check algorithm for each restriction kind.
#pragma once

#include "molgraph/substr_embedding_check.h"

namespace karven4 {

// A new algorithm bound to the restriction (not owned); null for a kind
// without one.
SubResAlgo* MakeSubResAlgo(const SubstrRestr* restriction);

}  // namespace karven4
