// DIR_ENTRY_TG: one file path in its forms (as given, absolute, relative to
// the working folder, file name, folder).
//
// Stored paths use '/'; a '\' from a file or user is read as '/', so input
// files written with backslashes keep working. A path is absolute when it
// starts with '/'. There are no drives: a leading "//" (a network path
// elsewhere) is just an absolute path, and a "C:/x" is a relative path whose
// first folder is "C:". So a relative path can always be made, and the
// "other drive" failure of MakeRel does not occur.
//
// The absolute and relative forms are built lexically from the working folder
// at the time of the call: "." is dropped, ".." removes the folder before it
// (never climbing above the root), repeated '/' count as one. Nothing but
// Init touches the file system, and no path length is limited.
#pragma once

#include <string>
#include <string_view>

#include "kernel/foundation/string_tg.h"

class DIR_ENTRY_TG {
 public:
  DIR_ENTRY_TG() = default;
  DIR_ENTRY_TG(const DIR_ENTRY_TG& other) : DIR_ENTRY_TG() { *this = other; }
  // Copies path, abs, rel, name and both flags; `dir` is left empty (it is
  // rebuilt on demand). Assigning a record to itself leaves it unchanged.
  DIR_ENTRY_TG& operator=(const DIR_ENTRY_TG& other);

  // Turns every '\' of `p` into '/' (the caller's string changes), then tests
  // that the file opens for reading. On success the record holds the path and
  // its file name, both flags cleared; otherwise it is left unchanged.
  bool Init(STRING_TG& p);
  // Builds `abs` from the working folder and sets `abs_fl`.
  void MakeAbs();
  // Builds `rel`, the path that leads from the working folder to the file
  // (building `abs` first when it is not built) and sets `rel_fl`. False, with
  // `rel` untouched, only when the working folder cannot be read.
  bool MakeRel();
  // Folder part of a freshly built absolute path, up to and including its last
  // '/' ("/" for a file in the root, empty for an empty path).
  const STRING_TG& GetDir();
  // The built forms. Asking for one that was not built is a usage error: the
  // message goes to the kernel warning file and the program stops (exit 2).
  const STRING_TG& GetAbs() const;
  const STRING_TG& GetRel() const;

  STRING_TG path;  // as passed to Init, '\' read as '/'
  STRING_TG abs;   // valid when abs_fl
  STRING_TG rel;   // valid when rel_fl
  STRING_TG name;  // behind the last '/' of path, or all of it
  STRING_TG dir;   // rebuilt by GetDir
  bool abs_fl = false;
  bool rel_fl = false;
};

namespace kernel {

// `path` made absolute against the absolute folder `cwd` and cleaned up
// lexically as described above. An empty path stays empty.
std::string AbsolutePathIn(std::string_view cwd, std::string_view path);
// The path that leads from the absolute folder `cwd` to the absolute path
// `abs` (both cleaned up as above): "../" per level up, then the rest of abs.
std::string RelativePathFrom(std::string_view cwd, std::string_view abs);

}  // namespace kernel
