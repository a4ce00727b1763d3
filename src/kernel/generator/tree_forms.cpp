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
  if (n == 1) {
    code_.push_back(kOneCentre);
    Subtree(1, 0, 0, labels, code_);
    return;
  }
  // The centre: peel the leaves layer by layer until one or two atoms remain.
  std::vector<int>& left = peel_;  // remaining degree per atom
  for (int a = 1; a <= n; ++a) left[static_cast<std::size_t>(a)] = degree_[static_cast<std::size_t>(a)];
  std::vector<int> layer;
  std::vector<int> next;
  layer.reserve(static_cast<std::size_t>(n));
  next.reserve(static_cast<std::size_t>(n));
  for (int a = 1; a <= n; ++a)
    if (left[static_cast<std::size_t>(a)] <= 1) layer.push_back(a);
  int remaining = n;
  while (remaining > 2) {
    next.clear();
    for (const int leaf : layer) {
      --remaining;
      left[static_cast<std::size_t>(leaf)] = 0;
      for (int p = neighbourStart_[static_cast<std::size_t>(leaf)]; p < neighbourStart_[static_cast<std::size_t>(leaf) + 1]; ++p) {
        const int b = neighbours_[static_cast<std::size_t>(p)];
        if (left[static_cast<std::size_t>(b)] > 0 && --left[static_cast<std::size_t>(b)] == 1) next.push_back(b);
      }
    }
    layer.swap(next);
  }
  if (remaining == 1 || layer.size() == 1) {
    code_.push_back(kOneCentre);
    Subtree(layer[0], 0, 0, labels, code_);
    return;
  }
  const int c1 = layer[0];
  const int c2 = layer[1];
  int m = 0;
  for (int p = neighbourStart_[static_cast<std::size_t>(c1)]; p < neighbourStart_[static_cast<std::size_t>(c1) + 1]; ++p)
    if (neighbours_[static_cast<std::size_t>(p)] == c2) m = bondMultiplicity_[static_cast<std::size_t>(p)];
  std::string s1;
  std::string s2;
  Subtree(c1, c2, 0, labels, s1);
  Subtree(c2, c1, 0, labels, s2);
  if (s2 < s1) s1.swap(s2);
  code_.push_back(kTwoCentres);
  code_.push_back(static_cast<char>(m));
  code_ += s1;
  code_ += s2;
}

// The atom's label, then the bond to its parent and its child count in one
// byte, then the children's codes in increasing order: every code is
// self-delimiting, so the concatenation is unambiguous.
void TREE_FORMS::Subtree(int atom, int parent, int bondMultiplicity, const int16_t* labels, std::string& out) {
  const std::size_t a = static_cast<std::size_t>(atom);
  const int begin = neighbourStart_[a];
  const int end = neighbourStart_[a + 1];
  const int children = end - begin - (parent != 0 ? 1 : 0);
  out.push_back(static_cast<char>(labels[atom]));
  out.push_back(static_cast<char>(bondMultiplicity * 16 + children));
  if (children == 0) return;
  std::vector<std::string> codes;
  codes.reserve(static_cast<std::size_t>(children));
  for (int p = begin; p < end; ++p) {
    const int b = neighbours_[static_cast<std::size_t>(p)];
    if (b == parent) continue;
    codes.emplace_back();
    Subtree(b, atom, bondMultiplicity_[static_cast<std::size_t>(p)], labels, codes.back());
  }
  std::sort(codes.begin(), codes.end());
  for (const std::string& c : codes) out += c;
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
