// SUBSTR_INP_BASE: a substructure object as the readers fill it, holding the
// shared SUBSTR_DATA record (a virtual base, so that a tester part added by a
// derived class works on the same record) and the conditions that only a
// top-level substructure file carries.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "kernel/foundation/array.h"
#include "kernel/foundation/bitvek.h"
#include "kernel/foundation/dir_entry.h"
#include "kernel/foundation/matrix.h"
#include "kernel/foundation/string_tg.h"
#include "kernel/foundation/vek_1d.h"
#include "kernel/foundation/vek_2d.h"
#include "kernel/restrictions/subf_inp.h"
#include "kernel/substructure/substr_data.h"

class SUBSTR_INP_BASE : public virtual SUBSTR_DATA {
 public:
  uint8_t closed = 0;                  // 1: pattern atoms the pattern does not bond may not map onto bonded atoms
  MATRIX<DIR_ENTRY_TG> sub_res_files;  // (i, j): file of nested substructure j of set i
  MATRIX<SUBSTR_DATA> sub_res_data;    // (i, j): the nested substructure read from it
  VEK_1D<int32_t> sub_anz_min;
  VEK_1D<int32_t> sub_anz_max;
  VEK_1D<int16_t> sub_dist_min;
  VEK_1D<int16_t> sub_dist_max;
  ARRAY<BITVEK> sub_bonds;
  VEK_1D<int16_t> sub_overlap_min;
  VEK_1D<int16_t> sub_overlap_max;
  MATRIX<SUBF_INP> branches;  // (i, j): branch sub-formula j of set i
  VEK_1D<int32_t> branch_anz_min;
  VEK_1D<int32_t> branch_anz_max;
  VEK_1D<int16_t> branch_dist_min;
  VEK_1D<int16_t> branch_dist_max;
  ARRAY<BITVEK> branch_bonds;
  VEK_1D<int16_t> branch_ovlap_min;
  VEK_1D<int16_t> branch_ovlap_max;
  STRING_TG symmetry_group;
  int32_t substr_min = 0;         // set from the generator input
  int32_t substr_max = 10000000;  // 10000000: unbounded; 0: must not occur
  int32_t substr_test_abst = 0;
  uint8_t with_2d_coords = 0;
  VEK_2D<int16_t> coords_2D;  // row i: x, y of atom i

  // Folder of the file being read: relative nested file names that are not
  // found from the working folder are looked for there. Set by the loader.
  STRING_TG source_folder;

  SUBSTR_INP_BASE() { SUBSTR_INP_BASE::Clear(); }
  SUBSTR_INP_BASE(const SUBSTR_INP_BASE& other) : SUBSTR_DATA() { *this = other; }
  virtual ~SUBSTR_INP_BASE() = default;

  // Sets the used counts of the pattern and of the conditions read from the
  // file to 0 and the 2D flag to false; capacities, `name`, `neighbours`,
  // the flags and the per-set members from `hybr` on stay.
  virtual void Clear();

  // The record with base and extended part, then every own member.
  // Self-assignment changes nothing.
  SUBSTR_INP_BASE& operator=(const SUBSTR_INP_BASE& other);

  // Reads one whole substructure (base and extended sections) and stores the
  // result in `read_ok`.
  std::istream& Read(std::istream& in);
};

std::istream& operator>>(std::istream& in, SUBSTR_INP_BASE& s);

// The base sections: optional header, name, ATOMANZ .. EDGE_RESTR. `version`
// receives the file version (400 without header).
bool Lese_SUBSTR_INP_BASE(SUBSTR_DATA& d, std::istream& in, int& version);

// A whole substructure. With `only_neighbour_sub` the target is the nested
// record `nested` and the read ends after BOND_MAX; otherwise the target is
// `object`. Nested file names are looked up in the working folder, then in
// `folder` when it is given and not empty.
bool Lese_SUBSTR_INP(SUBSTR_DATA* nested, SUBSTR_INP_BASE* object, std::istream& in, bool only_neighbour_sub,
                     const STRING_TG* folder = nullptr);

// One branch sub-formula: "TYP" or "NAME", k >= 1, k entries with counts.
bool ReadSUBFORMULA(SUBF_INP& f, std::istream& in);
