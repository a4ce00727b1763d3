/*
 * Drives the depth-first search and judges the embeddings it completes. A concrete search calls
 * SetMolecule, then First, and hands its driver to Continue, which alternates RunLoop and
 * CheckEmbedding until an embedding is accepted or the moves run out. Along the way proposal_
 * gathers the best atom to extend, across rejected embeddings too, and is cleared only by First.
 */
#include "molgraph/sub_search.h"

namespace karven4 {

int DfsBase::Step(bool extendAllowed) {
  // Tries deeper, then sideways, then back. After a step back RunLoop forbids extending, because
  // the levels below the present choice have just been searched.
  if (extendAllowed && Extend()) {
    state = kDfsExtended;
    return depth;
  }
  if (depth >= 0 && NextCandidate()) {
    state = kDfsMoved;
    return depth;
  }
  if (StepBack()) {
    state = kDfsSteppedBack;
    return depth;
  }
  state = kDfsExhausted;
  return -1;
}

bool DfsBase::RunLoop() {
  for (;;) {
    depth = Step(state != kDfsSteppedBack);
    if (state == kDfsExhausted) return false;
    if (!IsPartial() && IsGoal()) return true;
  }
}

bool SubSearch::CheckEmbedding() {
  if (restriction_ != nullptr && !distanceMap_.Accepts(state_)) return false;
  if (distinct_) {
    for (const EmbeddingState& s : stored_) {
      if (s == state_) return false;
    }
  }
  const int r = check_.Check(*molecule_, state_);
  satisfied = r == kForGood;
  // Only accepted embeddings are remembered, so one judged kNotYet does not block a later equal
  // one.
  if ((r == kSoFar || r == kForGood) && distinct_) stored_.push_back(state_);
  if (r == kNotYet || r == kSoFar) {
    // Doubling lets a restriction's proposal outrank candidate tests: priority 1 becomes 2 and
    // replaces an open atom noted with 1.
    const int q = check_.Proposal().Priority();
    if (q >= 0 && 2 * q > proposal_.Priority()) proposal_.Set(check_.Proposal().ProposedAtom(), 2 * q);
  }
  return r == kSoFar || r == kForGood;
}

int SubSearch::TestCandidate(int, int t) {
  if (state_.used[static_cast<size_t>(t)]) return 2;
  if (FailsAnchors(t)) return 2;
  return 0;
}

void SubSearch::Assign(int p, int t, bool watch) {
  state_.image[static_cast<size_t>(p)] = t;
  state_.trail.emplace_back(p, t);
  state_.used[static_cast<size_t>(t)] = 1;
  if (watch && !Saturated(t) && proposal_.Priority() < 1) proposal_.Set(t, 1);
}

void SubSearch::Unassign() {
  // Takes back the latest assignment, so calls must mirror Assign in reverse order.
  const auto [p, t] = state_.trail.back();
  state_.image[static_cast<size_t>(p)] = -1;
  state_.used[static_cast<size_t>(t)] = 0;
  state_.trail.pop_back();
}

void SubSearch::CopyFrom(const SubSearch& other) {
  if (this == &other) return;
  molecule_ = other.molecule_;
  substructure_ = other.substructure_;
  restriction_ = other.restriction_;
  distinct_ = other.distinct_;
  state_ = other.state_;
  stored_ = other.stored_;
  proposal_ = other.proposal_;
  satisfied = other.satisfied;
}

void SubSearch::SetSubstructure(const Substructure* substructure) {
  substructure_ = substructure;
  check_.SetRestrictions(substructure->Restrictions());
}

void SubSearch::SetMolecule(const MolecularGraph<Atom, Bond>& graph, bool distinct,
                            const AnchorRestriction* restriction) {
  // A MoleculeGener is used in place and must outlive the search; another graph type is converted
  // into ownMolecule_.
  if (const auto* gener = dynamic_cast<const MoleculeGener*>(&graph)) {
    molecule_ = gener;
  } else {
    ownMolecule_.AssignGraph(graph);
    molecule_ = &ownMolecule_;
  }
  restriction_ = restriction;
  distinct_ = distinct;
}

bool SubSearch::First() {
  if (restriction_ != nullptr) distanceMap_.Compute(restriction_, *molecule_, substructure_->Diameter());
  else distanceMap_.Compute(nullptr, *molecule_, 0);
  proposal_.Reset();
  stored_.clear();
  return true;
}

void SubSearch::PrepareState(int n) {
  state_.Resize(n, molecule_->AtomCount());
  stored_.clear();
}

void SubSearch::Continue(DfsBase& dfs) {
  while (dfs.RunLoop()) {
    if (CheckEmbedding()) return;
  }
}

}  // namespace karven4
