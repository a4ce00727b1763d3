/*
 * Tracks which molecule atoms an embedding covers and decides whether it meets a restriction on
 * required atoms and anchor distance. Compute measures distances from the nearest anchor for one
 * restriction and molecule; Accepts then tests states against them, reading the restriction
 * through a kept pointer that must stay valid.
 */
#include "molgraph/embedding_state.h"

#include <algorithm>

namespace karven4 {

void EmbeddingState::Resize(int n, int m) {
  targetAtomCount = m;
  image.resize(static_cast<size_t>(n));
  used.resize(static_cast<size_t>(m));
  trail.reserve(static_cast<size_t>(n));
  Clear();
}

void EmbeddingState::Clear() {
  std::fill(image.begin(), image.end(), -1);
  std::fill(used.begin(), used.end(), 0);
  trail.clear();
}

void DistanceMap::Compute(const AnchorRestriction* restriction, const MoleculeGener& molecule, int extra) {
  restriction_ = restriction;
  if (restriction == nullptr || restriction->anchors.empty()) return;
  const auto n = static_cast<size_t>(molecule.AtomCount());
  distances_.assign(n, INT_MAX);
  visited_.assign(n, 0);
  queue_.clear();
  // Summed in 64 bits, because max may be INT_MAX and adding extra would overflow an int.
  const long long reach = static_cast<long long>(restriction->max) + std::max(extra, 0);
  const int limit = reach >= INT_MAX ? INT_MAX : static_cast<int>(reach);
  for (int a : restriction->anchors) {
    if (a < 0 || static_cast<size_t>(a) >= n || visited_[static_cast<size_t>(a)]) continue;
    queue_.emplace_back(a, 0);
    visited_[static_cast<size_t>(a)] = 1;
    distances_[static_cast<size_t>(a)] = 0;
  }
  for (size_t front = 0; front < queue_.size(); ++front) {
    const auto [c, d] = queue_[front];
    for (int x : molecule.Neighbours(c)) {
      if (visited_[static_cast<size_t>(x)]) continue;
      // The queue is ordered by distance, so no later entry lies below the limit and the search
      // can end.
      if (d == limit) return;
      queue_.emplace_back(x, d + 1);
      visited_[static_cast<size_t>(x)] = 1;
      distances_[static_cast<size_t>(x)] = d + 1;
    }
  }
}

bool DistanceMap::Accepts(const EmbeddingState& state) const {
  if (restriction_ == nullptr) return true;
  for (int r : restriction_->required) {
    if (r < 0 || static_cast<size_t>(r) >= state.used.size() || !state.used[static_cast<size_t>(r)]) return false;
  }
  if (restriction_->anchors.empty()) return true;
  // Stays INT_MAX when no mapped atom was reached, which only an unbounded max lets pass.
  int d = INT_MAX;
  for (int t : state.image) {
    if (t >= 0) d = std::min(d, distances_[static_cast<size_t>(t)]);
  }
  return restriction_->min <= d && d <= restriction_->max;
}

}  // namespace karven4
