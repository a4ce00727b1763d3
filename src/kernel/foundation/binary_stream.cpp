/*
 * Sets up the bit packer and carries out the stream transfers that the inline read and write pass
 * on: file transfers, string transfers that do not fit or have a bad size or count, and string
 * transfers on a big-endian host. OpenString or OpenFile picks the mode and clears the old error,
 * then each transfer moves its bytes and puts them in the held byte order. Errors stay set through
 * later successful transfers, so a caller can check once after a series.
 */
#include "kernel/foundation/binary_stream.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "kernel/foundation/messages.h"

namespace {

// Values are held least significant byte first; a big-endian host reverses
// every multi-byte element to get there.
constexpr bool kHostIsBigEndian = std::endian::native == std::endian::big;

// Reverses within each element and keeps the order of the elements: size 2, count 2 turns bytes 1
// 2 3 4 into 2 1 4 3.
void ReverseEachElement(uint8_t* p, int32_t size, int32_t count) {
  for (int32_t k = 0; k < count; ++k, p += size) std::reverse(p, p + size);
}

[[gnu::cold, gnu::noinline]] void ReportStringOverrun() {
  AppendErrorFile("BSTbase: maxbytes exceeded in string_mode !\n");
}

}  // namespace

// ---- BSTbits ----

void BSTbits::Init(int32_t width_, uint8_t* buf_, int32_t size_) {
  width = width_;
  buf = buf_;
  // With size 0 no value of width 1 or more fits, so a null buffer is never touched by Put or Get.
  size = buf_ == nullptr ? 0 : std::max(size_, 0);
  byte = 0;
  bit = 0;
  failed = width_ < 1 || width_ > 32;
}


// ---- BSTbase ----

BSTbase::~BSTbase() = default;

void BSTbase::OpenString(uint8_t* buffer_, int32_t maxbytes_, int32_t /*mode*/) {
  error = 0;
  pos = 0;
  string_mode = true;
  buffer = buffer_;
  maxbytes = buffer_ == nullptr ? 0 : std::max(maxbytes_, 0);
}

bool BSTbase::OpenFile(const std::string& path, int32_t mode) {
  const bool writing = mode == kModeWrite;
  const auto how = std::ios::binary | (writing ? std::ios::out | std::ios::trunc : std::ios::in);
  auto s = std::make_unique<std::fstream>(path, how);
  // Set before the open is checked, so after a failed open later transfers find no stream and set
  // error instead of using the old buffer.
  string_mode = false;
  buffer = nullptr;
  maxbytes = 0;
  pos = 0;
  if (!s->is_open()) {
    stream.reset();
    error = writing ? kErrorWrite : kErrorRead;
    return false;
  }
  stream = std::move(s);
  error = 0;
  return true;
}

// Measures a file by seeking to its end and back, so the read position is unchanged for the next
// read.
int64_t BSTbase::ReadableBytes() const {
  if (string_mode) return StringRoom(0) ? int64_t{maxbytes} - pos : 0;
  if (!stream || !stream->good()) return -1;
  const std::streampos here = stream->tellg();
  if (here < 0) return -1;
  stream->seekg(0, std::ios::end);
  const std::streampos end = stream->tellg();
  stream->seekg(here);
  if (end < 0 || !stream->good()) {
    // A seek does nothing on a stream in a failed state, so the state is cleared before going
    // back.
    stream->clear();
    stream->seekg(here);
    return -1;
  }
  return static_cast<int64_t>(end - here);
}

BSTbase& BSTbase::ReadSlow(void* dst, int32_t size, int32_t count) {
  if (count < 1 || size < 1) FatalStop("BSTbase::read mit\tcnt<1 || sz<1\n");
  // Multiplied in 64 bits, since 65536 elements of 65536 bytes would overflow int32 and could slip
  // past the room check.
  const int64_t n = int64_t{size} * count;
  uint8_t* out = static_cast<uint8_t*>(dst);
  if (string_mode) {
    // All or nothing: with maxbytes 10 and pos 6, two 4-byte elements need 8 bytes where 4 are
    // left, so nothing is copied and pos stays 6.
    if (!StringRoom(n)) [[unlikely]] {
      ReportStringOverrun();
      error = kErrorRead;
      return *this;
    }
    std::memcpy(out, buffer + pos, static_cast<size_t>(n));
    pos += static_cast<int32_t>(n);
    if (kHostIsBigEndian && size > 1) ReverseEachElement(out, size, count);
    return *this;
  }
  if (!stream) {
    error = kErrorRead;
    return *this;
  }
  stream->read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(n));
  if (stream->fail() || stream->bad()) {
    error = kErrorRead;
    return *this;
  }
  // Reverses when exactly one of the two reasons holds: swap on a little-endian host, or no swap
  // on a big-endian one. With both, the two reversals cancel out.
  if (size > 1 && ((swap != 0) != kHostIsBigEndian)) ReverseEachElement(out, size, count);
  return *this;
}

BSTbase& BSTbase::WriteSlow(const void* src, int32_t size, int32_t count) {
  if (count < 1 || size < 1) FatalStop("BSTbase::write mit cnt<1 || sz<1\n");
  const int64_t n = int64_t{size} * count;
  const uint8_t* in = static_cast<const uint8_t*>(src);
  if (string_mode) {
    if (!StringRoom(n)) [[unlikely]] {
      ReportStringOverrun();
      error = kErrorWrite;
      return *this;
    }
    std::memcpy(buffer + pos, in, static_cast<size_t>(n));
    // Reversed in the buffer after the copy, so the caller's data stays as it was; pos moves on
    // only afterwards because it still marks the first element.
    if (kHostIsBigEndian && size > 1) ReverseEachElement(buffer + pos, size, count);
    pos += static_cast<int32_t>(n);
    return *this;
  }
  if (!stream) {
    error = kErrorWrite;
    return *this;
  }
  if (size > 1 && ((swap != 0) != kHostIsBigEndian)) {
    // Byte by byte in reverse, leaving the caller's data as it was.
    for (int32_t k = 0; k < count; ++k, in += size)
      for (int32_t j = size - 1; j >= 0; --j) stream->put(static_cast<char>(in[j]));
  } else {
    stream->write(reinterpret_cast<const char*>(in), static_cast<std::streamsize>(n));
  }
  if (stream->fail() || stream->bad()) error = kErrorWrite;
  return *this;
}
