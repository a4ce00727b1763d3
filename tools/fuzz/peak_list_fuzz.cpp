// libFuzzer target: the ASCII peak list reader of the import on any bytes. Its words are bounded, so the
// pairs it returns are no more than the input's words, and the runs it splits them into lie within them.
// Built by tools/fuzz/build_hostile.sh.
#include <cstdint>
#include <sstream>
#include <string>

#include "workbench/peak_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  bool odd = false;
  const std::vector<peak_list::Pair> pairs = peak_list::ReadPairs(in, &odd);
  if (pairs.size() > size / 2 + 1) __builtin_trap();
  std::size_t before = 0;
  for (const peak_list::Run& r : peak_list::Split(pairs)) {
    if (r.first > r.last || r.last >= pairs.size() || r.first < before) __builtin_trap();
    before = r.last + 1;
  }
  return 0;
}
