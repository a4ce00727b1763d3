// The check algorithm for each restriction kind.
#pragma once

#include <memory>
#include <vector>

#include "molgraph/substr_embedding_check.h"
#include "molgraph/sub_search.h"
#include "molgraph/substr_restr_kinds.h"

namespace karven4 {



// A new algorithm bound to the restriction (not owned); null for a kind
// without one.
SubResAlgo* MakeSubResAlgo(const SubstrRestr* restriction);

// Breadth first from the start atoms to the nearest marked atom, proposing
// the first open atom met on the way.
class NearestTargetDistance {
 public:
  int Run(const MoleculeGener& molecule, const std::vector<int>& starts, const std::vector<char>& marked);
  const ConstructionSequenceProposal& Proposal() const { return proposal_; }

 private:
  ConstructionSequenceProposal proposal_;
  std::vector<std::pair<int, int>> queue_;
  std::vector<char> visited_;
};

class SubResAlgoHybrid : public SubResAlgo {
 public:
  explicit SubResAlgoHybrid(const SubstrRestrHybrid* r) : restriction_(r) {}
  SubResAlgoHybrid* Clone() const override { return new SubResAlgoHybrid(*this); }
  int Check(const MoleculeGener& molecule, const EmbeddingState& embedding) override;

 private:
  const SubstrRestrHybrid* restriction_;
};

class SubResAlgoDistance : public SubResAlgo {
 public:
  explicit SubResAlgoDistance(const SubstrRestrDistance* r) : restriction_(r) {}
  SubResAlgoDistance* Clone() const override { return new SubResAlgoDistance(*this); }
  int Check(const MoleculeGener& molecule, const EmbeddingState& embedding) override;

 private:
  const SubstrRestrDistance* restriction_;
  NearestTargetDistance search_;
  std::vector<char> marked_;
};

class SubResAlgoNeighb : public SubResAlgo {
 public:
  explicit SubResAlgoNeighb(const SubstrRestrNeighb* r) : restriction_(r) {}
  SubResAlgoNeighb(const SubResAlgoNeighb& other);
  SubResAlgoNeighb& operator=(const SubResAlgoNeighb&) = delete;
  ~SubResAlgoNeighb() override;
  SubResAlgoNeighb* Clone() const override { return new SubResAlgoNeighb(*this); }
  int Check(const MoleculeGener& molecule, const EmbeddingState& embedding) override;
  // Builds the search for the neighbour substructure; throws
  // karven4_exception::KarvenErr for a kind without one.
  void AllocateAlgo();

 private:
  const SubstrRestrNeighb* restriction_;
  std::unique_ptr<SubSearch> search_;
};

class SubResAlgoRing : public SubResAlgo {
 public:
  explicit SubResAlgoRing(const SubstrRestrRing* r) : restriction_(r) {}
  SubResAlgoRing* Clone() const override { return new SubResAlgoRing(*this); }
  int Check(const MoleculeGener& molecule, const EmbeddingState& embedding) override;

 private:
  const SubstrRestrRing* restriction_;
};

}  // namespace karven4
