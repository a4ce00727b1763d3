// RESTR_MANAGER: what the generator core asks about every bond it tries.
//
// The core builds structures bond by bond and asks the manager before each
// bond (TestBond), tells it about every bond placed and removed (AddBond,
// RemoveBond), and, when it generates by canonical labelling, lets it choose
// the atoms to fill (ChooseStartAtom, ChooseFirstAtom, proposedAtom). The
// restriction modules hang off this class; with none of them switched on it
// accepts every bond and proposes the default atoms: the start atom 1, and
// after a saturation the first open atom of the next open-atom row.
#pragma once

#include <cstdint>

class ACTUAL_FILL;
class BRUTTO_WEICH;
class Z_BESCHR;

class RESTR_MANAGER {
 public:
  bool ok = true;          // the core ends the pass when this is cleared
  int proposedAtom = -1;   // the atom to fill next (canonical labelling); -1: none
  int proposedWeight = 0;  // weight of that proposal; the largest weight wins
  uint8_t maxBond = 0;     // largest multiplicity of the input
  Z_BESCHR* atomStates = nullptr;
  ACTUAL_FILL* partial = nullptr;

  RESTR_MANAGER() = default;
  RESTR_MANAGER(const RESTR_MANAGER&) = delete;
  RESTR_MANAGER& operator=(const RESTR_MANAGER&) = delete;

  // Per pass, after the atom states are filled; the caller tests ok afterwards.
  void Init(Z_BESCHR* atoms, ACTUAL_FILL* partialStructure, BRUTTO_WEICH* formula);

  // Whether the candidate bond i-j of multiplicity m may be placed. The core
  // has already tested the capacities and the class order.
  bool TestBond(int i, int j, int m);

  // The bond i-j of multiplicity m is the newest bond of the partial
  // structure. With choose set the next atom to fill is proposed.
  void AddBond(int i, int j, int m, bool choose);

  // The bond i-j of multiplicity m has just been removed (it was the newest).
  void RemoveBond(int i, int j, int m);

  // The atom a structure starts from (canonical labelling without blocks).
  int ChooseStartAtom();

  // Proposes the first open atom after the block pairs.
  void ChooseFirstAtom();
};
