// VEK_1D<int16_t>, the vector the vector tests run over long inputs (a sort of 200000 elements among them), is
// instantiated once, in vek_1d_int16.cpp, which the test build compiles optimised like the library
// (tests/CMakeLists.txt); the test sources call that instance instead of one of their own at -O0. Its checks
// (bounds, stops) are the header's own, and the sanitizers instrument it all the same.
#pragma once

#include <cstdint>

#include "kernel/foundation/vek_1d.h"

extern template class VEK_1D<int16_t>;
