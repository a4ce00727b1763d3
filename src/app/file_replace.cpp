/*
 * Replaces a file by writing a temporary one in the same directory and renaming it over the
 * target. Links are resolved first, so the temporary file lies beside the real file and the rename
 * stays within one directory. Failures before the rename remove the temporary file and leave the
 * target as it was.
 */
#include "app/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string Reason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// The file a path names, through symbolic links; the path itself when it does not exist yet.
std::string Resolved(const std::string& path) {
  char buffer[PATH_MAX];
  if (realpath(path.c_str(), buffer) != nullptr) return buffer;
  return path;
}

}  // namespace

bool ReplaceFile(const std::string& path, std::string_view bytes, std::string* error) {
  const std::string target = Resolved(path);
  struct stat old {};
  const bool replacing = stat(target.c_str(), &old) == 0;
  // O_EXCL on a fresh name: nothing else's file is opened, and a new file gets 0666 less the umask.
  std::string temp;
  int fd = -1;
  for (unsigned attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temp = target + ".tmp" + std::to_string(getpid()) + "." + std::to_string(attempt);
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Only a name already taken is worth another attempt; other errors would repeat.
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    if (error != nullptr) *error = Reason("cannot create a temporary file beside it");
    return false;
  }
  auto fail = [&](const char* what) {
    // The reason is read first, since close and unlink may overwrite errno.
    if (error != nullptr) *error = Reason(what);
    close(fd);
    unlink(temp.c_str());
    return false;
  };
  // The mask drops the file type: 0100644 becomes 0644.
  if (replacing && fchmod(fd, old.st_mode & 07777) != 0) return fail("cannot set the permissions");
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t w = write(fd, bytes.data() + done, bytes.size() - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      return fail("cannot write");
    }
    // A write may be partial: after 4 of 10 bytes, the next starts at offset 4 with 6 left.
    done += static_cast<std::size_t>(w);
  }
  if (fsync(fd) != 0) return fail("cannot write");
  // fail() would close the descriptor a second time.
  if (close(fd) != 0) {
    if (error != nullptr) *error = Reason("cannot write");
    unlink(temp.c_str());
    return false;
  }
  if (rename(temp.c_str(), target.c_str()) != 0) {
    if (error != nullptr) *error = Reason("cannot replace the file");
    unlink(temp.c_str());
    return false;
  }
  return true;
}
