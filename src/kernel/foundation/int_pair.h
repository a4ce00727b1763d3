// INT_PAIR: a plain record of two integers, the element of the generator
// input's pair tables. No constructor: containers value-initialise (zero) it.
#pragma once

#include <cstdint>

struct INT_PAIR {
  int32_t x;
  int32_t y;

  bool operator==(const INT_PAIR& other) const = default;
};
