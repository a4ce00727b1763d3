/*
 * Sets the defaults of a run record and moves the record between memory and its text form. Reading
 * walks a table of section readers and stops at the first that fails, then adjusts the generation
 * method to the substructure groups just read. Writing checks first what could not be read back,
 * then emits the sections in the order the readers expect, so the table and the list of Write
 * calls have to be changed together.
 */
#include "kernel/input/inputfile40.h"

#include <istream>
#include <ostream>

#include "kernel/foundation/messages.h"
#include "kernel/foundation/stream_line.h"
#include "kernel/input/inputfile_io.h"
#include "kernel/input/inputfile_sections.h"

using kernel::input::LineWriter;

INPUTFILE40::INPUTFILE40() = default;

void INPUTFILE40::Init(const ARRAY<STRING_TG>& names, const VEK_1D<int16_t>& counts, const MATRIX<ATOMTYP>& types) {
  isopoints.x1_used = 0;
  gen_method = 1;
  hash_to_disk = false;
  comp_max = 10000000;
  save_max = 0;
  charge = 0;
  with_charge_splitting = false;
  radikal = 0;
  max_bond = 3;
  with_atom_anz = false;
  with_edge_anz = false;

  atomnamen = names;
  atom_min_anz = counts;
  atom_max_anz = counts;
  with_name_logic = false;

  atomtypen = types;
  const int32_t n = names.x1_used;
  atomtyp_min.ReAlloc(KPOS, n);
  atomtyp_max.ReAlloc(KPOS, n);
  atomtyp_min.X1Used() = n;
  atomtyp_max.X1Used() = n;
  for (int32_t i = 1; i <= n; ++i) {
    const int32_t k = atomtypen.X2Used(KPOS, i);
    atomtyp_min.ReAlloc(KPOS, i, k);
    atomtyp_max.ReAlloc(KPOS, i, k);
    atomtyp_min.X2Used(KPOS, i) = k;
    atomtyp_max.X2Used(KPOS, i) = k;
    const int16_t count = counts(KPOS, i);
    for (int32_t j = 1; j <= k; ++j) {
      // A minimum of 0 leaves the split among several types open: with 6 atoms and two types each
      // may take 0 to 6.
      atomtyp_min(KPOS, i, j) = 0;
      atomtyp_max(KPOS, i, j) = count;
    }
  }

  with_type_logic = false;
  with_h_pro_name = false;
  with_h_distribution_names = false;
  with_h_pro_type = false;
  with_h_distribution_types = false;
  with_hybrid = false;
  with_ring_anz = false;
  with_cycle_anz = false;
  with_bond_anz = false;
  with_subformel_names = false;
  with_subformel_types = false;
  with_sprune_names = false;
  with_sprune_types = false;
  with_aut_order = false;
  with_substr_list = false;
  closed_substructures = false;
  filter_aromatic_doublettes = false;
  with_arom_bond_anz = false;
}

std::istream& INPUTFILE40::Lese(std::istream& in) {
  // The outcome is kept in lese_ok because the returned stream can't carry it: a maximum below its
  // minimum is refused although the stream itself read well.
  lese_ok = LeseFile(in, *this);
  return in;
}

std::ostream& INPUTFILE40::Schreibe(std::ostream& out) {
  schreibe_ok = SchreibeFile(out, *this);
  return out;
}

std::istream& operator>>(std::istream& in, INPUTFILE40& r) { return r.Lese(in); }
std::ostream& operator<<(std::ostream& out, INPUTFILE40& r) { return r.Schreibe(out); }

bool INPUTFILE40::LeseFile(std::istream& in, INPUTFILE40& r) {
  using Reader = bool (*)(std::istream&, INPUTFILE40&);
  // The order is that of the file and also one of dependence: Lese_ATOMTYPES takes its number of
  // rows from the names Lese_ATOMNAMES has stored.
  static constexpr Reader kReaders[] = {
      Lese_ISOPOINTS,       Lese_GEN_METHOD,       Lese_HASH_TO_DISK,     Lese_COMP_MAX,
      Lese_SAVE_MAX,        Lese_CHARGE,           Lese_CHARGE_SPLITTING, Lese_RADIKAL,
      Lese_MAX_BOND,        Lese_ATOM_ANZ,         Lese_EDGE_ANZ,         Lese_ATOMNAMES,
      Lese_NAME_LOGIC,      Lese_ATOMTYPES,        Lese_TYPE_LOGIC,       Lese_H_PRO_NAME,
      Lese_H_DISTRIBUTION_NAMES, Lese_H_PRO_TYPE,  Lese_H_DISTRIBUTION_TYPES, Lese_HYBRID,
      Lese_RING_ANZ,        Lese_CYCLE_ANZ,        Lese_BOND_ANZ,         Lese_SUBFORMEL_NAMES,
      Lese_SUBFORMEL_TYPES, Lese_SPRUNE_AUT_ORDER, Lese_AROM,             Lese_SUBSTR_LIST,
  };
  // A named object, so that it lives through the whole loop; a temporary would be gone before the
  // first reader runs.
  const kernel::input::ClassicNumbers classic(in);
  // Has to be taken before the first reader moves the stream, since the line note of a failure
  // needs it.
  const std::streampos start = in.tellg();
  for (Reader read : kReaders) {
    if (read(in, r)) continue;
    // The reader's message names the item; the line it stands in follows.
    const std::string note = kernel::LineNote(kernel::StreamLine(in, start));
    if (!note.empty()) AppendWarningFile(note.c_str());
    return false;
  }

  // Single-member groups that must be present are fixed into the structure
  // before generation, which only canonical labelling supports.
  if (r.with_substr_list) {
    // A group counts when it has exactly one file and that file is a macro or has a minimum above
    // 0. A lone "S" file with range 1..3 counts, one with 0..3 does not. A single such group
    // overrides the method read earlier, so this can run only after the last section.
    int fixed_groups = 0;
    for (int32_t i = 1; i <= r.substr_files.X1Used(); ++i) {
      if (r.substr_files.X2Used(KPOS, i) != 1) continue;
      if (r.is_makro(KPOS, i, 1) != 0 || r.substr_min(KPOS, i, 1) > 0) ++fixed_groups;
    }
    if (fixed_groups > 0) r.gen_method = 2;
  }
  return true;
}

bool INPUTFILE40::SchreibeFile(std::ostream& out, INPUTFILE40& r) {
  if (kernel::input::ChargeText(r.charge) == nullptr) {
    AppendErrorFile("INPUTFILE40::SchreibeFile mit ungueltiger Gesamtladung\n");
    return false;
  }
  if (!kernel::input::PrepareSubstrPaths(r)) return false;

  LineWriter w(out);
  kernel::input::WriteSettings(w, r);
  kernel::input::WriteFormula(w, r);
  kernel::input::WriteHydrogen(w, r);
  kernel::input::WriteRings(w, r);
  kernel::input::WriteSubformula(w, r);
  kernel::input::WriteSubstrList(w, r);
  w.End();
  // The section writers return nothing, so a write error shows only in the state of the stream at
  // the end.
  return !out.fail();
}
