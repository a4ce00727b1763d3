// The substructure a chemist draws: a graph of atom types and bond types that
// also carries restrictions, with per-atom counts of hydrogen-typed neighbours
// kept current through every graph edit.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "molgraph/molecular_graph.h"
#include "molgraph/substructure.h"

namespace karven4 {

class DrafoSubstr : public MolecularGraph<AtomType, BondType>, public Substructure {
 public:
  using Graph = MolecularGraph<AtomType, BondType>;

  DrafoSubstr() = default;
  explicit DrafoSubstr(const MolecularGraph<Atom, Bond>& molecule) { AssignMolecule(molecule); }
  DrafoSubstr(const DrafoSubstr& other);
  DrafoSubstr& operator=(const DrafoSubstr& other);
  ~DrafoSubstr() override = default;

  // Atoms become standard atom types, bonds their bond types (aromatic as
  // single-or-double); the restrictions stay as they were.
  DrafoSubstr& AssignMolecule(const MolecularGraph<Atom, Bond>& molecule);

  bool operator==(const Substructure& other) const override;
  bool IsEqual(const DrafoSubstr& other) const;
  Substructure* Clone() const override { return new DrafoSubstr(*this); }
  int AtomCount() const override { return Graph::AtomCount(); }
  int Diameter() const override;
  std::string ToString(bool singular) const override;
  // Molfile, then the restriction block; a molfile that cannot be written
  // leaves the stream bad.
  std::ostream& Write(std::ostream& os) const override;
  // Molfile, then the restriction block; the graph is replaced only by a
  // whole molfile, else the stream goes bad.
  std::istream& Read(std::istream& is);

  void Clear() override;
  int AddAtom(const AtomType& type) override;
  void SetAtom(const AtomType& type, int i) override;
  void RemoveAtom(int i) override;
  void AddBond(int i, int j, const BondType& bond) override;
  void RemoveLastBond(int i, int j) override;
  void RemoveBond(int i, int j) override;
  int HydrogenNeighbours(int i) const override { return hydrogenNeighbours_[static_cast<size_t>(i)]; }

  int MinChargeSum() const;
  int MaxChargeSum() const;
  int MinRadicalSum() const;
  int MaxRadicalSum() const;

  void CountHydrogenNeighbours();
  void AddToHydrogenNeighbours(int i, int d);

 private:
  bool IsH(int i) const { return HasAtom(i) && GetAtom(i).IsHydrogen(); }
  std::vector<int32_t> hydrogenNeighbours_;
};


std::istream& operator>>(std::istream& is, DrafoSubstr& substr);

}  // namespace karven4
