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

namespace kernel {

// A run's hold on its folder: an exclusive lock on "karven.lock" there, which
// holds the number of the process that took it. It ends with the object, with
// Release, or with the process, however that ends.
class RunFolderLock {
 public:
  RunFolderLock() = default;
  ~RunFolderLock() { Release(); }
  RunFolderLock(const RunFolderLock&) = delete;
  RunFolderLock& operator=(const RunFolderLock&) = delete;

  // Takes `folder` for this run. False when another run holds it or the lock
  // fails; `why` then says so, naming the holder's process. A folder that
  // refuses this user any new file is used without a lock (true, not held).
  bool Take(const std::string& folder, std::string& why);
  void Release();
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace kernel
