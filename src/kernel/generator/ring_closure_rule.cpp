#include "kernel/generator/ring_closure_rule.h"

#include "kernel/partial/actual_fill.h"

bool RING_CLOSURE_TEST::Init(int n, Z_BESCHR* atoms, ACTUAL_FILL* partialStructure) {
  atomCount = n;
  atomStates = atoms;
  partial = partialStructure;
  ringSize = 0;
  ringBonds.ReAlloc(KPOS, n * n);
  if (!ringBonds.ok) return false;
  ringBonds.Clear();
  spheres.Init(partial->Neighbours(), n);
  return spheres.visited.ok && spheres.spheres.ok;
}

bool RING_CLOSURE_TEST::TestBond(int i, int j) {
  const int k = partial->bondCount;
  if (k > 0 && ringBonds(KPOS, k)) {
    // A closure right after a closure may not close a smaller ring.
    ringBonds.Set(KPOS, k + 1);
    return spheres.IsFarther(i, j, ringSize - 1);
  }
  const int d = spheres.Distance(i, j);
  if (d < 0) {
    ringBonds.Reset(KPOS, k + 1);
    return true;
  }
  if (!PathThroughThree(i, j)) return false;
  ringSize = static_cast<int16_t>(d + 1);
  ringBonds.Set(KPOS, k + 1);
  return true;
}

bool RING_CLOSURE_TEST::PathThroughThree(int i, int j) const {
  const ACTUAL_FILL& p = *partial;
  const VEK_2D<int16_t>& neighbours = p.Neighbours();
  // The walk is deterministic: once it has made more steps than there are
  // directed bonds, some (atom, previous atom) step has come again and the
  // walk goes round for ever.
  const int max_steps = 2 * (p.bondCount + 1);
  int prev = 1;
  int c = 2;
  bool passed_three = false;
  for (int step = 0; step <= max_steps; ++step) {
    if (c == 1) return passed_three;
    if (c == 3) passed_three = true;
    int next = 0;
    const int degree = neighbours.X2Used(KPOS, c);
    for (int t = 1; t <= degree; ++t) {
      const int e = neighbours(KPOS, c, t);
      if (e != prev && (next == 0 || e < next)) next = e;
    }
    const int extra = (c == i) ? j : (c == j) ? i : 0;
    if (extra != 0 && extra != prev && (next == 0 || extra < next)) next = extra;
    if (next == 0) return false;
    prev = c;
    c = next;
  }
  return false;
}
