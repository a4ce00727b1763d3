#include "kernel/generator/sd_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "kernel/foundation/messages.h"
#include "kernel/foundation/run_file.h"
#include "kernel/foundation/run_folder.h"
#include "kernel/foundation/string_tg.h"
#include "kernel/files/molfile.h"

namespace {

// Names in the run folder.
constexpr const char* kOutFile = "karven.out";
constexpr const char* kWriterFlag = ".karvenw";
constexpr const char* kReaderFlag = ".karvenr";
// Said when the run cannot raise its flag or append; and when it cannot lower it again.
constexpr const char* kCannotWrite =
    "\nPlease\tmake sure that you have\twriting\t\npermission in\tthe working directory !\n";
constexpr const char* kCannotLower = "Please make sure\tthat you have writing \npermission in the working directory !\n";
constexpr std::size_t kBlockStart = 1000000;
constexpr std::size_t kBlockStep = 500000;

// The reason given for a path that is no regular file.
constexpr int kNotRegular = EINVAL;

// Opens `path` without blocking on a FIFO and without following a symbolic
// link; anything but a regular file is refused (-1, errno set).
int OpenRegular(const char* path, int flags, mode_t mode = 0) {
  const int fd = ::open(path, flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = kNotRegular;
    return -1;
  }
  return fd;
}

bool WriteAllText(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

}  // namespace

int32_t ReadFlagFile(const char* path) {
  const int fd = OpenRegular(path, O_RDONLY);
  if (fd < 0) return 0;
  char buf[64];
  ssize_t n;
  do {
    n = ::read(fd, buf, sizeof buf - 1);
  } while (n < 0 && errno == EINTR);
  ::close(fd);
  if (n <= 0) return 0;
  buf[n] = '\0';
  // The first decimal number, after optional blanks; anything else counts as 0.
  const char* p = buf;
  while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = (*p++ == '-');
  if (*p < '0' || *p > '9') return 0;
  int64_t v = 0;
  while (*p >= '0' && *p <= '9' && v < INT32_MAX) v = v * 10 + (*p++ - '0');
  if (v > INT32_MAX) v = INT32_MAX;
  return static_cast<int32_t>(negative ? -v : v);
}

bool WriteFlagFile(const char* path, const char* text) {
  // The new value goes to a file of its own that then takes the flag's name:
  // a reader polling the flag finds the old value or the new one, never an
  // emptied file; a link or FIFO under the name is replaced, never written
  // through.
  struct stat st;
  const bool link = ::lstat(path, &st) == 0 && S_ISLNK(st.st_mode);
  std::string temp = std::string(path) + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = WriteAllText(fd, text, std::strlen(text)) && ::fchmod(fd, 0644) == 0;
  const int error = errno;
  if (::close(fd) == 0 && written && ::rename(temp.c_str(), path) == 0) {
    if (link) {
      const char* slash = std::strrchr(path, '/');
      AppendWarningFile(kernel::LinkReplacedWarning(slash != nullptr ? slash + 1 : path).c_str());
    }
    return true;
  }
  const int reason = written ? errno : error;
  ::unlink(temp.c_str());
  errno = reason;
  return false;
}

void SD_OUTPUT::Reset(int32_t records) {
  ok = true;
  buffer.ReAlloc(KPOS, records);
  if (!buffer.ok) ok = false;
  buffer.x1_used = 0;
  flushes = 0;
  written = 0;
  skipped = 0;
  reader_held = 0;
}

int32_t SD_OUTPUT::Append(const MOLECULE& mol, bool coordinates) {
  const int32_t n = buffer.x1_used;
  if (n + 1 > buffer.x1_dim) {
    // Only a reader that kept the file past the wait bound lets the buffer
    // outgrow its first size; grow in large steps then.
    buffer.ReAlloc(KPOS, buffer.x1_dim < 100 ? 1000 : 2 * buffer.x1_dim);
    if (!buffer.ok) {
      ok = false;
      return n;
    }
  }
  MOLECULE& slot = buffer(KPOS, n + 1);
  slot = mol;
  if (!slot.ok) {
    ok = false;
    return n;
  }
  if (coordinates) slot.Calc2DCoordinates();
  buffer.x1_used = n + 1;
  return n;
}

bool SD_OUTPUT::WaitForReader(double wait_s) {
  using Clock = std::chrono::steady_clock;
  const auto limit = Clock::now() + std::chrono::duration<double>(wait_s);
  const std::string reader_flag = kernel::RunPath(kReaderFlag);
  while (ReadFlagFile(reader_flag.c_str()) != 0) {
    reader_held.fetch_add(1);
    reader_held.notify_all();
    if (Clock::now() >= limit) return false;
    std::this_thread::sleep_for(std::chrono::duration<double>(reader_poll_s));
  }
  return true;
}

void SD_OUTPUT::RenderBlock() {
  block_.clear();
  if (block_.capacity() < kBlockStart) block_.reserve(kBlockStart);
  STRING_TG text;
  for (int32_t r = 1; r <= buffer.x1_used; ++r) {
    if (!WriteMolfile(buffer(KPOS, r), nullptr, text, false)) {
      ++skipped;
      char msg[160];
      std::snprintf(msg, sizeof msg,
                    "Structure\t%d of the output buffer cannot be written as an SD record; skipped !\n",
                    static_cast<int>(r));
      AppendWarningFile(msg);
      continue;
    }
    const std::size_t len = static_cast<std::size_t>(text.Length());
    if (block_.size() + len > block_.capacity()) {
      std::size_t room = block_.capacity();
      while (block_.size() + len > room) room += kBlockStep;
      block_.reserve(room);
    }
    block_.append(text.Text(), len);
    ++written;
  }
}

bool SD_OUTPUT::Fail(const char* message) {
  AppendErrorFile(message);
  ok = false;
  return false;
}

bool SD_OUTPUT::FailWith(const char* what, int error) {
  // Permission problems keep the long-standing advice; anything else (a full
  // disk, a file-size limit, an I/O error) is named as the system names it.
  if (error == EACCES || error == EPERM || error == EROFS) return Fail(kCannotWrite);
  char message[300];
  std::snprintf(message, sizeof message, "Couldn't write\t%s: %s !\n", what,
                error == kNotRegular ? "no regular file" : std::strerror(error));
  return Fail(message);
}

bool SD_OUTPUT::Flush() { return Flush(reader_wait_s); }

bool SD_OUTPUT::Flush(double wait_s) {
  if (buffer.x1_used == 0) return true;
  if (!WaitForReader(wait_s)) return true;  // the reader still holds the file: try again at the next flush
  const std::string writer_flag = kernel::RunPath(kWriterFlag);
  const std::string out_file = kernel::RunPath(kOutFile);
  if (!WriteFlagFile(writer_flag.c_str(), "1\n")) return FailWith(kWriterFlag, errno);

  const int64_t written_before = written;
  const int32_t skipped_before = skipped;
  RenderBlock();
  int error = 0;
  bool replaced = false;
  const int fd = kernel::OpenRunFile(out_file, O_WRONLY | O_CREAT | O_APPEND, 0644, &replaced);
  if (replaced) AppendWarningFile(kernel::LinkReplacedWarning(kOutFile).c_str());
  struct stat st;
  off_t size_before = -1;
  if (fd < 0) {
    error = errno;
  } else if (::fstat(fd, &st) != 0) {
    error = errno;
  } else {
    size_before = st.st_size;
    if (!WriteAllText(fd, block_.data(), block_.size())) error = errno;
  }
  if (fd >= 0) {
    // A write cut short leaves part of a record: the file goes back to its
    // last whole record, so a reader never meets a broken one.
    if (error != 0 && size_before >= 0) (void)::ftruncate(fd, size_before);
    if (::close(fd) != 0 && error == 0) {
      error = errno;  // a failed close may hide a failed write
      if (size_before >= 0) (void)::truncate(out_file.c_str(), size_before);
    }
  }
  if (error != 0) {
    written = written_before;
    skipped = skipped_before;
    WriteFlagFile(writer_flag.c_str(), "0\n");  // never leave the reader locked out
    return FailWith(kOutFile, error);
  }
  // Release the block's storage when it grew beyond its first size.
  if (block_.capacity() > kBlockStart) std::string().swap(block_);
  buffer.x1_used = 0;
  ++flushes;
  if (!WriteFlagFile(writer_flag.c_str(), "0\n")) return Fail(kCannotLower);
  return true;
}
