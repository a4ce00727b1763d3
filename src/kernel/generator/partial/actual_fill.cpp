/*
 * Sets up the storage of the partial structure for a given number of atoms and stack capacity, and
 * holds the fatal stop for bonds removed out of order. Init must run before any bond is placed,
 * because AddBond and PushBond write into these tables without enlarging them. It can be called
 * again for another size.
 */
#include "kernel/generator/partial/actual_fill.h"

#include <string>

#include "kernel/foundation/messages.h"

namespace {

// A vector larger than n is released first, so that it ends exactly as large
// as asked (unless `keep_larger`); used count n.
template <class T>
bool Size(VEK_1D<T>& v, int n, bool keep_larger = false) {
  if (v.x1_dim > n && !keep_larger) v.FREE();
  v.ReAlloc(KPOS, n);
  v.x1_used = n;
  return v.ok;
}

}  // namespace

void ACTUAL_FILL::OutOfOrderStop(int i, int j) {
  const std::string text = "ACTUAL_FILL::RemoveBond(" + std::to_string(i) + "," + std::to_string(j) +
                           "): not the last bond of both atoms !!\n";
  FatalStop(KPOS, text.c_str());
}

void ACTUAL_FILL::Init(int n, int stack_capacity) {
  if (n < 1) FatalStop(KPOS, "ACTUAL_FILL::Init mit dimension < 1 !!");
  atomCount = n;
  stackCapacity = stack_capacity;

  if (multiplicity.X1Dim() > n) multiplicity = VEK_2D<uint8_t>();
  multiplicity.REALLOC(KPOS, n, n);
  if (!multiplicity.ok) return void(ok = false);
  multiplicity.X1Used() = n;
  for (int z = 1; z <= n; ++z) {
    multiplicity.X2Used(KPOS, z) = n;
    multiplicity.Clear(KPOS, z);
  }

  if (neighbours.X1Dim() > n) neighbours = VEK_2D<int16_t>();
  neighbours.REALLOC(KPOS, n, n);
  if (!neighbours.ok) return void(ok = false);
  neighbours.X1Used() = n;
  // Only the used counts are reset: AppendNeighbour writes an entry before it counts it, so old
  // values are never read as neighbours.
  for (int z = 1; z <= n; ++z) neighbours.X2Used(KPOS, z) = 0;

  if (!Size(bondOrderSum, n)) return void(ok = false);
  bondOrderSum.Clear();

  openAtoms.REALLOC(KPOS, n + 1, n);
  if (!openAtoms.ok) return void(ok = false);
  openAtoms.X1Used() = n + 1;

  bondCount = 0;
  multiplicitySum = 0;

  // The || chain ends at the first vector that fails, leaving later ones unsized. stackLevel alone
  // may stay larger than asked.
  if (!Size(stackFirst, stack_capacity) || !Size(stackSecond, stack_capacity) ||
      !Size(stackMultiplicity, stack_capacity) || !Size(stackLevel, stack_capacity, true) ||
      !Size(stackPosition, stack_capacity))
    ok = false;
}
