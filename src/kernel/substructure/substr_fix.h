// SUBSTR_FIX: a required substructure whose atoms are fixed in advance to
// atoms of the structure under construction (`map`). Its bonds between the
// images are built first, in a fixed order and with their prescribed
// multiplicities; its conditions are then tested on the one fixed embedding.
#pragma once

#include <cstdint>

#include "kernel/foundation/vek_1d.h"
#include "kernel/foundation/vek_2d.h"
#include "kernel/substructure/substr_inp.h"

class ACTUAL_FILL;
class BRUTTO_WEICH;
class Z_BESCHR;

class SUBSTR_FIX : public SUBSTR_INP {
 public:
  int has_conditions = 0;      // distance, ring or atom-set conditions that vote
  VEK_1D<int16_t> inverse;     // per structure atom: the pattern atom mapped onto it, 0 none
  VEK_1D<int16_t> bond_need;   // per pattern atom: bond order of its pattern bonds not built yet
  int bonds_built = 0;
  int bonds_total = 0;
  VEK_2D<int16_t> pair_order;  // (j, k), j < k both mapped: pattern bonds up to and including (j, k)
  int pref_atom = 1;
  int pref_value = 0;
  int start_weight = 0;
  VEK_1D<uint8_t> state;       // per depth: 0, 1, 2, 254; 5 written by the manager
  VEK_1D<int16_t> map;         // per pattern atom: its structure atom, 0 unmapped
  uint8_t order_violated = 0;

  SUBSTR_FIX() = default;
  SUBSTR_FIX(const SUBSTR_FIX& other) : SUBSTR_DATA(), MOL_ACCESS_MOL(), SUBSTR_INP() { *this = other; }
  // The substructure object and `map`; the rest is rebuilt by Init.
  SUBSTR_FIX& operator=(const SUBSTR_FIX& other);

  void Init(Z_BESCHR* atom_states, ACTUAL_FILL* partial, BRUTTO_WEICH* brutto);
  uint8_t TestBond(int i, int j, int mult);
  bool BothMapped(int i, int j) const;
  void AddBond(int i, int j, int mult);
  void RemoveBond(int i, int j);
  int Priority();
  int ChooseAtom();
  uint8_t TestFinal();
  // The manager did not ask this object about bond number `d`.
  void MarkNotAsked(int d);

 private:
  int Adj1(int r, int s) const { return adj.X3Used(KPOS, r, s) < 1 ? 0 : adj(KPOS, r, s, 1); }
  void GrowTables(int d);
  uint8_t Embed(int d);
  void SetState(int d, uint8_t v);

  VEK_2D<int> hits_;
};
