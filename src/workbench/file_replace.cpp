/*
 * Bytes are gathered in a newly created file beside the target, flushed to disk, and then put over
 * the target with one rename, so the path leads to either the old content or the complete new one.
 * Begin, Append and Commit must run in that order. They share the open descriptor: while it is not
 * negative a temporary file exists, and Fail or the destructor then closes and removes it.
 * ReplaceFile runs the whole sequence for bytes already in memory.
 */
#include "workbench/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/foundation/temp_cleanup.h"

namespace {

std::string Reason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

FileReplacement::~FileReplacement() {
  if (fd_ < 0) return;
  close(fd_);
  unlink(temp_.c_str());
  kernel::ForgetTemporary(remembered_);
}

bool FileReplacement::Fail(const char* what, std::string* error) {
  // The reason is built before the cleanup, because close and unlink may overwrite errno.
  if (error != nullptr) *error = Reason(what);
  if (fd_ >= 0) {
    close(fd_);
    unlink(temp_.c_str());
    fd_ = -1;
    kernel::ForgetTemporary(remembered_);
    remembered_ = -1;
  }
  return false;
}

bool FileReplacement::Begin(const std::string& path, std::string* error) {
  // The path itself, never the file a link there points to: rename replaces the link.
  target_ = path;
  struct stat here {};
  replaces_link_ = lstat(target_.c_str(), &here) == 0 && S_ISLNK(here.st_mode);
  struct stat old {};
  // Unlike lstat, stat follows a link, so a replaced link hands on the permissions of the regular
  // file it led to.
  const bool replacing = stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  // O_EXCL on a fresh name: nothing else's file is opened, and a new file gets 0666 less the umask.
  for (unsigned attempt = 0; fd_ < 0 && attempt < 100; ++attempt) {
    // For target a.txt and process 812 the names tried are a.txt.tmp812.0, a.txt.tmp812.1 and so
    // on.
    temp_ = target_ + ".tmp" + std::to_string(getpid()) + "." + std::to_string(attempt);
    fd_ = open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    // Only a name already taken is worth another number; other errors would come back with each
    // name.
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) return Fail("cannot create a temporary file beside it", error);
  remembered_ = kernel::RememberTemporary(temp_);
  if (replacing && fchmod(fd_, old.st_mode & 07777) != 0) return Fail("cannot set the permissions", error);
  return true;
}

bool FileReplacement::Append(std::string_view bytes, std::string* error) {
  if (fd_ < 0) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t w = write(fd_, bytes.data() + done, bytes.size() - done);
    if (w < 0) {
      // An interrupted write took nothing, so the same range is tried again. A short write only
      // advances the offset.
      if (errno == EINTR) continue;
      return Fail("cannot write", error);
    }
    done += static_cast<std::size_t>(w);
  }
  return true;
}

bool FileReplacement::Commit(std::string* error) {
  if (fd_ < 0) return false;
  if (fsync(fd_) != 0) return Fail("cannot write", error);
  const int fd = fd_;
  // The member is given up before close, so the destructor cannot close the same number twice.
  // Fail would then skip its cleanup, which is why the errors below are handled in place.
  fd_ = -1;
  bool ok = true;
  if (close(fd) != 0) {
    if (error != nullptr) *error = Reason("cannot write");
    ok = false;
  } else if (rename(temp_.c_str(), target_.c_str()) != 0) {
    if (error != nullptr) *error = Reason("cannot replace the file");
    ok = false;
  }
  if (!ok) unlink(temp_.c_str());
  kernel::ForgetTemporary(remembered_);
  remembered_ = -1;
  return ok;
}

std::string LinkReplacedNotice(const std::string& path) {
  return path + " was a symbolic link: the file has been saved in its place, and the file it pointed to is unchanged.";
}

bool ReplaceFile(const std::string& path, std::string_view bytes, std::string* error, std::string* notice) {
  FileReplacement file;
  const bool ok = file.Begin(path, error) && file.Append(bytes, error) && file.Commit(error);
  if (notice != nullptr) *notice = ok && file.ReplacesLink() ? LinkReplacedNotice(path) : std::string();
  return ok;
}
