// SubSearch_base: enumerates the embeddings of one substructure into one
// structure, that is the maps from substructure atoms to structure atoms under
// which every atom lands on an allowed type and every bond on an allowed
// multiplicity.
//
// The structure is read only through the access interface, so the same search
// runs over a finished molecule and over the generator's partial structure, in
// which bonds may still be missing: there a candidate may be undecided (2), and
// the search reports through the caller's hit flag and hit table which atoms
// with free valence the embeddings found so far lean on.
//
// The enumeration is an iterative depth-first search whose whole stack lives in
// the members, so that Next can stop at any embedding and go on from there.
// Pattern atoms that may stand for a hydrogen are first placed onto an
// implicit hydrogen of the structure atom that carries their neighbour; an
// embedding is reported once per set of used structure atoms with the number
// of hydrogen choices it stands for.
#pragma once

#include <cstdint>

#include "kernel/access/mol_access_mol.h"
#include "kernel/foundation/bitvek.h"
#include "kernel/foundation/vek_1d.h"
#include "kernel/foundation/vek_2d.h"
#include "kernel/molecule/molecule.h"
#include "kernel/substructure/substr_data.h"

class SubSearch_base : public virtual MOL_ACCESS_MOL {
 public:
  BITVEK heavy_ok;  // the pattern atom may be placed onto a structure atom
  BITVEK h_ok;      // the pattern atom may stand for a hydrogen
  VEK_1D<int16_t> order;  // placing position -> pattern atom; used count = depth
  VEK_1D<int16_t> image;  // -1 not placed, 0 implicit hydrogen, k structure atom k
  BITVEK used;            // structure atoms that are images
  BITVEK root;            // the pattern atom starts a component of `order`
  VEK_1D<int16_t> parent;
  VEK_1D<int16_t> resume;  // index in the parent image's neighbour row
  VEK_1D<int16_t> h_used;  // per structure atom: hydrogens taken by pattern atoms
  BITVEK class_seen;
  VEK_2D<uint8_t> found;  // reported embeddings: 255 = atom not used, else its h_used
  VEK_1D<int16_t> h_min;
  VEK_1D<int16_t> h_max;
  BITVEK parents;
  uint8_t first_call = 1;
  uint8_t prepared = 0;
  const SUBSTR_DATA* sub = nullptr;  // not owned
  int* hit_flag = nullptr;           // caller's, not owned
  VEK_2D<int>* hit_counts = nullptr; // caller's, not owned
  int hit_row = 0;
  BITVEK anchor;    // every embedding holds one of these atoms
  BITVEK start_ok;  // allowed images of order[1]
  BITVEK excluded;
  BITVEK limited;
  int limited_min = 0;
  int limited_max = 0;
  int limited_count = 0;
  uint8_t closed = 0;
  VEK_2D<int> dist_matrix;
  VEK_1D<int16_t> anchor_list;
  VEK_1D<int16_t> environment;
  VEK_1D<int16_t> env_hydrogens;
  VEK_2D<int16_t> env_spheres;
  BITVEK env_seen;
  uint8_t accept_mode = 1;

  SubSearch_base() { Reset(); }
  // A search holds its position in the caller's objects; a copy would alias
  // them, so none is offered.
  SubSearch_base(const SubSearch_base&) = delete;
  SubSearch_base& operator=(const SubSearch_base&) = delete;
  ~SubSearch_base() override = default;

  void Reset();
  void ResetPrepared() { prepared = 0; }

  // Everything that depends only on the pattern and the atom count (kept until
  // ResetPrepared), then the caller's sets. Null sets keep the current ones;
  // limited_lo and limited_hi count only with `limited_set`. `candidates`, when
  // given, receives per pattern atom the structure atoms it may lie on.
  void Prepare(const SUBSTR_DATA* pattern, MOLECULE* molecule, const BITVEK* anchor_set, const BITVEK* excluded_set,
               const BITVEK* limited_set, int limited_lo, int limited_hi, VEK_2D<uint8_t>* candidates);

  // The multiplicity (at least 1) of the next new embedding, whose images
  // stand in `image` until the next call; 0 when none is left.
  int64_t Next();
  // Number of hydrogen choices the current complete embedding stands for.
  int64_t Multiplicity();

  // 0 impossible, 1 possible, 2 possible once missing bonds are added.
  uint8_t Compatible(int u, int d, bool with_accept);

  virtual void RestrictStart();
  virtual uint8_t CheckNeighbourhood(int u, int d);
  // 0 reject, 1 accept, 2 undecided; judges the current `image`.
  virtual uint8_t AcceptEmbedding() { return 1; }

  bool CheckNeighbourClasses(int u, int d);
  bool CheckNeighbourClass(int u, int d, bool names_only, bool with_mult, bool with_h);

 protected:
  // Whether the neighbourhood tests may look at the structure.
  virtual bool StructureReadable() { return mol != nullptr; }
  // The structure atoms within `reach` bonds of the anchor list into `environment`.
  virtual void AnchorEnvironment(int reach);
  void StartFromAnchor();

  int n_ = 0;          // pattern atoms
  int mol_dim_ = 0;    // structure atoms
  int depth_ = 0;      // positions of `order` placed

 private:
  bool undecided_met_ = false;

  int FirstValue(int x, int y) const;
  bool Listed(int x, int y, int m) const;
  bool TypeFits(int u, int d);
  bool Saturated(int d) { return ZSUMS(KPOS, d) >= VALENZ(KPOS, d); }
  int FreeValence(int d) { return VALENZ(KPOS, d) - ZSUMS(KPOS, d); }
  int ParentImage(int a) const;
  void Raise() {
    if (hit_flag != nullptr && *hit_flag == 0) *hit_flag = 1;
  }
  void Bump() {
    if (hit_flag != nullptr) ++*hit_flag;
  }
  void Count(int x) {
    if (hit_counts != nullptr) ++(*hit_counts)(KPOS, hit_row, x);
  }
  void Place(int a, int x, int v);
  bool TryFrom(int a, int start);
  void ChooseOrder();
  void CountParentHits();
  bool CompletionAllowed();
  bool StoreIfNew();
};
