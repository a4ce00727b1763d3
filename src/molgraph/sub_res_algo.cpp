#include "molgraph/sub_res_algo.h"

namespace karven4 {

SubResAlgo* MakeSubResAlgo(const SubstrRestr*) { return nullptr; }

}  // namespace karven4
