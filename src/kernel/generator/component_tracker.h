// COMPONENT_TRACKER: the connected components of the partial structure and
// the free valence left on each, kept bond by bond.
//
// Only connected structures are ever accepted, so a bond after which some
// component can take no further bond, or after which fewer bond orders remain
// than are needed to join the components, leads to nothing. The generator
// asks before every bond, so both answers must cost a few loads: every atom
// keeps the root of its component, and each component a list of its
// members. A union relabels the members of the smaller component and
// appends its list to the larger one's; a removed bond undoes its union
// exactly (bonds come and go last in, first out). CONNECT_TEST's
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
    int ri = root_[i];
    int rj = root_[j];
    totalFree_ -= 2 * m;
    ++depth_;
    if (ri == rj) {
      free_[ri] -= 2 * m;
      joined_[depth_] = static_cast<int16_t>(-ri);
      return;
    }
    if (size_[ri] < size_[rj]) std::swap(ri, rj);
    // rj's members now belong to ri, their list after ri's.
    for (int x = rj; x != 0; x = next_[x]) root_[x] = static_cast<int16_t>(ri);
    tailBefore_[depth_] = tail_[ri];
    next_[tail_[ri]] = static_cast<int16_t>(rj);
    tail_[ri] = tail_[rj];
    size_[ri] = static_cast<int16_t>(size_[ri] + size_[rj]);
    free_[ri] += free_[rj] - 2 * m;
    --components_;
    joined_[depth_] = static_cast<int16_t>(rj);
  }

  // Undoes the newest AddBond, which had multiplicity m.
  void RemoveBond(int m) {
    const int rj = joined_[depth_];
    const int tail = tailBefore_[depth_];
    --depth_;
    totalFree_ += 2 * m;
    if (rj < 0) {
      free_[-rj] += 2 * m;
      return;
    }
    const int ri = root_[rj];
    // rj's list still runs from rj to its own tail, at the end of ri's.
    next_[tail] = 0;
    tail_[ri] = static_cast<int16_t>(tail);
    for (int x = rj; x != 0; x = next_[x]) root_[x] = static_cast<int16_t>(rj);
    size_[ri] = static_cast<int16_t>(size_[ri] - size_[rj]);
    free_[ri] -= free_[rj] - 2 * m;
    ++components_;
  }

 private:
  int Find(int a) const { return root_[a]; }

  int atomCount_ = 0;
  int components_ = 0;
  int totalFree_ = 0;
  int depth_ = 0;
  std::vector<int16_t> root_;  // [atom]: the root of its component
  std::vector<int16_t> next_;  // [atom]: the next member of its component's list, 0 after the last
  std::vector<int16_t> tail_;  // [root]: the last member of its component's list
  std::vector<int16_t> size_;
  std::vector<int32_t> free_;
  std::vector<int16_t> joined_;  // per placed bond: the root it attached, or minus the root of the one component it lay in
  std::vector<int16_t> tailBefore_;  // per placed bond that joined two components: the tail of the larger one before
};
