// A digest of SD output ("karven.out") that leaves out the drawing: size of
// the whole file and a 64-bit FNV-1a hash of every byte but the coordinate
// fields (first 30 characters) of the atom lines. The counts line, the fourth
// of a record, gives the number of atom lines.
#pragma once

#include <cstdint>
#include <string>

namespace testing_support {

struct SdDigest {
  int64_t bytes = 0;
  uint64_t fnv1a = 0xCBF29CE484222325ULL;
};

SdDigest DigestWithoutCoordinates(const std::string& path);

}  // namespace testing_support
