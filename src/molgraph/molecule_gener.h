// The molecule an embedding search runs against: a graph of AtomV atoms that
// keeps bond count, bond-order sums and hydrogen neighbours in step with every
// change, so that the searches read them in constant time.
#pragma once

#include <vector>

#include "molgraph/molecular_graph.h"

namespace karven4 {

class MoleculeGener : public MolecularGraph<Atom, Bond> {
 public:
  using Base = MolecularGraph<Atom, Bond>;

  MoleculeGener() = default;
  MoleculeGener(const MoleculeGener& other);
  explicit MoleculeGener(const Base& graph) { AssignGraph(graph); }
  MoleculeGener& operator=(const MoleculeGener& other);
  ~MoleculeGener() override = default;

  // Rebuilds this graph from g: every atom becomes an AtomV whose valence is
  // its present bond-order sum, so a complete molecule has no free valence.
  void AssignGraph(const Base& graph);
  int AddAtomCounted(const AtomV& atom);

  void Clear() override;
  void Reserve(int n) override;
  // Adds the atom with zero counters, so the counters keep one entry per atom.
  int AddAtom(const Atom& atom) override;
  void SetAtomCount(int n) override;
  void RemoveAtom(int i) override;
  void AddBond(int i, int j, const Bond& bond) override;
  // Changes the value of an existing bond (or adds one) and counts it anew.
  void ChangeBond(int i, int j, const Bond& bond) override;
  void RemoveLastBond(int i, int j) override;
  void RemoveBond(int i, int j) override;
  void RemoveAllBonds() override;
  int BondCount() const override { return bondCount_; }
  int BondOrderSum(int i) const override { return bondOrderSums_[static_cast<size_t>(i)]; }
  int HydrogenNeighbours(int i) const override { return hydrogenNeighbours_[static_cast<size_t>(i)]; }

  // The valence of atom i (an AtomV) minus its bond-order sum.
  int FreeValence(int i) const;
  // Fill free valence with new hydrogen atoms; the number added.
  int SaturateAtom(int i);
  int SaturateAll();

  // Counters from the graph itself.
  void Recount();
  void CopyCounters(const MoleculeGener& other);

 private:
  bool IsH(int i) const { return HasAtom(i) && GetAtom(i).Code() == 0; }
  void Uncount(int i, int j);

  int bondCount_ = 0;
  std::vector<int> hydrogenNeighbours_;
  std::vector<int> bondOrderSums_;
};

}  // namespace karven4
