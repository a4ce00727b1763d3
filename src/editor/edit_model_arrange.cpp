// Completing a drawing and laying it out through the molecule driver.
#include "editor/edit_model.h"
#include "kbf/kbf_molecule.h"
#include "moldriver/zugriff.h"

void EditModel::InstallDriverHook() {
  // The driver's messages are not shown in the editor.
  if (driver_ != nullptr) driver_->GetSay() = [](const char*) { return 0; };
}

bool EditModel::CompleteAndArrange(int fill_type, bool complete) {
  const std::string prefix = complete ? kCompleteFailed : kArrangeFailed;
  if (!CheckComplete(prefix, complete, fill_type)) return false;
  Molecule molecule;
  ToMolecule(molecule);
  if (driver_ != nullptr) {
    if (complete) {
      driver_->ADJUST(molecule);
    } else {
      driver_->DISPLAY(molecule);
    }
  }
  InitAtomTypes();
  return FromMolecule(molecule);
}
