// Byte stream over a KBF file or a memory buffer. Every number of more than
// one byte is stored most significant byte first, whatever the machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>


#include "kbf/big_endian.h"

class KbfTypeList;

class KbfStream {
 public:
  enum State : int {
    kGood = 0,
    kAllocFailed = 1,
    kOpenFailed = 2,
    kSeekFailed = 3,
    kReadFailed = 4,
    kWriteFailed = 5,
    kBufferFull = 6,
  };
  enum Origin : int { kStart = 0, kCurrent = 1, kEnd = 2 };
  static constexpr int32_t kCheckNumber = 797;
  static constexpr int32_t kOldCheckNumber = 777;

  // A file, opened in binary form: mode bit 4 creates (or truncates) it for
  // reading and writing and writes the header 797, 0, 0 (when that fails the
  // file is deleted again and the state is 2); bit 2 opens an existing file
  // for reading and writing; otherwise an existing file for reading.
  KbfStream(const std::string& path, int mode);
  // A caller's buffer; writable when mode has bit 2. State 2 below 3 bytes.
  KbfStream(uint8_t* buffer, size_t size, int mode);
  KbfStream(const uint8_t* buffer, size_t size);
  ~KbfStream();
  KbfStream(const KbfStream&) = delete;
  KbfStream& operator=(const KbfStream&) = delete;

  void close();
  int state() const { return state_; }
  bool good() const { return state_ == kGood; }
  int32_t checkNumber() const { return check_; }
  void setCheckNumber(int32_t check) { check_ = check; }
  // Bytes in the file or the buffer.
  int64_t size() const { return size_; }
  int64_t tell() const { return pos_; }

  // Sets the position for reading and writing; outside a memory buffer (or
  // before the start of a file) the state becomes 3.
  void seek(int64_t offset, Origin origin = kStart);

  // count elements of width bytes (1, 2, 4 or 8), each in big-endian order
  // in the stream. Nothing happens when the state is not good, the access is
  // missing, or width or count is not positive. A short read sets 4, a failed
  // file write 5, a write past a memory buffer 6 (and writes nothing).
  void read(void* destination, int width, int count);
  void write(const void* source, int width, int count);

  bool readBytes(uint8_t* to, size_t n) {
    if (state_ != kGood || !can_read_) return false;
    if (is_file_) return readFile(to, n);
    if (n > static_cast<uint64_t>(size_ - pos_)) {
      state_ = kReadFailed;
      return false;
    }
    const uint8_t* from = (buffer_ != nullptr ? buffer_ : cbuffer_) + pos_;
    for (size_t k = 0; k < n; ++k) to[k] = from[k];
    pos_ += static_cast<int64_t>(n);
    return true;
  }
  bool writeBytes(const uint8_t* from, size_t n);
  bool writeZeros(size_t n);
  bool readByte(uint8_t& v) { return readBytes(&v, 1); }
  bool writeByte(uint8_t v) { return writeBytes(&v, 1); }
  bool readInt32(int32_t& v) {
    uint8_t b[4];
    if (!readBytes(b, 4)) return false;
    v = kbf_detail::GetInt32BE(b);
    return true;
  }
  bool writeInt32(int32_t v) {
    uint8_t b[4];
    kbf_detail::PutInt32BE(b, v);
    return writeBytes(b, 4);
  }
  bool readFloat(float& v) {
    uint8_t b[4];
    if (!readBytes(b, 4)) return false;
    v = kbf_detail::GetFloatBE(b);
    return true;
  }
  bool writeFloat(float v) {
    uint8_t b[4];
    kbf_detail::PutFloatBE(b, v);
    return writeBytes(b, 4);
  }

  // The entries of a block's type list and their padding, in the stream's
  // check-number form. The reader checks every name, count and size against
  // the format and the bytes at hand; false leaves the list unusable.
  bool readTypeList(KbfTypeList& list, int entries);
  bool writeTypeList(const KbfTypeList& list);

 private:
  bool readFile(uint8_t* to, size_t n);
  bool writeFile(const uint8_t* from, size_t n);

  int state_ = kGood;
  bool is_file_ = false;
  bool can_read_ = true;
  bool can_write_ = false;
  int32_t check_ = kCheckNumber;
  int fd_ = -1;
  uint8_t* buffer_ = nullptr;
  const uint8_t* cbuffer_ = nullptr;
  int64_t size_ = 0;
  int64_t pos_ = 0;
};
