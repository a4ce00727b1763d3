/*
 * Combines the verdicts of one algorithm per restriction into the worst of them, together with a
 * proposal for the atom to complete next. Copies take over the restrictions and build their
 * algorithms anew. With no restrictions the verdict is kForGood.
 */
#include "molgraph/substr_embedding_check.h"

#include "molgraph/karven_err.h"
#include "molgraph/sub_res_algo.h"

namespace karven4 {

bool WorseVerdict(int a, int b) {
  // Indexed by verdict, so both arguments must lie in 0..3.
  static const int kRank[4] = {2, 1, 0, 3};
  return kRank[a] > kRank[b];
}

SubstrEmbeddingCheck::SubstrEmbeddingCheck(const SubstrEmbeddingCheck& other) : proposal_(other.proposal_) {
  SetRestrictions(other.restrictions_);
}

SubstrEmbeddingCheck& SubstrEmbeddingCheck::operator=(const SubstrEmbeddingCheck& other) {
  if (this != &other) {
    proposal_ = other.proposal_;
    SetRestrictions(other.restrictions_);
  }
  return *this;
}

void SubstrEmbeddingCheck::SetRestrictions(const RestrictionList& restrictions) {
  if (&restrictions != &restrictions_) restrictions_ = restrictions;
  algorithms_.clear();
  AllocateAlgorithms();
}

void SubstrEmbeddingCheck::AllocateAlgorithms() {
  // Appends to algorithms_, which is why SetRestrictions clears it first.
  for (const auto& restriction : restrictions_) {
    SubResAlgo* algo = MakeSubResAlgo(restriction.Get());
    if (algo == nullptr) {
      throw karven4_exception::KarvenErr(
          "Error in SubstrEmbeddingCheck::AllocateAlgorithms(): unknown substructure !\n");
    }
    ClonePtr<SubResAlgo> owned;
    owned.Set(*algo);
    delete algo;
    algorithms_.push_back(std::move(owned));
  }
}

int SubstrEmbeddingCheck::Check(const MoleculeGener& molecule, const EmbeddingState& embedding) {
  int r = kForGood;
  proposal_.Reset();
  for (auto& algo : algorithms_) {
    const int c = algo->Check(molecule, embedding);
    // Proposals count only from a verdict that worsens the result: after 1, another 1 is passed
    // over, while a 0 is taken.
    if (!WorseVerdict(c, r)) continue;
    if (algo->Proposal().Priority() > proposal_.Priority()) {
      proposal_.Set(algo->Proposal().ProposedAtom(), algo->Proposal().Priority());
    }
    r = c;
    if (r == kViolated) break;
  }
  // A final verdict leaves nothing to complete, so no proposal is kept.
  if (r == kForGood || r == kViolated) proposal_.Reset();
  return r;
}

}  // namespace karven4
