// Loading and saving the drawing as a one-molecule KBF file with 2D points.
#include <filesystem>
#include <system_error>

#include "editor/edit_model.h"
#include "kbf/bond_proportions.h"
#include "kbf/kbf.h"

namespace {

// The store's reason for a failed operation, as the second line of a message.
std::string StoreReason(int fail) {
  switch (fail) {
    case KBF::kFailMemory: return "There is not enough memory.";
    case KBF::kFailOpen: return "The file cannot be opened.";
    case KBF::kFailCheckNumber: return "The file is no KBF molecule list.";
    case KBF::kFailRead: return "The file cannot be read.";
    case KBF::kFailWrite: return "The file cannot be written.";
    case KBF::kFailBlockNumber: return "The file is damaged.";
    case KBF::kFailMoleculeNumber: return "The file holds no molecule.";
    default: return "The molecule list refused the molecule (error " + std::to_string(fail) + ").";
  }
}

}  // namespace

bool EditModel::LoadKbf(const std::string& path) {
  KBF store;
  Molecule molecule;
  store.open(path, KBF::kRead | KBF::k2D);
  if (store.fail() == 0) store.getMolecule(0, molecule);
  const int fail = store.fail();
  store.close();
  if (fail != 0) {
    Say(std::string(kOpenFailed) + "\n" + StoreReason(fail));
    return false;
  }
  const std::string misfit = FitError(molecule);
  if (!misfit.empty()) {
    Say(std::string(kOpenFailed) + "\n" + misfit);
    return false;
  }
  // The file scales each axis on its own: the drawing gets its proportions back from its bonds.
  RestoreBondProportions(molecule);
  InitAtomTypes();
  return FromMolecule(molecule);
}

bool EditModel::SaveKbf(const std::string& path) {
  if (!CheckComplete(kSaveFailed, false, 0)) return false;
  Molecule molecule;
  ToMolecule(molecule);
  // Written beside the target and renamed over it, so that a failed save leaves any older file intact.
  const std::string temporary = path + ".tmp";
  int fail = 0;
  {
    KBF store;
    store.open(temporary, KBF::kCreate | KBF::k2D);
    if (store.fail() == 0) store.addMolecule(molecule);
    fail = store.fail();
    store.close();
  }
  std::error_code error;
  if (fail == 0) {
    std::filesystem::rename(temporary, path, error);
    if (!error) return true;
    fail = KBF::kFailWrite;
  }
  std::filesystem::remove(temporary, error);
  Say(std::string(kSaveFailed) + "\n" + StoreReason(fail));
  return false;
}
