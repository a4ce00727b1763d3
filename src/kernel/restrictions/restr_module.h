// RESTR_MODULE and FIXED_SUBSTR_MODULE: what the restriction manager and the
// run driver ask of a restriction module.
//
// The restriction modules (bond counts, symmetry classes, sub-formulae,
// hybridisation, the substructure list and the fixed substructures) are
// attached to the manager through these two interfaces, one object per
// switched-on module, so that the manager's order of calls is one piece of
// code whatever modules a run has. A module keeps its own references to the
// partial structure, the formula and the atom states (SetRefs, called by the
// driver before the input checks) and reads the structure through them.
#pragma once

class ACTUAL_FILL;
class BRUTTO_WEICH;
class LABRA_TG;
class Z_BESCHR;

class RESTR_MODULE {
 public:
  virtual ~RESTR_MODULE() = default;

  virtual void SetRefs(ACTUAL_FILL* partial, BRUTTO_WEICH* formula, Z_BESCHR* atoms) = 0;
  // Input check of the run; false with the module's message in "karven.wrn" of the run folder.
  virtual bool TesteInput() = 0;
  // Per pass, before the set-up: false rejects the pass.
  virtual bool TestFormula() = 0;
  // Per pass. `atomCount` is n of the pass; `fixedPresent` tells whether
  // fixed substructures are placed first.
  virtual void Init(int atomCount, bool fixedPresent) = 0;
  // The candidate bond i-j of multiplicity m stands in the partial structure
  // as a trial bond.
  virtual bool TestPartial(int i, int j, int m) = 0;
  // The module's wish for the atom to fill next: its weight and atom.
  virtual int Priority() { return 0; }
  virtual int PreferredAtom() { return -1; }
  // The atom a structure should start from; the weight of the choice is left
  // in `chosenWeight`.
  virtual int ChooseAtom() { return 1; }
  // The hybridisation module's distributions of the pass, started afresh by
  // Init; false when exhausted.
  virtual bool NextDistribution() { return false; }
  // Bookkeeping of the modules that count bonds.
  virtual void AddBond(int /*i*/, int /*j*/, int /*m*/) {}
  virtual void RemoveBond(int /*i*/, int /*j*/, int /*m*/) {}
  // Final test of a complete structure; `group` is its automorphism group,
  // or null when the run has none.
  virtual bool TestFinal(LABRA_TG* group) = 0;

  int chosenWeight = 0;
};

// A fixed substructure in its concrete form for the current pass: where its
// atoms lie in the structure, and which of its bonds hold.
class FIXED_SUBSTR_MODULE {
 public:
  virtual ~FIXED_SUBSTR_MODULE() = default;

  virtual void Init(Z_BESCHR* atoms, ACTUAL_FILL* partial, BRUTTO_WEICH* formula) = 0;
  virtual bool TestBond(int i, int j, int m) = 0;
  // Whether both atoms are images of atoms of this substructure.
  virtual bool BothMapped(int i, int j) = 0;
  // Records "not tested" (state 5) for bond number `bond`.
  virtual void MarkNotTested(int bond) = 0;
  virtual void AddBond(int i, int j, int m) = 0;
  virtual void RemoveBond(int i, int j) = 0;
  virtual int Priority() { return 0; }
  virtual int PreferredAtom() { return -1; }
  virtual int ChooseAtom() { return 1; }
  // 1 when the structure holds the substructure as required.
  virtual int TestFinal() = 0;

  int chosenWeight = 0;
  // A failed bond test of this substructure is reported through the
  // manager's fixedConflict.
  bool reportConflicts = false;
};
