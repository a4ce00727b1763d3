// libFuzzer target: the substructure file reader on any text. Reads every
// substructure the text holds, checks each one that reads, copies it, and
// loads the text as a file of unknown kind. Built by tools/fuzz/build_substr.sh.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

#include "kernel/substructure/substr_inp.h"

namespace {

std::string ScratchPath() {
  const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  return std::string(dir) + "/substr_fuzz_" + std::to_string(getpid()) + ".sub";
}

bool Store(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::istringstream in(text);
  for (int k = 0; k < 4; ++k) {
    SUBSTR_INP s;
    in >> s;
    if (!s.read_ok) break;
    SUBSTR_INP copy;
    copy = s;
    copy.TesteInput();
  }
  static const std::string path = ScratchPath();
  if (Store(path, data, size)) {
    SUBSTR_INP s;
    int8_t kind = kSubstrFileAny;
    Lese_SUBSTR(s, STRING_TG(path.c_str()), kind, 1 + static_cast<int>(size % 2), -1);
    std::remove(path.c_str());
  }
  // The logs would grow without bound over a long run.
  std::remove("karven.wrn");
  std::remove("karven.err");
  return 0;
}
