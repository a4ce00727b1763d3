// Connected atom sets of a given formula, each generated once: from its
// lowest-ranked atom, every further atom through the earliest branch atom
// adjacent to it.
#pragma once

#include <vector>

#include "molgraph/sub_search.h"

namespace karven4 {

class SubSearchBranchSubstr : public virtual SubSearch {
 public:
  explicit SubSearchBranchSubstr(const BranchSubstr* branch) : SubSearch(branch) {}
  SubSearchBranchSubstr& operator=(const SubSearchBranchSubstr& other);

  int TestCandidate(int k, int t) override;
  void Assign(int k, int t, bool watch) override;
  void Unassign() override;
  SubSearch* Clone() const override;
  bool First() override;
  bool IsDone() const override { return impossible_ || dfs_.IsPartial(); }
  bool Next() override;
  // The largest total of bond values a branch may leave unused.
  virtual void ComputeBudget();

  int Budget() const { return budget_; }
  int LastRootPosition() const { return lastRoot_; }
  int PassedOverTotal() const { return passedOverTotal_; }
  bool DfsExtend();
  bool DfsNextCandidate();

 private:
  const BranchSubstr& Branch() const { return *static_cast<const BranchSubstr*>(substructure_); }
  void BuildRootOrder();
  bool ScanRoots(int from);
  bool ScanAttached(int startPosition, int startIndex);

  // Atoms taken so far per symbol of the pattern formula, in its order; a
  // count that drops to 0 keeps its place.
  std::vector<int> taken_;
  std::vector<int> passedOver_;
  int passedOverTotal_ = 0;
  int budget_ = 0;
  std::vector<int> rootOrder_;
  std::vector<int> rank_;
  int lastRoot_ = -1;
  std::vector<int> branchPosition_;
  std::vector<int> attachment_;
  std::vector<int> neighbourIndex_;
  DfsSubSearchWrapper<SubSearchBranchSubstr> dfs_{this};
  bool impossible_ = false;
};

}  // namespace karven4
