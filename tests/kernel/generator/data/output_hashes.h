#pragma once
// The runner's reference outputs: per formula and method the structure count, the size of "karven.out" and the
// FNV-1a hash of its records without coordinates.

#include <cstdint>

namespace generator_testing {

struct Reference {
  const char* formula;
  int method;
  int32_t structures;
  int64_t bytes;
  uint64_t fnv1a;
};

inline constexpr Reference kReferences[] = {
#include "output_hashes.inc"
};

}  // namespace generator_testing
