// A structure for the restriction tests in both forms the searches read: a
// finished MOLECULE and the generator's records (Z_BESCHR + ACTUAL_FILL) with
// its bonds entered one at a time, so that a test can stop after any prefix
// and look at a partial structure, or enter every bond for a final test.
// Also the warnings a call writes to ./karven.wrn (inside a TempDirTest).
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <istream>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/files/molfile.h"
#include "kernel/molecule/molecule.h"
#include "kernel/molecule/molecule_builder.h"
#include "kernel/partial/actual_fill.h"
#include "kernel/partial/z_beschr.h"
#include "support/temp_dir_test.h"

namespace testing_support {

class StructureBed {
 public:
  MOLECULE mol;
  Z_BESCHR atoms;
  ACTUAL_FILL fill;
  std::vector<molecule_test::BondSpec> bonds;  // in the order they are entered

  // The structure from atom and bond lists; no bond is entered yet.
  void Build(const std::string& name, const std::vector<molecule_test::AtomSpec>& spec,
             const std::vector<molecule_test::BondSpec>& bond_list) {
    molecule_test::Build(mol, name, spec, bond_list);
    bonds = bond_list;
    FromMolecule();
  }

  // The structure from one molfile record; false when it cannot be read.
  bool ReadMolfile(std::istream& in) {
    if (!ReadMolfileStream(mol, in)) return false;
    bonds.clear();
    for (int i = 1; i <= mol.HeavyAtoms(); ++i)
      for (int k = 1; k <= mol.nb.X2Used(KPOS, i); ++k)
        bonds.push_back({i, mol.nb(KPOS, i, k), mol.mult(KPOS, i, k)});
    FromMolecule();
    return true;
  }

  int Entered() const { return fill.bondCount; }
  bool Complete() const { return Entered() == static_cast<int>(bonds.size()); }

  // Enters the next bond; false when every bond is in.
  bool EnterNext() {
    if (Complete()) return false;
    const molecule_test::BondSpec& b = bonds[static_cast<std::size_t>(Entered())];
    fill.AddBond(b.a, b.b, b.mult);
    return true;
  }
  // Takes the last entered bond out again.
  void TakeBack() {
    const molecule_test::BondSpec& b = bonds[static_cast<std::size_t>(Entered() - 1)];
    fill.RemoveBond(b.a, b.b);
  }
  // Exactly the first k bonds entered.
  void EnterPrefix(int k) {
    while (Entered() > k) TakeBack();
    while (Entered() < k && EnterNext()) {
    }
  }
  void EnterAll() { EnterPrefix(static_cast<int>(bonds.size())); }

 private:
  // The generator's records of the molecule's formula, no bond entered: each
  // atom's capacity is the bond-order sum it has in the finished molecule.
  void FromMolecule() {
    const int n = mol.HeavyAtoms();
    atoms.Init(n);
    atoms.radicals.Clear();
    int capacity_sum = 0;
    for (int i = 1; i <= n; ++i) {
      atoms.names(KPOS, i) = mol.atom_names(KPOS, i);
      atoms.capacities(KPOS, i) = static_cast<uint8_t>(mol.valenz(KPOS, i));
      atoms.hydrogens(KPOS, i) = static_cast<uint8_t>(mol.hanz(KPOS, i));
      atoms.charges(KPOS, i) = static_cast<int8_t>(mol.with_charges ? mol.charges(KPOS, i) : 0);
      if (mol.with_radicals && mol.radicals(KPOS, i)) atoms.radicals.Set(KPOS, i);
      capacity_sum += mol.valenz(KPOS, i);
    }
    fill.Init(n, std::max({1, capacity_sum / 2, static_cast<int>(bonds.size())}));
  }
};

// What `call` appends to ./karven.wrn of the working folder (a TempDirTest's).
inline std::string WarningsOf(const std::function<void()>& call) {
  std::filesystem::remove("karven.wrn");
  call();
  return ReadFileBytes("karven.wrn");
}

}  // namespace testing_support
