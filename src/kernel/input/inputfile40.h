// INPUTFILE40: the complete input of one structure-generator run and its
// text form, the generator input file "karven.inp".
//
// The record holds the molecular formula with count ranges, the run settings
// and every optional restriction with its own on/off switch. Members are
// declared in the order of the sections of the file; the members of a
// switched-off item are neither written nor read and keep what they held.
//
// The text form is also the record's copy mechanism (the dialogs write a
// record into a memory stream and read it back), so every text the writer
// produces reads back into a record that is equal in every item it carries.
// Numbers are written and read in the C locale whatever the stream or the
// program is imbued with; the reader takes words separated by any white space
// (LF or CR LF, one word per line or several), the writer writes LF.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "kernel/foundation/array.h"
#include "kernel/foundation/dir_entry.h"
#include "kernel/foundation/int_pair.h"
#include "kernel/foundation/langzahl.h"
#include "kernel/foundation/matrix.h"
#include "kernel/foundation/string_tg.h"
#include "kernel/foundation/vek_1d.h"
#include "kernel/foundation/vek_2d.h"
#include "kernel/foundation/vek_3d.h"
#include "kernel/molecule/atomtyp.h"

class INPUTFILE40 {
 public:
  // Every member gets the value Init gives it (the formula empty); the members
  // of the switched-off items get zeros, the status bytes false.
  INPUTFILE40();
  INPUTFILE40(const INPUTFILE40&) = delete;
  INPUTFILE40& operator=(const INPUTFILE40&) = delete;
  ~INPUTFILE40() = default;  // members go in reverse order of declaration

  // Defaults of a run with the exact formula `names` x `counts` (minimum =
  // maximum) and the types of row i of `types` for name i. Switched-off items
  // keep their members; `absolute_paths` is left alone.
  void Init(const ARRAY<STRING_TG>& names, const VEK_1D<int16_t>& counts, const MATRIX<ATOMTYP>& types);

  // Read / write the whole file; the result is kept in lese_ok / schreibe_ok.
  std::istream& Lese(std::istream& in);
  std::ostream& Schreibe(std::ostream& out);

  // True when every section was read. Sections read before a failing one
  // keep their new values, the failing one is partly read, the rest untouched.
  static bool LeseFile(std::istream& in, INPUTFILE40& r);
  // False, with nothing written, for a total charge outside -3..3 or a
  // substructure path holding '"' (the file could not be read back); false
  // also when the stream fails. True otherwise.
  static bool SchreibeFile(std::ostream& out, INPUTFILE40& r);

  // Substructure paths are written absolute when set, relative to the working
  // folder otherwise.
  bool absolute_paths = false;

  // ISOPOINTS: bond counts at which canonical labelling tests partial structures.
  VEK_1D<int16_t> isopoints;
  uint8_t gen_method = 1;  // 1 orderly generation, 2 canonical labelling
  bool hash_to_disk = false;
  int32_t comp_max = 10000000;
  int32_t save_max = 0;
  int16_t charge = 0;  // -3..3
  bool with_charge_splitting = false;
  int32_t max_charge_atoms = 0;
  int32_t radikal = 0;
  int8_t max_bond = 3;
  bool with_atom_anz = false;
  int32_t atom_min = 0;
  int32_t atom_max = 0;
  bool with_edge_anz = false;
  int32_t kant_min = 0;
  int32_t kant_max = 0;

  // The formula: names 1..n with their count ranges.
  ARRAY<STRING_TG> atomnamen;
  VEK_1D<int16_t> atom_min_anz;
  VEK_1D<int16_t> atom_max_anz;
  bool with_name_logic = false;
  VEK_2D<int16_t> na_logo;  // row r: name numbers of group r
  VEK_1D<int16_t> na_logo_min;
  VEK_1D<int16_t> na_logo_max;
  MATRIX<ATOMTYP> atomtypen;  // row i: the 1..10 types of name i
  VEK_2D<int16_t> atomtyp_min;
  VEK_2D<int16_t> atomtyp_max;
  bool with_type_logic = false;
  MATRIX<INT_PAIR> typ_logo;  // row r: (name number, type number) pairs of group r
  VEK_1D<int16_t> typ_logo_min;
  VEK_1D<int16_t> typ_logo_max;

  // Hydrogen restrictions, sized from the names and types.
  bool with_h_pro_name = false;
  VEK_1D<int16_t> H_pro_Name_min;
  VEK_1D<int16_t> H_pro_Name_max;
  bool with_h_distribution_names = false;
  VEK_2D<int16_t> name_H;  // row i: (hydrogen number, min, max) entries of name i
  VEK_2D<int16_t> name_H_min;
  VEK_2D<int16_t> name_H_max;
  bool with_h_pro_type = false;
  VEK_2D<int16_t> H_pro_Typ_min;
  VEK_2D<int16_t> H_pro_Typ_max;
  bool with_h_distribution_types = false;
  VEK_3D<int16_t> typ_H;  // cell (i, j): entries of type j of name i
  VEK_3D<int16_t> typ_H_min;
  VEK_3D<int16_t> typ_H_max;

  // Hybridisation patterns.
  bool with_hybrid = false;
  ARRAY<STRING_TG> hybrid_namen;
  VEK_2D<int8_t> hybrid;  // row i: bond multiplicities 1..3 of a matching atom
  VEK_1D<int8_t> hybrid_h_anz;
  VEK_1D<int32_t> hybrid_min;
  VEK_1D<int32_t> hybrid_max;

  // Ring and cycle counts by size; a count bound of 10000000 means none.
  bool with_ring_anz = false;
  VEK_1D<int16_t> ring_limits_min;
  VEK_1D<int16_t> ring_limits_max;
  VEK_1D<int32_t> ring_anz_min;
  VEK_1D<int32_t> ring_anz_max;
  bool with_cycle_anz = false;
  VEK_1D<int16_t> cycle_limits_min;
  VEK_1D<int16_t> cycle_limits_max;
  VEK_1D<int32_t> cycle_anz_min;
  VEK_1D<int32_t> cycle_anz_max;

  // Bond counts between pairs of atom-type sets.
  bool with_bond_anz = false;
  int32_t bondtest_abst = 1;
  float bondtest_faktor = 0.0f;
  MATRIX<ATOMTYP> bond_sets_x;
  MATRIX<ATOMTYP> bond_sets_y;
  VEK_1D<int32_t> b_min;
  VEK_1D<int32_t> b_max;
  VEK_1D<int8_t> b_mult;  // 0 summed multiplicities, 1..3 that multiplicity, 4 no group
  VEK_1D<int8_t> b_type;  // 1 ring bonds ("cyclic"), 2 chain bonds ("acyclic"), 3 both ("0")

  // Sub-formulae over names and over types.
  bool with_subformel_names = false;
  MATRIX<STRING_TG> subf_names;
  VEK_2D<int16_t> subf_names_anz;
  VEK_1D<int16_t> subf_names_min;
  VEK_1D<int16_t> subf_names_max;
  bool with_subformel_types = false;
  MATRIX<ATOMTYP> subf_types;
  VEK_2D<int16_t> subf_types_anz;
  VEK_1D<int16_t> subf_types_min;
  VEK_1D<int16_t> subf_types_max;

  // Symmetry classes per name and per type, order of the automorphism group.
  bool with_sprune_names = false;
  ARRAY<STRING_TG> sprune_names;
  VEK_1D<int16_t> sprune_names_bahn_min;
  VEK_1D<int16_t> sprune_names_bahn_max;
  VEK_1D<int16_t> sprune_names_test_abst;
  bool with_sprune_types = false;
  ARRAY<ATOMTYP> sprune_types;
  VEK_1D<int16_t> sprune_types_bahn_min;
  VEK_1D<int16_t> sprune_types_bahn_max;
  VEK_1D<int16_t> sprune_types_test_abst;
  bool with_aut_order = false;
  LANGZAHL aut_order_min;
  LANGZAHL aut_order_max;

  bool filter_aromatic_doublettes = false;
  bool with_arom_bond_anz = false;
  int32_t arom_bond_min = 0;
  int32_t arom_bond_max = 0;

  // Substructure groups: row i lists the files of group i.
  bool with_substr_list = false;
  bool closed_substructures = false;
  MATRIX<DIR_ENTRY_TG> substr_files;
  VEK_2D<uint8_t> is_makro;  // 1 for "M", 0 for "S"
  VEK_2D<int32_t> substr_min;
  VEK_2D<int32_t> substr_max;  // 10000000 means no bound
  VEK_2D<int32_t> substr_test_abst;
  VEK_1D<int16_t> min_aus_zeile;
  VEK_1D<int16_t> max_aus_zeile;

  bool lese_ok = false;
  bool schreibe_ok = false;
};

std::istream& operator>>(std::istream& in, INPUTFILE40& r);
std::ostream& operator<<(std::ostream& out, INPUTFILE40& r);

// The section readers, in file order. Each reads its section from the stream
// into the record; false after appending exactly one message to
// "karven.wrn" of the run folder (an atom type that fails to read has written its own).
// They read numbers with the stream's own number format: LeseFile puts the C
// format on the stream for them, a caller of a single reader does the same.
bool Lese_ISOPOINTS(std::istream& in, INPUTFILE40& r);
bool Lese_GEN_METHOD(std::istream& in, INPUTFILE40& r);
bool Lese_HASH_TO_DISK(std::istream& in, INPUTFILE40& r);
bool Lese_COMP_MAX(std::istream& in, INPUTFILE40& r);
bool Lese_SAVE_MAX(std::istream& in, INPUTFILE40& r);
bool Lese_CHARGE(std::istream& in, INPUTFILE40& r);
bool Lese_CHARGE_SPLITTING(std::istream& in, INPUTFILE40& r);
bool Lese_RADIKAL(std::istream& in, INPUTFILE40& r);
bool Lese_MAX_BOND(std::istream& in, INPUTFILE40& r);
bool Lese_ATOM_ANZ(std::istream& in, INPUTFILE40& r);
bool Lese_EDGE_ANZ(std::istream& in, INPUTFILE40& r);
bool Lese_ATOMNAMES(std::istream& in, INPUTFILE40& r);
bool Lese_NAME_LOGIC(std::istream& in, INPUTFILE40& r);
bool Lese_ATOMTYPES(std::istream& in, INPUTFILE40& r);
bool Lese_TYPE_LOGIC(std::istream& in, INPUTFILE40& r);
bool Lese_H_PRO_NAME(std::istream& in, INPUTFILE40& r);
bool Lese_H_DISTRIBUTION_NAMES(std::istream& in, INPUTFILE40& r);
bool Lese_H_PRO_TYPE(std::istream& in, INPUTFILE40& r);
bool Lese_H_DISTRIBUTION_TYPES(std::istream& in, INPUTFILE40& r);
bool Lese_HYBRID(std::istream& in, INPUTFILE40& r);
bool Lese_RING_ANZ(std::istream& in, INPUTFILE40& r);
bool Lese_CYCLE_ANZ(std::istream& in, INPUTFILE40& r);
bool Lese_BOND_ANZ(std::istream& in, INPUTFILE40& r);
bool Lese_SUBFORMEL_NAMES(std::istream& in, INPUTFILE40& r);
bool Lese_SUBFORMEL_TYPES(std::istream& in, INPUTFILE40& r);
bool Lese_SPRUNE_AUT_ORDER(std::istream& in, INPUTFILE40& r);
bool Lese_AROM(std::istream& in, INPUTFILE40& r);
bool Lese_SUBSTR_LIST(std::istream& in, INPUTFILE40& r);

// Writes n blanks; nothing for n below 1.
void WriteBlanks(std::ostream& out, int n);
