/*
 * Sizes the tables of the partial structure and carries the slower, index-checked versions of
 * placing and removing bonds. Init allocates table after table and, when all succeed, has
 * TakeViews store plain pointers into them; the inline methods of the header work on those
 * pointers and turn to the checked versions here when an index or a free slot is in doubt. Both
 * ways change the same matrix, sums, neighbour lists and bond stack, so they must keep the same
 * bookkeeping. The stack is also the source from which the neighbour lists are rebuilt after lean
 * changes.
 */
#include "kernel/foundation/one_based.h"
#include "kernel/partial/actual_fill.h"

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

// `bondCount` is raised before the stack entries are written because the stack is 1-based: the
// first bond lands in entry 1, and `bondCount` always indexes the newest one.
void ACTUAL_FILL::AddBondChecked(int i, int j, int m) {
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

// Level and position go in after AddBondChecked, which has already moved `bondCount` to the new
// entry.
void ACTUAL_FILL::PushBondChecked(int i, int j, int m, int level, int position) {
  AddBondChecked(i, j, m);
  stackLevel(KPOS, bondCount) = static_cast<int16_t>(level);
  stackPosition(KPOS, bondCount) = static_cast<int16_t>(position);
}

// The newest bond must be the last entry in both rows, so lowering the two used counts removes it
// without a search. The counts are references into the table, hence the decrements shorten the
// rows themselves.
int ACTUAL_FILL::RemoveBondChecked(int i, int j) {
  int32_t& used_i = neighbours_.X2Used(KPOS, i);
  int32_t& used_j = neighbours_.X2Used(KPOS, j);
  if (used_i < 1 || used_j < 1 || neighbours_(KPOS, i, used_i) != j || neighbours_(KPOS, j, used_j) != i)
    OutOfOrderStop(i, j);
  --used_i;
  --used_j;
  // Read before the matrix cells are cleared, since both atom sums and the total still need it.
  const int m = multiplicity(KPOS, j, i);
  bondOrderSum(KPOS, i) = static_cast<uint8_t>(bondOrderSum(KPOS, i) - m);
  bondOrderSum(KPOS, j) = static_cast<uint8_t>(bondOrderSum(KPOS, j) - m);
  multiplicitySum -= m;
  multiplicity(KPOS, i, j) = 0;
  multiplicity(KPOS, j, i) = 0;
  return --bondCount;
}

// Replays the stack from the oldest bond to the newest, which restores placing order: with 1-2 and
// then 2-3 on the stack, row 2 becomes 1, 3. RemoveBond relies on this, as it expects the newest
// bond at the end of both rows. It can be const because the lists and their flag are mutable.
void ACTUAL_FILL::ListNeighbours() const {
  for (int a = 1; a <= atomCount; ++a) neighbours_.X2Used(KPOS, a) = 0;
  for (int k = 1; k <= bondCount; ++k) {
    const int i = stackFirst(KPOS, k);
    const int j = stackSecond(KPOS, k);
    AppendNeighbour(i, j);
    AppendNeighbour(j, i);
  }
  listsStale_ = false;
}

// Must run after every table has its final size, because a later reallocation would leave these
// pointers behind. The row vectors have n + 1 entries so that atom numbers index them directly;
// entry 0 stays null.
void ACTUAL_FILL::TakeViews() {
  const int n = atomCount;
  multiplicityRows_.assign(static_cast<std::size_t>(n + 1), nullptr);
  neighbourRows_.assign(static_cast<std::size_t>(n + 1), nullptr);
  for (int a = 1; a <= n; ++a) {
    multiplicityRows_[static_cast<std::size_t>(a)] = OneBased(multiplicity, a);
    neighbourRows_[static_cast<std::size_t>(a)] = OneBased(neighbours_, a);
  }
  neighbourCounts_ = OneBasedUsed(neighbours_);
  orderSums_ = OneBased(bondOrderSum);
  // With a capacity of 0 there is nothing to point at, and FitsFast then refuses every bond before
  // these views are used.
  if (stackCapacity > 0) {
    firsts_ = OneBased(stackFirst);
    seconds_ = OneBased(stackSecond);
    multiplicities_ = OneBased(stackMultiplicity);
    levels_ = OneBased(stackLevel);
    positions_ = OneBased(stackPosition);
  }
  // Set last, as a nonzero value is what opens the fast way in AtomFast and FitsFast.
  fastAtoms_ = static_cast<uint32_t>(n);
}

void ACTUAL_FILL::ReleaseTables() {
  multiplicity = VEK_2D<uint8_t>();
  neighbours_ = VEK_2D<int16_t>();
  openAtoms = VEK_2D<int16_t>();
  listsStale_ = false;
  // Advanced here as well as in Init, so a reader that compares it learns that its pointers into
  // the tables are out of date.
  ++generation;
}

void ACTUAL_FILL::Init(int n, int stack_capacity) {
  if (n < 1) FatalStop(KPOS, "ACTUAL_FILL::Init mit dimension < 1 !!");
  ++generation;
  // Closes the fast way before any table moves; if an allocation below fails and Init returns
  // early, the old views stay unused by AddBond, PushBond and RemoveBond.
  fastAtoms_ = 0;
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

  listsStale_ = false;
  if (neighbours_.X1Dim() > n) neighbours_ = VEK_2D<int16_t>();
  neighbours_.REALLOC(KPOS, n, n);
  if (!neighbours_.ok) return void(ok = false);
  neighbours_.X1Used() = n;
  // A used count of 0 is enough to empty a row, since readers stop at the count.
  for (int z = 1; z <= n; ++z) neighbours_.X2Used(KPOS, z) = 0;

  if (!Size(bondOrderSum, n)) return void(ok = false);
  bondOrderSum.Clear();

  openAtoms.REALLOC(KPOS, n + 1, n);
  if (!openAtoms.ok) return void(ok = false);
  openAtoms.X1Used() = n + 1;

  bondCount = 0;
  multiplicitySum = 0;

  if (!Size(stackFirst, stack_capacity) || !Size(stackSecond, stack_capacity) ||
      !Size(stackMultiplicity, stack_capacity) || !Size(stackLevel, stack_capacity, true) ||
      !Size(stackPosition, stack_capacity)) {
    ok = false;
    return;
  }
  // `ok` is never set back to true here, so after one failed Init even a later successful one
  // takes no views and `fastAtoms_` stays 0.
  if (ok) TakeViews();
}
