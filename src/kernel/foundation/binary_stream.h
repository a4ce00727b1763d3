// Binary stream of the kernel and its bit packer.
//
// BSTbase moves raw values of any element size to a file stream it owns (file
// mode) or to a byte buffer the caller owns (string mode). Multi-byte values
// are held least significant byte first; in file mode `swap` reverses the
// bytes of each element. Failures set `error` (4 reading, 5 writing) and never
// end the program; only a count or size below 1 (a caller's bug) does.
//
// BSTbits packs unsigned values of one bit width into bytes without gaps:
// bit b of value i is list bit i*width+b, stored at weight 2^(p%8) of byte p/8.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

class BSTbits {
 public:
  // Starts a list of `width`-bit values (1..32) over `size` bytes at `buf`.
  // A width out of range or a missing buffer makes every Put and Get fail.
  void Init(int32_t width, uint8_t* buf, int32_t size);

  // Appends the low `width` bits of value; clears every byte it enters, so the
  // buffer needs no clearing. A value that would not fit is not stored and
  // sets Failed().
  BSTbits& Put(int32_t value);
  // Takes the next `width` bits as an unsigned value (no sign extension);
  // past the buffer it returns 0 and sets Failed().
  int32_t Get();

  bool Failed() const { return failed; }
  // Bytes the list occupies so far: ceil(bits put / 8).
  int32_t BytesUsed() const { return bit == 0 ? 0 : byte + 1; }

 private:
  // Whether `width` more bits fit behind the current position.
  bool Fits() const {
    if (failed) return false;
    const int64_t used = bit == 0 ? 0 : int64_t{byte} * 8 + bit;
    return used + width <= int64_t{size} * 8;
  }

  uint8_t* buf = nullptr;
  int32_t byte = 0;
  int32_t bit = 0;  // bits of buf[byte] in use; 0 only before the first bit
  int32_t width = 0;
  int32_t size = 0;
  bool failed = true;  // until Init
};

// Both work on whole bytes: the list bits from the current position up to
// the value's last bit span at most five bytes. Bits of the current byte above
// the position are always 0 (a byte is cleared when the list enters it), so a
// value is or-ed in below them and the bytes it enters are assigned.
inline BSTbits& BSTbits::Put(int32_t value) {
  if (!Fits()) {
    failed = true;
    return *this;
  }
  const int64_t used = bit == 0 ? 0 : int64_t{byte} * 8 + bit;
  const int64_t first = used / 8;
  const int off = static_cast<int>(used % 8);
  const uint64_t low = width == 32 ? uint64_t{static_cast<uint32_t>(value)}
                                   : uint64_t{static_cast<uint32_t>(value)} & ((uint64_t{1} << width) - 1);
  const uint64_t chunk = low << off;
  uint8_t* p = buf + first;
  p[0] = static_cast<uint8_t>((p[0] & ((1u << off) - 1u)) | static_cast<uint8_t>(chunk));
  const int total = off + width;
  for (int k = 1; 8 * k < total; ++k) p[k] = static_cast<uint8_t>(chunk >> (8 * k));
  const int64_t now = used + width;
  byte = static_cast<int32_t>((now - 1) / 8);
  bit = static_cast<int32_t>(now - int64_t{byte} * 8);
  return *this;
}

inline int32_t BSTbits::Get() {
  if (!Fits()) {
    failed = true;
    return 0;
  }
  const int64_t used = bit == 0 ? 0 : int64_t{byte} * 8 + bit;
  const int off = static_cast<int>(used % 8);
  const uint8_t* p = buf + used / 8;
  const int total = off + width;
  uint64_t chunk = p[0];
  for (int k = 1; 8 * k < total; ++k) chunk |= uint64_t{p[k]} << (8 * k);
  const uint64_t mask = width == 32 ? 0xFFFFFFFFull : (uint64_t{1} << width) - 1;
  const int64_t now = used + width;
  byte = static_cast<int32_t>((now - 1) / 8);
  bit = static_cast<int32_t>(now - int64_t{byte} * 8);
  return static_cast<int32_t>(static_cast<uint32_t>((chunk >> off) & mask));
}

class BSTbase {
 public:
  static constexpr int32_t kBitBufBytes = 10000;
  static constexpr int32_t kModeRead = 1;
  static constexpr int32_t kModeWrite = 2;
  static constexpr int32_t kErrorRead = 4;
  static constexpr int32_t kErrorWrite = 5;

  BSTbase() = default;
  BSTbase(const BSTbase&) = delete;
  BSTbase& operator=(const BSTbase&) = delete;
  ~BSTbase();

  // String mode over the caller's buffer of `maxbytes` bytes; error and pos
  // start at 0. `mode` (kModeRead/kModeWrite) is informational only.
  void OpenString(uint8_t* buffer, int32_t maxbytes, int32_t mode);
  // File mode: kModeRead opens an existing file, kModeWrite creates or
  // truncates one. On failure: false, no stream, error 4 or 5.
  bool OpenFile(const std::string& path, int32_t mode);

  // `count` elements of `size` bytes each. Past the end of the string buffer
  // or on a failing file, nothing more is transferred and error is set.
  // A record is written field by field: a transfer that fits the string
  // buffer of a little-endian host is done inline, all else out of line.
  BSTbase& read(void* dst, int32_t size, int32_t count) {
    if (std::endian::native == std::endian::little && string_mode && size >= 1 && count >= 1 &&
        StringRoom(int64_t{size} * count)) [[likely]] {
      const int32_t n = size * count;  // within the buffer, so within int32
      std::memcpy(dst, buffer + pos, static_cast<size_t>(n));
      pos += n;
      return *this;
    }
    return ReadSlow(dst, size, count);
  }
  BSTbase& write(const void* src, int32_t size, int32_t count) {
    if (std::endian::native == std::endian::little && string_mode && size >= 1 && count >= 1 &&
        StringRoom(int64_t{size} * count)) [[likely]] {
      const int32_t n = size * count;  // within the buffer, so within int32
      std::memcpy(buffer + pos, src, static_cast<size_t>(n));
      pos += n;
      return *this;
    }
    return WriteSlow(src, size, count);
  }

  bool StringMode() const { return string_mode; }
  // Bytes a read can still take: to the end of the string buffer, or from the
  // read position to the end of the file; -1 when that cannot be told.
  int64_t ReadableBytes() const;
  int32_t MaxBytes() const { return maxbytes; }

  int32_t swap = 0;   // nonzero: file mode reverses the bytes of every element
  int32_t error = 0;  // 0, kErrorRead or kErrorWrite; only OpenString/OpenFile clear it
  int32_t pos = 0;    // string mode: index of the next byte of the buffer
  BSTbits bits;
  // Work area of the packed lists; left uninitialised because Put clears
  // every byte it enters.
  uint8_t bitbuf[kBitBufBytes];

 private:
  // Whether n more bytes fit the string buffer at pos.
  bool StringRoom(int64_t n) const { return pos >= 0 && pos <= maxbytes && n <= maxbytes - pos; }
  BSTbase& ReadSlow(void* dst, int32_t size, int32_t count);
  BSTbase& WriteSlow(const void* src, int32_t size, int32_t count);

  std::unique_ptr<std::fstream> stream;
  bool string_mode = false;
  uint8_t* buffer = nullptr;
  int32_t maxbytes = 0;
};
