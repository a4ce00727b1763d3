// Working memory of one layout run: numbered pools with bump allocation and
// mark-and-release, and bit sets carved from them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace layout {

class LayoutArena {
 public:
  static constexpr int kPools = 6;
  // A block never holds more than this many 8-byte units.
  static constexpr uint32_t kMaxUnits = 2999999;

  LayoutArena() = default;
  LayoutArena(const LayoutArena&) = delete;
  LayoutArena& operator=(const LayoutArena&) = delete;
  ~LayoutArena();

  // Opens the pool with its first block; an open pool is closed first.
  int arena_open(int pool);
  // bytes rounded up to 8; null when the request cannot be met.
  void* arena_alloc(int pool, size_t bytes);
  void arena_mark(int pool, char** position, uint32_t* block) const;
  void arena_release(int pool, char* position, uint32_t block);
  void arena_close(int pool);

  // Blocks the pool holds now; for tests of release and growth.
  uint32_t BlockCount(int pool) const;

 private:
  struct Block {
    uint32_t number;
    Block* newer;
    Block* older;
    uint32_t size;  // 8-byte units
    uint64_t* memory;
    char* Start() const { return reinterpret_cast<char*>(memory); }
    char* End() const { return Start() + static_cast<size_t>(size) * 8; }
  };
  struct Pool {
    Block* current = nullptr;
    Block* first = nullptr;
    char* free = nullptr;
  };
  static Block* NewBlock(uint32_t number, uint32_t units);
  static void FreeBlock(Block* b);

  Pool pools_[kPools];
};

// A set over m elements: ((m - 1) >> 5) + 1 words, element i at bit i & 31
// of word i >> 5; null for m = 0.
inline uint32_t bitset_words(uint64_t m) { return m == 0 ? 0 : static_cast<uint32_t>(((m - 1) >> 5) + 1); }
uint32_t* bitset_alloc(LayoutArena& arena, int pool, uint64_t m);
uint32_t* bitset_alloc_zeroed(LayoutArena& arena, int pool, uint64_t m);
// ANDs word after word into *out and stops after the first non-zero result
// or after the last word; returns the index after the word examined last.
uint32_t bitset_first_common(const uint32_t* a, const uint32_t* b, uint32_t words, uint32_t* out);

inline bool bit_test(const uint32_t* s, uint64_t i) { return (s[i >> 5] >> (i & 31)) & 1u; }
inline void bit_set(uint32_t* s, uint64_t i) { s[i >> 5] |= 1u << (i & 31); }
inline void bit_clear(uint32_t* s, uint64_t i) { s[i >> 5] &= ~(1u << (i & 31)); }

}  // namespace layout
