/*
 * Builds a graph from a kernel molecule in two passes: the tables are checked completely, then
 * atoms and bonds are added. Kernel indices start at 1 and graph indices at 0, so each bond is
 * shifted by one. Atoms go in before bonds, because bonds refer to them by position.
 */
#include "molgraph_convert/ms_molecule_convert.h"

#include <string>

#include "kernel/foundation/messages.h"
#include "molgraph/karven_err.h"

namespace {

[[noreturn]] void Refuse(const std::string& why) {
  throw karven4_exception::KarvenErr("error in MsMoleculeConvert(): " + why + " !!\n");
}

// Everything the graph needs of the tables is checked before g is touched:
// the graph's own indices are not range-checked.
void CheckMolecule(const MOLECULE& m) {
  const int heavy = m.HeavyAtoms();
  if (m.h_anz < 0 || heavy < 0) Refuse("negative atom counts");
  const int rows = m.nb.X1Used();
  if (rows > heavy) Refuse("more neighbour rows than heavy atoms");
  for (int j = 1; j <= rows; ++j) {
    const int used = m.nb.X2Used(KPOS, j);
    for (int k = 1; k <= used; ++k) {
      const int other = m.nb(KPOS, j, k);
      const int mult = m.mult(KPOS, j, k);
      if (mult == 7) Refuse("aromatic bond marks cannot be converted, give the molecule with alternating bonds");
      if (mult < 1 || mult > 3) Refuse("bond multiplicity outside 1..3");
      if (other < 1 || other > heavy || other == j) Refuse("neighbour outside the heavy atoms");
      // Compares with the earlier entries of the same row, which catches a pair repeated within
      // one row.
      for (int q = 1; q < k; ++q) {
        if (m.nb(KPOS, j, q) == other) Refuse("bond listed twice");
      }
      // Looking only at lower-numbered atoms is enough. If rows 2 and 5 both list the bond 2-5, it
      // is found at j = 5, where row 2 is searched for 5.
      if (other < j) {
        // A bond is stored once; the same pair in the other atom's row too is a double entry.
        const int back = other <= rows ? m.nb.X2Used(KPOS, other) : 0;
        for (int q = 1; q <= back; ++q) {
          if (m.nb(KPOS, other, q) == j) Refuse("bond listed twice");
        }
      }
    }
  }
  int hydrogens = 0;
  for (int i = 1; i <= heavy; ++i) {
    const int h = m.hanz(KPOS, i);
    if (h < 0) Refuse("negative hydrogen count");
    hydrogens += h;
  }
  // The loop that hands out hydrogens relies on this sum: its counter would otherwise miss some
  // hydrogens or run past them.
  if (hydrogens != m.h_anz) Refuse("hydrogen counts do not add up to the molecule's hydrogens");
}

}  // namespace

void MsMoleculeConvert(const MOLECULE& m, karven4::MolecularGraph<karven4::Atom, karven4::Bond>& g) {
  using karven4::Atom;
  using karven4::Bond;
  if (g.AtomCount() != 0) Refuse("target graph not empty");
  CheckMolecule(m);
  const int heavy = m.HeavyAtoms();
  const int n = m.atom_anz;
  g.SetName(m.name.c_str());
  g.Reserve(n);
  for (int i = 1; i <= heavy; ++i) {
    // Charges and radicals are stored only when the molecule has them.
    const int radical = m.with_radicals && m.radicals(KPOS, i) ? 1 : 0;
    const int charge = m.with_charges ? m.charges(KPOS, i) : 0;
    g.AddAtom(Atom(std::string(m.atom_names(KPOS, i).c_str()), radical, charge));
  }
  for (int h = heavy; h < n; ++h) g.AddAtom(Atom("H", 0, 0));
  const int rows = m.nb.X1Used();
  for (int j = 1; j <= rows; ++j) {
    const int used = m.nb.X2Used(KPOS, j);
    for (int k = 1; k <= used; ++k) g.AddBond(j - 1, m.nb(KPOS, j, k) - 1, Bond(m.mult(KPOS, j, k)));
  }
  // c is the next unassigned hydrogen. With two heavy atoms carrying three hydrogens each, atom 0
  // gets 2, 3, 4 and atom 1 gets 5, 6, 7.
  int c = heavy;
  for (int i = 1; i <= heavy; ++i) {
    for (int h = 0; h < m.hanz(KPOS, i); ++h, ++c) g.AddBond(i - 1, c, Bond(1));
  }
}
