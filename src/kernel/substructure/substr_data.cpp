/*
 * Copies the substructure record in two layers and derives its neighbour lists from the bond
 * table. Full assignment runs the base copy first and then adds the extended conditions, so a
 * caller that needs only the pattern can stop after the base layer. The neighbour lists travel
 * with the base layer as they stand, so code that changes the bond table has to build them again.
 */
#include "kernel/substructure/substr_data.h"

#include "kernel/foundation/messages.h"

// Members are listed by hand: one added to the base part is lost in copies until it gets a line
// here.
void SUBSTR_DATA::AssignBase(const SUBSTR_DATA& source) {
  if (&source == this) return;
  name = source.name;
  atoms = source.atoms;
  adj = source.adj;
  neighbours = source.neighbours;
  typ_sets = source.typ_sets;
  typ_types = source.typ_types;
  typ_min = source.typ_min;
  typ_max = source.typ_max;
  edge_sets = source.edge_sets;
  edge1_min = source.edge1_min;
  edge1_max = source.edge1_max;
  edge2_min = source.edge2_min;
  edge2_max = source.edge2_max;
  edge3_min = source.edge3_min;
  edge3_max = source.edge3_max;
  possible = source.possible;
}

SUBSTR_DATA& SUBSTR_DATA::operator=(const SUBSTR_DATA& source) {
  if (&source == this) return *this;
  AssignBase(source);
  dist_sets_x = source.dist_sets_x;
  dist_sets_y = source.dist_sets_y;
  dist_min = source.dist_min;
  dist_max = source.dist_max;
  aromatic_ring_sets = source.aromatic_ring_sets;
  ring_sets = source.ring_sets;
  on_ring = source.on_ring;
  on_ring_arom_flag = source.on_ring_arom_flag;
  ring_l_min = source.ring_l_min;
  ring_l_max = source.ring_l_max;
  sub_sets = source.sub_sets;
  hybr = source.hybr;
  hybr_min = source.hybr_min;
  hybr_max = source.hybr_max;
  ext_types = source.ext_types;
  ext_hybr = source.ext_hybr;
  dock_types = source.dock_types;
  dock_hybr = source.dock_hybr;
  ext_bonds = source.ext_bonds;
  ext_dist_min = source.ext_dist_min;
  ext_dist_max = source.ext_dist_max;
  ext_anz_min = source.ext_anz_min;
  ext_anz_max = source.ext_anz_max;
  bond_vielf = source.bond_vielf;
  bond_min = source.bond_min;
  bond_max = source.bond_max;
  return *this;
}

void SUBSTR_DATA::BuildNeighbours() {
  const int n = AtomCount();
  neighbours.REALLOC(KPOS, n, n);
  neighbours.X1Used() = n;
  // The used counts serve as write positions below, so each row has to start at 0.
  for (int i = 1; i <= n; ++i) neighbours.X2Used(KPOS, i) = 0;
  for (int i = 1; i < n; ++i) {
    for (int j = i + 1; j <= n; ++j) {
      // A cell is either the single 0 or values from 1..3, so its first value says bonded or not.
      if (adj.X3Used(KPOS, i, j) < 1 || adj(KPOS, i, j, 1) < 1) continue;
      int32_t& ui = neighbours.X2Used(KPOS, i);
      neighbours(KPOS, i, ++ui) = static_cast<int16_t>(j);
      int32_t& uj = neighbours.X2Used(KPOS, j);
      // Entering both directions in one pass keeps the rows ascending: row j gets its smaller
      // partners while i rises towards j, and its larger ones only after that. Bonds 1-2 and 2-3
      // give row 2 the entries 1, 3.
      neighbours(KPOS, j, ++uj) = static_cast<int16_t>(i);
    }
  }
}
