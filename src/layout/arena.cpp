/*
 * Serves memory from numbered pools, each a linked chain of heap blocks that is carved from the
 * front by a moving free pointer. A request that does not fit the current block starts a newer
 * one, and single requests are not given back. arena_mark records the free pointer and block
 * number; arena_release returns to that point by freeing the newer blocks, so nested marks must be
 * released innermost first. The bit sets are plain word arrays taken from a pool and die with its
 * memory.
 */
#include "layout/arena.h"

#include <cstring>
#include <new>

namespace layout {

namespace {

struct PoolConfig {
  uint32_t initial;
  uint32_t growth;
};
constexpr PoolConfig kConfig[LayoutArena::kPools] = {{1250, 1250}, {1250, 1250}, {1000, 1000},
                                                     {1000, 1000}, {1000, 1000}, {1000, 1000}};

}  // namespace

LayoutArena::~LayoutArena() {
  for (int p = 0; p < kPools; ++p) arena_close(p);
}

LayoutArena::Block* LayoutArena::NewBlock(uint32_t number, uint32_t units) {
  auto* memory = new (std::nothrow) uint64_t[units == 0 ? 1 : units];
  if (memory == nullptr) return nullptr;
  auto* b = new (std::nothrow) Block{number, nullptr, nullptr, units, memory};
  if (b == nullptr) delete[] memory;
  return b;
}

void LayoutArena::FreeBlock(Block* b) {
  delete[] b->memory;
  delete b;
}

int LayoutArena::arena_open(int pool) {
  // Reopening would orphan the old blocks: give them back first.
  arena_close(pool);
  Pool& p = pools_[pool];
  Block* b = NewBlock(0, kConfig[pool].initial);
  if (b == nullptr) return 0;
  p.current = p.first = b;
  p.free = b->Start();
  return 0;
}

void* LayoutArena::arena_alloc(int pool, size_t bytes) {
  Pool& p = pools_[pool];
  // Rounding to whole units moves the free pointer in steps of 8 bytes: a request for 9 bytes
  // takes 2 units, or 16 bytes.
  const uint64_t units = (static_cast<uint64_t>(bytes) + 7) / 8;
  if (p.current != nullptr) {
    const uint64_t left = static_cast<uint64_t>(p.current->End() - p.free) / 8;
    if (units <= left) {
      char* at = p.free;
      p.free += units * 8;
      return at;
    }
  }
  if (units > kMaxUnits) return nullptr;
  // A request above the growth step gets a block of exactly its size: in pool 0, 1300 units give a
  // block of 1300, 10 units one of 1250. The older block's tail stays unused unless a release
  // returns to it.
  const uint32_t size = units > kConfig[pool].growth ? static_cast<uint32_t>(units) : kConfig[pool].growth;
  Block* b = NewBlock(p.current != nullptr ? p.current->number + 1 : 0, size);
  if (b == nullptr) return nullptr;
  b->older = p.current;
  if (p.current != nullptr) {
    p.current->newer = b;
  } else {
    p.first = b;
  }
  p.current = b;
  p.free = b->Start() + units * 8;
  return b->Start();
}

void LayoutArena::arena_mark(int pool, char** position, uint32_t* block) const {
  const Pool& p = pools_[pool];
  *position = p.free;
  *block = p.current != nullptr ? p.current->number : 0;
}

void LayoutArena::arena_release(int pool, char* position, uint32_t block) {
  Pool& p = pools_[pool];
  Block* b = p.current;
  // A mark taken on a full block sits on its end: that still names the block.
  while (b != nullptr && !(b->number == block && position >= b->Start() && position <= b->End())) b = b->older;
  // A position that lies in no block of the pool leaves the pool unchanged.
  if (b == nullptr) return;
  Block* newer = b->newer;
  while (newer != nullptr) {
    Block* next = newer->newer;
    FreeBlock(newer);
    newer = next;
  }
  b->newer = nullptr;
  p.current = b;
  p.free = position;
}

void LayoutArena::arena_close(int pool) {
  Pool& p = pools_[pool];
  Block* b = p.current;
  while (b != nullptr) {
    Block* older = b->older;
    FreeBlock(b);
    b = older;
  }
  // An empty pool has no current block, so closing it again does nothing; arena_open and the
  // destructor rely on this.
  p = Pool{};
}

uint32_t LayoutArena::BlockCount(int pool) const {
  uint32_t count = 0;
  for (const Block* b = pools_[pool].current; b != nullptr; b = b->older) ++count;
  return count;
}

uint32_t* bitset_alloc(LayoutArena& arena, int pool, uint64_t m) {
  if (m == 0) return nullptr;
  return static_cast<uint32_t*>(arena.arena_alloc(pool, static_cast<size_t>(bitset_words(m)) * 4));
}

uint32_t* bitset_alloc_zeroed(LayoutArena& arena, int pool, uint64_t m) {
  uint32_t* s = bitset_alloc(arena, pool, m);
  if (s != nullptr) std::memset(s, 0, static_cast<size_t>(bitset_words(m)) * 4);
  return s;
}

uint32_t bitset_first_common(const uint32_t* a, const uint32_t* b, uint32_t words, uint32_t* out) {
  uint32_t w = 0;
  *out = 0;
  while (w < words) {
    *out = a[w] & b[w];
    ++w;
    if (*out != 0) break;
  }
  return w;
}

}  // namespace layout
