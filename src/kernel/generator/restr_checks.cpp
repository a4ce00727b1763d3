// The check entries of the restriction manager: mode 0 tests the candidate
// standing as a trial bond, mode 1 lets the module propose the next atom.
#include "kernel/partial/actual_fill.h"
#include "kernel/partial/z_beschr.h"
#include "kernel/generator/restr_manager.h"

bool RESTR_MANAGER::Call(CheckEntry entry, int mode, int i, int j, int m, bool want) {
  switch (entry) {
    case CheckEntry::kAromatic: return CheckAromatic(mode, i, j, m, want);
    case CheckEntry::kHybrid: return CheckHybrid(mode, i, j, m, want);
    case CheckEntry::kSubstrFix: return CheckSubstrFix(mode, i, j, m, want);
    case CheckEntry::kSprune: return CheckSprune(mode, i, j, m, want);
    case CheckEntry::kBondRestr: return CheckBondRestr(mode, i, j, m, want);
    case CheckEntry::kSubstrList: return CheckSubstrList(mode, i, j, m, want);
    case CheckEntry::kSubformel: return CheckSubformel(mode, i, j, m, want);
  }
  return true;
}

void RESTR_MANAGER::ProposeFrom(RESTR_MODULE* module) {
  const int w = module->Priority();
  if (w > proposedWeight) {
    proposedWeight = w;
    proposedAtom = module->PreferredAtom();
  }
}

bool RESTR_MANAGER::CheckAromatic(int mode, int /*i*/, int /*j*/, int /*m*/, bool /*want*/) {
  return mode == 1 || TestAromatic(false);
}

bool RESTR_MANAGER::CheckHybrid(int mode, int i, int j, int m, bool want) {
  if (mode == 0) return hybrid->TestPartial(i, j, m);
  if (want) ProposeFrom(hybrid);
  return true;
}

bool RESTR_MANAGER::CheckSubstrFix(int mode, int i, int j, int m, bool /*want*/) {
  if (mode == 1) return true;
  const int bond = partial->bondCount;
  const int count = static_cast<int>(fixedSubstructures.size());
  for (int s = 0; s < count; ++s) {
    FIXED_SUBSTR_MODULE* f = fixedSubstructures[static_cast<std::size_t>(s)];
    const bool passed = f->TestBond(i, j, m);
    if (!passed && f->reportConflicts) fixedConflict = true;
    if (!passed || f->BothMapped(i, j)) {
      // The later substructures are not asked about this bond.
      for (int t = s + 1; t < count; ++t) fixedSubstructures[static_cast<std::size_t>(t)]->MarkNotTested(bond);
      return passed;
    }
  }
  return true;
}

bool RESTR_MANAGER::CheckSprune(int mode, int i, int j, int m, bool want) {
  // With the aromatic filter on, the classes are taken from the aromatic form
  // of the finished structure only.
  if (mode == 0) return aromaticFilterOn || sprune->TestPartial(i, j, m);
  if (want && !aromaticFilterOn) ProposeFrom(sprune);
  return true;
}

bool RESTR_MANAGER::CheckBondRestr(int mode, int i, int j, int m, bool want) {
  if (mode == 0) return bondRestr->TestPartial(i, j, m);
  if (want) ProposeFrom(bondRestr);
  return true;
}

bool RESTR_MANAGER::CheckSubstrList(int mode, int i, int j, int m, bool want) {
  if (mode == 0) return substrList->TestPartial(i, j, m);
  if (want) ProposeFrom(substrList);
  return true;
}

bool RESTR_MANAGER::CheckSubformel(int mode, int i, int j, int m, bool want) {
  // Sub-formulae are worth testing on partial structures of more than 12 atoms only.
  if (atomStates->atomCount <= 12) return true;
  if (mode == 0) {
    for (RESTR_MODULE* s : subformeln)
      if (!s->TestPartial(i, j, m)) return false;
    return true;
  }
  if (want)
    for (RESTR_MODULE* s : subformeln) ProposeFrom(s);
  return true;
}
