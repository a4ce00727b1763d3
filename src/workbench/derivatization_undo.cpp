/*
 * Moves a formula list between derivative and compound by adding and subtracting table formulas.
 * Init and StartRun copy the setting from the atom table, and Undo and Redo work from that copy,
 * so a setting changed after a run does not alter what is reversed. At most one of the two
 * availability flags is set at a time.
 */
#include "workbench/derivatization_undo.h"

#include "kernel/foundation/ms_paths.h"
#include "spectra/atomtab.h"

void DerivatizationUndo::Init(atomtab& atoms) {
  atoms_ = &atoms;
  tables_.init(atoms);
  TakeSetting();
  undo_ = redo_ = false;
}

void DerivatizationUndo::TakeSetting() {
  if (atoms_ == nullptr) return;
  group_ = static_cast<int>(atoms_->derivIndex);
  count_ = static_cast<int>(atoms_->derivCount);
  loss_ = static_cast<int>(atoms_->lossIndex);
}

void DerivatizationUndo::StartRun() {
  TakeSetting();
  redo_ = false;
  undo_ = Manipulated();
}

DerivatizationUndo::Popup DerivatizationUndo::Menu() const {
  if (!Manipulated()) return Popup::kPlain;
  if (undo_) return Popup::kUndo;
  if (redo_) return Popup::kRedo;
  // Reached, for example, straight after Init when the atom table already holds a manipulation,
  // because Init clears both flags.
  ms_paths.LogWarning(__FILE__, __LINE__, "Impossible Line");
  return Popup::kNone;
}

EmpForm DerivatizationUndo::GroupTimesCount() const {
  EmpForm g = tables_.derivGroup.at(static_cast<size_t>(group_));
  g *= static_cast<unsigned>(count_);
  return g;
}

bool DerivatizationUndo::Undo(std::vector<EmpForm>& formulas) {
  if (!Manipulated() || !undo_) return false;
  const EmpForm g = GroupTimesCount();
  for (EmpForm& f : formulas) {
    // The loss is added first because counts are clipped at 0: with 1 H, a loss of 2 H and a group
    // of 3 H this order gives 0, the other would give 2.
    f += tables_.lossGroup.at(static_cast<size_t>(loss_));
    f -= g;
    f.CalcMass();
  }
  undo_ = false;
  redo_ = true;
  return true;
}

bool DerivatizationUndo::Redo(std::vector<EmpForm>& formulas) {
  if (!Manipulated() || !redo_) return false;
  const EmpForm g = GroupTimesCount();
  for (EmpForm& f : formulas) {
    f += g;
    f -= tables_.lossGroup.at(static_cast<size_t>(loss_));
    f.CalcMass();
  }
  undo_ = true;
  redo_ = false;
  return true;
}
