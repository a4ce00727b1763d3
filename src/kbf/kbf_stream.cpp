/*
 * Reads and writes numbers and raw bytes at one position in a file or a caller's buffer. The first
 * failed transfer or seek sets the state, after which reads, writes and seeks are refused, so a
 * caller can run several calls and test once at the end. Files go through pread and pwrite with
 * pos_ as the offset, so the descriptor's own position plays no part. The type list routines build
 * on the byte calls, and reader and writer must keep to the same layout and padding.
 */
#include "kbf/kbf_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "kbf/kbf_limits.h"
#include "kbf/kbf_type_list.h"

namespace {

constexpr int kModeReadWrite = 2;
constexpr int kModeCreate = 4;

// Subtracting pos from size instead of adding n to pos avoids overflow, and pos <= size is tested
// first so the difference is not negative. Size 10 and pos 8 leave room for 2 bytes, so n = 3
// fails.
bool PositionFits(int64_t pos, size_t n, int64_t size) {
  return pos >= 0 && pos <= size && n <= static_cast<uint64_t>(size - pos);
}

}  // namespace

KbfStream::KbfStream(const std::string& path, int mode) : is_file_(true) {
  int flags = O_RDONLY;
  if (mode & kModeCreate) {
    // A new file: whatever stands at the name (an older store, or a link planted there) is removed, and the
    // file is made with O_EXCL and O_NOFOLLOW, so nothing is ever written through a link.
    struct stat old {};
    // lstat looks at the name itself without following a link, so a link is removed rather than
    // its target.
    if (::lstat(path.c_str(), &old) == 0) {
      if (S_ISDIR(old.st_mode)) {
        errno = EISDIR;
        state_ = kOpenFailed;
        return;
      }
      ::unlink(path.c_str());
    }
    flags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
  } else if (mode & kModeReadWrite) {
    flags = O_RDWR;
  }
  // O_NONBLOCK: a FIFO at the name would block the open; anything but a regular file is refused below.
  fd_ = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
  if (fd_ < 0) {
    state_ = kOpenFailed;
    return;
  }
  can_write_ = (flags & O_RDWR) != 0;
  struct stat st {};
  const int fl = ::fcntl(fd_, F_GETFL);
  if (fl >= 0) ::fcntl(fd_, F_SETFL, fl & ~O_NONBLOCK);
  // Checks the open descriptor rather than the path, so the answer holds for the very file that
  // will be read or written.
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    close();
    state_ = kOpenFailed;
    return;
  }
  size_ = st.st_size;
  if (mode & kModeCreate) {
    uint8_t header[12];
    kbf_detail::PutInt32BE(header, kCheckNumber);
    kbf_detail::PutInt32BE(header + 4, 0);
    kbf_detail::PutInt32BE(header + 8, 0);
    if (!writeBytes(header, sizeof header)) {
      close();
      ::unlink(path.c_str());
      state_ = kOpenFailed;
      return;
    }
    // Writing the header moved the position to 12; a created file starts at 0 like an opened one,
    // while size_ stays at 12.
    pos_ = 0;
  }
}

KbfStream::KbfStream(uint8_t* buffer, size_t size, int mode)
    : can_write_((mode & kModeReadWrite) != 0), buffer_(buffer), size_(static_cast<int64_t>(size)) {
  if (buffer == nullptr || size < 3) state_ = kOpenFailed;
}

KbfStream::KbfStream(const uint8_t* buffer, size_t size)
    : cbuffer_(buffer), size_(static_cast<int64_t>(size)) {
  if (buffer == nullptr || size < 3) state_ = kOpenFailed;
}

KbfStream::~KbfStream() { close(); }

// Setting fd_ to -1 makes a second call, such as the destructor's, do nothing. A caller's buffer
// is not owned and is left alone.
void KbfStream::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void KbfStream::seek(int64_t offset, Origin origin) {
  if (state_ != kGood) return;
  int64_t base = 0;
  if (origin == kCurrent) base = pos_;
  if (origin == kEnd) base = size_;
  const int64_t target = base + offset;
  // A file may be positioned behind its end (for writing), a buffer may not.
  if (target < 0 || (!is_file_ && target > size_)) {
    state_ = kSeekFailed;
    return;
  }
  pos_ = target;
}

bool KbfStream::readFile(uint8_t* to, size_t n) {
  if (fd_ < 0 || !PositionFits(pos_, n, size_)) {
    state_ = kReadFailed;
    return false;
  }
  size_t done = 0;
  while (done < n) {
    // pread may deliver fewer bytes than asked, so the loop goes on from where it stopped. A
    // result of 0 means the file ended before size_ and counts as a failure.
    const ssize_t got = ::pread(fd_, to + done, n - done, static_cast<off_t>(pos_ + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      state_ = kReadFailed;
      return false;
    }
    done += static_cast<size_t>(got);
  }
  pos_ += static_cast<int64_t>(n);
  return true;
}

// A failure leaves pos_ and size_ as they were, though part of the bytes may already be in the
// file.
bool KbfStream::writeFile(const uint8_t* from, size_t n) {
  if (fd_ < 0) {
    state_ = kWriteFailed;
    return false;
  }
  size_t done = 0;
  while (done < n) {
    const ssize_t put = ::pwrite(fd_, from + done, n - done, static_cast<off_t>(pos_ + done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      state_ = kWriteFailed;
      return false;
    }
    done += static_cast<size_t>(put);
  }
  pos_ += static_cast<int64_t>(n);
  if (pos_ > size_) size_ = pos_;
  return true;
}

bool KbfStream::writeBytes(const uint8_t* from, size_t n) {
  if (state_ != kGood || !can_write_) return false;
  if (is_file_) return writeFile(from, n);
  if (!PositionFits(pos_, n, size_)) {
    state_ = kBufferFull;
    return false;
  }
  std::memcpy(buffer_ + pos_, from, n);
  pos_ += static_cast<int64_t>(n);
  return true;
}

bool KbfStream::writeZeros(size_t n) {
  static constexpr uint8_t kZeros[64] = {};
  while (n > 0) {
    const size_t chunk = n < sizeof kZeros ? n : sizeof kZeros;
    if (!writeBytes(kZeros, chunk)) return false;
    n -= chunk;
  }
  return true;
}

void KbfStream::read(void* destination, int width, int count) {
  if (width != 1 && width != 2 && width != 4 && width != 8) return;
  if (count <= 0 || state_ != kGood || !can_read_) return;
  auto* out = static_cast<uint8_t*>(destination);
  for (int e = 0; e < count; ++e) {
    uint8_t bytes[8];
    if (!readBytes(bytes, static_cast<size_t>(width))) return;
    uint64_t v = 0;
    // Most significant byte first: the bytes 0x03 0x1D give 3 * 256 + 29 = 797.
    for (int b = 0; b < width; ++b) v = (v << 8) | bytes[b];
    // Store the value in the machine's own layout of that width.
    uint8_t* slot = out + static_cast<size_t>(e) * static_cast<size_t>(width);
    switch (width) {
      case 1: *slot = static_cast<uint8_t>(v); break;
      case 2: { const uint16_t x = static_cast<uint16_t>(v); std::memcpy(slot, &x, 2); break; }
      case 4: { const uint32_t x = static_cast<uint32_t>(v); std::memcpy(slot, &x, 4); break; }
      default: std::memcpy(slot, &v, 8); break;
    }
  }
}

void KbfStream::write(const void* source, int width, int count) {
  if (width != 1 && width != 2 && width != 4 && width != 8) return;
  if (count <= 0 || state_ != kGood || !can_write_) return;
  const size_t total = static_cast<size_t>(width) * static_cast<size_t>(count);
  // Testing the total up front keeps a buffer write all or nothing; a file write goes element by
  // element and may stop partway.
  if (!is_file_ && !PositionFits(pos_, total, size_)) {
    state_ = kBufferFull;
    return;
  }
  const auto* in = static_cast<const uint8_t*>(source);
  for (int e = 0; e < count; ++e) {
    const uint8_t* slot = in + static_cast<size_t>(e) * static_cast<size_t>(width);
    uint64_t v = 0;
    switch (width) {
      case 1: v = *slot; break;
      case 2: { uint16_t x; std::memcpy(&x, slot, 2); v = x; break; }
      case 4: { uint32_t x; std::memcpy(&x, slot, 4); v = x; break; }
      default: std::memcpy(&v, slot, 8); break;
    }
    uint8_t bytes[8];
    for (int b = width - 1; b >= 0; --b) {
      bytes[b] = static_cast<uint8_t>(v);
      v >>= 8;
    }
    if (!writeBytes(bytes, static_cast<size_t>(width))) return;
  }
}

bool KbfStream::readTypeList(KbfTypeList& list, int entries) {
  list.setCount(0);
  if (entries < 0 || entries > list.capacity()) return false;
  int64_t s = 0;
  for (int i = 0; i < entries; ++i) {
    char stored[16] = {};
    int len = 0;
    for (;;) {
      uint8_t c;
      if (!readByte(c)) return false;
      if (c == 0) break;
      if (len == KbfTypeList::kMaxStoredName) return false;
      stored[len++] = static_cast<char>(c);
    }
    KbfTypeEntry& e = list[i];
    if (check_ == kOldCheckNumber) {
      uint8_t c;
      if (!readByte(c)) return false;
      e.count = c;
    } else {
      if (!readInt32(e.count)) return false;
      if (e.count < 0) return false;
    }
    if (!readByte(e.valence) || !readByte(e.index) || !readByte(e.bracket)) return false;
    // The bracket flag is stored after the name, so the limit for bracket names can only be
    // applied here.
    if (e.bracket != 0 && len > KbfTypeList::kMaxStoredBracketName) return false;
    KbfTypeList::MemoryName(stored, e.bracket != 0, e.name);
    s += len + 5;
  }
  // Between 1 and 4 bytes, not 0 to 3: a sum of 7 gives 1 and a sum of 8 gives 4. writeTypeList
  // forms the same sum, so both must change together.
  const int64_t padding = 4 - s % 4;
  uint8_t skip[4];
  if (!readBytes(skip, static_cast<size_t>(padding))) return false;
  // locateSpecial walks the entries in use, so the count has to be set first.
  list.setCount(entries);
  list.locateSpecial();
  // Totals beyond the limits return false with the count already set, so the caller has to empty
  // the list.
  return list.heavyCount() <= kbf_detail::kMaxRecordAtoms && list.countH() + list.countFV() <= 65535;
}

// Stops at the first name too long for its field or the first failed write; the entries before it
// are then already in the stream.
bool KbfStream::writeTypeList(const KbfTypeList& list) {
  int64_t s = 0;
  for (int i = 0; i < list.count(); ++i) {
    const KbfTypeEntry& e = list[i];
    char stored[16];
    const int len = KbfTypeList::StoredName(e.name, e.bracket != 0, stored);
    if (len < 0) return false;
    if (!writeBytes(reinterpret_cast<const uint8_t*>(stored), static_cast<size_t>(len) + 1)) {
      return false;
    }
    if (check_ == kOldCheckNumber) {
      if (!writeByte(static_cast<uint8_t>(e.count))) return false;
    } else if (!writeInt32(e.count)) {
      return false;
    }
    const uint8_t tail[3] = {e.valence, e.index, static_cast<uint8_t>(e.bracket != 0 ? 1 : 0)};
    if (!writeBytes(tail, 3)) return false;
    s += len + 5;
  }
  return writeZeros(static_cast<size_t>(4 - s % 4));
}
