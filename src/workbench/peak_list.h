// ASCII peak lists: white-space separated pairs of mass and intensity, several spectra one after another.
#pragma once

#include <cstdint>
#include <istream>
#include <vector>

namespace peak_list {

struct Pair {
  int32_t mass = 0;  // truncated toward zero
  float intensity = 0.0f;
};

// The numbers up to the end of the stream or the first token that is not a finite number (a mass must
// also fit a 32-bit integer), taken in pairs. With an odd count the last mass gets the intensity 0 and
// `odd` is set.
std::vector<Pair> ReadPairs(std::istream& in, bool* odd);

// Where each spectrum of the pairs begins and ends (0-based, inclusive). A spectrum ends where the mass
// does not increase; a pair of mass 0 separates two spectra and is dropped; a run of a single pair is
// joined to the following run.
struct Run {
  std::size_t first = 0;
  std::size_t last = 0;
};
std::vector<Run> Split(const std::vector<Pair>& pairs);

}  // namespace peak_list
