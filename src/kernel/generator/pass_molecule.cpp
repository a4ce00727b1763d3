/*
 * Turns the current partial structure into a molecule record in two passes over the atoms and one
 * over the bond stack. The first pass finds the sizes needed for allocation, the second fills the
 * atom data and empties the bond rows, and the stack then supplies the bonds.
 */
#include "kernel/generator/pass_molecule.h"

#include <algorithm>

#include "kernel/partial/actual_fill.h"
#include "kernel/partial/z_beschr.h"

void FillPassMolecule(MOLECULE& mol, const Z_BESCHR& atoms, const ACTUAL_FILL& partial) {
  const int n = atoms.atomCount;
  int h = 0;
  // Starts at 1 so that the histogram has its entry for the hydrogens even when every capacity is
  // 0.
  int max_cap = 1;
  for (int a = 1; a <= n; ++a) {
    h += atoms.hydrogens(KPOS, a);
    max_cap = std::max<int>(max_cap, atoms.capacities(KPOS, a));
  }
  mol.ReAlloc(static_cast<int16_t>(n + h), static_cast<int16_t>(h));
  if (!mol.ok) return;
  mol.name = "";
  mol.valence_hist.ReAlloc(KPOS, max_cap);
  if (!mol.valence_hist.ok) return void(mol.ok = false);
  mol.valence_hist.x1_used = max_cap;
  mol.valence_hist.Clear();
  int charge = 0;
  bool any_charge = false, any_radical = false;
  int max_valenz = 0;
  for (int a = 1; a <= n; ++a) {
    const int cap = atoms.capacities(KPOS, a);
    mol.atom_names(KPOS, a) = atoms.names(KPOS, a);
    const int8_t c = atoms.charges(KPOS, a);
    mol.charges(KPOS, a) = c;
    charge += c;
    any_charge |= c != 0;
    if (atoms.radicals(KPOS, a)) {
      mol.radicals.Set(KPOS, a);
      any_radical = true;
    } else {
      mol.radicals.Reset(KPOS, a);
    }
    mol.valenz(KPOS, a) = static_cast<int8_t>(cap);
    mol.hanz(KPOS, a) = static_cast<int8_t>(atoms.hydrogens(KPOS, a));
    max_valenz = std::max(max_valenz, cap);
    if (cap > 0) ++mol.valence_hist(KPOS, cap);
    mol.nb.X2Used(KPOS, a) = 0;
    mol.mult.X2Used(KPOS, a) = 0;
  }
  // For one atom of capacity 4 with four hydrogens, entry 4 holds 1 and entry 1 becomes 0 + 4.
  mol.valence_hist(KPOS, 1) = static_cast<int16_t>(mol.valence_hist(KPOS, 1) + h);
  mol.charge = static_cast<int8_t>(charge);
  mol.with_charges = any_charge;
  mol.with_radicals = any_radical;
  mol.max_valenz = static_cast<int16_t>(max_valenz);
  int max_bond = 0;
  // Stops at bondCount because RemoveBond leaves old stack entries standing above it.
  for (int k = 1; k <= partial.bondCount; ++k) {
    const int m = partial.stackMultiplicity(KPOS, k);
    AppendPassBond(mol, partial.stackFirst(KPOS, k), partial.stackSecond(KPOS, k), m);
    max_bond = std::max(max_bond, m);
  }
  mol.max_bond = static_cast<int16_t>(max_bond);
  mol.with_2d = false;
  mol.with_3d = false;
}
