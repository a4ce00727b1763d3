// libFuzzer target: binary classifier files (".mcb"). Built by tools/fuzz/build_classify.sh.
#include "classif_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzClassifiers(data, size, Classif::kBinary);
}
