// Turning a list of formulas found for a derivative back into those of the compound itself and forth
// again: Undo adds the primary loss and takes off the derivatisation group times its multiplicity (counts
// clipped at 0), Redo does the reverse. The two alternate; a run of the search makes Undo available when
// a derivatisation or a loss is set.
#pragma once

#include <vector>

#include "spectra/empform.h"
#include "spectra/manipulations.h"

class atomtab;

class DerivatizationUndo {
 public:
  // The context menu of a result list: none, the plain one, and the same with Undo or with Redo.
  enum class Popup { kNone, kPlain, kUndo, kRedo };

  // The tables and the derivatisation setting of the atom table; neither Undo nor Redo available.
  void Init(atomtab& atoms);
  // A run starts: the setting again; Undo available when a derivatisation or a loss is set, Redo not.
  void StartRun();

  // Whether a derivatisation group or a primary loss is set.
  bool Manipulated() const { return group_ != 1 || loss_ != 1; }
  bool UndoAvailable() const { return undo_; }
  bool RedoAvailable() const { return redo_; }
  // Which popup a non-empty result list shows; kNone, with the warning "Impossible Line", when neither
  // is available though a manipulation is set.
  Popup Menu() const;

  // False, nothing changed, when not available. Every formula's mass follows; values stay.
  bool Undo(std::vector<EmpForm>& formulas);
  bool Redo(std::vector<EmpForm>& formulas);

 private:
  void TakeSetting();
  EmpForm GroupTimesCount() const;

  const atomtab* atoms_ = nullptr;
  manipulations tables_;
  int group_ = 1, count_ = 1, loss_ = 1;
  bool undo_ = false, redo_ = false;
};
