/*
 * Each query tests the record it depends on, descr for atom facts and fill for neighbours and
 * bonds, then turns to mol, and stops with the caller's file and line when neither is set.
 * AttachGenerator clears mol, so a null record passed there makes its queries fatal. Init of the
 * base class switches the other way through MoleculeAttached, and the tables it builds then serve
 * NB and ADJ.
 */
#include "kernel/access/mol_access_gen.h"

#include "kernel/foundation/messages.h"
#include "kernel/partial/actual_fill.h"
#include "kernel/partial/z_beschr.h"

namespace {

// The queries use mol right after their null test, so this must not return.
[[noreturn, gnu::cold, gnu::noinline]] void NothingAttached(const char* file, int line, const char* text) {
  FatalStop(file, line, text);
}

}  // namespace

// Only pointers are kept, so the records must outlive the queries. Tables from an earlier Init
// stay filled, but no query reaches them while mol is null.
void MOL_ACCESS_GEN::AttachGenerator(ACTUAL_FILL* partial, BRUTTO_WEICH* brutto, Z_BESCHR* atoms) {
  fill = partial;
  formula = brutto;
  descr = atoms;
  mol = nullptr;
}

// Init calls this before it asks for MolDim; with descr still set, the tables would be sized by
// the descriptions instead of the molecule.
void MOL_ACCESS_GEN::MoleculeAttached() {
  fill = nullptr;
  formula = nullptr;
  descr = nullptr;
}

int MOL_ACCESS_GEN::MolDim(const char* file, int line) {
  if (descr != nullptr) return descr->atomCount;
  if (mol == nullptr) NothingAttached(file, line, "Fehler bei MOL_ACCESS_GEN::MolDim() !\n");
  return mol->atom_anz - mol->h_anz;
}

STRING_TG& MOL_ACCESS_GEN::AtomName(const char* file, int line, int i) {
  if (descr != nullptr) return descr->names(KPOS, i);
  if (mol == nullptr) NothingAttached(file, line, "Fehler bei MOL_ACCESS_GEN::AtomName() !\n");
  return mol->atom_names(KPOS, i);
}

// For a molecule the hydrogen count is compared separately; for a description AtomKomp decides
// alone.
bool MOL_ACCESS_GEN::AtomtypesKomp(const char* file, int line, int i, const ATOMTYP_H& t) {
  if (descr != nullptr) return descr->AtomKomp(i, t);
  if (mol == nullptr) NothingAttached(file, line, "Fehler bei MOL_ACCESS_GEN::AtomtypesKomp() !\n");
  return mol->AtomtypesKomp(i, t) && mol->hanz(KPOS, i) == t.h_count;
}

bool MOL_ACCESS_GEN::AtomtypesKomp(const char* file, int line, int i, const ATOMTYP& t) {
  if (descr != nullptr) return descr->AtomtypKomp(i, t);
  if (mol == nullptr) NothingAttached(file, line, "Fehler bei MOL_ACCESS_GEN::AtomtypesKomp() !\n");
  return mol->AtomtypesKomp(i, t);
}

int MOL_ACCESS_GEN::HANZ(const char* file, int line, int i) {
  if (descr != nullptr) return static_cast<int8_t>(descr->hydrogens(KPOS, i));
  if (mol == nullptr) NothingAttached(file, line, "Fehler bei MOL_ACCESS_GEN::HANZ() !\n");
  return mol->hanz(KPOS, i);
}

int MOL_ACCESS_GEN::VALENZ(const char* file, int line, int i) {
  if (descr != nullptr) return static_cast<int8_t>(descr->capacities(KPOS, i));
  if (mol == nullptr) NothingAttached(file, line, "Fehler bei MOL_ACCESS_GEN::VALENZ() !\n");
  return mol->valenz(KPOS, i);
}

int8_t MOL_ACCESS_GEN::LADUNG(const char* file, int line, int i) {
  // The descriptions always carry charges; there is no flag to consult.
  if (descr != nullptr) return static_cast<int8_t>(descr->charges(KPOS, i));
  if (mol == nullptr) NothingAttached(file, line, "Fehler bei MOL_ACCESS_GEN::LADUNG() !\n");
  if (!mol->with_charges) return 0;
  return mol->charges(KPOS, i);
}

bool MOL_ACCESS_GEN::RADIKAL(const char* file, int line, int i) {
  if (descr != nullptr) return descr->radicals(KPOS, i);
  if (mol == nullptr) NothingAttached(file, line, "Fehler bei MOL_ACCESS_GEN::RADIKAL()\t!\n");
  if (!mol->with_radicals) return false;
  return mol->radicals(KPOS, i);
}

VEK_2D<int16_t>& MOL_ACCESS_GEN::NB(const char* file, int line) {
  if (fill != nullptr) return fill->Neighbours();
  if (mol == nullptr) NothingAttached(file, line, "Fehler bei MOL_ACCESS_GEN::NB() !\n");
  return sym_nb;
}

VEK_2D<uint8_t>& MOL_ACCESS_GEN::ADJ(const char* file, int line) {
  if (fill != nullptr) return fill->multiplicity;
  if (mol == nullptr) NothingAttached(file, line, "Fehler bei MOL_ACCESS_GEN::ADJ() !\n");
  return adj;
}

// With a molecule attached this equals VALENZ, so the test ZSUMS < VALENZ in OpenEnds finds no
// open valence. The base class returns the summed bond orders instead.
int MOL_ACCESS_GEN::ZSUMS(const char* file, int line, int i) {
  // Over a finished molecule the bond-order sum is the valence it must reach.
  if (fill != nullptr) return static_cast<int8_t>(fill->bondOrderSum(KPOS, i));
  if (mol == nullptr) NothingAttached(file, line, "Fehler bei MOL_ACCESS_GEN::ZSUMS() !\n");
  return mol->valenz(KPOS, i);
}
