// The record of a (partial) embedding and the anchor-distance restriction an
// embedding search may be given.
#pragma once

#include <climits>
#include <utility>
#include <vector>

#include "molgraph/interval.h"
#include "molgraph/molecule_gener.h"

namespace karven4 {

class ConstructionSequenceProposal {
 public:
  ConstructionSequenceProposal() = default;
  ConstructionSequenceProposal(int atom, int priority) : atom_(atom), priority_(priority) {}
  virtual ~ConstructionSequenceProposal() = default;
  virtual int ProposedAtom() const { return atom_; }
  virtual int Priority() const { return priority_; }
  virtual bool HasProposal() const { return priority_ != -1; }
  void Set(int atom, int priority) {
    atom_ = atom;
    priority_ = priority;
  }
  void Reset() { Set(-1, -1); }

 private:
  int atom_ = -1;
  int priority_ = -1;
};

class EmbeddingState {
 public:
  // Sized for n pattern atoms and m molecule atoms, then cleared.
  void Resize(int n, int m);
  void Clear();
  // Equal when the same molecule atoms are covered.
  bool operator==(const EmbeddingState& other) const {
    return targetAtomCount == other.targetAtomCount && used == other.used;
  }
  bool operator!=(const EmbeddingState& other) const { return !(*this == other); }
  int MappedCount() const { return static_cast<int>(trail.size()); }
  bool IsComplete() const { return trail.size() == image.size(); }

  int32_t targetAtomCount = 0;
  std::vector<char> used;
  std::vector<int> image;
  std::vector<std::pair<int, int>> trail;
};

struct AnchorRestriction {
  void SetDistance(const Interval& distance) {
    min = distance.Min();
    max = distance.Max();
  }
  std::vector<int> anchors;  // sorted ascending; empty switches distances off
  int32_t min = 0;
  int32_t max = 0;  // INT_MAX: unbounded
  std::vector<int> required;
};

// Distances of the molecule atoms from the nearest anchor.
class DistanceMap {
 public:
  // Breadth first up to max + extra (saturating); atoms beyond stay INT_MAX.
  void Compute(const AnchorRestriction* restriction, const MoleculeGener& molecule, int extra);
  bool Accepts(const EmbeddingState& state) const;
  bool Active() const { return restriction_ != nullptr && !restriction_->anchors.empty(); }
  int Distance(int atom) const { return distances_[static_cast<size_t>(atom)]; }

 private:
  const AnchorRestriction* restriction_ = nullptr;
  std::vector<int> distances_;
  std::vector<char> visited_;
  std::vector<std::pair<int, int>> queue_;
};

}  // namespace karven4
