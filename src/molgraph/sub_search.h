// The machinery every embedding search shares: the depth-first driver, the
// candidate bookkeeping and the judgement of complete embeddings.
#pragma once

#include <vector>

#include "molgraph/embedding_state.h"
#include "molgraph/molecule_gener.h"
#include "molgraph/substr_embedding_check.h"
#include "molgraph/substructure.h"

namespace karven4 {

enum DfsStepState { kDfsExhausted = 1, kDfsExtended = 2, kDfsSteppedBack = 3, kDfsMoved = 4 };

class DfsBase {
 public:
  virtual ~DfsBase() = default;
  virtual bool Extend() = 0;
  virtual bool NextCandidate() = 0;
  virtual bool StepBack() {
    if (depth < 1) return false;
    --depth;
    return true;
  }
  virtual bool IsGoal() const { return true; }
  virtual bool IsPartial() const { return depth != lastLevel; }
  // One move of the search; returns the new depth (-1 when exhausted).
  int Step(bool extendAllowed);
  // Steps until exhausted (false) or at a complete embedding (true).
  bool RunLoop();
  void Start(int last) {
    lastLevel = last;
    depth = -1;
    state = kDfsExtended;
  }
  void CopyFrom(const DfsBase& other) {
    lastLevel = other.lastLevel;
    depth = other.depth;
    state = other.state;
  }

  int lastLevel = -1;
  int depth = -1;
  int state = kDfsExhausted;
};

template <class T>
class DfsSubSearchWrapper : public DfsBase {
 public:
  explicit DfsSubSearchWrapper(T* owner) : owner_(owner) {}
  bool Extend() override { return owner_->DfsExtend(); }
  bool NextCandidate() override { return owner_->DfsNextCandidate(); }
  void SetOwner(T* owner) { owner_ = owner; }

 private:
  T* owner_;
};

class SubSearch {
 public:
  explicit SubSearch(const Substructure* substructure) : substructure_(substructure) {}
  SubSearch(const SubSearch&) = delete;
  SubSearch& operator=(const SubSearch&) = delete;

  // True when the complete embedding in the state is accepted.
  virtual bool CheckEmbedding();
  // 0 fits now, 1 could fit once bonds are added, 2 impossible.
  virtual int TestCandidate(int p, int t);
  virtual void Assign(int p, int t, bool watch);
  virtual void Unassign();
  virtual void CopyFrom(const SubSearch& other);
  virtual ~SubSearch() = default;
  virtual SubSearch* Clone() const = 0;
  virtual void SetSubstructure(const Substructure* substructure);
  virtual void SetMolecule(const MolecularGraph<Atom, Bond>& graph, bool distinct,
                           const AnchorRestriction* restriction);
  virtual bool First();
  virtual bool IsDone() const = 0;
  virtual bool Next() = 0;

  void PrepareState(int n);
  const EmbeddingState& State() const { return state_; }
  const ConstructionSequenceProposal& Proposal() const { return proposal_; }
  const MoleculeGener* Molecule() const { return molecule_; }
  const Substructure* GetSubstructure() const { return substructure_; }

  bool satisfied = false;

 protected:
  // Searches on from the present state until an accepted embedding or the
  // end; the shared run protocol of every concrete search.
  void Continue(DfsBase& dfs);
  bool FailsAnchors(int t) const {
    return distanceMap_.Active() &&
           (distanceMap_.Distance(t) < restriction_->min || distanceMap_.Distance(t) == INT_MAX);
  }
  bool Saturated(int t) const { return molecule_->FreeValence(t) <= 0; }
  void ProposeAtLeast1(int t) {
    if (proposal_.Priority() < 1) proposal_.Set(t, 1);
  }

  MoleculeGener ownMolecule_;
  SubstrEmbeddingCheck check_;
  const MoleculeGener* molecule_ = nullptr;
  const Substructure* substructure_ = nullptr;
  const AnchorRestriction* restriction_ = nullptr;
  EmbeddingState state_;
  bool distinct_ = false;
  std::vector<EmbeddingState> stored_;
  DistanceMap distanceMap_;
  ConstructionSequenceProposal proposal_;
};

}  // namespace karven4
