/*
 * Connects the embedding search to its source of atoms, either a molecule or the generator's
 * growing structure. SetStructure attaches the source and Init passes the pattern to Prepare,
 * which calls back into RestrictStart and from there reaches AnchorEnvironment. A tester, when
 * given, is attached to the same source, so that AcceptEmbedding judges the atoms being searched.
 */
#include "kernel/substructure/subsearch.h"

#include "kernel/partial/actual_fill.h"
#include "kernel/partial/atom_environment.h"
#include "kernel/partial/z_beschr.h"
#include "kernel/molecule/atom_environment_mol.h"
#include "kernel/molecule/atom_spheres.h"

void SUBSEARCH::SetStructure(ACTUAL_FILL* fill_record, BRUTTO_WEICH* brutto, Z_BESCHR* atom_states,
                             MOLECULE* molecule) {
  if (molecule != nullptr) {
    MOL_ACCESS_MOL::Init(molecule);
    formula = brutto;
  } else {
    AttachGenerator(fill_record, brutto, atom_states);
  }
}

void SUBSEARCH::Init(const SUBSTR_DATA* pattern, MOLECULE* molecule, const BITVEK* anchor_set,
                     const BITVEK* excluded_set, const BITVEK* limited_set, int limited_lo, int limited_hi,
                     VEK_2D<uint8_t>* candidates) {
  Prepare(pattern, molecule, anchor_set, excluded_set, limited_set, limited_lo, limited_hi, candidates);
}

// The pattern's distances do not change while the structure grows, so they
// are computed once per object.
void SUBSEARCH::RestrictStart() {
  // Without anchor atoms no distance limit applies, so all structure atoms may start.
  if (anchor.IsEmpty()) {
    const int d = MolDim(KPOS);
    if (start_ok.Dim() != d) {
      start_ok.FREE();
      start_ok.ReAlloc(KPOS, d);
    }
    start_ok.Clear();
    start_ok.Invert();
    return;
  }
  // A used row count of 0 marks the distances as not computed, so the object must stay with one
  // pattern while they are kept.
  if (dist_matrix.X1Used() == 0) {
    const int n = sub->AtomCount();
    dist_matrix.REALLOC(KPOS, n, n);
    dist_matrix.X1Used() = n;
    for (int i = 1; i <= n; ++i) dist_matrix.X2Used(KPOS, i) = n;
    DistanceMatrix(sub->neighbours, dist_matrix);
  }
  StartFromAnchor();
}

// The generator's neighbour table must match the structure's dimension; otherwise
// CheckNeighbourhood lets the atom pass unfiltered.
bool SUBSEARCH::StructureReadable() {
  if (mol != nullptr) return true;
  return fill != nullptr && fill->Neighbours().X1Dim() == MolDim(KPOS);
}

void SUBSEARCH::AnchorEnvironment(int reach) {
  // Emptied first, so with no source attached only the anchor atoms themselves can start.
  environment.x1_used = 0;
  bool open = false;
  if (mol != nullptr) {
    AtomEnvironmentMol(anchor_list, 0, reach, open, environment, nullptr, env_seen, env_spheres, env_hydrogens, *mol,
                       sym_nb);
  } else if (fill != nullptr && descr != nullptr) {
    AtomEnvironmentGen(anchor_list, 0, reach, open, environment, nullptr, env_seen, env_spheres, env_hydrogens,
                       *descr, *fill);
  }
}

void SUBSEARCH::SetStructure(SUBSTR_TESTER* tester, ACTUAL_FILL* fill_record, BRUTTO_WEICH* brutto,
                             Z_BESCHR* atom_states, MOLECULE* molecule) {
  SetStructure(fill_record, brutto, atom_states, molecule);
  sub_object = tester;
  if (tester == nullptr) return;
  if (molecule != nullptr) {
    tester->MOL_ACCESS_MOL::Init(molecule);
    tester->formula = brutto;
  } else {
    tester->AttachGenerator(fill_record, brutto, atom_states);
  }
}

void SUBSEARCH::Init(SUBSTR_TESTER* tester, MOLECULE* molecule, const BITVEK* anchor_set, const BITVEK* excluded_set,
                     const BITVEK* limited_set, int limited_lo, int limited_hi, VEK_2D<uint8_t>* candidates) {
  sub_object = tester;
  // The tester serves as the pattern and must not be null. Attaching its molecule afterwards
  // suffices, because Prepare calls Compatible without acceptance and never consults the tester.
  Prepare(tester, molecule, anchor_set, excluded_set, limited_set, limited_lo, limited_hi, candidates);
  tester->MOL_ACCESS_MOL::Init(molecule);
}

// Modes other than 2 and 3 accept at once. A tester's 0 rejects, 1 accepts and 2 leaves the
// embedding undecided.
uint8_t SUBSEARCH::AcceptEmbedding() {
  if (sub_object == nullptr || (accept_mode != 2 && accept_mode != 3)) return 1;
  return sub_object->TestEmbedding(image, accept_mode == 2);
}
