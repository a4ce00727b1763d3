#include "kernel/generator/restr_manager.h"

bool RESTR_MANAGER::TestAromatic(bool /*final*/) {
  if (!aromaticBondsOn) return true;
  // The aromatic-bond count needs the aromaticity marker; a run never gets here without it.
  ok = false;
  return false;
}
