// SUBSTR_DATA: the record of one substructure, as a substructure file, a
// molfile or a KBF list describes it, and as every search reads it.
//
// The base part is the pattern: atoms with their alternative types, the
// allowed bond multiplicities of every atom pair, the neighbour lists derived
// from them, type and edge restrictions. The extended part carries the
// conditions on how the pattern lies in a structure: distances, rings,
// atom sets and, per set, hybridisations, outside neighbours and bonds.
// All indices start at 1; every container is a value and copies deeply.
#pragma once

#include <cstdint>

#include "kernel/foundation/array.h"
#include "kernel/foundation/bitvek.h"
#include "kernel/foundation/int_pair.h"
#include "kernel/foundation/matrix.h"
#include "kernel/foundation/string_tg.h"
#include "kernel/foundation/vek_1d.h"
#include "kernel/foundation/vek_2d.h"
#include "kernel/foundation/vek_3d.h"
#include "kernel/molecule/atomtyp.h"

class SUBSTR_DATA {
 public:
  // ---- base part ----
  STRING_TG name;
  MATRIX<ATOMTYP> atoms;       // row i: alternative types of atom i
  VEK_3D<int8_t> adj;          // cell (i, j): allowed multiplicities, 0 = not bonded
  VEK_2D<int16_t> neighbours;  // built by BuildNeighbours; ascending rows
  VEK_2D<int16_t> typ_sets;
  MATRIX<ATOMTYP> typ_types;
  VEK_1D<int16_t> typ_min;
  VEK_1D<int16_t> typ_max;
  MATRIX<INT_PAIR> edge_sets;  // (1,2) and (2,1) are different pairs
  VEK_1D<int16_t> edge1_min;
  VEK_1D<int16_t> edge1_max;
  VEK_1D<int16_t> edge2_min;
  VEK_1D<int16_t> edge2_max;
  VEK_1D<int16_t> edge3_min;
  VEK_1D<int16_t> edge3_max;
  bool possible = false;  // the substructure can still occur with the current input
  bool read_ok = false;   // result of the last read

  // ---- extended part ----
  VEK_2D<int16_t> dist_sets_x;
  VEK_2D<int16_t> dist_sets_y;
  VEK_1D<int16_t> dist_min;
  VEK_1D<int16_t> dist_max;
  VEK_2D<int16_t> aromatic_ring_sets;
  VEK_2D<int16_t> ring_sets;
  VEK_1D<int8_t> on_ring;            // 1 must lie on a ring, 0 must not
  VEK_1D<int8_t> on_ring_arom_flag;  // 1 aromatic, 0 non-aromatic, 2 any
  VEK_1D<int16_t> ring_l_min;
  VEK_1D<int16_t> ring_l_max;
  VEK_2D<int16_t> sub_sets;  // atom sets; every per-set member has one row per set
  MATRIX<VEK_2D<int8_t>> hybr;
  VEK_2D<int32_t> hybr_min;
  VEK_2D<int32_t> hybr_max;
  MATRIX<ARRAY<ATOMTYP_H>> ext_types;
  MATRIX<VEK_2D<int8_t>> ext_hybr;
  MATRIX<ARRAY<ATOMTYP_H>> dock_types;
  MATRIX<VEK_2D<int8_t>> dock_hybr;
  MATRIX<BITVEK> ext_bonds;  // bit triples: bit m allows multiplicity m
  VEK_2D<int16_t> ext_dist_min;
  VEK_2D<int16_t> ext_dist_max;
  VEK_2D<int32_t> ext_anz_min;
  VEK_2D<int32_t> ext_anz_max;
  MATRIX<BITVEK> bond_vielf;
  VEK_2D<int32_t> bond_min;
  VEK_2D<int32_t> bond_max;

  SUBSTR_DATA() = default;
  SUBSTR_DATA(const SUBSTR_DATA& other) { *this = other; }
  ~SUBSTR_DATA() = default;

  // Deep copy of the base part and `possible`; `read_ok` stays.
  void AssignBase(const SUBSTR_DATA& source);
  // AssignBase, then the extended part. Self-assignment changes nothing.
  SUBSTR_DATA& operator=(const SUBSTR_DATA& source);

  // Number of atoms (used rows of `atoms`).
  int AtomCount() const { return atoms.X1Used(); }

  // Fills `neighbours` from the first value of every cell above the diagonal.
  void BuildNeighbours();

  // Consistency of the base part; rebuilds `neighbours` first. False after one
  // warning in "karven.wrn" of the run folder at the first fault.
  bool TesteInput();
};
