/*
 * Empties, copies and loads a substructure object that carries the conditions of a top-level file.
 * Assignment copies the shared record first and then the members added at this level. Loading
 * through the stream operator ends in Read, which passes the object and its source folder to the
 * shared parser.
 */
#include "kernel/substructure/substr_inp_base.h"

#include <istream>

// Only counts are reset, so old values remain in the cells and readers have to go by the used
// counts.
void SUBSTR_INP_BASE::Clear() {
  atoms.X1Used() = 0;
  adj.x1_used = 0;
  typ_sets.X1Used() = 0;
  typ_types.X1Used() = 0;
  typ_min.x1_used = 0;
  typ_max.x1_used = 0;
  edge_sets.X1Used() = 0;
  edge1_min.x1_used = 0;
  edge1_max.x1_used = 0;
  edge2_min.x1_used = 0;
  edge2_max.x1_used = 0;
  edge3_min.x1_used = 0;
  edge3_max.x1_used = 0;
  dist_sets_x.X1Used() = 0;
  dist_sets_y.X1Used() = 0;
  dist_min.x1_used = 0;
  dist_max.x1_used = 0;
  aromatic_ring_sets.X1Used() = 0;
  ring_sets.X1Used() = 0;
  on_ring.x1_used = 0;
  on_ring_arom_flag.x1_used = 0;
  ring_l_min.x1_used = 0;
  ring_l_max.x1_used = 0;
  sub_sets.X1Used() = 0;
  with_2d_coords = 0;
}

SUBSTR_INP_BASE& SUBSTR_INP_BASE::operator=(const SUBSTR_INP_BASE& other) {
  if (&other == this) return *this;
  SUBSTR_DATA::operator=(other);
  // The record's own assignment leaves `read_ok` alone, so it has to be copied here.
  read_ok = other.read_ok;
  closed = other.closed;
  sub_res_files = other.sub_res_files;
  sub_res_data = other.sub_res_data;
  sub_anz_min = other.sub_anz_min;
  sub_anz_max = other.sub_anz_max;
  sub_dist_min = other.sub_dist_min;
  sub_dist_max = other.sub_dist_max;
  sub_bonds = other.sub_bonds;
  sub_overlap_min = other.sub_overlap_min;
  sub_overlap_max = other.sub_overlap_max;
  branches = other.branches;
  branch_anz_min = other.branch_anz_min;
  branch_anz_max = other.branch_anz_max;
  branch_dist_min = other.branch_dist_min;
  branch_dist_max = other.branch_dist_max;
  branch_bonds = other.branch_bonds;
  branch_ovlap_min = other.branch_ovlap_min;
  branch_ovlap_max = other.branch_ovlap_max;
  symmetry_group = other.symmetry_group;
  substr_min = other.substr_min;
  substr_max = other.substr_max;
  substr_test_abst = other.substr_test_abst;
  with_2d_coords = other.with_2d_coords;
  coords_2D = other.coords_2D;
  source_folder = other.source_folder;
  return *this;
}

std::istream& SUBSTR_INP_BASE::Read(std::istream& in) {
  // The null nested target and the false flag select a whole object. Success is reported in
  // `read_ok`; the returned stream alone does not tell it.
  read_ok = Lese_SUBSTR_INP(nullptr, this, in, false, &source_folder);
  return in;
}

std::istream& operator>>(std::istream& in, SUBSTR_INP_BASE& s) { return s.Read(in); }
