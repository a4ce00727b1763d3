// Seeded random passes of at most seven atoms with mixed atom states.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core_pass.h"

namespace core_test {

struct RandomPass {
  std::vector<AtomState> states;  // equal states stand next to each other
  int maxBond = 1;
  std::string Describe() const;
};

// The same list for the same seed on every platform.
std::vector<RandomPass> MakeRandomPasses(uint32_t seed, int count);

}  // namespace core_test
