// The graph every molecule and pattern of the library rests on: atoms owned
// through ClonePtr, neighbour lists in bond insertion order for the searches,
// and a dense bond matrix for constant-time bond look-up.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "molgraph/atom.h"
#include "molgraph/atom_type.h"
#include "molgraph/bond.h"
#include "molgraph/bond_type.h"
#include "molgraph/clone_ptr.h"
#include "molgraph/serializable.h"
#include "molgraph/text_io.h"

namespace karven4 {

struct Coord2D {
  double x = 0.0;
  double y = 0.0;
};

struct Coord3D {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

// Bond-order contribution of one bond: its multiplicity; for a pattern bond
// the first set bit of single, double, triple, aromatic counts 1, 2, 3, 4.
inline int BondOrderOf(const Bond& bond) { return bond.Value(); }
inline int BondOrderOf(const BondType& bond) {
  const int bits = bond.Bits();
  if (bits & BondType::kSingle) return 1;
  if (bits & BondType::kDouble) return 2;
  if (bits & BondType::kTriple) return 3;
  if (bits & BondType::kAromatic) return 4;
  return 0;
}

inline bool IsHydrogenAtom(const Atom& atom) { return atom.Code() == 0; }
inline bool IsHydrogenAtom(const AtomType& type) { return type.IsHydrogen(); }

inline constexpr int kNeighbourRowRoom = 6;

template <class B>
class NghbHoodList {
 public:
  NghbHoodList() = default;
  explicit NghbHoodList(int n) { Resize(n); }
  NghbHoodList(const NghbHoodList&) = default;
  NghbHoodList& operator=(const NghbHoodList&) = default;
  virtual ~NghbHoodList() = default;

  int Size() const { return static_cast<int>(neighbours.size()); }

  // New rows are empty with room for a few bonds; rows past n are dropped.
  void Resize(int n) {
    const size_t old = neighbours.size();
    neighbours.resize(static_cast<size_t>(n));
    bonds.resize(static_cast<size_t>(n));
    for (size_t i = old; i < neighbours.size(); ++i) {
      neighbours[i].reserve(kNeighbourRowRoom);
      bonds[i].reserve(kNeighbourRowRoom);
    }
  }

  void AppendRow() {
    neighbours.emplace_back();
    bonds.emplace_back();
    neighbours.back().reserve(kNeighbourRowRoom);
    bonds.back().reserve(kNeighbourRowRoom);
  }

  // Removes the first entry of j in row i and of i in row j, each with its
  // bond; a missing entry is skipped.
  void RemoveBond(int i, int j) {
    RemoveFirst(i, j);
    RemoveFirst(j, i);
  }

  // Drops every entry of i, then row i, and renumbers higher indices down.
  void RemoveAtom(int i) {
    const std::vector<int> row = neighbours[static_cast<size_t>(i)];
    for (int j : row) RemoveBond(i, j);
    neighbours.erase(neighbours.begin() + i);
    bonds.erase(bonds.begin() + i);
    for (auto& r : neighbours) {
      for (int& k : r) {
        if (k > i) --k;
      }
    }
  }

  // Every row ascending by neighbour index, the bonds moved along (selection
  // sort; of equal entries the first stays first).
  void SortNeighbours() {
    for (size_t r = 0; r < neighbours.size(); ++r) {
      std::vector<int>& row = neighbours[r];
      std::vector<B>& rowBonds = bonds[r];
      for (size_t k = 0; k + 1 < row.size(); ++k) {
        size_t best = k;
        for (size_t m = k + 1; m < row.size(); ++m) {
          if (row[m] < row[best]) best = m;
        }
        if (best != k) {
          std::swap(row[k], row[best]);
          std::swap(rowBonds[k], rowBonds[best]);
        }
      }
    }
  }

  std::vector<std::vector<int>> neighbours;
  std::vector<std::vector<B>> bonds;

 private:
  void RemoveFirst(int i, int j) {
    std::vector<int>& row = neighbours[static_cast<size_t>(i)];
    for (size_t k = 0; k < row.size(); ++k) {
      if (row[k] == j) {
        row.erase(row.begin() + static_cast<std::ptrdiff_t>(k));
        bonds[static_cast<size_t>(i)].erase(bonds[static_cast<size_t>(i)].begin() + static_cast<std::ptrdiff_t>(k));
        return;
      }
    }
  }
};

// Indices are not checked: callers pass 0..AtomCount()-1. A pair is bonded
// at most once and no atom is bonded to itself.
template <class A, class B>
class MolecularGraph : public Serializable {
 public:
  using AtomClass = A;
  using BondClass = B;

  MolecularGraph() = default;
  MolecularGraph(const MolecularGraph& other) : Serializable() { CopyFrom(other); }
  MolecularGraph& operator=(const MolecularGraph& other) {
    if (this != &other) CopyFrom(other);
    return *this;
  }
  ~MolecularGraph() override = default;

  // Atom count (int32 LE), every atom's form, then per atom the number of
  // higher-numbered neighbours (one byte) and each as a 16-bit LE index with
  // its bond's byte, in neighbour-list order.
  void Serialize(std::ostream& os) const override {
    WriteInt32LE(os, AtomCount());
    for (const ClonePtr<A>& atom : atoms_) {
      if (atom) atom->Serialize(os);
    }
    for (int i = 0; i < AtomCount(); ++i) {
      const std::vector<int>& row = nghbHood_.neighbours[static_cast<size_t>(i)];
      int higher = 0;
      for (int j : row) higher += j > i ? 1 : 0;
      WriteByte(os, higher);
      for (size_t k = 0; k < row.size(); ++k) {
        if (row[k] <= i) continue;
        WriteUInt16LE(os, static_cast<uint32_t>(row[k]));
        nghbHood_.bonds[static_cast<size_t>(i)][k].Serialize(os);
      }
    }
  }

  virtual void Clear() {
    name_.clear();
    atoms_.clear();
    nghbHood_.Resize(0);
    bondMatrix_.clear();
    coords2D_.clear();
    coords3D_.clear();
  }

  // Room for n atoms; atoms and bonds unchanged.
  virtual void Reserve(int n) {
    const auto size = static_cast<size_t>(n);
    atoms_.reserve(size);
    nghbHood_.neighbours.reserve(size);
    nghbHood_.bonds.reserve(size);
    coords2D_.reserve(size);
    coords3D_.reserve(size);
    bondMatrix_.reserve(size);
    for (auto& row : bondMatrix_) row.reserve(size);
  }

  // New atom entries are empty (to be filled by SetAtom); only for sizing an
  // empty graph or growing one.
  virtual void SetAtomCount(int n) {
    const auto size = static_cast<size_t>(n);
    atoms_.resize(size);
    nghbHood_.Resize(n);
    bondMatrix_.resize(size);
    for (auto& row : bondMatrix_) row.resize(size);
    coords2D_.resize(size);
    coords3D_.resize(size);
  }

  virtual int AddAtom(const A& atom) {
    atoms_.emplace_back(atom);
    nghbHood_.AppendRow();
    const size_t n = atoms_.size();
    for (auto& row : bondMatrix_) row.emplace_back();
    bondMatrix_.emplace_back(n);
    coords2D_.emplace_back();
    coords3D_.emplace_back();
    return static_cast<int>(n) - 1;
  }

  virtual void SetAtom(const A& atom, int i) { atoms_[static_cast<size_t>(i)].Set(atom); }

  // Later atoms move down one index; the neighbour rows keep their order.
  virtual void RemoveAtom(int i) {
    atoms_.erase(atoms_.begin() + i);
    nghbHood_.RemoveAtom(i);
    coords2D_.erase(coords2D_.begin() + i);
    coords3D_.erase(coords3D_.begin() + i);
    bondMatrix_.erase(bondMatrix_.begin() + i);
    for (auto& row : bondMatrix_) row.erase(row.begin() + i);
  }

  // A bond of value 0 is no bond and adds nothing.
  virtual void AddBond(int i, int j, const B& bond) {
    if (bond.Value() == 0) return;
    Cell(i, j) = bond;
    Cell(j, i) = bond;
    nghbHood_.neighbours[static_cast<size_t>(i)].push_back(j);
    nghbHood_.neighbours[static_cast<size_t>(j)].push_back(i);
    nghbHood_.bonds[static_cast<size_t>(i)].push_back(bond);
    nghbHood_.bonds[static_cast<size_t>(j)].push_back(bond);
  }

  // The changed bond moves to the end of both rows; value 0 removes it.
  virtual void ChangeBond(int i, int j, const B& bond) {
    if (Cell(i, j).Value() != 0) nghbHood_.RemoveBond(i, j);
    Cell(i, j) = bond;
    Cell(j, i) = bond;
    if (bond.Value() != 0) {
      nghbHood_.neighbours[static_cast<size_t>(i)].push_back(j);
      nghbHood_.neighbours[static_cast<size_t>(j)].push_back(i);
      nghbHood_.bonds[static_cast<size_t>(i)].push_back(bond);
      nghbHood_.bonds[static_cast<size_t>(j)].push_back(bond);
    }
  }

  // Takes back the bond added last to both atoms (stack order).
  virtual void RemoveLastBond(int i, int j) {
    Cell(i, j) = B();
    Cell(j, i) = B();
    nghbHood_.neighbours[static_cast<size_t>(i)].pop_back();
    nghbHood_.neighbours[static_cast<size_t>(j)].pop_back();
    nghbHood_.bonds[static_cast<size_t>(i)].pop_back();
    nghbHood_.bonds[static_cast<size_t>(j)].pop_back();
  }

  virtual void RemoveBond(int i, int j) {
    Cell(i, j) = B();
    Cell(j, i) = B();
    nghbHood_.RemoveBond(i, j);
  }

  virtual void RemoveAllBonds() {
    for (size_t i = 0; i < nghbHood_.neighbours.size(); ++i) {
      for (int j : nghbHood_.neighbours[i]) {
        Cell(j, static_cast<int>(i)) = B();
        Cell(static_cast<int>(i), j) = B();
      }
      nghbHood_.neighbours[i].clear();
      nghbHood_.bonds[i].clear();
    }
  }

  virtual int BondCount() const {
    size_t ends = 0;
    for (const auto& row : nghbHood_.neighbours) ends += row.size();
    return static_cast<int>(ends / 2);
  }

  virtual int BondOrderSum(int i) const {
    int sum = 0;
    for (const B& bond : nghbHood_.bonds[static_cast<size_t>(i)]) sum += BondOrderOf(bond);
    return sum;
  }

  virtual int HydrogenNeighbours(int i) const {
    int count = 0;
    for (int j : nghbHood_.neighbours[static_cast<size_t>(i)]) {
      const ClonePtr<A>& atom = atoms_[static_cast<size_t>(j)];
      if (atom && IsHydrogenAtom(*atom)) ++count;
    }
    return count;
  }

  // Every neighbour row ascending by index, the bonds moved along.
  void SortNeighbourLists() { nghbHood_.SortNeighbours(); }

  int AtomCount() const { return static_cast<int>(atoms_.size()); }
  A& GetAtom(int i) const { return *atoms_[static_cast<size_t>(i)]; }
  bool HasAtom(int i) const { return static_cast<bool>(atoms_[static_cast<size_t>(i)]); }
  const NghbHoodList<B>& NghbHood() const { return nghbHood_; }
  const std::vector<int>& Neighbours(int i) const { return nghbHood_.neighbours[static_cast<size_t>(i)]; }
  const std::vector<B>& NeighbourBonds(int i) const { return nghbHood_.bonds[static_cast<size_t>(i)]; }
  const B& GetBond(int i, int j) const { return bondMatrix_[static_cast<size_t>(i)][static_cast<size_t>(j)]; }

  const std::string& Name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }
  const Coord2D& GetCoord2D(int i) const { return coords2D_[static_cast<size_t>(i)]; }
  const Coord3D& GetCoord3D(int i) const { return coords3D_[static_cast<size_t>(i)]; }
  void SetCoord2D(int i, const Coord2D& c) { coords2D_[static_cast<size_t>(i)] = c; }
  void SetCoord3D(int i, const Coord3D& c) { coords3D_[static_cast<size_t>(i)] = c; }

 protected:
  B& Cell(int i, int j) { return bondMatrix_[static_cast<size_t>(i)][static_cast<size_t>(j)]; }

 private:
  void CopyFrom(const MolecularGraph& other) {
    name_ = other.name_;
    atoms_ = other.atoms_;
    nghbHood_ = other.nghbHood_;
    bondMatrix_ = other.bondMatrix_;
    coords2D_ = other.coords2D_;
    coords3D_ = other.coords3D_;
  }

  std::string name_;
  std::vector<ClonePtr<A>> atoms_;
  NghbHoodList<B> nghbHood_;
  std::vector<std::vector<B>> bondMatrix_;
  std::vector<Coord2D> coords2D_;
  std::vector<Coord3D> coords3D_;
};

extern template class NghbHoodList<Bond>;
extern template class NghbHoodList<BondType>;
extern template class MolecularGraph<Atom, Bond>;
extern template class MolecularGraph<AtomType, BondType>;

using MolGraph = MolecularGraph<Atom, Bond>;
using PatternGraph = MolecularGraph<AtomType, BondType>;

}  // namespace karven4
