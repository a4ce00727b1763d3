#include "kernel/generator/restr_manager.h"

#include "kernel/generator/partial/actual_fill.h"
#include "kernel/generator/partial/z_beschr.h"

void RESTR_MANAGER::Init(Z_BESCHR* atoms, ACTUAL_FILL* partialStructure, BRUTTO_WEICH* /*formula*/) {
  atomStates = atoms;
  partial = partialStructure;
}

bool RESTR_MANAGER::TestBond(int /*i*/, int /*j*/, int /*m*/) { return true; }

void RESTR_MANAGER::AddBond(int i, int /*j*/, int /*m*/, bool choose) {
  proposedWeight = 1;
  proposedAtom = i;
  if (partial->bondOrderSum(KPOS, i) < atomStates->capacities(KPOS, i)) return;  // i is still open
  if (!choose) return;
  // The core has made this row from the open atoms of the bond's own row when i became saturated.
  const int row = partial->stackLevel(KPOS, partial->bondCount) + 1;
  proposedAtom = partial->openAtoms.X2Used(KPOS, row) > 0 ? partial->openAtoms(KPOS, row, 1) : -1;
}

void RESTR_MANAGER::RemoveBond(int /*i*/, int /*j*/, int /*m*/) {}

int RESTR_MANAGER::ChooseStartAtom() { return 1; }

void RESTR_MANAGER::ChooseFirstAtom() {
  proposedWeight = 1;
  proposedAtom = partial->openAtoms.X2Used(KPOS, 1) > 0 ? partial->openAtoms(KPOS, 1, 1) : -1;
}
