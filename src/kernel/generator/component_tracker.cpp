#include "kernel/generator/component_tracker.h"

namespace {
// Every bond takes two free valences at least: with at most 255 of them, a
// structure holds at most 127 bonds, which need that many frames after the
// first.
constexpr std::size_t kFrameCount = 128;
constexpr int kFrameCapacitySum = 255;
}  // namespace

void COMPONENT_TRACKER::Size(int n) {
  if (n <= kFrameAtoms) frames_.resize(kFrameCount);
  const std::size_t atoms = static_cast<std::size_t>(n) + 1;
  root_.reserve(atoms);
  next_.reserve(atoms);
  tail_.reserve(atoms);
  size_.reserve(atoms);
  free_.reserve(atoms);
  joined_.reserve(static_cast<std::size_t>(n) * static_cast<std::size_t>(n) / 2 + 1);
  tailBefore_.reserve(static_cast<std::size_t>(n) * static_cast<std::size_t>(n) / 2 + 1);
}

void COMPONENT_TRACKER::Reset(const uint8_t* capacity, int n) {
  components_ = n;
  depth_ = 0;
  totalFree_ = 0;
  for (int a = 1; a <= n; ++a) totalFree_ += capacity[a];
  frame_ = nullptr;
  if (n <= kFrameAtoms && totalFree_ <= kFrameCapacitySum) {
    if (frames_.size() < kFrameCount) frames_.resize(kFrameCount);
    Frame& f = frames_[0];
    f = Frame{};
    for (int a = 1; a <= n; ++a) {
      f.root[a] = static_cast<uint8_t>(a);
      f.free[a] = capacity[a];
    }
    f.free[kTotalSlot] = static_cast<uint8_t>(totalFree_);
    f.free[kComponentsSlot] = static_cast<uint8_t>(n);
    frame_ = &f;
    return;
  }
  root_.assign(static_cast<std::size_t>(n + 1), 0);
  next_.assign(static_cast<std::size_t>(n + 1), 0);
  tail_.assign(static_cast<std::size_t>(n + 1), 0);
  size_.assign(static_cast<std::size_t>(n + 1), 1);
  free_.assign(static_cast<std::size_t>(n + 1), 0);
  // A pair of atoms holds one bond at most.
  joined_.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(n) / 2 + 1, 0);
  tailBefore_.assign(joined_.size(), 0);
  for (int a = 1; a <= n; ++a) {
    root_[static_cast<std::size_t>(a)] = static_cast<int16_t>(a);
    tail_[static_cast<std::size_t>(a)] = static_cast<int16_t>(a);
    free_[static_cast<std::size_t>(a)] = capacity[a];
  }
}

void COMPONENT_TRACKER::AddBondListed(int i, int j, int m) {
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

void COMPONENT_TRACKER::RemoveBondListed(int m) {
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
