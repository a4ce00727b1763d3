// Index vectors of the canonical labelling and the searches: permutations
// (also used as growing lists of atom indices), cells and ordered
// partitions, and the automorphism store.
#pragma once

#include <ostream>
#include <random>
#include <vector>

#include "molgraph/long_int.h"

namespace karven4 {

class Permutation {
 public:
  // The identity of degree n.
  explicit Permutation(int n = 0) { Resize(n), SetIdentity(); }

  bool operator==(const Permutation& other) const { return entries_ == other.entries_; }
  bool operator!=(const Permutation& other) const { return entries_ != other.entries_; }
  int& operator[](int i) { return entries_[static_cast<size_t>(i)]; }
  int operator[](int i) const { return entries_[static_cast<size_t>(i)]; }
  int Size() const { return static_cast<int>(entries_.size()); }
  void Resize(int n) { entries_.resize(static_cast<size_t>(n), 0); }
  void Reserve(int n) { entries_.reserve(static_cast<size_t>(n)); }
  void Clear() { entries_.clear(); }
  void PushBack(int value) { entries_.push_back(value); }
  const std::vector<int>& Entries() const { return entries_; }

  void SetIdentity();
  // Entry i becomes q[entry i] (q applied after this one).
  void Compose(const Permutation& q);
  // In place, one pass reversing every cycle.
  void Invert();
  // A uniformly chosen permutation of the present degree.
  void Randomize(std::mt19937& engine);

 private:
  std::vector<int> entries_;
};

// Each entry followed by one blank.
std::ostream& operator<<(std::ostream& os, const Permutation& p);

class IndexSet {
 public:
  IndexSet() = default;
  void Resize(int n) { entries_.resize(static_cast<size_t>(n), 0); }
  int Size() const { return static_cast<int>(entries_.size()); }
  void Reserve(int n) { entries_.reserve(static_cast<size_t>(n)); }
  void Clear() { entries_.clear(); }
  void Swap(IndexSet& other) { entries_.swap(other.entries_); }
  void PushBack(int value) { entries_.push_back(value); }
  int& operator[](int i) { return entries_[static_cast<size_t>(i)]; }
  int operator[](int i) const { return entries_[static_cast<size_t>(i)]; }
  bool operator==(const IndexSet& other) const { return entries_ == other.entries_; }
  const std::vector<int>& Entries() const { return entries_; }

 private:
  std::vector<int> entries_;
};

// "{3,1,4}"
std::ostream& operator<<(std::ostream& os, const IndexSet& cell);

class CellList {
 public:
  CellList() = default;
  void Reserve(int n) { cells_.reserve(static_cast<size_t>(n)); }
  void Clear() { cells_.clear(); }
  void Erase(int i) { cells_.erase(cells_.begin() + i); }
  void SwapCells(int i, int j) { cells_[static_cast<size_t>(i)].Swap(cells_[static_cast<size_t>(j)]); }
  void PushBack(const IndexSet& cell) { cells_.push_back(cell); }
  void PopBack() { cells_.pop_back(); }
  IndexSet& operator[](int i) { return cells_[static_cast<size_t>(i)]; }
  const IndexSet& operator[](int i) const { return cells_[static_cast<size_t>(i)]; }
  int Size() const { return static_cast<int>(cells_.size()); }

 private:
  std::vector<IndexSet> cells_;
};

std::ostream& operator<<(std::ostream& os, const CellList& cells);

class OrderedPartition {
 public:
  explicit OrderedPartition(int n = 0) : n_(n) {}
  void Reset(int n) {
    n_ = n;
    cells_.Clear();
  }
  int N() const { return n_; }
  CellList& Cells() { return cells_; }
  const CellList& Cells() const { return cells_; }
  // Every index 0..n-1 exactly once over all cells, and nothing else.
  bool IsValid() const;

 private:
  CellList cells_;
  int n_ = 0;
};

class PermutationList {
 public:
  // The single identity of degree n.
  explicit PermutationList(int n = 1) { ResetTo(n); }
  void Reset(int n);
  void ResetTo(int n);
  void PushBack(const Permutation& p) { list_.push_back(p); }
  // Position of the first equal entry, or Size() when none.
  int Find(const Permutation& p) const;
  void Erase(int i) { list_.erase(list_.begin() + i); }
  const Permutation& At(int i) const { return list_[static_cast<size_t>(i)]; }
  int Size() const { return static_cast<int>(list_.size()); }
  int Degree() const { return list_.front().Size(); }

 private:
  std::vector<Permutation> list_;
};

// Automorphisms by level: the product of the level sizes is the group order.
class PermutationGroup {
 public:
  explicit PermutationGroup(int n = 1) : base_(1) { Init(n); }
  // n - 1 levels, each the identity of degree n alone (n below 1 counts as 1).
  void Init(int n);
  void ResetLevels(int n);
  PermutationList& Level(int i) { return levels_[static_cast<size_t>(i)]; }
  const PermutationList& Level(int i) const { return levels_[static_cast<size_t>(i)]; }
  int LevelCount() const { return static_cast<int>(levels_.size()); }
  const Permutation& Base() const { return base_; }
  void SetBase(const Permutation& base) { base_ = base; }
  int Degree() const { return base_.Size(); }
  LongInt Order() const;

 private:
  std::vector<PermutationList> levels_;
  Permutation base_;
};

}  // namespace karven4
