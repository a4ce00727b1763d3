/*
 * Turns a tree into a byte string that does not depend on how its atoms are numbered, and looks
 * that string up among those already stored. InsertIfNew lays the bonds out as neighbour rows,
 * Code finds the centre and writes the string, and Find compares or stores it. The steps hand data
 * on through member work vectors, so they must run in this order, and one object can serve only
 * one call at a time. Old contents stay in those vectors, so each step sets what it reads.
 */
#include "kernel/generator/tree_forms.h"

#include <algorithm>
#include <cstring>

namespace {

// Leading byte of a code. It keeps trees with one centre apart from trees with two, whatever bytes
// follow.
constexpr char kOneCentre = '\xFE';
constexpr char kTwoCentres = '\xFF';

// Grow repeats these steps on the stored bytes. Both must stay identical, or codes would no longer
// be found after the table has grown.
uint64_t HashBytes(const std::string& s) {
  uint64_t h = 0xCBF29CE484222325ULL;
  for (const char c : s) {
    h ^= static_cast<uint8_t>(c);
    h *= 0x100000001B3ULL;
  }
  return h;
}

}  // namespace

// Slots hold offsets into the arena, so both must be emptied together.
void TREE_FORMS::Clear() {
  arena_.clear();
  std::fill(slots_.begin(), slots_.end(), 0u);
  count_ = 0;
}

namespace {

// Grows a work vector to at least `size` elements; it never shrinks, so after
// the first trees of a run nothing is allocated or cleared per tree.
template <class T>
T* Room(std::vector<T>& v, std::size_t size) {
  if (v.size() < size) v.resize(size);
  return v.data();
}

}  // namespace

bool TREE_FORMS::InsertIfNew(int n, const int16_t* labels, const int16_t* first, const int16_t* second,
                             const uint8_t* multiplicity) {
  const std::size_t size = static_cast<std::size_t>(n) + 1;
  int* degree = Room(degree_, size);
  std::fill(degree, degree + size, 0);
  for (int k = 1; k < n; ++k) {
    ++degree[first[k]];
    ++degree[second[k]];
  }
  // Row a runs from start[a] to start[a + 1] - 1, hence the n + 2 elements. Degrees 1, 2, 1 give
  // starts 0, 1, 3, 4 for indices 1 to 4.
  int* start = Room(neighbourStart_, size + 1);
  start[0] = 0;
  start[1] = 0;
  for (int a = 1; a <= n; ++a) start[a + 1] = start[a] + degree[a];
  int* neighbours = Room(neighbours_, static_cast<std::size_t>(2 * n));
  int* bond = Room(bondMultiplicity_, static_cast<std::size_t>(2 * n));
  int* fill = Room(peel_, size);  // fill position per atom while the rows are written
  std::fill(fill, fill + size, 0);
  for (int k = 1; k < n; ++k) {
    const int a = first[k];
    const int b = second[k];
    const int pa = start[a] + fill[a]++;
    const int pb = start[b] + fill[b]++;
    neighbours[pa] = b;
    neighbours[pb] = a;
    bond[pa] = multiplicity[k];
    bond[pb] = multiplicity[k];
  }
  Code(n, labels);
  return Find(HashBytes(code_), true);
}

// Reads the rows and degrees InsertIfNew has just filled. Labels 1, 2, 1 on a path with single
// bonds give, after the marker, the bytes 2, 2, 1, 16, 1, 16.
void TREE_FORMS::Code(int n, const int16_t* labels) {
  code_.clear();
  const std::size_t size = static_cast<std::size_t>(n) + 1;
  const int* start = neighbourStart_.data();
  const int* neighbours = neighbours_.data();
  const int* bondOrder = bondMultiplicity_.data();
  int c1 = 1;
  int c2 = 0;
  if (n > 1) {
    // The centre: peel the leaves layer by layer until one or two atoms remain.
    int* left = peel_.data();  // remaining degree per atom
    const int* degree = degree_.data();
    int* layer = Room(layer_, size);
    int* next = Room(next_, size);  // each atom enters a layer once
    int layerSize = 0;
    for (int a = 1; a <= n; ++a) {
      left[a] = degree[a];
      if (left[a] <= 1) layer[layerSize++] = a;
    }
    int remaining = n;
    // On a path 1-2-3-4 one round removes 1 and 4 and leaves the central bond 2-3; on a path of
    // three only atom 2 remains.
    while (remaining > 2) {
      int nextSize = 0;
      for (int q = 0; q < layerSize; ++q) {
        const int leaf = layer[q];
        --remaining;
        left[leaf] = 0;
        for (int p = start[leaf]; p < start[leaf + 1]; ++p) {
          const int b = neighbours[p];
          // Testing for exactly 1 lets an atom enter once, even when several of its leaves go in
          // the same round.
          if (left[b] > 0 && --left[b] == 1) next[nextSize++] = b;
        }
      }
      std::swap(layer, next);
      layerSize = nextSize;
    }
    c1 = layer[0];
    if (remaining == 2 && layerSize == 2) c2 = layer[1];
  }
  // Breadth-first from the centre (both atoms of a central bond as roots),
  // then the codes from the leaves up, each written once into the scratch.
  int* parent = Room(parent_, size);
  std::fill(parent, parent + size, 0);
  int* parentBond = Room(parentBond_, size);
  int* order = Room(order_, size);
  int ordered = 0;
  order[ordered++] = c1;
  parent[c1] = -1;
  if (c2 != 0) {
    order[ordered++] = c2;
    // A nonzero parent on both roots keeps the search from crossing the central bond, so each root
    // gets only its own half.
    parent[c2] = -1;
  }
  for (int q = 0; q < ordered; ++q) {
    const int v = order[q];
    for (int p = start[v]; p < start[v + 1]; ++p) {
      const int b = neighbours[p];
      if (parent[b] != 0) continue;
      parent[b] = v;
      parentBond[b] = bondOrder[p];
      order[ordered++] = b;
    }
  }
  // Every atom's two bytes stand once in the code of each atom on its way to
  // the centre: n (n + 1) bytes hold all codes.
  uint8_t* scratch = Room(scratch_, size * size);
  int* spanStart = Room(spanStart_, size);
  int* spanLength = Room(spanLength_, size);
  int* children = Room(children_, size);
  int written = 0;
  // Reverse breadth-first order: the children's codes are finished before their parent copies
  // them.
  for (int q = ordered; q-- > 0;) {
    const int v = order[q];
    int childCount = 0;
    for (int p = start[v]; p < start[v + 1]; ++p) {
      const int b = neighbours[p];
      if (parent[b] == v) children[childCount++] = b;
    }
    // Children in increasing code order (insertion sort: few children).
    for (int x = 1; x < childCount; ++x) {
      const int c = children[x];
      int y = x;
      while (y > 0 && Less(c, children[y - 1])) {
        children[y] = children[y - 1];
        --y;
      }
      children[y] = c;
    }
    const int bond = parent[v] > 0 ? parentBond[v] : 0;
    const int begin = written;
    scratch[written++] = static_cast<uint8_t>(labels[v]);
    // Bond in the upper four bits, child count in the lower four, so each must stay below 16: a
    // double bond with three children gives 35.
    scratch[written++] = static_cast<uint8_t>(bond * 16 + childCount);
    for (int x = 0; x < childCount; ++x) {
      const int c = children[x];
      std::memcpy(scratch + written, scratch + spanStart[c], static_cast<std::size_t>(spanLength[c]));
      written += spanLength[c];
    }
    spanStart[v] = begin;
    spanLength[v] = written - begin;
  }
  const auto append = [&](int v) {
    code_.append(reinterpret_cast<const char*>(scratch) + spanStart[v], static_cast<std::size_t>(spanLength[v]));
  };
  if (c2 == 0) {
    code_.push_back(kOneCentre);
    append(c1);
    return;
  }
  // Roots carry bond 0 in their codes, so the central bond's multiplicity has to be written
  // separately.
  int m = 0;
  for (int p = start[c1]; p < start[c1 + 1]; ++p)
    if (neighbours[p] == c2) m = bondOrder[p];
  code_.push_back(kTwoCentres);
  code_.push_back(static_cast<char>(m));
  // The smaller half goes first, so the result does not depend on which centre was found first.
  if (Less(c2, c1)) std::swap(c1, c2);
  append(c1);
  append(c2);
}

// Byte order of two written subtree codes, a proper prefix first.
bool TREE_FORMS::Less(int a, int b) const {
  const std::size_t la = static_cast<std::size_t>(spanLength_[static_cast<std::size_t>(a)]);
  const std::size_t lb = static_cast<std::size_t>(spanLength_[static_cast<std::size_t>(b)]);
  const int c = std::memcmp(scratch_.data() + spanStart_[static_cast<std::size_t>(a)],
                            scratch_.data() + spanStart_[static_cast<std::size_t>(b)], std::min(la, lb));
  return c < 0 || (c == 0 && la < lb);
}

// Returns true when the code is new. At most half the slots are ever filled, so probing always
// meets an empty one: 1024 slots take 512 codes, and the table grows before the next lookup.
bool TREE_FORMS::Find(uint64_t hash, bool insert) {
  if (slots_.empty() || 2 * (count_ + 1) > static_cast<int>(slots_.size())) Grow();
  const std::size_t mask = slots_.size() - 1;
  const std::size_t length = code_.size();
  for (std::size_t s = static_cast<std::size_t>(hash) & mask;; s = (s + 1) & mask) {
    const uint32_t slot = slots_[s];
    if (slot == 0) {
      if (!insert) return true;
      // The offset is stored plus 1, because the first code stands at offset 0 and 0 marks an
      // empty slot.
      slots_[s] = static_cast<uint32_t>(arena_.size()) + 1;
      arena_.push_back(static_cast<uint8_t>(length & 0xFF));
      arena_.push_back(static_cast<uint8_t>(length >> 8));
      arena_.insert(arena_.end(), code_.begin(), code_.end());
      ++count_;
      return true;
    }
    const uint8_t* stored = arena_.data() + (slot - 1);
    const std::size_t storedLength = stored[0] | (static_cast<std::size_t>(stored[1]) << 8);
    // The bytes are compared in full, so two codes with equal hashes are still told apart.
    if (storedLength == length && std::memcmp(stored + 2, code_.data(), length) == 0) return false;
  }
}

// Only the slots are rebuilt; the arena and its offsets stay. Sizes start at 1024 and double,
// which keeps them powers of two as the mask requires.
void TREE_FORMS::Grow() {
  std::vector<uint32_t> old;
  old.swap(slots_);
  slots_.assign(std::max<std::size_t>(1024, 2 * old.size()), 0u);
  const std::size_t mask = slots_.size() - 1;
  for (const uint32_t slot : old) {
    if (slot == 0) continue;
    const uint8_t* stored = arena_.data() + (slot - 1);
    const std::size_t length = stored[0] | (static_cast<std::size_t>(stored[1]) << 8);
    uint64_t h = 0xCBF29CE484222325ULL;
    for (std::size_t k = 0; k < length; ++k) {
      h ^= stored[2 + k];
      h *= 0x100000001B3ULL;
    }
    // Stored codes are all different, so a free slot is enough and no comparison is needed.
    std::size_t s = static_cast<std::size_t>(h) & mask;
    while (slots_[s] != 0) s = (s + 1) & mask;
    slots_[s] = slot;
  }
}
