#include "kernel/foundation/run_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kernel {

namespace {

int OpenRegularOnly(const std::string& path, int flags, mode_t mode) {
  const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

}  // namespace

int OpenRunFile(const std::string& path, int flags, mode_t mode, bool* replaced) {
  if (replaced != nullptr) *replaced = false;
  int fd = OpenRegularOnly(path, flags, mode);
  if (fd >= 0 || errno != ELOOP || (flags & O_CREAT) == 0) return fd;
  // O_NOFOLLOW fails with ELOOP on a link: drop the link (never its target)
  // and make the file anew, exclusively, so no new link is followed either.
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
    errno = ELOOP;
    return -1;
  }
  if (::unlink(path.c_str()) != 0) return -1;
  fd = OpenRegularOnly(path, flags | O_EXCL, mode);
  if (fd >= 0 && replaced != nullptr) *replaced = true;
  return fd;
}

std::string LinkReplacedWarning(const std::string& name) {
  return "The symbolic link\t" + name + " in the run folder was replaced by a regular file !\n";
}

}  // namespace kernel
