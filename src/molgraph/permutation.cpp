/*
 * Works on index vectors: permutations stored as the image of each index, cells of a partition,
 * and lists of permutations grouped into levels. A PermutationGroup sets up each level with the
 * identity alone, and its order is the product of the level sizes.
 */
#include "molgraph/permutation.h"

#include "molgraph/text_io.h"

namespace karven4 {

void Permutation::SetIdentity() {
  for (size_t i = 0; i < entries_.size(); ++i) entries_[i] = static_cast<int>(i);
}

// Entries [1,2,0] with q = [0,2,1] become [2,1,0]. They are overwritten as they are read, so q
// must be another object.
void Permutation::Compose(const Permutation& q) {
  for (int& e : entries_) e = q[e];
}

void Permutation::Invert() {
  const int n = Size();
  // Entries rewritten ahead of their turn carry an offset of n, which tells them from those still
  // to do. For [1,2,0], i = 2 walks the whole cycle and leaves [5,3,1]; i = 1 and i = 0 then take
  // 3 off, giving [2,0,1].
  for (int i = n - 1; i >= 0; --i) {
    int a = entries_[static_cast<size_t>(i)];
    if (a >= n) {
      entries_[static_cast<size_t>(i)] = a - n;  // written earlier in this pass
      continue;
    }
    if (a == i) continue;
    int b = i;
    for (;;) {
      const int c = entries_[static_cast<size_t>(a)];
      entries_[static_cast<size_t>(a)] = b + n;
      if (c == i) break;
      b = a;
      a = c;
    }
    entries_[static_cast<size_t>(i)] = a;
  }
}

void Permutation::Randomize(std::mt19937& engine) {
  const int n = Size();
  std::vector<bool> used(static_cast<size_t>(n), false);
  for (int k = n - 1; k >= 0; --k) {
    // Chooses among the k + 1 indices still unused, counting from 0. With n = 3 and r = 1, 1, 0
    // the entries fill from the end with 1, 2, 0, giving [0,2,1].
    int r = static_cast<int>(engine() % static_cast<uint32_t>(k + 1));
    for (int idx = 0; idx < n; ++idx) {
      if (used[static_cast<size_t>(idx)]) continue;
      if (r-- == 0) {
        used[static_cast<size_t>(idx)] = true;
        entries_[static_cast<size_t>(k)] = idx;
        break;
      }
    }
  }
}

std::ostream& operator<<(std::ostream& os, const Permutation& p) {
  for (int i = 0; i < p.Size(); ++i) {
    WriteDecimal(os, p[i]);
    os << ' ';
  }
  return os;
}

std::ostream& operator<<(std::ostream& os, const IndexSet& cell) {
  os << '{';
  for (int i = 0; i < cell.Size(); ++i) {
    if (i > 0) os << ',';
    WriteDecimal(os, cell[i]);
  }
  return os << '}';
}

std::ostream& operator<<(std::ostream& os, const CellList& cells) {
  for (int i = 0; i < cells.Size(); ++i) os << cells[i];
  return os;
}

bool OrderedPartition::IsValid() const {
  if (n_ < 0) return false;
  std::vector<bool> seen(static_cast<size_t>(n_), false);
  int total = 0;
  for (int c = 0; c < cells_.Size(); ++c) {
    const IndexSet& cell = cells_[c];
    for (int k = 0; k < cell.Size(); ++k) {
      const int v = cell[k];
      if (v < 0 || v >= n_ || seen[static_cast<size_t>(v)]) return false;
      seen[static_cast<size_t>(v)] = true;
      ++total;
    }
  }
  // Repeats and strays were refused above, so a total of n means that no index is absent.
  return total == n_;
}

void PermutationList::Reset(int n) {
  if (!list_.empty() && list_.front().Size() == n) {
    // Relies on entry 0 still being the identity.
    list_.resize(1);
    return;
  }
  ResetTo(n);
}

void PermutationList::ResetTo(int n) {
  list_.clear();
  list_.emplace_back(n);
}

int PermutationList::Find(const Permutation& p) const {
  for (size_t i = 0; i < list_.size(); ++i) {
    if (list_[i] == p) return static_cast<int>(i);
  }
  return Size();
}

void PermutationGroup::Init(int n) {
  if (n < 1) n = 1;
  base_ = Permutation(n);
  levels_.resize(static_cast<size_t>(n - 1));
  for (PermutationList& level : levels_) level.Reset(n);
}

void PermutationGroup::ResetLevels(int n) {
  // The base keeps its degree and the number of levels stays, so n must be the degree given to
  // Init.
  base_.SetIdentity();
  for (PermutationList& level : levels_) level.ResetTo(n);
}

LongInt PermutationGroup::Order() const {
  LongInt order(1);
  for (int i = 0; i + 1 < Degree() && i < LevelCount(); ++i) order *= LongInt(Level(i).Size());
  return order;
}

}  // namespace karven4
