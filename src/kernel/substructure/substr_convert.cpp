// Molecules from molfiles, SD files and KBF lists as substructures.
#include "kbf/kbf_molecule.h"
#include "kernel/foundation/messages.h"
#include "kernel/convert/kbf_convert.h"
#include "kernel/substructure/substr_inp.h"

namespace {

int HydrogenTotal(const MOLECULE& mol) {
  int total = 0;
  for (int i = 1; i <= mol.HeavyAtoms(); ++i) total += mol.hanz(KPOS, i);
  return total;
}

// Gives the cell exactly one value, which makes the multiplicity fixed rather than a choice.
void SetCell(VEK_3D<int8_t>& adj, int i, int j, int value) {
  adj.ReAlloc(KPOS, i, j, 1);
  adj.X3Used(KPOS, i, j) = 1;
  adj(KPOS, i, j, 1) = static_cast<int8_t>(value);
}

}  // namespace

// Turns each implicit hydrogen into a pattern atom. Heavy atoms keep their numbers and the
// hydrogens follow, grouped by carrier: for methanol, atoms 1 and 2 are heavy, 3 to 5 sit on the
// carbon and 6 on the oxygen.
bool Konvert_MOLECULE_to_SUBSTR_INP_BASE(const MOLECULE& mol, SUBSTR_INP_BASE& s) {
  const int heavy = mol.HeavyAtoms();
  const int n = heavy + HydrogenTotal(mol);
  // Restrictions left from an earlier use of s would refer to atoms of another pattern, so they
  // are emptied first.
  s.typ_sets.X1Used() = 0;
  s.typ_types.X1Used() = 0;
  s.typ_min.x1_used = 0;
  s.typ_max.x1_used = 0;
  s.edge_sets.X1Used() = 0;
  for (VEK_1D<int16_t>* b : {&s.edge1_min, &s.edge1_max, &s.edge2_min, &s.edge2_max, &s.edge3_min, &s.edge3_max})
    b->x1_used = 0;
  s.name = mol.name;

  s.atoms.ReAlloc(KPOS, n);
  s.atoms.X1Used() = n;
  for (int i = 1; i <= n; ++i) {
    s.atoms.ReAlloc(KPOS, i, 1);
    s.atoms.X2Used(KPOS, i) = 1;
    ATOMTYP& t = s.atoms(KPOS, i, 1);
    if (i <= heavy) {
      t.name = mol.atom_names(KPOS, i);
      t.charge = mol.with_charges ? mol.charges(KPOS, i) : 0;
      t.radical = mol.with_radicals && mol.radicals(KPOS, i) ? 1 : 0;
      // The hydrogens become bonded atoms, so their share is added to the valence: 1 + 3 = 4 for
      // the methanol carbon.
      t.valence = static_cast<int8_t>(mol.valenz(KPOS, i) + mol.hanz(KPOS, i));
    } else {
      t.name = "H";
      t.charge = 0;
      t.radical = 0;
      t.valence = 1;
    }
  }

  VEK_3D<int8_t>& adj = s.adj;
  adj.ReAlloc(KPOS, n);
  adj.x1_used = n;
  for (int i = 1; i <= n; ++i) {
    adj.ReAlloc(KPOS, i, n);
    adj.X2Used(KPOS, i) = n;
    // Every pair gets an explicit 0 before the bonds are entered, because SUBSTR_DATA::TesteInput
    // does not take an empty cell for "no bond".
    for (int j = 1; j <= n; ++j) SetCell(adj, i, j, 0);
  }
  for (int i = 1; i <= heavy; ++i) {
    for (int k = 1; k <= mol.nb.X2Used(KPOS, i); ++k) {
      const int j = mol.nb(KPOS, i, k);
      const int m = mol.mult(KPOS, i, k);
      adj(KPOS, i, j, 1) = static_cast<int8_t>(m);
      adj(KPOS, j, i, 1) = static_cast<int8_t>(m);
    }
  }
  int next_h = heavy + 1;
  for (int i = 1; i <= heavy; ++i) {
    for (int h = 0; h < mol.hanz(KPOS, i); ++h, ++next_h) {
      adj(KPOS, i, next_h, 1) = 1;
      adj(KPOS, next_h, i, 1) = 1;
    }
  }
  // Must come after the last bond is entered, as the lists are derived from the finished matrix.
  s.BuildNeighbours();
  return true;
}

bool Konvert_MOLECULE_to_SUBSTR_INP(const MOLECULE& mol, SUBSTR_INP& s) {
  Konvert_MOLECULE_to_SUBSTR_INP_BASE(mol, s);
  s.with_2d_coords = 0;
  s.dist_sets_x.X1Used() = 0;
  s.dist_sets_y.X1Used() = 0;
  s.dist_min.x1_used = 0;
  s.dist_max.x1_used = 0;
  s.aromatic_ring_sets.X1Used() = 0;
  s.ring_sets.X1Used() = 0;
  s.on_ring.x1_used = 0;
  s.on_ring_arom_flag.x1_used = 0;
  s.ring_l_min.x1_used = 0;
  s.ring_l_max.x1_used = 0;
  s.sub_sets.X1Used() = 0;
  s.symmetry_group = mol.symmetry_group;
  if (!mol.with_2d) return true;

  const int heavy = mol.HeavyAtoms();
  const int n = s.AtomCount();
  s.with_2d_coords = 1;
  s.coords_2D.REALLOC(KPOS, n, 2);
  s.coords_2D.X1Used() = n;
  for (int i = 1; i <= n; ++i) s.coords_2D.X2Used(KPOS, i) = 2;
  for (int i = 1; i <= heavy; ++i) {
    s.coords_2D(KPOS, i, 1) = mol.xy(KPOS, i, 1);
    s.coords_2D(KPOS, i, 2) = mol.xy(KPOS, i, 2);
  }
  // h_xy holds, atom after atom, a row per hydrogen and then a row per open valence.
  VEK_1D<int> bond_sum;
  bond_sum.ReAlloc(KPOS, heavy);
  for (int i = 1; i <= heavy; ++i)
    for (int k = 1; k <= mol.nb.X2Used(KPOS, i); ++k) {
      // Each bond is credited to both ends, which is right as long as nb lists it from one end
      // only.
      bond_sum(KPOS, i) += mol.mult(KPOS, i, k);
      bond_sum(KPOS, mol.nb(KPOS, i, k)) += mol.mult(KPOS, i, k);
    }
  // row runs over h_xy, atom over the hydrogens of the pattern; they part at open valences. If
  // atom 1 has two hydrogens and one open valence, rows 1 and 2 are its hydrogens, row 3 is
  // skipped, and the first hydrogen of atom 2 takes row 4 but is atom heavy + 3.
  int row = 0;
  int atom = heavy;
  for (int i = 1; i <= heavy; ++i) {
    for (int h = 0; h < mol.hanz(KPOS, i); ++h) {
      ++row;
      ++atom;
      // A hydrogen without a stored position is put at (0, 0).
      if (row <= mol.h_xy.X1Used() && mol.h_xy.X2Used(KPOS, row) >= 2) {
        s.coords_2D(KPOS, atom, 1) = mol.h_xy(KPOS, row, 1);
        s.coords_2D(KPOS, atom, 2) = mol.h_xy(KPOS, row, 2);
      } else {
        s.coords_2D(KPOS, atom, 1) = 0;
        s.coords_2D(KPOS, atom, 2) = 0;
      }
    }
    const int open = mol.valenz(KPOS, i) - bond_sum(KPOS, i);
    if (open > 0) row += open;
  }
  return true;
}

bool Konvert_Molecule_to_SUBSTR_INP(const Molecule& record, SUBSTR_INP& s) {
  s.with_2d_coords = 0;
  MOLECULE mol;
  if (!Konvert_Molecule_to_MOLECULE(record, mol)) return false;
  Konvert_MOLECULE_to_SUBSTR_INP(mol, s);
  // Has to follow the conversion, which copies the molecule's symmetry_group into s.
  s.symmetry_group = "";
  return true;
}
