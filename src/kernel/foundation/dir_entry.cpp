#include "kernel/foundation/dir_entry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

using Parts = std::vector<std::string_view>;

// Adds the folders and names of `path` to `parts`: empty and "." parts are
// dropped, ".." drops the last part and stops at the root.
void Push(Parts& parts, std::string_view path) {
  std::size_t i = 0;
  while (i <= path.size()) {
    std::size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    const std::string_view part = path.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
}

void Join(std::string& out, const Parts& parts, std::size_t from) {
  for (std::size_t k = from; k < parts.size(); ++k) {
    if (k > from) out += '/';
    out += parts[k];
  }
}

// The working folder, or false when it cannot be read (it was removed).
bool WorkingFolder(std::string& cwd) {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::current_path(ec);
  if (ec) return false;
  cwd = p.string();
  return true;
}

bool OpensForReading(const char* path) {
  // non-blocking, so that a named pipe without a writer cannot hang us
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  const bool is_file = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
  ::close(fd);
  return is_file;
}

[[noreturn, gnu::cold, gnu::noinline]] void UsageStop(const char* text) {
  AppendWarningFile(text);
  kernel::EndFatalStop(text);
}

}  // namespace

namespace kernel {

std::string AbsolutePathIn(std::string_view cwd, std::string_view path) {
  if (path.empty()) return {};
  Parts parts;
  if (path.front() != '/') Push(parts, cwd);
  Push(parts, path);
  std::string out = "/";
  Join(out, parts, 0);
  return out;
}

std::string RelativePathFrom(std::string_view cwd, std::string_view abs) {
  if (abs.empty()) return {};
  Parts here;
  Parts target;
  Push(here, cwd);
  Push(target, abs);
  // only folders can be common: the last part of the target is the file
  std::size_t common = 0;
  while (common < here.size() && common + 1 < target.size() && here[common] == target[common]) ++common;
  std::string out;
  for (std::size_t up = common; up < here.size(); ++up) out += "../";
  Join(out, target, common);
  return out;
}

}  // namespace kernel

DIR_ENTRY_TG& DIR_ENTRY_TG::operator=(const DIR_ENTRY_TG& other) {
  if (&other == this) return *this;
  path = other.path;
  abs = other.abs;
  rel = other.rel;
  name = other.name;
  dir = "";
  abs_fl = other.abs_fl;
  rel_fl = other.rel_fl;
  return *this;
}

bool DIR_ENTRY_TG::Init(STRING_TG& p) {
  p.Replace('\\', '/');
  if (!OpensForReading(p.c_str())) return false;
  path = p;
  abs = "";
  rel = "";
  dir = "";
  const std::string_view text = p.c_str();
  const std::size_t slash = text.rfind('/');
  name = slash == std::string_view::npos ? p.c_str() : p.c_str() + slash + 1;
  abs_fl = false;
  rel_fl = false;
  return true;
}

void DIR_ENTRY_TG::MakeAbs() {
  std::string cwd;
  if (WorkingFolder(cwd)) {
    abs = kernel::AbsolutePathIn(cwd, path.c_str()).c_str();
  } else {
    // no folder to stand on: the path as given is the best there is
    abs = path;
  }
  abs_fl = true;
}

bool DIR_ENTRY_TG::MakeRel() {
  if (!abs_fl) MakeAbs();
  std::string cwd;
  if (!WorkingFolder(cwd)) return false;
  rel = kernel::RelativePathFrom(cwd, abs.c_str()).c_str();
  rel_fl = true;
  return true;
}

const STRING_TG& DIR_ENTRY_TG::GetDir() {
  dir = "";
  MakeAbs();
  const std::string_view text = abs.c_str();
  const std::size_t slash = text.rfind('/');
  if (slash != std::string_view::npos) dir = std::string(text.substr(0, slash + 1)).c_str();
  return dir;
}

const STRING_TG& DIR_ENTRY_TG::GetAbs() const {
  if (!abs_fl) UsageStop("DIR_ENTRY_TG::GetAbs() mit abs_fl==FALSCH !\n");
  return abs;
}

const STRING_TG& DIR_ENTRY_TG::GetRel() const {
  if (!rel_fl) UsageStop("DIR_ENTRY_TG::GetRel() mit rel_fl==FALSCH !\n");
  return rel;
}
