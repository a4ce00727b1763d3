// libFuzzer target: the Transpec reader on any text. Every record it accepts must write, read back as a
// valid record and write the same bytes again. Built by tools/fuzz/build_spectra.sh.
#include <cstdint>
#include <sstream>
#include <string>

#include "kernel/foundation/ms_paths.h"
#include "spectra/transpec.h"

namespace {

std::string Write(TranSpec& t) {
  std::ostringstream out;
  out << t;
  return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ms_paths.continue_fl = true;  // logs stay unset: nothing is written outside the working folder's tra.err
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  for (int records = 0; records < 64 && in; ++records) {
    TranSpec t;
    in >> t;
    if (!t.IsValid()) continue;
    const std::string first = Write(t);
    std::istringstream again(first);
    TranSpec back;
    again >> back;
    if (!back.IsValid()) __builtin_trap();
    if (Write(back) != first) __builtin_trap();
    TranSpec copy;
    copy = back;
    if (Write(copy) != first) __builtin_trap();
  }
  return 0;
}
