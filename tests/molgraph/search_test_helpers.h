// Small builders shared by the embedding search tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "molgraph/drafo_substr.h"
#include "molgraph/molecule_gener.h"

namespace karven4::testing {

struct BondSpec {
  int a;
  int b;
  int value;
};

// Atoms by symbol, bonds by value; every atom's valence is its bond sum, so
// the molecule is complete.
inline MoleculeGener CompleteMolecule(const std::vector<std::string>& atoms, const std::vector<BondSpec>& bonds) {
  MolGraph g;
  for (const std::string& s : atoms) g.AddAtom(Atom(s, 0, 0));
  for (const BondSpec& b : bonds) g.AddBond(b.a, b.b, Bond(b.value));
  return MoleculeGener(g);
}

// Atoms with the given valences, so that some may still be open.
inline MoleculeGener OpenMolecule(const std::vector<std::pair<std::string, int>>& atoms,
                                  const std::vector<BondSpec>& bonds) {
  MoleculeGener g;
  for (const auto& [s, v] : atoms) g.AddAtomCounted(AtomV(s, v, 0, 0));
  for (const BondSpec& b : bonds) g.AddBond(b.a, b.b, Bond(b.value));
  return g;
}

// Pattern of standard atom types; bonds by their bits.
inline DrafoSubstr Pattern(const std::vector<std::string>& atoms, const std::vector<BondSpec>& bonds) {
  DrafoSubstr p;
  for (const std::string& s : atoms) p.AddAtom(AtomTypeStd(s.c_str(), 0, 0));
  for (const BondSpec& b : bonds) p.AddBond(b.a, b.b, BondType(b.value));
  return p;
}

// Adds explicit hydrogens up to each heavy atom's default valence.
inline MoleculeGener WithHydrogens(const std::vector<std::string>& atoms, const std::vector<BondSpec>& bonds) {
  MoleculeGener g;
  for (const std::string& s : atoms) g.AddAtomCounted(AtomV(s, -1, 0, 0));
  for (const BondSpec& b : bonds) g.AddBond(b.a, b.b, Bond(b.value));
  g.SaturateAll();
  return g;
}

}  // namespace karven4::testing
