// Opening the fixed-name files of a run folder for writing without following
// a symbolic link: a link planted under such a name would send the run's
// reports or structures to a file outside the folder.
#pragma once

#include <sys/types.h>

#include <string>

namespace kernel {

// Opens `path` with `flags` (O_NOFOLLOW, O_NONBLOCK and O_CLOEXEC added) and
// `mode`. A symbolic link under that name is removed and a regular file made
// in its place; `replaced` then tells so. Anything but a regular file is
// refused: -1 with errno set (EINVAL for a FIFO, a device or a folder).
int OpenRunFile(const std::string& path, int flags, mode_t mode, bool* replaced = nullptr);

// The warning for a link replaced by OpenRunFile, naming the file.
std::string LinkReplacedWarning(const std::string& name);

}  // namespace kernel
