// libFuzzer target: the readers that open files through the regular-file helper, on any bytes stored as a
// file: the settings file (bounded read, then the document parser: a text written from what was read reads
// back to the same text) and the Transpec records through the descriptor stream, as the workbench opens a
// spectra file. Built by tools/fuzz/build_hostile.sh; runs in a work folder of its own.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "gui/ini_document.h"
#include "kernel/foundation/ms_paths.h"
#include "kernel/foundation/regular_file.h"
#include "spectra/transpec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ms_paths.continue_fl = true;
  const char* path = "fuzz_input.txt";
  if (!kernel::WriteFreshFile(path, std::string_view(reinterpret_cast<const char*>(data), size))) __builtin_trap();
  std::string text;
  const bool read = kernel::ReadRegularFile(path, 2048, &text);
  if (read != (size <= 2048) || (read && text != std::string(reinterpret_cast<const char*>(data), size)))
    __builtin_trap();
  if (read) {
    const std::string once = IniDocument::Parse(text).Serialize();
    if (IniDocument::Parse(once).Serialize() != once) __builtin_trap();
  }
  kernel::RegularFileIn in(path);
  if (!in.is_open()) __builtin_trap();
  for (int records = 0; records < 64 && in; ++records) {
    TranSpec t;
    in >> t;
  }
  return 0;
}
