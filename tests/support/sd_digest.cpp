/*
 * Hashes and counts an SD file line by line, tracking the line number within the record to find
 * the atom lines.
 */
#include "support/sd_digest.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace testing_support {

SdDigest DigestWithoutCoordinates(const std::string& path) {
  SdDigest d;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  int lineOfRecord = 1;
  int atomsLeft = 0;
  while (std::getline(in, line)) {
    // A last line without a line end sets eof, so no '\n' is counted or hashed for it.
    const bool newline = !in.eof();
    d.bytes += static_cast<int64_t>(line.size()) + (newline ? 1 : 0);
    std::size_t from = 0;
    if (atomsLeft > 0) {
      from = std::min<std::size_t>(30, line.size());
      --atomsLeft;
    } else if (lineOfRecord == 4) {
      // Only three columns are read because the next count may follow without a space: "100101"
      // gives 100 atoms.
      atomsLeft = std::atoi(line.substr(0, 3).c_str());
    }
    std::string bare = line;
    if (!bare.empty() && bare.back() == '\r') bare.pop_back();
    lineOfRecord = bare == "$$$$" ? 1 : lineOfRecord + 1;
    for (std::size_t k = from; k < line.size(); ++k) {
      d.fnv1a ^= static_cast<uint8_t>(line[k]);
      d.fnv1a *= 0x100000001B3ULL;
    }
    if (newline) {
      d.fnv1a ^= static_cast<uint8_t>('\n');
      d.fnv1a *= 0x100000001B3ULL;
    }
  }
  return d;
}

}  // namespace testing_support
