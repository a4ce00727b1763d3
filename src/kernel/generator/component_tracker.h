// COMPONENT_TRACKER: the connected components of the partial structure and
// the free valence left on each, kept bond by bond.
//
// Only connected structures are ever accepted, so a bond after which some
// component can take no further bond, or after which fewer bond orders remain
// than are needed to join the components, leads to nothing. The generator
// asks before every bond, so both answers must cost a few loads: every atom
// keeps the root of its component, and each root the free valence of its
// component. A component is saturated short of all atoms exactly when more
// than one component is left, so no sizes are needed. CONNECT_TEST's
// LabelComponents answers the same question from scratch in linear time; the
// tracker is the incremental form for the search's hot path.
//
// Bonds come and go last in, first out. Structures of up to kFrameAtoms atoms
// whose capacities sum to at most 255 (every structure the generator can
// enumerate in practice) keep the whole state after each bond in one frame of
// 64 bytes: a bond copies the frame and relabels the joined component in one
// pass over the byte row of roots, and removing it steps back one frame.
// Larger ones relabel the members of the smaller component through member
// lists and undo each union exactly.
#pragma once

#include <cstdint>
#include <cstring>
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
    if (frame_ != nullptr) [[likely]]
      return StrandsFramed(i, j, m);
    const int ri = root_[i];
    const int rj = root_[j];
    const int free = ri == rj ? free_[ri] : free_[ri] + free_[rj];
    const int components = components_ - (ri == rj ? 0 : 1);
    return Stranded(free, components, totalFree_, m);
  }

  bool Connected() const { return (frame_ != nullptr ? frame_->free[kComponentsSlot] : components_) == 1; }

  // The bond i-j of multiplicity m, which fits the free valence of both atoms.
  void AddBond(int i, int j, int m) {
    if (frame_ == nullptr) [[unlikely]]
      return AddBondListed(i, j, m);
    AddBondFramed(i, j, m);
  }

  // Undoes the newest AddBond, which had multiplicity m.
  void RemoveBond(int m) {
    if (frame_ == nullptr) [[unlikely]]
      return RemoveBondListed(m);
    RemoveBondFramed();
  }

  // Whether the state takes the frame form (set by Reset). A caller that
  // knows it does uses the forms below, which do not ask.
  bool Framed() const { return frame_ != nullptr; }
  bool StrandsFramed(int i, int j, int m) const {
    const Frame& f = *frame_;
    const int ri = f.root[i];
    const int rj = f.root[j];
    const int joins = ri != rj ? 1 : 0;
    const int free = f.free[ri] + (joins != 0 ? f.free[rj] : 0);
    return Stranded(free, f.free[kComponentsSlot] - joins, f.free[kTotalSlot], m);
  }
  void AddBondFramed(int i, int j, int m) {
    const Frame& p = *frame_;
    Frame& q = frame_[1];
    const uint8_t ri = p.root[i];
    const uint8_t rj = p.root[j];
    // rj's members now belong to ri; lane 0 holds no atom and never matches.
    for (int k = 0; k < kFrameAtoms + 2; ++k) q.root[k] = p.root[k] == rj ? ri : p.root[k];
    std::memcpy(q.free, p.free, sizeof q.free);
    const int joins = ri != rj ? 1 : 0;
    q.free[ri] = static_cast<uint8_t>(p.free[ri] + (joins != 0 ? p.free[rj] : 0) - 2 * m);
    q.free[kTotalSlot] = static_cast<uint8_t>(p.free[kTotalSlot] - 2 * m);
    q.free[kComponentsSlot] = static_cast<uint8_t>(p.free[kComponentsSlot] - joins);
    ++frame_;
  }
  void RemoveBondFramed() { --frame_; }

  // The largest n that takes the frame form.
  static constexpr int kFrameAtoms = 30;

 private:
  // The state after a number of bonds: roots by atom, free valence by root.
  // free's two spare lanes hold the free valence of all atoms and the number
  // of components.
  static constexpr int kTotalSlot = 0;
  static constexpr int kComponentsSlot = kFrameAtoms + 1;
  struct alignas(64) Frame {
    uint8_t root[kFrameAtoms + 2];  // [atom]: the root of its component; lane 0 and lanes after n stay 0
    uint8_t free[kFrameAtoms + 2];  // [root]: the free valence of its component
  };
  static_assert(sizeof(Frame) == 64);

  // The verdict of Strands from the component the bond lies in after it
  // (its free valence before the bond), the number of components after it
  // and the free valence of all atoms before it.
  static bool Stranded(int free, int components, int totalFree, int m) {
    if (free == 2 * m && components > 1) return true;
    // Each bond still to come joins at most two components.
    return 2 * (components - 1) > totalFree - 2 * m;
  }
  void AddBondListed(int i, int j, int m);
  void RemoveBondListed(int m);

  Frame* frame_ = nullptr;     // the current frame; null: the listed form
  std::vector<Frame> frames_;  // [bonds placed]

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
