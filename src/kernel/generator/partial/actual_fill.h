// ACTUAL_FILL: the partial structure the generator builds bond by bond.
//
// The placed bonds are kept side by side as a symmetric multiplicity matrix,
// as neighbour lists in placing order, as bond-order sums per atom and as a
// stack of bonds in placing order, so that every reader finds its form
// without conversion. Bonds are placed and removed strictly last in, first
// out: RemoveBond drops the last entry of each atom's neighbour row instead of
// searching for the partner, and leaves the stack entries standing. The
// generator changes the structure millions of times a run, so AddBond,
// PushBond and RemoveBond are constant-time and allocate nothing.
#pragma once

#include <cstdint>

#include "kernel/foundation/vek_1d.h"
#include "kernel/foundation/vek_2d.h"

class ACTUAL_FILL {
 public:
  bool ok = true;  // cleared for good by a failed allocation in Init
  int atomCount = 0;
  int stackCapacity = 0;  // the driver passes the bond orders of the structure
  int bondCount = 0;      // bonds placed: the height of the bond stack
  int multiplicitySum = 0;
  VEK_2D<uint8_t> multiplicity;   // n x n, symmetric, 0: no bond
  VEK_2D<int16_t> neighbours;     // row i: neighbours of i in placing order
  VEK_1D<uint8_t> bondOrderSum;   // per atom: sum of its row of multiplicity
  VEK_1D<int16_t> stackFirst;     // k-th placed bond: first atom,
  VEK_1D<int16_t> stackSecond;    //   second atom,
  VEK_1D<uint8_t> stackMultiplicity;  //   multiplicity
  VEK_2D<int16_t> openAtoms;      // n + 1 rows: the core's candidate partners per level
  VEK_1D<int16_t> stackLevel;     // k-th bond: row of openAtoms its second atom came from
  VEK_1D<int16_t> stackPosition;  // k-th bond: position of that atom in the row

  // An empty structure of n atoms with room for `stack_capacity` bonds. n < 1
  // is a fatal stop. Stops at the first member that cannot be allocated and
  // clears `ok`.
  void Init(int n, int stack_capacity);

  // Places a bond of multiplicity m between i and j.
  void AddBond(int i, int j, int m) {
    AppendNeighbour(i, j);
    AppendNeighbour(j, i);
    multiplicity(KPOS, i, j) = static_cast<uint8_t>(m);
    multiplicity(KPOS, j, i) = static_cast<uint8_t>(m);
    bondOrderSum(KPOS, i) = static_cast<uint8_t>(bondOrderSum(KPOS, i) + m);
    bondOrderSum(KPOS, j) = static_cast<uint8_t>(bondOrderSum(KPOS, j) + m);
    ++bondCount;
    multiplicitySum += m;
    stackFirst(KPOS, bondCount) = static_cast<int16_t>(i);
    stackSecond(KPOS, bondCount) = static_cast<int16_t>(j);
    stackMultiplicity(KPOS, bondCount) = static_cast<uint8_t>(m);
  }

  // AddBond, and records where the core took the second atom from.
  void PushBond(int i, int j, int m, int level, int position) {
    AddBond(i, j, m);
    stackLevel(KPOS, bondCount) = static_cast<int16_t>(level);
    stackPosition(KPOS, bondCount) = static_cast<int16_t>(position);
  }

  // Removes the bond i-j, which must be the most recent bond still present,
  // and returns the new bond count. A bond that is not the last entry of both
  // neighbour rows is a fatal stop: removing it would corrupt the lists.
  int RemoveBond(int i, int j) {
    int32_t& used_i = neighbours.X2Used(KPOS, i);
    int32_t& used_j = neighbours.X2Used(KPOS, j);
    if (used_i < 1 || used_j < 1 || neighbours(KPOS, i, used_i) != j || neighbours(KPOS, j, used_j) != i)
        [[unlikely]]
      OutOfOrderStop(i, j);
    --used_i;
    --used_j;
    const int m = multiplicity(KPOS, j, i);
    bondOrderSum(KPOS, i) = static_cast<uint8_t>(bondOrderSum(KPOS, i) - m);
    bondOrderSum(KPOS, j) = static_cast<uint8_t>(bondOrderSum(KPOS, j) - m);
    multiplicitySum -= m;
    multiplicity(KPOS, i, j) = 0;
    multiplicity(KPOS, j, i) = 0;
    return --bondCount;
  }

 private:
  void AppendNeighbour(int i, int j) {
    int32_t& used = neighbours.X2Used(KPOS, i);
    neighbours(KPOS, i, used + 1) = static_cast<int16_t>(j);
    ++used;
  }
  [[noreturn, gnu::cold, gnu::noinline]] static void OutOfOrderStop(int i, int j);
};
