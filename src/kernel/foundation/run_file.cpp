#include "kernel/foundation/run_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "kernel/foundation/run_folder.h"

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

bool RunFolderLock::Take(const std::string& folder, std::string& why) {
  Release();
  const std::string path = PathIn(folder, "karven.lock");
  // A run that ends removes the lock file while it holds it: a lock taken on
  // a file that no longer has the name is taken again on the new one.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int fd = OpenRunFile(path, O_RDWR | O_CREAT, 0644);
    // A folder that takes no file from this user (read-only, or gone) takes
    // none from a second run of this user either: the run goes on unlocked,
    // and whatever it has to write there fails on its own.
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS || errno == ENOENT)) return true;
    if (fd < 0) {
      why = "Couldn't lock the run folder\t" + folder + ": " + std::strerror(errno) + " !\n";
      return false;
    }
    int taken;
    do {
      taken = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (taken != 0 && errno == EINTR);
    if (taken != 0) {
      const int error = errno;
      char text[32] = {};
      const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
      ::close(fd);
      if (error != EWOULDBLOCK) {
        why = "Couldn't lock the run folder\t" + folder + ": " + std::strerror(error) + " !\n";
        return false;
      }
      const long pid = n > 0 ? std::strtol(text, nullptr, 10) : 0;
      why = "The run folder\t" + folder + " is in use by the run of process " +
            (pid > 0 ? std::to_string(pid) : std::string("(unknown)")) + " !\n";
      return false;
    }
    struct stat held {};
    struct stat named {};
    if (::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino) {
      const std::string pid = std::to_string(static_cast<long>(::getpid())) + "\n";
      if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
        why = "Couldn't lock the run folder\t" + folder + ": " + std::strerror(errno) + " !\n";
        ::close(fd);
        return false;
      }
      fd_ = fd;
      path_ = path;
      return true;
    }
    ::close(fd);
  }
  why = "Couldn't lock the run folder\t" + folder + " !\n";
  return false;
}

void RunFolderLock::Release() {
  if (fd_ < 0) return;
  ::unlink(path_.c_str());
  ::close(fd_);
  fd_ = -1;
}

}  // namespace kernel
