// libFuzzer target: the kernel's molfile and SD file reader on any bytes.
// Reads the records of the text as a stream, then stores it as a file and
// walks it as the generator's readers do: the index of its records, the
// extended-format check and the record at each indexed position. A molecule
// that reads is written back and must read again. Built by
// tools/fuzz/build_molfile.sh.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "kernel/files/molfile.h"

namespace {

std::string ScratchPath() {
  const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  return std::string(dir) + "/molfile_fuzz_" + std::to_string(getpid()) + ".sdf";
}

bool Store(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

// What the writer renders must read back.
void RoundTrip(const MOLECULE& mol) {
  STRING_TG text;
  if (!WriteMolfile(mol, nullptr, text, false)) return;
  std::istringstream again(text.Text());
  MOLECULE back;
  if (!ReadMolfileStream(back, again)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::istringstream in(text);
  for (int k = 0; k < 4 && in; ++k) {
    MOLECULE mol;
    if (!ReadMolfileStream(mol, in)) break;
    RoundTrip(mol);
  }
  static const std::string path = ScratchPath();
  if (Store(path, data, size)) {
    VEK_1D<int32_t> positions;
    const int records = IndexSDFile(path.c_str(), positions);
    for (int i = 1; i <= records && i <= 4; ++i) {
      (void)IsV3000Molfile(path.c_str(), positions(KPOS, i));
      MOLECULE mol;
      if (ReadMolfile(mol, path.c_str(), positions(KPOS, i))) RoundTrip(mol);
    }
    (void)IsV3000Molfile(path.c_str(), 0);
    std::remove(path.c_str());
  }
  // The logs would grow without bound over a long run.
  std::remove("karven.wrn");
  std::remove("karven.err");
  return 0;
}
