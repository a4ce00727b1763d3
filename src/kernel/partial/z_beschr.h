// Z_BESCHR: the atoms of the generator's current concrete formula.
//
// Per atom 1..n its name, charge, radical flag, bond capacity (the bond
// orders it must receive from other heavy atoms: its valence less its
// hydrogens) and hydrogen count. The driver's set-up fills it once per pass;
// everything else of the run only reads it.
#pragma once

#include <cstdint>

#include "kernel/foundation/array.h"
#include "kernel/foundation/bitvek.h"
#include "kernel/foundation/string_tg.h"
#include "kernel/foundation/vek_1d.h"
#include "kernel/molecule/atomtyp.h"

class Z_BESCHR {
 public:
  bool ok = true;  // cleared for good by a failed allocation in Init
  int atomCount = 0;
  // Counts the calls of Init: a reader that keeps plain pointers into the
  // members takes them again when it changes.
  uint32_t generation = 0;
  ARRAY<STRING_TG> names;
  VEK_1D<int8_t> charges;      // -3..3
  BITVEK radicals;             // bit i: atom i is a radical
  VEK_1D<uint8_t> capacities;  // valence less hydrogens
  VEK_1D<uint8_t> hydrogens;

  // Sizes every member for n atoms (a member larger than that is released
  // first) and sets their used counts to n; the values are the caller's.
  void Init(int n);

  // Whether atoms a and b agree in name, charge, radical bit, capacity and
  // hydrogens.
  bool IsEqual(int a, int b) const;

  // Whether atom i fits type t: "A" fits every atom; else the names, the
  // total valence (capacity + hydrogens), the charges and the radical flags
  // must agree.
  bool AtomtypKomp(int i, const ATOMTYP& t) const;

  // The same for a type with a hydrogen count, which must equal the atom's.
  bool AtomKomp(int i, const ATOMTYP_H& t) const;
};
