// SUBSTR_INP: the substructure object the rest of the system reads, copies
// and loads (Lese_SUBSTR); the record with every condition of its file.
#pragma once

#include <cstdint>

#include "kernel/foundation/string_tg.h"
#include "kernel/molecule/molecule.h"
#include "kernel/substructure/substr_inp_base.h"

class Molecule;

class SUBSTR_INP : public SUBSTR_INP_BASE {
 public:
  SUBSTR_INP() { SUBSTR_INP::Clear(); }
  SUBSTR_INP(const SUBSTR_INP& other) : SUBSTR_DATA(), SUBSTR_INP_BASE() { *this = other; }

  // The base object's Clear, then the nested-check counter.
  void Clear() override;

  // The whole object as read or converted; self-assignment changes nothing.
  SUBSTR_INP& operator=(const SUBSTR_INP& other);

  int32_t nested_check_count = 0;
};

// Kinds of file a substructure is loaded from.
inline constexpr int8_t kSubstrFileMolfile = 1;  // MDL molfile or SD file
inline constexpr int8_t kSubstrFileKbf = 3;
inline constexpr int8_t kSubstrFileSubstr = 4;
inline constexpr int8_t kSubstrFileAny = 5;  // try 4, then 1, then 3

// Loads structure n (from 1) of the file into `target`. `kind` comes in as
// one of the kinds above and goes out as the kind found (5 when nothing
// loaded, unchanged when the file cannot be opened). `position` is the start
// of an SD record, or -1 to find record n. The target is cleared before each
// kind is tried; a failed read leaves what it read.
bool Lese_SUBSTR(SUBSTR_INP& target, const STRING_TG& path, int8_t& kind, int n, int64_t position);

// A molecule as a substructure: one type per atom, explicit hydrogens after
// the heavy atoms (in the order of their heavy atoms), every pair of atoms
// with its multiplicity (0: not bonded) as its only allowed value.
bool Konvert_MOLECULE_to_SUBSTR_INP_BASE(const MOLECULE& mol, SUBSTR_INP_BASE& s);
// The above, no conditions, the molecule's symmetry group and 2D coordinates.
bool Konvert_MOLECULE_to_SUBSTR_INP(const MOLECULE& mol, SUBSTR_INP& s);
// A KBF record through a kernel molecule; false when that conversion fails.
bool Konvert_Molecule_to_SUBSTR_INP(const Molecule& record, SUBSTR_INP& s);
