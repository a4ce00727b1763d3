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
//
// A search that no one watches bond by bond may place and remove its bonds
// with PushLean and PopLean, which leave the neighbour lists alone: the lists
// are then made from the bond stack when a reader next asks for them through
// Neighbours(), or before the next change of another kind.
#pragma once

#include <cstdint>
#include <vector>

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
  // Frees the tables of n by n entries (Init sizes them again).
  void ReleaseTables();

  ACTUAL_FILL() = default;
  // The plain views below point into this object's own tables.
  ACTUAL_FILL(const ACTUAL_FILL&) = delete;
  ACTUAL_FILL& operator=(const ACTUAL_FILL&) = delete;

  // Counts the calls of Init: a reader that keeps plain pointers into the
  // tables takes them again when it changes.
  uint32_t generation = 0;

  // Row i: the neighbours of i in placing order.
  VEK_2D<int16_t>& Neighbours() {
    if (listsStale_) [[unlikely]]
      ListNeighbours();
    return neighbours_;
  }
  const VEK_2D<int16_t>& Neighbours() const {
    if (listsStale_) [[unlikely]]
      ListNeighbours();
    return neighbours_;
  }

  // Places a bond of multiplicity m between i and j.
  void AddBond(int i, int j, int m) {
    if (listsStale_) [[unlikely]]
      ListNeighbours();
    if (!FitsFast(i, j)) [[unlikely]]
      return AddBondChecked(i, j, m);
    AddBondFast(i, j, m);
  }

  // AddBond, and records where the core took the second atom from.
  void PushBond(int i, int j, int m, int level, int position) {
    if (listsStale_) [[unlikely]]
      ListNeighbours();
    if (!FitsFast(i, j)) [[unlikely]]
      return PushBondChecked(i, j, m, level, position);
    AddBondFast(i, j, m);
    levels_[bondCount] = static_cast<int16_t>(level);
    positions_[bondCount] = static_cast<int16_t>(position);
  }

  // The generator core's forms, for callers that have checked once that the
  // stack holds every bond they can place and that no atom takes as many
  // bonds as its neighbour row has slots (FitsUnchecked), and that hand
  // atoms in 1..n: PushBond without the per-bond checks, and the removal of
  // the newest bond, whose atoms' neighbour rows end in it since bonds come
  // and go last in, first out.
  bool FitsUnchecked(int most_bonds, int most_per_atom) const {
    return fastAtoms_ != 0 && most_bonds <= stackCapacity && static_cast<uint32_t>(most_per_atom) < fastAtoms_;
  }
  void PushTop(int i, int j, int m, int level, int position) {
    if (listsStale_) [[unlikely]]
      ListNeighbours();
    AddBondFast(i, j, m);
    levels_[bondCount] = static_cast<int16_t>(level);
    positions_[bondCount] = static_cast<int16_t>(position);
  }
  void PopTop() {
    if (listsStale_) [[unlikely]]
      ListNeighbours();
    const int k = bondCount;
    --neighbourCounts_[firsts_[k]];
    --neighbourCounts_[seconds_[k]];
    UnplaceTop();
  }
  // PushTop and PopTop without the neighbour lists, which are made anew
  // when they are next read.
  void PushLean(int i, int j, int m, int level, int position) {
    listsStale_ = true;
    PlaceFast(i, j, m);
    levels_[bondCount] = static_cast<int16_t>(level);
    positions_[bondCount] = static_cast<int16_t>(position);
  }
  void PopLean() {
    listsStale_ = true;
    UnplaceTop();
  }

  // Removes the bond i-j, which must be the most recent bond still present,
  // and returns the new bond count. A bond that is not the last entry of both
  // neighbour rows is a fatal stop: removing it would corrupt the lists.
  int RemoveBond(int i, int j) {
    if (listsStale_) [[unlikely]]
      ListNeighbours();
    if (!AtomFast(i) || !AtomFast(j)) [[unlikely]]
      return RemoveBondChecked(i, j);
    int32_t& used_i = neighbourCounts_[i];
    int32_t& used_j = neighbourCounts_[j];
    if (used_i < 1 || used_j < 1 || neighbourRows_[i][used_i] != j || neighbourRows_[j][used_j] != i) [[unlikely]]
      OutOfOrderStop(i, j);
    --used_i;
    --used_j;
    uint8_t* const row_i = multiplicityRows_[i];
    const int m = row_i[j];
    orderSums_[i] = static_cast<uint8_t>(orderSums_[i] - m);
    orderSums_[j] = static_cast<uint8_t>(orderSums_[j] - m);
    multiplicitySum -= m;
    row_i[j] = 0;
    multiplicityRows_[j][i] = 0;
    return --bondCount;
  }

 private:
  // The bonds are placed and removed millions of times a run. Once the atoms
  // are known to lie in 1..n, the stack to have room and both neighbour rows
  // to have a free slot, every other index is in range, so the work is done
  // on plain views of the tables that Init takes. Anything else goes the
  // checked way, which reports it.
  bool AtomFast(int a) const { return static_cast<uint32_t>(a) - 1u < fastAtoms_; }
  bool FitsFast(int i, int j) const {
    return AtomFast(i) && AtomFast(j) && i != j && bondCount < stackCapacity &&
           static_cast<uint32_t>(neighbourCounts_[i]) < fastAtoms_ &&
           static_cast<uint32_t>(neighbourCounts_[j]) < fastAtoms_;
  }
  void AddBondFast(int i, int j, int m) {
    neighbourRows_[i][++neighbourCounts_[i]] = static_cast<int16_t>(j);
    neighbourRows_[j][++neighbourCounts_[j]] = static_cast<int16_t>(i);
    PlaceFast(i, j, m);
  }
  // Everything of the removal of the newest bond but the neighbour lists.
  void UnplaceTop() {
    const int k = bondCount;
    const int i = firsts_[k];
    const int j = seconds_[k];
    const int m = multiplicities_[k];
    orderSums_[i] = static_cast<uint8_t>(orderSums_[i] - m);
    orderSums_[j] = static_cast<uint8_t>(orderSums_[j] - m);
    multiplicitySum -= m;
    multiplicityRows_[i][j] = 0;
    multiplicityRows_[j][i] = 0;
    bondCount = k - 1;
  }
  // Everything of a placed bond but the neighbour lists.
  void PlaceFast(int i, int j, int m) {
    multiplicityRows_[i][j] = static_cast<uint8_t>(m);
    multiplicityRows_[j][i] = static_cast<uint8_t>(m);
    orderSums_[i] = static_cast<uint8_t>(orderSums_[i] + m);
    orderSums_[j] = static_cast<uint8_t>(orderSums_[j] + m);
    ++bondCount;
    multiplicitySum += m;
    firsts_[bondCount] = static_cast<int16_t>(i);
    seconds_[bondCount] = static_cast<int16_t>(j);
    multiplicities_[bondCount] = static_cast<uint8_t>(m);
  }
  [[gnu::noinline]] void AddBondChecked(int i, int j, int m);
  [[gnu::noinline]] void PushBondChecked(int i, int j, int m, int level, int position);
  [[gnu::noinline]] int RemoveBondChecked(int i, int j);
  void AppendNeighbour(int i, int j) const {
    int32_t& used = neighbours_.X2Used(KPOS, i);
    neighbours_(KPOS, i, used + 1) = static_cast<int16_t>(j);
    ++used;
  }
  // The neighbour lists of the bonds on the stack, made anew.
  [[gnu::cold, gnu::noinline]] void ListNeighbours() const;
  void TakeViews();
  [[noreturn, gnu::cold, gnu::noinline]] static void OutOfOrderStop(int i, int j);

  uint32_t fastAtoms_ = 0;  // n once Init has succeeded, else 0: every call goes the checked way
  // Row i: neighbours of i in placing order. A const reader too makes them
  // from the stack when PushLean or PopLean have left them behind.
  mutable VEK_2D<int16_t> neighbours_;
  mutable bool listsStale_ = false;
  std::vector<uint8_t*> multiplicityRows_;  // [i][j], 1-based
  std::vector<int16_t*> neighbourRows_;     // [i][k], 1-based
  int32_t* neighbourCounts_ = nullptr;      // [i]
  uint8_t* orderSums_ = nullptr;            // [i]
  int16_t* firsts_ = nullptr;               // [k], 1-based, for k up to stackCapacity
  int16_t* seconds_ = nullptr;
  uint8_t* multiplicities_ = nullptr;
  int16_t* levels_ = nullptr;
  int16_t* positions_ = nullptr;
};
