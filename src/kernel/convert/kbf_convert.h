// Conversions between the kernel molecule and the molecule record of KBF
// lists. Both fill a record the caller made and leave the source as it is.
#pragma once

#include "kbf/kbf_molecule.h"
#include "kernel/molecule/molecule.h"

// One type per atom name and total valence (hydrogens + `valenz`) in the
// order of first use, then "H" when there are hydrogens and "FV" when there
// are open valences; each atom's open valences become its free valences;
// energy -1.0; the coordinate tables
// become the record's points. Charges and radicals have no place in the
// record and are dropped; type names keep 15 characters, the name 20.
// False, with the record untouched, for a bond multiplicity outside 0..3,
// and for a molecule the record cannot hold: a bond to an atom outside the
// molecule or not above its row, a pair bonded twice, more bond ends at an
// atom than its `valenz`, a negative count, `h_anz` other than the sum of
// `hanz`, more than 256 types or more than 65535 hydrogen and free-valence
// points. False as well when memory runs short (the record is then partly
// filled).
bool Konvert_MOLECULE_to_Molecule(const MOLECULE& mol, Molecule& record);

// Every atom takes its type's name (parentheses included) and `valenz` =
// type valence minus hydrogens, or 10 minus hydrogens for an atom named "A";
// the bonds come in the order of their lower and then their higher atom; the
// record's hydrogen count is not read, the atoms' counts are. 2D points are
// taken as they are, 3D points scaled together into -5000..5000.
// `valence_hist` counts the atoms by their type's valence, the hydrogens in
// entry 1. Charges and radicals are off, `symmetry_group` empty.
// False, with the molecule untouched, for a multiplicity above 3 and for a
// record the kernel molecule cannot hold:
// an atom of a type outside the list, a type valence outside 0..255, a
// `valenz` outside 0..127 or fewer than the atom's bond ends, more than 127
// hydrogens at an atom or more than 32767 atoms and hydrogens in all. False
// as well when memory runs short.
bool Konvert_Molecule_to_MOLECULE(const Molecule& record, MOLECULE& mol);
