// MOL_ACCESS_GEN: the molecule read interface over the generator's records.
//
// While a structure is under construction the queries answer from the atom
// descriptions (Z_BESCHR: count, names, types, hydrogens, valences, charges,
// radicals) and from the partial structure (ACTUAL_FILL: neighbour lists,
// multiplicity matrix, bond-order sums). A query whose record is not set falls
// back to the attached MOLECULE, and with neither it is a fatal stop.
//
// The two kinds of source exclude each other: attaching a molecule lets go of
// the generator records, and AttachGenerator lets go of the molecule.
#pragma once

#include "kernel/access/mol_access_mol.h"

class ACTUAL_FILL;
class BRUTTO_WEICH;
class Z_BESCHR;

class MOL_ACCESS_GEN : public virtual MOL_ACCESS_MOL {
 public:
  ACTUAL_FILL* fill = nullptr;     // partial structure, not owned
  BRUTTO_WEICH* formula = nullptr; // formula of the run, not owned; no query reads it
  Z_BESCHR* descr = nullptr;       // atom descriptions of the current formula, not owned

  MOL_ACCESS_GEN() = default;

  // Points the queries at the generator's records and detaches any molecule.
  void AttachGenerator(ACTUAL_FILL* partial, BRUTTO_WEICH* brutto, Z_BESCHR* atoms);

  int MolDim(const char* file, int line) override;
  STRING_TG& AtomName(const char* file, int line, int i) override;
  bool AtomtypesKomp(const char* file, int line, int i, const ATOMTYP_H& t) override;
  bool AtomtypesKomp(const char* file, int line, int i, const ATOMTYP& t) override;
  int HANZ(const char* file, int line, int i) override;
  int VALENZ(const char* file, int line, int i) override;
  int8_t LADUNG(const char* file, int line, int i) override;
  bool RADIKAL(const char* file, int line, int i) override;
  VEK_2D<int16_t>& NB(const char* file, int line) override;
  VEK_2D<uint8_t>& ADJ(const char* file, int line) override;
  int ZSUMS(const char* file, int line, int i) override;

 protected:
  void MoleculeAttached() override;
};
