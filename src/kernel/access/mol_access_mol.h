// MOL_ACCESS_MOL: the read interface through which the searches and tests see
// a molecule.
//
// Eleven virtual queries answer the atom count, names, atom-type fits,
// hydrogens, valences, charges, radical flags, the symmetric neighbour lists,
// the multiplicity matrix and the bond-order sums. This class answers them from
// an attached MOLECULE; MOL_ACCESS_GEN answers them from the generator's
// partial structure. Every class built on the interface inherits it
// virtually, so a search written against these queries runs unchanged over a
// half-built structure when it is combined with MOL_ACCESS_GEN.
//
// Each query takes the caller's source position first; asking without
// anything attached is a fatal stop located at the caller.
//
// ADJ hands out the multiplicity table itself, never a converted copy, so its
// element type is that of the generator's partial structure (unsigned 8-bit;
// multiplicities are 0 to 3, and 7 marks aromatic bonds elsewhere).
#pragma once

#include <cstdint>

#include "kernel/foundation/string_tg.h"
#include "kernel/foundation/vek_1d.h"
#include "kernel/foundation/vek_2d.h"
#include "kernel/molecule/atomtyp.h"
#include "kernel/molecule/molecule.h"

class MOL_ACCESS_MOL {
 public:
  MOLECULE* mol = nullptr;   // attached molecule, not owned
  VEK_2D<uint8_t> adj;       // multiplicities of the attached molecule, both directions
  VEK_2D<int16_t> sym_nb;    // neighbour lists with every bond in the rows of both atoms
  VEK_1D<int16_t> zsums;     // row sums of adj

  MOL_ACCESS_MOL() = default;
  MOL_ACCESS_MOL(const MOL_ACCESS_MOL&) = delete;
  MOL_ACCESS_MOL& operator=(const MOL_ACCESS_MOL&) = delete;
  virtual ~MOL_ACCESS_MOL() = default;

  // Attaches m and builds the three tables from it. A null m only clears the
  // attachment; the tables keep what they held.
  void Init(MOLECULE* m);

  virtual int MolDim(const char* file, int line);
  virtual STRING_TG& AtomName(const char* file, int line, int i);
  virtual bool AtomtypesKomp(const char* file, int line, int i, const ATOMTYP_H& t);
  virtual bool AtomtypesKomp(const char* file, int line, int i, const ATOMTYP& t);
  virtual int HANZ(const char* file, int line, int i);
  virtual int VALENZ(const char* file, int line, int i);
  virtual int8_t LADUNG(const char* file, int line, int i);
  virtual bool RADIKAL(const char* file, int line, int i);
  virtual VEK_2D<int16_t>& NB(const char* file, int line);
  virtual VEK_2D<uint8_t>& ADJ(const char* file, int line);
  virtual int ZSUMS(const char* file, int line, int i);

 protected:
  // Called by Init when a molecule is attached, before the tables are built:
  // a reader of other records lets go of them here.
  virtual void MoleculeAttached() {}
};
