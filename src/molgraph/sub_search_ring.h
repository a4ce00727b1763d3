// Chordless rings of a length range, each reported once: from its
// lowest-numbered atom, in one direction.
#pragma once

#include <vector>

#include "molgraph/sub_search.h"

namespace karven4 {

class SubSearchRingSubstr : public virtual SubSearch {
 public:
  explicit SubSearchRingSubstr(const RingSubstr* ring) : SubSearch(ring) {}
  SubSearchRingSubstr& operator=(const SubSearchRingSubstr& other);

  int TestCandidate(int k, int t) override;
  SubSearch* Clone() const override;
  bool First() override;
  bool IsDone() const override { return ended_ || dfs_.IsPartial(); }
  bool Next() override;

  int RingLength() const { return length_; }
  bool DfsExtend();
  bool DfsNextCandidate();

 private:
  const RingSubstr& Ring() const { return *static_cast<const RingSubstr*>(substructure_); }
  void ComputeDistances(int s, int limit, bool higherOnly);
  bool ScanFirst(int from);
  bool ScanNeighbours(int k, int from);
  bool HigherOnly() const { return restriction_ == nullptr || restriction_->required.empty(); }
  // Runs lengths from the present one on until an accepted ring or the end.
  void RunLengths(bool startLength);

  int length_ = 0;
  int upper_ = 0;
  std::vector<int> distances_;
  std::vector<std::pair<int, int>> queue_;
  std::vector<char> visited_;
  std::vector<int> candidatePosition_;
  DfsSubSearchWrapper<SubSearchRingSubstr> dfs_{this};
  bool ended_ = true;
};

}  // namespace karven4
