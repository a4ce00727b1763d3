// MOLECULE: the kernel's record of one molecule.
//
// It holds the graph of the heavy (non-hydrogen) atoms, numbered 1..n with
// n = atom_anz - h_anz in every per-atom member; hydrogens are only counts.
// Each bond is stored once, in the row of its lower-numbered atom, with its
// multiplicity at the same position of `mult`; neighbours stand in the order
// the producer added the bonds. A plain value class: deep copy, member-wise
// comparison, kept by value in the kernel's lists and arrays.
#pragma once

#include <cstdint>

#include "kernel/foundation/array.h"
#include "kernel/foundation/bitvek.h"
#include "kernel/foundation/string_tg.h"
#include "kernel/foundation/vek_1d.h"
#include "kernel/foundation/vek_2d.h"
#include "kernel/molecule/atomtyp.h"

class MOLECULE {
 public:
  bool ok = true;  // cleared by a failed ReAlloc or assignment; never set back by them
  STRING_TG name;
  int16_t atom_anz = 0;  // atoms including hydrogens
  int16_t h_anz = 0;     // hydrogens; heavy atoms = atom_anz - h_anz
  // Entry v counts the heavy atoms of valence value v; entry 1 also counts
  // the hydrogens. Derived data: each producer fills it (see its own rule).
  VEK_1D<int16_t> valence_hist;
  ARRAY<STRING_TG> atom_names;
  int8_t charge = 0;          // total charge
  bool with_charges = false;  // `charges` is meaningful only when set
  VEK_1D<int8_t> charges;
  bool with_radicals = false;  // `radicals` is meaningful only when set
  BITVEK radicals;
  int16_t max_valenz = 0;  // largest `valenz`
  int16_t max_bond = 0;    // largest multiplicity, 0 without bonds
  // Valence spent on bonds to heavy atoms: total valence minus hydrogens.
  VEK_1D<int8_t> valenz;
  VEK_2D<int16_t> nb;   // neighbour lists, each bond once (see above)
  VEK_2D<int8_t> mult;  // multiplicities parallel to `nb`; 1..3, 7 marks aromatic elsewhere
  VEK_1D<int8_t> hanz;  // hydrogens of each heavy atom
  VEK_2D<int16_t> extra_lists;  // kept, copied and compared; nothing fills it
  bool with_2d = false;
  VEK_2D<int16_t> xy;    // one row (x, y) per heavy atom
  VEK_2D<int16_t> h_xy;  // per heavy atom: a row per hydrogen, then a row per open valence
  bool with_3d = false;
  VEK_2D<int16_t> xyz;    // one row (x, y, z) per heavy atom
  VEK_2D<int16_t> h_xyz;  // as h_xy, three columns
  STRING_TG symmetry_group;  // carried into substructure records; empty otherwise

  MOLECULE() = default;
  MOLECULE(const MOLECULE& other) { *this = other; }
  ~MOLECULE() = default;

  int HeavyAtoms() const { return atom_anz - h_anz; }

  // Stores both counts and sizes the per-atom members for the heavy atoms:
  // a member larger than needed is released first, then every member grows
  // to n (n rows of n entries for `nb` and `mult`); what a member gains is
  // zero. Used counts become n (not for `valence_hist` and the bit vector).
  // Stops at the first member whose allocation fails and clears `ok`.
  // Coordinates, `extra_lists`, `name`, `charge` and the maxima stay.
  void ReAlloc(int16_t atom_count, int16_t hydrogen_count);

  // Deep copy of everything but `symmetry_group` and `ok`; a failed
  // container copy clears `ok` and stops. Self-assignment changes nothing.
  MOLECULE& operator=(const MOLECULE& other);

  // Member-wise; `name`, coordinates, their flags, `symmetry_group` and `ok`
  // play no part, charges and radicals only under their flags. Neighbour
  // order counts.
  bool operator==(const MOLECULE& other) const;
  bool operator!=(const MOLECULE& other) const { return !(*this == other); }

  // Whether heavy atom i fits type t: names equal or either is "A"; total
  // valence (hanz + valenz) equals t's valence; charge and radical flag
  // agree where the record carries them.
  bool AtomtypesKomp(int i, const ATOMTYP& t) const;

  // Display coordinates in a box from 0 to 1000, y growing downwards: each
  // connected component of two or more atoms gets a cell of a grid, all
  // single atoms share one further cell with their hydrogens on a circle
  // around them, and every hydrogen and open-valence point ends halfway to
  // its atom. Overwrites `xy`, `h_xy` and sets `with_2d`; reads the rest.
  void Calc2DCoordinates();
};
