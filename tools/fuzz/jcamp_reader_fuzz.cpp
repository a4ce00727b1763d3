// libFuzzer target: the JCAMP-DX reader of the peak-group spectrum. Built by tools/fuzz/build_spectra.sh.
#include "specin_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return specin_fuzz::Run("input.jdx", data, size);
}
