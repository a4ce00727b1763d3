// Canonical labelling: partial structures met before are not extended.
//
// At a check position the candidate bond is laid on the stack alone (the
// matrix, lists and sums stay as they are, since FillMolecule reads only the
// stack), the partial structure is entered into the store, and the bond is
// taken back. A partial structure that the store already holds in another
// numbering has been extended before.
#include <algorithm>

#include "kernel/generator/gen_core.h"
#include "kernel/partial/actual_fill.h"

bool GEN_CORE::TestPartialStore() {
  const int k = partial->bondCount + 1;
  partial->stackFirst(KPOS, k) = static_cast<int16_t>(candFirst);
  partial->stackSecond(KPOS, k) = static_cast<int16_t>(candSecond);
  partial->stackMultiplicity(KPOS, k) = static_cast<uint8_t>(candMultiplicity);
  partial->bondCount = k;
  FillMolecule();
  accept = partialStore.InsertIfNew(&molecule, false);
  ++statistics.partialChecks;
  if (!accept) ++statistics.partialRepeats;
  partial->bondCount = k - 1;
  fillValid_ = std::min(fillValid_, k - 1);  // the candidate leaves the stack again
  if (!partialStore.ok) {
    ok = false;
    return false;
  }
  return true;
}
