// COMPONENT_TRACKER: the connected components of the partial structure and
// the free valence left on each, kept bond by bond.
//
// Only connected structures are ever accepted, so a bond after which some
// component can take no further bond, or after which fewer bond orders remain
// than are needed to join the components, leads to nothing. The generator
// asks before every bond, so both answers must cost a few loads: the
// components are a union-find forest, joined by size and never compressed,
// so that a removed bond undoes its union exactly (bonds come and go last in,
// first out) and every search stays within log2(n) steps. CONNECT_TEST's
// LabelComponents answers the same question from scratch in linear time; the
// tracker is the incremental form for the search's hot path.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

class COMPONENT_TRACKER {
 public:
  // Room for n atoms, so that Reset allocates nothing up to that size.
  void Size(int n);
  // Atoms 1..n with their free valences (capacity[a] for atom a), no bonds.
  void Reset(const uint8_t* capacity, int n);

  // True when no completion of the structure with the bond i-j of
  // multiplicity m added can be connected: a component would be saturated
  // short of all atoms, or too few bond orders would be left to join them.
  bool Strands(int i, int j, int m) const {
    const int ri = Find(i);
    const int rj = Find(j);
    const int free = (ri == rj ? free_[ri] : free_[ri] + free_[rj]) - 2 * m;
    const int size = ri == rj ? size_[ri] : size_[ri] + size_[rj];
    if (free == 0 && size < atomCount_) return true;
    // Each bond still to come joins at most two components.
    const int components = components_ - (ri == rj ? 0 : 1);
    return 2 * (components - 1) > totalFree_ - 2 * m;
  }

  bool Connected() const { return components_ == 1; }

  void AddBond(int i, int j, int m) {
    int ri = Find(i);
    int rj = Find(j);
    totalFree_ -= 2 * m;
    if (ri == rj) {
      free_[ri] -= 2 * m;
      joined_[++depth_] = static_cast<int16_t>(-ri);
      return;
    }
    if (size_[ri] < size_[rj]) std::swap(ri, rj);
    parent_[rj] = static_cast<int16_t>(ri);
    size_[ri] = static_cast<int16_t>(size_[ri] + size_[rj]);
    free_[ri] += free_[rj] - 2 * m;
    --components_;
    joined_[++depth_] = static_cast<int16_t>(rj);
  }

  // Undoes the newest AddBond, which had multiplicity m.
  void RemoveBond(int m) {
    const int rj = joined_[depth_--];
    totalFree_ += 2 * m;
    if (rj < 0) {
      free_[-rj] += 2 * m;
      return;
    }
    const int ri = parent_[rj];
    parent_[rj] = static_cast<int16_t>(rj);
    size_[ri] = static_cast<int16_t>(size_[ri] - size_[rj]);
    free_[ri] -= free_[rj] - 2 * m;
    ++components_;
  }

 private:
  int Find(int a) const {
    while (parent_[a] != a) a = parent_[a];
    return a;
  }

  int atomCount_ = 0;
  int components_ = 0;
  int totalFree_ = 0;
  int depth_ = 0;
  std::vector<int16_t> parent_;
  std::vector<int16_t> size_;
  std::vector<int32_t> free_;
  std::vector<int16_t> joined_;  // per placed bond: the root it attached, or minus the root of the one component it lay in
};
