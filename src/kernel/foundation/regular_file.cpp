/*
 * Opens, reads and creates files by descriptor, checking the kind of file on the descriptor
 * itself. The whole-file reader, the yes-or-no test and the input stream all go through one
 * opening routine, and the whole-file writer builds on the exclusive creation routine. Failure
 * reasons travel through an optional string, and each function closes its descriptor unless it
 * hands it to the caller or to a stream buffer.
 */
#include "kernel/foundation/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ext/stdio_filebuf.h>

namespace kernel {

namespace {

void Say(std::string* why, std::string text) {
  if (why != nullptr) *why = std::move(text);
}

bool WriteAllBytes(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // A write may take only part of the bytes, so each turn resumes at done; an interrupted call
    // is repeated.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

int OpenRegularFile(const std::string& path, std::string* why) {
  // The system call stops at the first NUL, so a name containing one would open a different,
  // shorter path.
  if (path.empty() || path.find('\0') != std::string::npos) {
    Say(why, "no file name");
    return -1;
  }
  // O_NONBLOCK: a FIFO without a writer would block the open itself.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    Say(why, std::strerror(errno));
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    Say(why, "not a regular file");
    return -1;
  }
  // Non-blocking mode was needed only for the open; the other status flags are kept.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

bool IsRegularFile(const std::string& path) {
  const int fd = OpenRegularFile(path);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool ReadRegularFile(const std::string& path, std::size_t max_bytes, std::string* text, std::string* why) {
  text->clear();
  const int fd = OpenRegularFile(path, why);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  // Refuses by size before any byte is read.
  if (ok && static_cast<unsigned long long>(st.st_size) > max_bytes) {
    Say(why, "larger than " + std::to_string(max_bytes) + " bytes");
    ok = false;
  }
  // The size may still change while the file is read: the bound holds for the bytes read, not for the size.
  char buffer[65536];
  while (ok) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      Say(why, std::strerror(errno));
      ok = false;
    } else if (n == 0) {
      // With a limit of 100 and 90 bytes held, a block of 20 is refused whole, while one of 10
      // still fits.
      break;
    } else if (text->size() + static_cast<std::size_t>(n) > max_bytes) {
      Say(why, "larger than " + std::to_string(max_bytes) + " bytes");
      ok = false;
    } else {
      text->append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  if (!ok) text->clear();
  return ok;
}

// The base starts without a buffer because buffer_ is not constructed yet; the later rdbuf call
// also clears the error state this leaves.
RegularFileIn::RegularFileIn(const std::string& path) : std::istream(nullptr) {
  const int fd = OpenRegularFile(path, &why_);
  if (fd >= 0) {
    // The buffer owns the descriptor and closes it.
    buffer_ = std::make_unique<__gnu_cxx::stdio_filebuf<char>>(fd, std::ios::in | std::ios::binary);
    rdbuf(buffer_.get());
  } else {
    setstate(std::ios::failbit);
  }
}

// Members are destroyed before the stream base, so the buffer is detached first.
RegularFileIn::~RegularFileIn() { rdbuf(nullptr); }

void RegularFileIn::close() {
  // A filebuf that is already closed answers null too, so a second close sets failbit.
  if (buffer_ != nullptr && buffer_->close() == nullptr) setstate(std::ios::failbit);
}

int CreateFreshFile(const std::string& path, std::string* why, unsigned mode) {
  if (path.empty() || path.find('\0') != std::string::npos) {
    Say(why, "no file name");
    return -1;
  }
  struct stat st {};
  // A missing name falls through to the creation, and ENOENT from unlink means it has vanished
  // meanwhile.
  if (::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && ::unlink(path.c_str()) != 0 && errno != ENOENT) {
    Say(why, std::strerror(errno));
    return -1;
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                        static_cast<mode_t>(mode));
  if (fd < 0) Say(why, std::strerror(errno));
  return fd;
}

bool WriteFreshFile(const std::string& path, std::string_view bytes, std::string* why) {
  const int fd = CreateFreshFile(path, why);
  if (fd < 0) return false;
  bool ok = WriteAllBytes(fd, bytes);
  if (!ok) Say(why, std::strerror(errno));
  // The close runs even after a failed write, but its error is reported only if no earlier one
  // was.
  if (::close(fd) != 0 && ok) {
    Say(why, std::strerror(errno));
    ok = false;
  }
  if (!ok) ::unlink(path.c_str());
  return ok;
}

}  // namespace kernel
