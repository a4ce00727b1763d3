// The substructure list as one of the manager's restriction modules.
#pragma once

#include "kernel/generator/restr_module.h"
#include "kernel/substructure/substr_list.h"

// Hands the manager's calls on to the list and keeps no state besides it. The atom count, the bond
// and the group passed in are dropped, so the list has to answer without them.
class SUBSTR_LIST_MODULE : public RESTR_MODULE {
 public:
  SUBSTR_LIST list;

  void SetRefs(ACTUAL_FILL* partial, BRUTTO_WEICH* formula, Z_BESCHR* atoms) override {
    list.SetRefs(partial, formula, atoms);
  }
  bool TesteInput() override { return list.TesteInput(); }
  bool TestFormula() override { return list.TestFormula(); }
  void Init(int /*atomCount*/, bool /*fixedPresent*/) override { list.Init(); }
  bool TestPartial(int /*i*/, int /*j*/, int /*m*/) override { return list.TestPartial(); }
  int Priority() override { return list.Priority(); }
  int PreferredAtom() override { return list.PreferredAtom(); }
  int ChooseAtom() override {
    const int a = list.ChooseAtom();
    // Read after ChooseAtom, so that the weight reported is the one in force once this choice is
    // made.
    chosenWeight = list.start_weight;
    return a;
  }
  bool TestFinal(LABRA_TG* /*group*/) override { return list.TestFinal(); }
};
