// 2D structure layout: drawing coordinates for the heavy atoms of a molecule
// graph and points for their hydrogens, in bond-length units (x right, y up).
#pragma once

#include <cstdint>
#include <vector>

namespace layout {

enum LayoutResult : int {
  kLayoutNoAtoms = 0,
  kLayoutStored = 1,
  kLayoutWeightOverflow = 3,  // a ring system's weight sum left 32 bits
  kLayoutOutOfMemory = 4,     // a working pool could not grow
  kLayoutIrreducible = 5,     // a complex ring system could not be reduced
};

// What the layout needs of a graph: its heavy atoms 0..n-1, each with a
// hydrogen count and its heavy neighbours in a fixed order.
class LayoutSource {
 public:
  virtual ~LayoutSource() = default;
  virtual uint32_t HeavyAtoms() const = 0;
  virtual uint32_t Hydrogens(uint32_t atom) const = 0;
  virtual uint32_t Degree(uint32_t atom) const = 0;
  virtual uint32_t Neighbour(uint32_t atom, uint32_t k) const = 0;
};

// A graph held as plain lists; the form tests, tools and the kernel hook use.
class PlainGraph final : public LayoutSource {
 public:
  explicit PlainGraph(uint32_t atoms = 0) : neighbours_(atoms), hydrogens_(atoms, 0) {}
  uint32_t AddAtom(uint32_t hydrogens = 0);
  // Appends b to a's list and a to b's.
  void AddBond(uint32_t a, uint32_t b);
  void SetHydrogens(uint32_t atom, uint32_t count) { hydrogens_[atom] = count; }

  uint32_t HeavyAtoms() const override { return static_cast<uint32_t>(neighbours_.size()); }
  uint32_t Hydrogens(uint32_t atom) const override { return hydrogens_[atom]; }
  uint32_t Degree(uint32_t atom) const override { return static_cast<uint32_t>(neighbours_[atom].size()); }
  uint32_t Neighbour(uint32_t atom, uint32_t k) const override { return neighbours_[atom][k]; }

 private:
  std::vector<std::vector<uint32_t>> neighbours_;
  std::vector<uint32_t> hydrogens_;
};

// A graph in the layout's compact form: the hydrogen count of each heavy
// atom, and the neighbour index (entries 0..n are the offsets of each atom's
// list within the index itself, the lists of heavy neighbours follow from
// entry n + 1). Both vectors must outlive the view.
class CompactGraph final : public LayoutSource {
 public:
  CompactGraph(const std::vector<uint32_t>& index, const std::vector<uint32_t>& counts)
      : index_(index), counts_(counts) {}
  uint32_t HeavyAtoms() const override { return static_cast<uint32_t>(counts_.size()); }
  uint32_t Hydrogens(uint32_t atom) const override { return counts_[atom]; }
  uint32_t Degree(uint32_t atom) const override { return index_[atom + 1] - index_[atom]; }
  uint32_t Neighbour(uint32_t atom, uint32_t k) const override { return index_[index_[atom] + k]; }

 private:
  const std::vector<uint32_t>& index_;
  const std::vector<uint32_t>& counts_;
};

// Coordinates of one run: the heavy atoms first, then the hydrogen points
// of each heavy atom in ascending atom order.
struct LayoutPoints {
  std::vector<double> x;
  std::vector<double> y;
};

// Lays the graph out. Each connected component is laid out on its own and
// the components are set side by side, left to right. On any result but
// kLayoutStored the points are left as they were.
int LayoutGraph(const LayoutSource& graph, LayoutPoints& points);

}  // namespace layout
