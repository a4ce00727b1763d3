/*
 * Provides the one compiled VEK_1D<int16_t> that the vector tests link against.
 */
#include "kernel/foundation/vek_1d_int16.h"

template class VEK_1D<int16_t>;
