#include "kernel/generator/component_tracker.h"

void COMPONENT_TRACKER::Size(int n) {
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
  atomCount_ = n;
  components_ = n;
  depth_ = 0;
  totalFree_ = 0;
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
    totalFree_ += capacity[a];
  }
}
