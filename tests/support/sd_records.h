// Counting the records of SD text ("karven.out" and the like).
#pragma once

#include <string>

namespace testing_support {

// Records ended by a "$$$$" line (LF line ends, as the writers write them).
inline int CountRecords(const std::string& sd) {
  int n = 0;
  for (std::size_t p = sd.find("$$$$\n"); p != std::string::npos; p = sd.find("$$$$\n", p + 5)) ++n;
  return n;
}

}  // namespace testing_support
