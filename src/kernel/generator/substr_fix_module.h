// A fixed-embedding substructure as one of the manager's fixed substructures.
// The manager refuses a bond on a 0 from the substructure and raises its
// conflict flag when the refusal was for the order of the bonds.
#pragma once

#include "kernel/generator/restr_module.h"
#include "kernel/substructure/substr_fix.h"

class SUBSTR_FIX_MODULE : public FIXED_SUBSTR_MODULE {
 public:
  SUBSTR_FIX fix;

  void Init(Z_BESCHR* atoms, ACTUAL_FILL* partial, BRUTTO_WEICH* formula) override {
    fix.Init(atoms, partial, formula);
  }
  bool TestBond(int i, int j, int m) override {
    const uint8_t v = fix.TestBond(i, j, m);
    reportConflicts = v == 0 && fix.order_violated != 0;
    return v != 0;
  }
  bool BothMapped(int i, int j) override { return fix.BothMapped(i, j); }
  void MarkNotTested(int bond) override { fix.MarkNotAsked(bond); }
  void AddBond(int i, int j, int m) override { fix.AddBond(i, j, m); }
  void RemoveBond(int i, int j) override { fix.RemoveBond(i, j); }
  int Priority() override { return fix.Priority(); }
  int PreferredAtom() override { return fix.pref_atom; }
  int ChooseAtom() override {
    const int a = fix.ChooseAtom();
    chosenWeight = fix.start_weight;
    return a;
  }
  int TestFinal() override { return fix.TestFinal(); }
};
