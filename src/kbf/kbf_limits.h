// Checks of the numbers a KBF file gives about its blocks, shared by opening
// and by loading a block.
#pragma once

#include <cstdint>

namespace kbf_detail {

constexpr int64_t kFileHeaderSize = 12;
constexpr int64_t kBlockNumbersSize = 20;
// Five numbers, at least 1 byte of padding rounded to 4, six box floats.
constexpr int64_t kMinBlockHeader = kBlockNumbersSize + 4 + 24;
// A record holds at least its name and energy.
constexpr int64_t kMinRecord = 24;
// The record size of a block without records cannot be checked against the
// file; this bounds the buffer it may ask for.
constexpr int64_t kMaxEmptyBlockRecord = int64_t{1} << 24;
// Heavy atoms of one record. The connection table grows with the square of
// the atom count, so a few hundred kilobytes of file could otherwise demand
// gigabytes; the writer refuses what the reader would.
constexpr int64_t kMaxRecordAtoms = 4096;
// The smallest type-list entry: empty name, its zero, a count byte, 3 bytes.
constexpr int64_t kMinEntryBytes = 5;

struct BlockNumbers {
  int32_t h = 0;
  int32_t count = 0;
  int32_t r = 0;
  int32_t types = 0;
  int32_t list_size = 0;
};

// True when a block at `pos` with these header numbers lies in a file of
// `file_size` bytes, with all its records.
inline bool BlockFits(int64_t pos, const BlockNumbers& b, int64_t file_size) {
  if (pos < kFileHeaderSize || b.h < kMinBlockHeader || b.count < 0 || b.r < kMinRecord ||
      b.types < 0 || b.list_size < 0 || b.list_size > b.h - kBlockNumbersSize) {
    return false;
  }
  if (pos > file_size || b.h > file_size - pos) return false;
  if (b.types > (b.h - kMinBlockHeader) / kMinEntryBytes) return false;
  if (b.count == 0) return b.r <= kMaxEmptyBlockRecord;
  return int64_t{b.count} * b.r <= file_size - pos - b.h;
}

}  // namespace kbf_detail
