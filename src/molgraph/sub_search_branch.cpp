/*
 * Enumerates connected atom sets that have the element counts of a branch formula. First derives a
 * valence budget and a root order, then starts the depth-first driver, which calls back DfsExtend
 * and DfsNextCandidate; these find atoms through ScanRoots or ScanAttached and record them with
 * Assign and Unassign. attachment_, branchPosition_ and neighbourIndex_ together tell where the
 * scan that found an atom can resume. Bond values left outside the set are summed on the way and
 * prune the search once they exceed the budget.
 */
#include "molgraph/sub_search_branch.h"

#include <algorithm>
#include <cstring>

namespace karven4 {

SubSearchBranchSubstr& SubSearchBranchSubstr::operator=(const SubSearchBranchSubstr& other) {
  if (this == &other) return *this;
  SubSearch::CopyFrom(other);
  taken_ = other.taken_;
  passedOver_ = other.passedOver_;
  passedOverTotal_ = other.passedOverTotal_;
  budget_ = other.budget_;
  rootOrder_ = other.rootOrder_;
  rank_ = other.rank_;
  lastRoot_ = other.lastRoot_;
  branchPosition_ = other.branchPosition_;
  attachment_ = other.attachment_;
  neighbourIndex_ = other.neighbourIndex_;
  // Copies depth, last level and state but not the owner, so this object's driver goes on calling
  // back into this object.
  dfs_.CopyFrom(other.dfs_);
  impossible_ = other.impossible_;
  return *this;
}

SubSearch* SubSearchBranchSubstr::Clone() const {
  auto* copy = new SubSearchBranchSubstr(&Branch());
  *copy = *this;
  return copy;
}

// Adds up, for the heavy atoms of the formula, the largest valence their element shows in the
// molecule, then subtracts two per bond of a tree joining them and one per hydrogen. With carbon
// at valence 4, C2H4 gives 8 - 4 - 4 + 2 = 2, while C2H6 gives 0 and leaves nothing to pass over.
void SubSearchBranchSubstr::ComputeBudget() {
  const BruttoFormula& formula = Branch().Formula();
  long long sum = 0;
  for (int e = 0; e < formula.Size(); ++e) {
    if (formula.Element(e) == "H") continue;
    int largest = 0;
    for (int i = 0; i < molecule_->AtomCount(); ++i) {
      const Atom& atom = molecule_->GetAtom(i);
      if (formula.Element(e) != atom.Symbol()) continue;
      const auto* v = dynamic_cast<const AtomV*>(&atom);
      largest = std::max(largest, v ? v->Valence() : atom.DefaultValence());
    }
    sum += static_cast<long long>(formula.Count(e)) * largest;
  }
  budget_ = static_cast<int>(sum - 2LL * formula.HeavyAtomCount() - formula.HydrogenCount() + 2);
}

// Orders the atoms by code, with 5 next to last and 0 last, and by index within a group. rank_ is
// the inverse of rootOrder_.
void SubSearchBranchSubstr::BuildRootOrder() {
  const int n = molecule_->AtomCount();
  rootOrder_.clear();
  for (int i = 0; i < n; ++i) {
    const int code = molecule_->GetAtom(i).Code();
    if (code != 0 && code != 5) rootOrder_.push_back(i);
  }
  for (int i = 0; i < n; ++i) {
    if (molecule_->GetAtom(i).Code() == 5) rootOrder_.push_back(i);
  }
  for (int i = 0; i < n; ++i) {
    if (molecule_->GetAtom(i).Code() == 0) rootOrder_.push_back(i);
  }
  rank_.assign(static_cast<size_t>(n), 0);
  for (size_t k = 0; k < rootOrder_.size(); ++k) rank_[static_cast<size_t>(rootOrder_[k])] = static_cast<int>(k);
  const BruttoFormula& formula = Branch().Formula();
  std::vector<int> seen(static_cast<size_t>(formula.Size()), 0);
  lastRoot_ = -1;
  int complete = 0;
  for (int e = 0; e < formula.Size(); ++e) complete += formula.Count(e) <= 0 ? 1 : 0;
  // Walks back until the tail holds enough atoms of each element; a root further on could not be
  // completed with higher-ranked atoms. For two C and one O in the order C C C O, the tail from
  // position 1 is the first to suffice, so lastRoot_ is 1. If the molecule has too few atoms it
  // stays -1 and ScanRoots tries none.
  for (int pos = n - 1; pos >= 0; --pos) {
    const int e = formula.IndexOf(molecule_->GetAtom(rootOrder_[static_cast<size_t>(pos)]).Symbol());
    if (e >= 0 && ++seen[static_cast<size_t>(e)] == formula.Count(e)) ++complete;
    if (complete == formula.Size()) {
      lastRoot_ = pos;
      return;
    }
  }
}

bool SubSearchBranchSubstr::First() {
  SubSearch::First();
  const int n = molecule_->AtomCount();
  const int e = Branch().AtomCount();
  branchPosition_.assign(static_cast<size_t>(n), -1);
  attachment_.assign(static_cast<size_t>(n), -1);
  neighbourIndex_.assign(static_cast<size_t>(n), -1);
  passedOver_.assign(static_cast<size_t>(std::max(e, 0)), 0);
  const BruttoFormula& formula = Branch().Formula();
  taken_.assign(static_cast<size_t>(formula.Size()), 0);
  passedOverTotal_ = 0;
  ComputeBudget();
  BuildRootOrder();
  PrepareState(e);
  dfs_.Start(e - 1);
  // With e = 0 the driver's depth and last level are both -1, which IsDone would take for a
  // complete embedding without this flag.
  impossible_ = e <= 0;
  if (impossible_) {
    dfs_.state = kDfsExhausted;
    return true;
  }
  Continue(dfs_);
  return true;
}

bool SubSearchBranchSubstr::Next() {
  // An exhausted driver would start over from depth -1 if stepped again.
  if (IsDone()) return true;
  Continue(dfs_);
  return true;
}

int SubSearchBranchSubstr::TestCandidate(int k, int t) {
  if (state_.used[static_cast<size_t>(t)]) return 2;
  if (FailsAnchors(t)) return 2;
  // Ranks below the root are refused, so a set is grown only from its lowest-ranked atom.
  if (!state_.trail.empty() && rank_[static_cast<size_t>(t)] < rank_[static_cast<size_t>(state_.trail[0].second)])
    return 2;
  const BruttoFormula& formula = Branch().Formula();
  const int e = formula.IndexOf(molecule_->GetAtom(t).Symbol());
  if (e < 0 || taken_[static_cast<size_t>(e)] >= formula.Count(e)) return 2;
  // passedOver_[k] is what the current scan has skipped and is not yet in the total. With a budget
  // of 2, a total of 1 and 2 skipped here, t is ruled out.
  if (budget_ < passedOverTotal_ + passedOver_[static_cast<size_t>(k)]) return 2;
  if (!Saturated(t)) ProposeAtLeast1(t);
  return 0;
}

void SubSearchBranchSubstr::Assign(int k, int t, bool watch) {
  if (state_.trail.empty()) {
    std::fill(attachment_.begin(), attachment_.end(), -1);
    // The root is its own attachment, so no neighbour can claim it and the lookup of its parent
    // position yields 0.
    attachment_[static_cast<size_t>(t)] = t;
  }
  passedOverTotal_ += passedOver_[static_cast<size_t>(k)];
  branchPosition_[static_cast<size_t>(t)] = k;
  state_.image[static_cast<size_t>(k)] = t;
  state_.trail.emplace_back(k, t);
  state_.used[static_cast<size_t>(t)] = 1;
  if (watch && !Saturated(t)) ProposeAtLeast1(t);
  for (int x : molecule_->Neighbours(t)) {
    // The first branch atom to touch x claims it; later ones leave the claim alone.
    if (attachment_[static_cast<size_t>(x)] == -1) attachment_[static_cast<size_t>(x)] = t;
  }
  ++taken_[static_cast<size_t>(Branch().Formula().IndexOf(molecule_->GetAtom(t).Symbol()))];
}

void SubSearchBranchSubstr::Unassign() {
  const auto [k, t] = state_.trail.back();
  SubSearch::Unassign();
  passedOverTotal_ -= passedOver_[static_cast<size_t>(k)];
  // Frees just the atoms t had claimed. The attachment of t itself survives, and DfsNextCandidate
  // reads it after this call.
  for (int x : molecule_->Neighbours(t)) {
    if (attachment_[static_cast<size_t>(x)] == t) attachment_[static_cast<size_t>(x)] = -1;
  }
  --taken_[static_cast<size_t>(Branch().Formula().IndexOf(molecule_->GetAtom(t).Symbol()))];
}

bool SubSearchBranchSubstr::ScanRoots(int from) {
  for (int pos = from; pos <= lastRoot_; ++pos) {
    const int s = rootOrder_[static_cast<size_t>(pos)];
    if (TestCandidate(0, s) != 0) continue;
    Assign(0, s, true);
    // Makes the scan that follows the root begin at neighbour index 0.
    neighbourIndex_[static_cast<size_t>(s)] = -1;
    return true;
  }
  return false;
}

bool SubSearchBranchSubstr::ScanAttached(int startPosition, int startIndex) {
  const int filling = state_.MappedCount();
  for (int q = startPosition; q < filling; ++q) {
    const int r = state_.image[static_cast<size_t>(q)];
    const std::vector<int>& row = molecule_->Neighbours(r);
    const std::vector<Bond>& bonds = molecule_->NeighbourBonds(r);
    for (size_t i = q == startPosition ? static_cast<size_t>(startIndex) : 0; i < row.size(); ++i) {
      const int x = row[i];
      // Taking x only through the atom that claimed it gives it a single parent, so the same set
      // is not reached again by another path.
      if (attachment_[static_cast<size_t>(x)] == r && TestCandidate(filling, x) == 0) {
        neighbourIndex_[static_cast<size_t>(x)] = static_cast<int>(i);
        Assign(filling, x, true);
        return true;
      }
      // The bond from r to an atom left out stays unused by the branch and counts against the
      // budget; bonds of atoms with code 0 are exempt.
      if (molecule_->GetAtom(r).Code() != 0 && !state_.used[static_cast<size_t>(x)])
        passedOver_[static_cast<size_t>(filling)] += bonds[i].Value();
    }
  }
  return false;
}

bool SubSearchBranchSubstr::DfsExtend() {
  if (state_.IsComplete()) return false;
  if (dfs_.depth < 0) {
    if (!ScanRoots(0)) return false;
    ++dfs_.depth;
    return true;
  }
  const int a = state_.image[static_cast<size_t>(dfs_.depth)];
  passedOver_[static_cast<size_t>(dfs_.depth + 1)] = 0;
  // Resumes just behind the place where the last atom was found, so atoms are added in one fixed
  // order and earlier skips are not revisited.
  const int parentPosition = branchPosition_[static_cast<size_t>(attachment_[static_cast<size_t>(a)])];
  if (!ScanAttached(parentPosition, neighbourIndex_[static_cast<size_t>(a)] + 1)) return false;
  ++dfs_.depth;
  return true;
}

bool SubSearchBranchSubstr::DfsNextCandidate() {
  const int t = state_.trail.back().second;
  Unassign();
  if (dfs_.depth == 0) return ScanRoots(rank_[static_cast<size_t>(t)] + 1);
  // Must follow Unassign, which subtracts the same value that Assign added; a change before it
  // would leave passedOverTotal_ wrong.
  passedOver_[static_cast<size_t>(dfs_.depth)] += 1;
  const int parentPosition = branchPosition_[static_cast<size_t>(attachment_[static_cast<size_t>(t)])];
  return ScanAttached(parentPosition, neighbourIndex_[static_cast<size_t>(t)] + 1);
}

}  // namespace karven4
