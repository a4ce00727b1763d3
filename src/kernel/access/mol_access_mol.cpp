/*
 * Turns the molecule's one-sided bond list into symmetric tables and answers queries from them and
 * from the molecule. Init has to run before any query and again when bonds change, since
 * neighbours, multiplicities and bond-order sums are copies taken then, while names, types,
 * hydrogens, valences, charges and radicals are read from the molecule at each call.
 */
#include "kernel/access/mol_access_mol.h"

#include "kernel/foundation/messages.h"

namespace {

[[noreturn, gnu::cold, gnu::noinline]] void NoMoleculeAttached(const char* file, int line, const char* text) {
  FatalStop(file, line, text);
}

}  // namespace

// A null molecule only detaches: the old tables stay, and the queries here stop until the next
// Init. Otherwise mol is set first, because MolDim reads it, and MoleculeAttached runs before
// MolDim so that a derived class can drop a source that would give another size.
void MOL_ACCESS_MOL::Init(MOLECULE* m) {
  mol = m;
  if (m == nullptr) return;
  MoleculeAttached();
  const int d = MolDim(KPOS);

  sym_nb.REALLOC(KPOS, d, d);
  sym_nb.X1Used() = d;
  // Rows grow by appending below, so a repeated Init must start them at zero or the old neighbours
  // would remain.
  for (int i = 1; i <= d; ++i) sym_nb.X2Used(KPOS, i) = 0;

  adj.REALLOC(KPOS, d, d);
  adj.X1Used() = d;
  // Multiplicity 0 means no bond, so each full row is cleared before the bonds are entered.
  for (int i = 1; i <= d; ++i) {
    adj.X2Used(KPOS, i) = d;
    adj.Clear(KPOS, i);
  }

  // The molecule keeps each bond once, in the row of its lower atom; both
  // directions go into the tables.
  for (int i = 1; i <= d; ++i) {
    const int deg = m->nb.X2Used(KPOS, i);
    for (int k = 1; k <= deg; ++k) {
      const int a = m->nb(KPOS, i, k);
      const auto q = static_cast<uint8_t>(m->mult(KPOS, i, k));
      // A double bond from 2 to 5, stored in row 2, appends 5 to row 2 and 2 to row 5, and sets
      // adj(2,5) and adj(5,2) to 2. A bond listed in both rows would appear twice among the
      // neighbours.
      int32_t& used_i = sym_nb.X2Used(KPOS, i);
      sym_nb(KPOS, i, ++used_i) = static_cast<int16_t>(a);
      int32_t& used_a = sym_nb.X2Used(KPOS, a);
      sym_nb(KPOS, a, ++used_a) = static_cast<int16_t>(i);
      adj(KPOS, a, i) = q;
      adj(KPOS, i, a) = q;
    }
  }

  zsums.ReAlloc(KPOS, d);
  zsums.x1_used = d;
  zsums.Clear();
  // The sum covers bonds among the d atoms only: two single bonds and one double bond give 4, and
  // hydrogens left out of d add nothing.
  for (int i = 1; i <= d; ++i) {
    int sum = 0;
    for (int j = 1; j <= d; ++j)
      if (j != i) sum += adj(KPOS, i, j);
    zsums(KPOS, i) = static_cast<int16_t>(sum);
  }
}

int MOL_ACCESS_MOL::MolDim(const char* file, int line) {
  if (mol == nullptr) NoMoleculeAttached(file, line, "Fehler bei\tMOL_ACCESS_MOL::MolDim(XX) !\n");
  return mol->atom_anz - mol->h_anz;
}

STRING_TG& MOL_ACCESS_MOL::AtomName(const char* file, int line, int i) {
  if (mol == nullptr) NoMoleculeAttached(file, line, "Fehler bei\tMOL_ACCESS_MOL::AtomName() !\n");
  return mol->atom_names(KPOS, i);
}

bool MOL_ACCESS_MOL::AtomtypesKomp(const char* file, int line, int i, const ATOMTYP_H& t) {
  if (mol == nullptr) NoMoleculeAttached(file, line, "Fehler bei\tMOL_ACCESS_MOL::AtomtypesKomp()\t!\n");
  return mol->AtomtypesKomp(i, t) && mol->hanz(KPOS, i) == t.h_count;
}

bool MOL_ACCESS_MOL::AtomtypesKomp(const char* file, int line, int i, const ATOMTYP& t) {
  if (mol == nullptr) NoMoleculeAttached(file, line, "Fehler bei\tMOL_ACCESS_MOL::AtomtypesKomp()\t!\n");
  return mol->AtomtypesKomp(i, t);
}

int MOL_ACCESS_MOL::HANZ(const char* file, int line, int i) {
  if (mol == nullptr) NoMoleculeAttached(file, line, "Fehler bei\tMOL_ACCESS_MOL::HANZ() !\n");
  return mol->hanz(KPOS, i);
}

int MOL_ACCESS_MOL::VALENZ(const char* file, int line, int i) {
  if (mol == nullptr) NoMoleculeAttached(file, line, "Fehler bei\tMOL_ACCESS_MOL::VALENZ() !\n");
  return mol->valenz(KPOS, i);
}

int8_t MOL_ACCESS_MOL::LADUNG(const char* file, int line, int i) {
  if (mol == nullptr) NoMoleculeAttached(file, line, "Fehler bei\tMOL_ACCESS_MOL::LADUNG() !\n");
  // Without the flag the charge array is not read and the atom counts as neutral.
  if (!mol->with_charges) return 0;
  return mol->charges(KPOS, i);
}

bool MOL_ACCESS_MOL::RADIKAL(const char* file, int line, int i) {
  if (mol == nullptr) NoMoleculeAttached(file, line, "Fehler bei\tMOL_ACCESS_MOL::RADIKAL() !\n");
  if (!mol->with_radicals) return false;
  return mol->radicals(KPOS, i);
}

VEK_2D<int16_t>& MOL_ACCESS_MOL::NB(const char* file, int line) {
  if (mol == nullptr) NoMoleculeAttached(file, line, "Fehler bei\tMOL_ACCESS_MOL::NB() !\n");
  return sym_nb;
}

VEK_2D<uint8_t>& MOL_ACCESS_MOL::ADJ(const char* file, int line) {
  if (mol == nullptr) NoMoleculeAttached(file, line, "Fehler bei\tMOL_ACCESS_MOL::ADJ() !\n");
  return adj;
}

// Returns the sum stored by Init, which can be lower than VALENZ.
int MOL_ACCESS_MOL::ZSUMS(const char* file, int line, int i) {
  if (mol == nullptr) NoMoleculeAttached(file, line, "Fehler bei\tMOL_ACCESS_MOL::ZSUMS()\t!\n");
  return zsums(KPOS, i);
}
