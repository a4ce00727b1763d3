// Builds MOLECULE records for the tests the way a producer fills them: every
// per-atom entry, every row length and the flags, with each bond stored once
// in the row of its lower-numbered atom in the order the bonds are given.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "kernel/molecule/molecule.h"

namespace molecule_test {

struct AtomSpec {
  std::string name;
  int hydrogens = 0;
  int charge = 0;
  bool radical = false;
};

struct BondSpec {
  int a, b, mult;
};

inline void Build(MOLECULE& mol, const std::string& name, const std::vector<AtomSpec>& atoms,
                  const std::vector<BondSpec>& bonds) {
  const int n = static_cast<int>(atoms.size());
  int h = 0;
  for (const AtomSpec& a : atoms) h += a.hydrogens;
  mol.ReAlloc(static_cast<int16_t>(n + h), static_cast<int16_t>(h));
  mol.name = name.c_str();
  std::vector<int> bond_sum(static_cast<std::size_t>(n) + 1, 0);
  for (int i = 1; i <= n; ++i) {
    mol.nb.X2Used(KPOS, i) = 0;
    mol.mult.X2Used(KPOS, i) = 0;
  }
  int max_bond = 0;
  for (const BondSpec& b : bonds) {
    const int lo = std::min(b.a, b.b), hi = std::max(b.a, b.b);
    const int k = ++mol.nb.X2Used(KPOS, lo);
    mol.mult.X2Used(KPOS, lo) = k;
    mol.nb(KPOS, lo, k) = static_cast<int16_t>(hi);
    mol.mult(KPOS, lo, k) = static_cast<int8_t>(b.mult);
    bond_sum[lo] += b.mult;
    bond_sum[hi] += b.mult;
    max_bond = std::max(max_bond, b.mult);
  }
  int charge = 0, max_valenz = 0;
  bool any_charge = false, any_radical = false;
  mol.radicals.Clear();
  for (int i = 1; i <= n; ++i) {
    const AtomSpec& a = atoms[static_cast<std::size_t>(i - 1)];
    mol.atom_names(KPOS, i) = a.name.c_str();
    mol.hanz(KPOS, i) = static_cast<int8_t>(a.hydrogens);
    mol.valenz(KPOS, i) = static_cast<int8_t>(bond_sum[i]);
    mol.charges(KPOS, i) = static_cast<int8_t>(a.charge);
    if (a.radical) mol.radicals.Set(KPOS, i);
    charge += a.charge;
    any_charge |= a.charge != 0;
    any_radical |= a.radical;
    max_valenz = std::max(max_valenz, bond_sum[i]);
  }
  mol.charge = static_cast<int8_t>(charge);
  mol.with_charges = any_charge;
  mol.with_radicals = any_radical;
  mol.max_valenz = static_cast<int16_t>(max_valenz);
  mol.max_bond = static_cast<int16_t>(max_bond);
  // The generator's distribution: by valenz, the hydrogens in entry 1.
  const int size = std::max(1, max_valenz);
  mol.valence_hist.FREE();
  mol.valence_hist.ReAlloc(KPOS, size);
  mol.valence_hist.x1_used = size;
  for (int i = 1; i <= n; ++i)
    if (bond_sum[i] > 0) ++mol.valence_hist(KPOS, bond_sum[i]);
  mol.valence_hist(KPOS, 1) = static_cast<int16_t>(mol.valence_hist(KPOS, 1) + h);
  mol.extra_lists.X1Used() = 0;
  mol.symmetry_group = "";
}

// Coordinate rows: `heavy` one per heavy atom, `hydrogen` one per row of the
// hydrogen table; `axes` is 2 (xy) or 3 (xyz).
inline void SetCoordinates(MOLECULE& mol, int axes, const std::vector<std::vector<int>>& heavy,
                           const std::vector<std::vector<int>>& hydrogen) {
  VEK_2D<int16_t>& h = axes == 2 ? mol.xy : mol.xyz;
  VEK_2D<int16_t>& hh = axes == 2 ? mol.h_xy : mol.h_xyz;
  const auto fill = [axes](VEK_2D<int16_t>& t, const std::vector<std::vector<int>>& rows) {
    t = VEK_2D<int16_t>();
    t.REALLOC(KPOS, static_cast<int>(rows.size()), axes);
    t.X1Used() = static_cast<int>(rows.size());
    for (int r = 1; r <= static_cast<int>(rows.size()); ++r) {
      for (int d = 1; d <= axes; ++d) t(KPOS, r, d) = static_cast<int16_t>(rows[r - 1][d - 1]);
      t.X2Used(KPOS, r) = axes;
    }
  };
  fill(h, heavy);
  fill(hh, hydrogen);
  (axes == 2 ? mol.with_2d : mol.with_3d) = true;
}

}  // namespace molecule_test
