#include "kernel/generator/tree_forms.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char kOneCentre = '\xFE';
constexpr char kTwoCentres = '\xFF';

uint64_t HashBytes(const std::string& s) {
  uint64_t h = 0xCBF29CE484222325ULL;
  for (const char c : s) {
    h ^= static_cast<uint8_t>(c);
    h *= 0x100000001B3ULL;
  }
  return h;
}

}  // namespace

void TREE_FORMS::Clear() {
  arena_.clear();
  std::fill(slots_.begin(), slots_.end(), 0u);
  count_ = 0;
}

bool TREE_FORMS::InsertIfNew(int n, const int16_t* labels, const int16_t* first, const int16_t* second,
                             const uint8_t* multiplicity) {
  const std::size_t size = static_cast<std::size_t>(n) + 1;
  degree_.assign(size, 0);
  for (int k = 1; k < n; ++k) {
    ++degree_[static_cast<std::size_t>(first[k])];
    ++degree_[static_cast<std::size_t>(second[k])];
  }
  neighbourStart_.assign(size + 1, 0);
  for (int a = 1; a <= n; ++a)
    neighbourStart_[static_cast<std::size_t>(a) + 1] =
        neighbourStart_[static_cast<std::size_t>(a)] + degree_[static_cast<std::size_t>(a)];
  neighbours_.assign(static_cast<std::size_t>(2 * n), 0);
  bondMultiplicity_.assign(static_cast<std::size_t>(2 * n), 0);
  peel_.assign(size, 0);  // fill position per atom while the rows are written
  for (int k = 1; k < n; ++k) {
    const int a = first[k];
    const int b = second[k];
    const std::size_t pa = static_cast<std::size_t>(neighbourStart_[static_cast<std::size_t>(a)] + peel_[static_cast<std::size_t>(a)]++);
    const std::size_t pb = static_cast<std::size_t>(neighbourStart_[static_cast<std::size_t>(b)] + peel_[static_cast<std::size_t>(b)]++);
    neighbours_[pa] = b;
    neighbours_[pb] = a;
    bondMultiplicity_[pa] = multiplicity[k];
    bondMultiplicity_[pb] = multiplicity[k];
  }
  Code(n, labels);
  return Find(HashBytes(code_), true);
}

void TREE_FORMS::Code(int n, const int16_t* labels) {
  code_.clear();
  const std::size_t size = static_cast<std::size_t>(n) + 1;
  int c1 = 1;
  int c2 = 0;
  if (n > 1) {
    // The centre: peel the leaves layer by layer until one or two atoms remain.
    std::vector<int>& left = peel_;  // remaining degree per atom
    for (int a = 1; a <= n; ++a) left[static_cast<std::size_t>(a)] = degree_[static_cast<std::size_t>(a)];
    layer_.clear();
    for (int a = 1; a <= n; ++a)
      if (left[static_cast<std::size_t>(a)] <= 1) layer_.push_back(a);
    int remaining = n;
    while (remaining > 2) {
      next_.clear();
      for (const int leaf : layer_) {
        --remaining;
        left[static_cast<std::size_t>(leaf)] = 0;
        for (int p = neighbourStart_[static_cast<std::size_t>(leaf)]; p < neighbourStart_[static_cast<std::size_t>(leaf) + 1]; ++p) {
          const int b = neighbours_[static_cast<std::size_t>(p)];
          if (left[static_cast<std::size_t>(b)] > 0 && --left[static_cast<std::size_t>(b)] == 1) next_.push_back(b);
        }
      }
      layer_.swap(next_);
    }
    c1 = layer_[0];
    if (remaining == 2 && layer_.size() == 2) c2 = layer_[1];
  }
  // Breadth-first from the centre (both atoms of a central bond as roots),
  // then the codes from the leaves up, each written once into the scratch.
  parent_.assign(size, 0);
  parentBond_.assign(size, 0);
  order_.clear();
  order_.push_back(c1);
  parent_[static_cast<std::size_t>(c1)] = -1;
  if (c2 != 0) {
    order_.push_back(c2);
    parent_[static_cast<std::size_t>(c2)] = -1;
  }
  for (std::size_t q = 0; q < order_.size(); ++q) {
    const int v = order_[q];
    for (int p = neighbourStart_[static_cast<std::size_t>(v)]; p < neighbourStart_[static_cast<std::size_t>(v) + 1]; ++p) {
      const int b = neighbours_[static_cast<std::size_t>(p)];
      if (parent_[static_cast<std::size_t>(b)] != 0) continue;
      parent_[static_cast<std::size_t>(b)] = v;
      parentBond_[static_cast<std::size_t>(b)] = bondMultiplicity_[static_cast<std::size_t>(p)];
      order_.push_back(b);
    }
  }
  scratch_.clear();
  spanStart_.assign(size, 0);
  spanLength_.assign(size, 0);
  for (std::size_t q = order_.size(); q-- > 0;) {
    const int v = order_[q];
    children_.clear();
    for (int p = neighbourStart_[static_cast<std::size_t>(v)]; p < neighbourStart_[static_cast<std::size_t>(v) + 1]; ++p) {
      const int b = neighbours_[static_cast<std::size_t>(p)];
      if (parent_[static_cast<std::size_t>(b)] == v) children_.push_back(b);
    }
    // Children in increasing code order (insertion sort: few children).
    for (std::size_t x = 1; x < children_.size(); ++x) {
      const int c = children_[x];
      std::size_t y = x;
      while (y > 0 && Less(c, children_[y - 1])) {
        children_[y] = children_[y - 1];
        --y;
      }
      children_[y] = c;
    }
    const int bond = parent_[static_cast<std::size_t>(v)] > 0 ? parentBond_[static_cast<std::size_t>(v)] : 0;
    const std::size_t begin = scratch_.size();
    scratch_.push_back(static_cast<uint8_t>(labels[v]));
    scratch_.push_back(static_cast<uint8_t>(bond * 16 + static_cast<int>(children_.size())));
    for (const int c : children_) {
      const std::size_t from = static_cast<std::size_t>(spanStart_[static_cast<std::size_t>(c)]);
      const std::size_t length = static_cast<std::size_t>(spanLength_[static_cast<std::size_t>(c)]);
      scratch_.resize(scratch_.size() + length);
      std::memcpy(scratch_.data() + scratch_.size() - length, scratch_.data() + from, length);
    }
    spanStart_[static_cast<std::size_t>(v)] = static_cast<int>(begin);
    spanLength_[static_cast<std::size_t>(v)] = static_cast<int>(scratch_.size() - begin);
  }
  const auto append = [this](int v) {
    const char* from = reinterpret_cast<const char*>(scratch_.data()) + spanStart_[static_cast<std::size_t>(v)];
    code_.append(from, static_cast<std::size_t>(spanLength_[static_cast<std::size_t>(v)]));
  };
  if (c2 == 0) {
    code_.push_back(kOneCentre);
    append(c1);
    return;
  }
  int m = 0;
  for (int p = neighbourStart_[static_cast<std::size_t>(c1)]; p < neighbourStart_[static_cast<std::size_t>(c1) + 1]; ++p)
    if (neighbours_[static_cast<std::size_t>(p)] == c2) m = bondMultiplicity_[static_cast<std::size_t>(p)];
  code_.push_back(kTwoCentres);
  code_.push_back(static_cast<char>(m));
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

bool TREE_FORMS::Find(uint64_t hash, bool insert) {
  if (slots_.empty() || 2 * (count_ + 1) > static_cast<int>(slots_.size())) Grow();
  const std::size_t mask = slots_.size() - 1;
  const std::size_t length = code_.size();
  for (std::size_t s = static_cast<std::size_t>(hash) & mask;; s = (s + 1) & mask) {
    const uint32_t slot = slots_[s];
    if (slot == 0) {
      if (!insert) return true;
      slots_[s] = static_cast<uint32_t>(arena_.size()) + 1;
      arena_.push_back(static_cast<uint8_t>(length & 0xFF));
      arena_.push_back(static_cast<uint8_t>(length >> 8));
      arena_.insert(arena_.end(), code_.begin(), code_.end());
      ++count_;
      return true;
    }
    const uint8_t* stored = arena_.data() + (slot - 1);
    const std::size_t storedLength = stored[0] | (static_cast<std::size_t>(stored[1]) << 8);
    if (storedLength == length && std::memcmp(stored + 2, code_.data(), length) == 0) return false;
  }
}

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
    std::size_t s = static_cast<std::size_t>(h) & mask;
    while (slots_[s] != 0) s = (s + 1) & mask;
    slots_[s] = slot;
  }
}
