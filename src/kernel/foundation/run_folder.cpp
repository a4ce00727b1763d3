/*
 * Keeps a per-thread pointer to the folder name in force and builds paths from it; nested scopes
 * must end in reverse order, since each restores the pointer it found.
 */
#include "kernel/foundation/run_folder.h"

namespace kernel {

namespace {

const std::string& CurrentWorkingFolder() {
  static const std::string folder = ".";
  return folder;
}

// Null: the working folder.
thread_local const std::string* current = nullptr;

}  // namespace

const std::string& RunFolder() { return current != nullptr ? *current : CurrentWorkingFolder(); }

std::string PathIn(std::string_view folder, std::string_view name) {
  if (!name.empty() && name.front() == '/') return std::string(name);
  std::string path = folder.empty() ? std::string(".") : std::string(folder);
  // Folders "runs" and "runs/" both turn "a" into "runs/a".
  if (path.back() != '/') path += '/';
  path += name;
  return path;
}

std::string RunPath(std::string_view name) { return PathIn(RunFolder(), name); }

RunFolderScope::RunFolderScope(const std::string& folder) : previous_(current) {
  current = folder.empty() ? nullptr : &folder;
}

RunFolderScope::~RunFolderScope() { current = previous_; }

}  // namespace kernel
