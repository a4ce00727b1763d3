/*
 * Searches for a readable file by the given name, then under sub/ here and up to four levels up,
 * rewriting the caller's string as it goes.
 */
#include "kernel/foundation/find_file.h"

#include <unistd.h>

bool FileReadable(std::string_view path) {
  // An embedded NUL would make access test a shortened path.
  if (path.empty() || path.find('\0') != std::string_view::npos) return false;
  const std::string p(path);
  return ::access(p.c_str(), R_OK) == 0;
}

bool FindFileUp(std::string& name) {
  if (name.empty()) return false;
  if (FileReadable(name)) return true;
  name = "sub/" + name;
  if (FileReadable(name)) return true;
  for (int up = 0; up < 4; ++up) {
    name.insert(0, "../");
    if (FileReadable(name)) return true;
  }
  return false;
}
