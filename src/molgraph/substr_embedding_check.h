// Judges a complete embedding against the restrictions of its substructure:
// 2 satisfied for good, 1 satisfied so far, 0 not yet satisfied, 3 violated
// for good; and names an open molecule atom worth completing first.
#pragma once

#include <vector>

#include "molgraph/clone_ptr.h"
#include "molgraph/embedding_state.h"
#include "molgraph/substructure.h"

namespace karven4 {

enum CheckVerdict { kNotYet = 0, kSoFar = 1, kForGood = 2, kViolated = 3 };

// True when verdict a is worse than b in the order 2 < 1 < 0 < 3.
bool WorseVerdict(int a, int b);

class SubResAlgo {
 public:
  virtual ~SubResAlgo() = default;
  virtual SubResAlgo* Clone() const = 0;
  virtual int Check(const MoleculeGener& molecule, const EmbeddingState& embedding) = 0;
  const ConstructionSequenceProposal& Proposal() const { return proposal_; }

 protected:
  ConstructionSequenceProposal proposal_;
};

class SubstrEmbeddingCheck {
 public:
  SubstrEmbeddingCheck() = default;
  SubstrEmbeddingCheck(const SubstrEmbeddingCheck& other);
  SubstrEmbeddingCheck& operator=(const SubstrEmbeddingCheck& other);
  virtual ~SubstrEmbeddingCheck() = default;

  // Clones the list, then one algorithm per restriction; throws
  // karven4_exception::KarvenErr at a restriction of no known kind.
  void SetRestrictions(const RestrictionList& restrictions);
  void AllocateAlgorithms();
  virtual int Check(const MoleculeGener& molecule, const EmbeddingState& embedding);
  const ConstructionSequenceProposal& Proposal() const { return proposal_; }
  int AlgorithmCount() const { return static_cast<int>(algorithms_.size()); }

 private:
  ConstructionSequenceProposal proposal_;
  RestrictionList restrictions_;
  std::vector<ClonePtr<SubResAlgo>> algorithms_;
};

}  // namespace karven4
