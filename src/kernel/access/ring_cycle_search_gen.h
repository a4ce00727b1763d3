// RING_CYCLE_SEARCH_GEN: the ring and cycle search over the generator's
// partial structure.
//
// Both parents share one virtual MOL_ACCESS_MOL, and MOL_ACCESS_GEN's queries
// override the base's, so every NB, ADJ and MolDim of the search reads the
// partial structure (or the attached molecule when no generator record is set).
#pragma once

#include "kernel/access/mol_access_gen.h"
#include "kernel/access/ring_cycle_search_mol.h"

class RING_CYCLE_SEARCH_GEN : public MOL_ACCESS_GEN, public RING_CYCLE_SEARCH_MOL {
 public:
  RING_CYCLE_SEARCH_GEN() = default;
};
