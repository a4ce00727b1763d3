/*
 * Enumerates chordless rings by depth-first search, one length at a time, from the shortest
 * allowed length up to the smaller of the longest allowed length and the number of non-hydrogen
 * atoms. First sets the range, and RunLengths drives the search, whose steps DfsExtend and
 * DfsNextCandidate place atoms that pass TestCandidate. First must run before Next, which resumes
 * from the state left by the last ring.
 */
#include "molgraph/sub_search_ring.h"

#include <algorithm>
#include <climits>

namespace karven4 {

SubSearchRingSubstr& SubSearchRingSubstr::operator=(const SubSearchRingSubstr& other) {
  if (this == &other) return *this;
  SubSearch::CopyFrom(other);
  length_ = other.length_;
  upper_ = other.upper_;
  // The distances and candidate positions go along so that the copy can resume in mid-ring; queue_
  // and visited_ stay behind because ComputeDistances rebuilds them.
  distances_ = other.distances_;
  candidatePosition_ = other.candidatePosition_;
  dfs_.CopyFrom(other.dfs_);
  ended_ = other.ended_;
  return *this;
}

SubSearch* SubSearchRingSubstr::Clone() const {
  auto* copy = new SubSearchRingSubstr(&Ring());
  *copy = *this;
  return copy;
}

bool SubSearchRingSubstr::First() {
  SubSearch::First();
  int heavy = 0;
  for (int i = 0; i < molecule_->AtomCount(); ++i) heavy += molecule_->GetAtom(i).Code() != 0 ? 1 : 0;
  upper_ = std::min(heavy, Ring().PossLengths().Max());
  candidatePosition_.assign(static_cast<size_t>(std::max(upper_, 0)), 0);
  length_ = Ring().PossLengths().Min();
  ended_ = false;
  RunLengths(true);
  return true;
}

bool SubSearchRingSubstr::Next() {
  if (IsDone()) return true;
  RunLengths(false);
  return true;
}

void SubSearchRingSubstr::RunLengths(bool startLength) {
  for (;;) {
    if (startLength) {
      if (length_ < 3 || length_ > upper_) {
        ended_ = true;
        dfs_.state = kDfsExhausted;
        return;
      }
      PrepareState(length_);
      dfs_.Start(length_ - 1);
    }
    while (dfs_.RunLoop()) {
      if (CheckEmbedding()) return;
    }
    // Stops here because ++length_ would overflow.
    if (length_ == INT_MAX) {
      ended_ = true;
      return;
    }
    ++length_;
    startLength = true;
  }
}

void SubSearchRingSubstr::ComputeDistances(int s, int limit, bool higherOnly) {
  const auto n = static_cast<size_t>(molecule_->AtomCount());
  distances_.assign(n, INT_MAX);
  visited_.assign(n, 0);
  queue_.clear();
  queue_.emplace_back(s, 0);
  visited_[static_cast<size_t>(s)] = 1;
  distances_[static_cast<size_t>(s)] = 0;
  for (size_t front = 0; front < queue_.size(); ++front) {
    const auto [c, d] = queue_[front];
    for (int x : molecule_->Neighbours(c)) {
      if (visited_[static_cast<size_t>(x)]) continue;
      if (higherOnly && x < s) continue;
      // The queue is ordered by distance, so everything still waiting is at the limit too; atoms
      // not reached keep INT_MAX and fail the distance test.
      if (d == limit) return;
      queue_.emplace_back(x, d + 1);
      visited_[static_cast<size_t>(x)] = 1;
      distances_[static_cast<size_t>(x)] = d + 1;
    }
  }
}

int SubSearchRingSubstr::TestCandidate(int k, int t) {
  if (state_.used[static_cast<size_t>(t)]) return 2;
  if (FailsAnchors(t)) return 2;
  const int free = molecule_->FreeValence(t);
  if (static_cast<int>(molecule_->Neighbours(t).size()) + free - molecule_->HydrogenNeighbours(t) < 2) return 2;
  // The atom must still be able to get back to the start: in a 6-ring, position 4 allows distance
  // 2 and position 5 allows 1, which guarantees the closing bond. Position 0 is exempt because the
  // distances are computed after it is chosen.
  if (k != 0 && distances_[static_cast<size_t>(t)] > length_ - k) return 2;
  // A bond to an earlier atom other than the predecessor would be a chord; the last position skips
  // atom 0, since that bond closes the ring.
  for (int i = (k == length_ - 1 ? 1 : 0); i <= k - 2; ++i) {
    if (molecule_->GetBond(t, state_.image[static_cast<size_t>(i)]).Value() != 0) return 2;
  }
  // Of the two directions round a ring, the one whose second atom is numbered below its last is
  // kept.
  if (k == length_ - 1 && t < state_.image[1]) return 2;
  if (free <= 0) return 0;
  ProposeAtLeast1(t);
  return 1;
}

bool SubSearchRingSubstr::ScanFirst(int from) {
  for (int s = from; s < molecule_->AtomCount(); ++s) {
    if (TestCandidate(0, s) != 0) continue;
    ComputeDistances(s, length_ / 2, HigherOnly());
    Assign(0, s, true);
    return true;
  }
  return false;
}

bool SubSearchRingSubstr::ScanNeighbours(int k, int from) {
  const int r = state_.image[static_cast<size_t>(k - 1)];
  const std::vector<int>& row = molecule_->Neighbours(r);
  for (size_t i = static_cast<size_t>(from); i < row.size(); ++i) {
    if (TestCandidate(k, row[i]) != 0) continue;
    candidatePosition_[static_cast<size_t>(k)] = static_cast<int>(i);
    Assign(k, row[i], k != length_ - 1);
    return true;
  }
  return false;
}

bool SubSearchRingSubstr::DfsExtend() {
  if (state_.IsComplete()) return false;
  const bool found = dfs_.depth < 0 ? ScanFirst(0) : ScanNeighbours(state_.MappedCount(), 0);
  if (!found) return false;
  ++dfs_.depth;
  return true;
}

bool SubSearchRingSubstr::DfsNextCandidate() {
  // The start atom is read from the trail before Unassign, as ScanFirst goes on at t + 1.
  const int t = state_.trail.back().second;
  Unassign();
  if (dfs_.depth == 0) return ScanFirst(t + 1);
  const int k = dfs_.depth;
  return ScanNeighbours(k, candidatePosition_[static_cast<size_t>(k)] + 1);
}

}  // namespace karven4
