// SUBF_INP: one sub-formula, a small composition of atoms (by names or by
// atom types, with counts) plus a number of hydrogens, that a structure is
// asked to contain as a connected piece (a branch).
#pragma once

#include <cstdint>

#include "kernel/foundation/array.h"
#include "kernel/foundation/string_tg.h"
#include "kernel/foundation/vek_1d.h"
#include "kernel/molecule/atomtyp.h"

class SUBF_INP {
 public:
  bool name_flag = false;  // the entries are atom names
  ARRAY<STRING_TG> namen;
  VEK_1D<int16_t> na_anz;
  bool typ_flag = false;  // the entries are atom types
  ARRAY<ATOMTYP> typen;
  VEK_1D<int16_t> typ_anz;
  int32_t h_anz = 0;  // hydrogens of the sub-formula; set by TesteInput

  SUBF_INP() = default;
  SUBF_INP(const SUBF_INP& other) { *this = other; }

  // Copies h_anz and both flags, and the list of each flag the source has set;
  // the other list of the target stays. Self-assignment changes nothing.
  SUBF_INP& operator=(const SUBF_INP& other);

  // Number of entries of the active list.
  int EntryCount() const { return name_flag ? namen.x1_used : typen.x1_used; }

  // Sorts the active list ascending and moves the counts along.
  void Normalise();

  // Same flags and, after both operands are normalised in place, the same
  // entries with the same counts; h_anz takes no part.
  bool operator==(SUBF_INP& other);

  // Moves the first hydrogen entry into h_anz, then refuses repeated entries
  // and a list without a heteroatom (one warning in "karven.wrn" of the run folder).
  bool TesteInput();
};
