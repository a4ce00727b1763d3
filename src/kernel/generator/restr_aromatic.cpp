// The aromatic-bond count of the restriction manager.
#include "kernel/partial/actual_fill.h"
#include "kernel/generator/pass_molecule.h"
#include "kernel/generator/restr_manager.h"

bool RESTR_MANAGER::TestAromatic(bool final) {
  if (!aromaticBondsOn) return true;
  // During construction the marking is dear: every sixth bond, and only
  // when the upper bound can be reached at all.
  if (!final && (partial->bondCount % 6 != 0 || aromaticBondsMax >= 999)) return true;

  FillPassMolecule(aromaticMolecule, *atomStates, *partial);
  if (!aromaticMolecule.ok) {
    ok = false;
    return false;
  }
  aromaticity.Init(&aromaticMolecule);
  int count = 0;
  if (aromaticity.MarkiereAromaten(aromaticMolecule.mult, aromaticMolecule.nb)) {
    const int n = aromaticMolecule.HeavyAtoms();
    for (int a = 1; a <= n; ++a)
      for (int k = 1; k <= aromaticMolecule.mult.X2Used(KPOS, a); ++k)
        if (aromaticMolecule.mult(KPOS, a, k) == 7) ++count;
  }
  if (count > aromaticBondsMax) return false;
  return !(final && count < aromaticBondsMin);
}
