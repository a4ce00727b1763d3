// SUBSEARCH: the embedding search as its users hold it, reading either a
// finished molecule or, with no molecule given, the generator's partial
// structure through the generator's access.
#pragma once

#include "kernel/access/mol_access_gen.h"
#include "kernel/substructure/subsearch_base.h"
#include "kernel/substructure/substr_tester.h"

class SUBSEARCH : public SubSearch_base, public MOL_ACCESS_GEN {
 public:
  // Judges complete and partial embeddings when `accept_mode` is 2 (as a
  // nested pattern) or 3; not owned.
  SUBSTR_TESTER* sub_object = nullptr;

  SUBSEARCH() = default;

  // SetStructure for this search and for the tester's access.
  void SetStructure(SUBSTR_TESTER* tester, ACTUAL_FILL* fill, BRUTTO_WEICH* brutto, Z_BESCHR* atom_states,
                    MOLECULE* molecule);
  // Init over the tester's pattern; the molecule is attached to the tester too.
  void Init(SUBSTR_TESTER* tester, MOLECULE* molecule, const BITVEK* anchor_set, const BITVEK* excluded_set,
            const BITVEK* limited_set, int limited_lo, int limited_hi, VEK_2D<uint8_t>* candidates);
  uint8_t AcceptEmbedding() override;

  // The structure to search: `molecule` when given, else the partial
  // structure `fill` with its atom states `atom_states`.
  void SetStructure(ACTUAL_FILL* fill, BRUTTO_WEICH* brutto, Z_BESCHR* atom_states, MOLECULE* molecule);

  // Starts a new enumeration of `pattern`; the placing order and the candidate
  // table of an earlier call are kept unless ResetPrepared was called.
  void Init(const SUBSTR_DATA* pattern, MOLECULE* molecule, const BITVEK* anchor_set, const BITVEK* excluded_set,
            const BITVEK* limited_set, int limited_lo, int limited_hi, VEK_2D<uint8_t>* candidates);

  void RestrictStart() override;

 protected:
  bool StructureReadable() override;
  void AnchorEnvironment(int reach) override;
};
