/*
 * Judges whether a partly built molecule meets a substructure restriction under a given embedding.
 * MakeSubResAlgo picks the algorithm from the restriction's dynamic type. Its Check translates
 * restriction atoms into molecule atoms, measures or searches from there, and returns one of four
 * verdicts: settled as met (kForGood), met but open to change (kSoFar), unmet but still reachable
 * (kNotYet), or out of reach (kViolated). Atoms with free valence are what keep a verdict open,
 * and one of them is left in proposal_.
 */
#include "molgraph/sub_res_algo.h"

#include <algorithm>
#include <climits>
#include <map>

#include "molgraph/karven_err.h"
#include "molgraph/sub_search_branch.h"
#include "molgraph/sub_search_drafo.h"
#include "molgraph/sub_search_ring.h"

namespace karven4 {

SubResAlgo* MakeSubResAlgo(const SubstrRestr* restriction) {
  if (const auto* r = dynamic_cast<const SubstrRestrRing*>(restriction)) return new SubResAlgoRing(r);
  if (const auto* r = dynamic_cast<const SubstrRestrNeighb*>(restriction)) return new SubResAlgoNeighb(r);
  if (const auto* r = dynamic_cast<const SubstrRestrDistance*>(restriction)) return new SubResAlgoDistance(r);
  if (const auto* r = dynamic_cast<const SubstrRestrHybrid*>(restriction)) return new SubResAlgoHybrid(r);
  return nullptr;
}

namespace {

bool IsOpen(const MoleculeGener& molecule, int t) { return molecule.FreeValence(t) > 0; }

// The molecule atom onto which a restriction atom is mapped.
int ImageOf(const EmbeddingState& embedding, int atom) {
  // An unmapped atom and an index outside the image both come back as -1, so callers test a single
  // value.
  return atom >= 0 && static_cast<size_t>(atom) < embedding.image.size() ? embedding.image[static_cast<size_t>(atom)]
                                                                         : -1;
}

}  // namespace

// The queue is ordered by distance, so the first marked atom reached is a nearest one: in a chain
// a-x-b with b marked, a start at a gives 2. INT_MAX means that no marked atom is reachable.
int NearestTargetDistance::Run(const MoleculeGener& molecule, const std::vector<int>& starts,
                               const std::vector<char>& marked) {
  proposal_.Reset();
  visited_.assign(static_cast<size_t>(molecule.AtomCount()), 0);
  queue_.clear();
  auto meet = [&](int w) {
    if (IsOpen(molecule, w) && proposal_.Priority() < 1) proposal_.Set(w, 1);
  };
  for (int s : starts) {
    queue_.emplace_back(s, 0);
    visited_[static_cast<size_t>(s)] = 1;
    // Runs ahead of the marked test so that an open target can itself be proposed.
    meet(s);
    if (marked[static_cast<size_t>(s)]) return 0;
  }
  for (size_t front = 0; front < queue_.size(); ++front) {
    const auto [u, k] = queue_[front];
    for (int w : molecule.Neighbours(u)) {
      if (visited_[static_cast<size_t>(w)]) continue;
      queue_.emplace_back(w, k + 1);
      visited_[static_cast<size_t>(w)] = 1;
      meet(w);
      if (marked[static_cast<size_t>(w)]) return k + 1;
    }
  }
  return INT_MAX;
}

int SubResAlgoHybrid::Check(const MoleculeGener& molecule, const EmbeddingState& embedding) {
  proposal_.Reset();
  int r = kForGood;
  const BondPartition& bonds = restriction_->Bonds();
  for (int atom : restriction_->Atoms()) {
    const int t = ImageOf(embedding, atom);
    if (t < 0) return kViolated;
    const auto* v = dynamic_cast<const AtomV*>(&molecule.GetAtom(t));
    const int valence = v ? v->Valence() : molecule.GetAtom(t).DefaultValence();
    // The valence has to equal the partition's sum exactly; the bonds present so far are compared
    // separately below.
    if (valence != bonds.Sum()) return kViolated;
    int present[5] = {0, 0, 0, 0, 0};
    for (const Bond& b : molecule.NeighbourBonds(t)) {
      if (b.Value() >= 0 && b.Value() <= 4) ++present[b.Value()];
    }
    for (int value = 0; value <= 4; ++value) {
      // Adding bonds cannot bring a count down again. If one double and two single bonds are
      // prescribed, two doubles are a violation, while one double with free valence left gives
      // kNotYet.
      if (present[value] > bonds.Count(value)) return kViolated;
    }
    if (IsOpen(molecule, t)) {
      // The loop goes on after this because a later atom may still turn the verdict into
      // kViolated.
      r = kNotYet;
      if (proposal_.Priority() < 1) proposal_.Set(t, 1);
    }
  }
  return r;
}

int SubResAlgoDistance::Check(const MoleculeGener& molecule, const EmbeddingState& embedding) {
  const int a = ImageOf(embedding, restriction_->AtomA());
  const int b = ImageOf(embedding, restriction_->AtomB());
  if (a < 0 || b < 0) {
    proposal_.Reset();
    return kViolated;
  }
  marked_.assign(static_cast<size_t>(molecule.AtomCount()), 0);
  marked_[static_cast<size_t>(b)] = 1;
  const int d = search_.Run(molecule, {a}, marked_);
  proposal_ = search_.Proposal();
  const Interval& range = restriction_->Distance();
  int verdict;
  // More bonds can shorten a path but not lengthen it, so too near is final, while too far is
  // final only without an open atom. For a range of 2 to 3, d = 1 is kViolated, d = 5 with an open
  // atom is kNotYet, and d = 2 is kSoFar with one and kForGood without.
  if (d < range.Min()) {
    verdict = kViolated;
  } else if (d > range.Max()) {
    verdict = proposal_.HasProposal() ? kNotYet : kViolated;
  } else {
    verdict = proposal_.HasProposal() ? kSoFar : kForGood;
  }
  if (verdict == kForGood || verdict == kViolated) proposal_.Reset();
  return verdict;
}

// The search is not copied, since a unique_ptr cannot be; Check builds a new one before using it.
SubResAlgoNeighb::SubResAlgoNeighb(const SubResAlgoNeighb& other) : SubResAlgo(other), restriction_(other.restriction_) {}

SubResAlgoNeighb::~SubResAlgoNeighb() = default;

// The new search stays in a local pointer until a type matches, so search_ is untouched when this
// throws. A null neighbour also ends in the throw, because the casts yield null.
void SubResAlgoNeighb::AllocateAlgo() {
  const Substructure* neighbour = restriction_->Neighbour();
  std::unique_ptr<SubSearch> built;
  if (const auto* ring = dynamic_cast<const RingSubstr*>(neighbour)) {
    built = std::make_unique<SubSearchRingSubstr>(ring);
  } else if (const auto* branch = dynamic_cast<const BranchSubstr*>(neighbour)) {
    built = std::make_unique<SubSearchBranchSubstr>(branch);
  } else if (const auto* drawn = dynamic_cast<const DrafoSubstr*>(neighbour)) {
    built = std::make_unique<SubSearchDrafoSubstr>(drawn);
  } else {
    throw karven4_exception::KarvenErr(
        "SubResAlgoNeighb::AllocateAlgo(): \nCould not cast the substructure to a known type !\n");
  }
  search_ = std::move(built);
}

int SubResAlgoNeighb::Check(const MoleculeGener& molecule, const EmbeddingState& embedding) {
  AllocateAlgo();
  AnchorRestriction anchors;
  for (int atom : restriction_->Atoms()) {
    const int t = ImageOf(embedding, atom);
    if (t >= 0) anchors.anchors.push_back(t);
  }
  std::sort(anchors.anchors.begin(), anchors.anchors.end());
  anchors.SetDistance(restriction_->Distance());
  // The search keeps the address of anchors, a local of this call, so search_ must not be stepped
  // after Check returns.
  search_->SetMolecule(molecule, true, &anchors);
  search_->First();
  const int mmin = restriction_->Multiplicity().Min();
  const int mmax = restriction_->Multiplicity().Max();
  int n = 0;
  int s = 0;
  while (!search_->IsDone()) {
    // n counts accepted embeddings, s those already settled. Once s exceeds mmax the verdict is
    // fixed and the remaining ones need no visit.
    ++n;
    if (search_->satisfied) ++s;
    if (s > mmax) break;
    search_->Next();
  }
  const bool open = search_->Proposal().HasProposal();
  int verdict;
  // For a multiplicity of 1 to 2: n = 0 with an open atom is kNotYet; s = 3 is kViolated; n = 3
  // with s = 1 is kNotYet, as the unsettled ones may still drop out; n = 2 with s = 1 and nothing
  // open is kForGood; n = 1 with s = 0 is kSoFar.
  if (n < mmin) {
    verdict = open ? kNotYet : kViolated;
  } else if (s > mmax) {
    verdict = kViolated;
  } else if (n > mmax) {
    verdict = kNotYet;
  } else if (s >= mmin) {
    verdict = open ? kSoFar : kForGood;
  } else {
    verdict = kSoFar;
  }
  proposal_ = search_->Proposal();
  if (verdict == kForGood || verdict == kViolated) proposal_.Reset();
  return verdict;
}

int SubResAlgoRing::Check(const MoleculeGener& molecule, const EmbeddingState& embedding) {
  const RingSubstr ring(restriction_->Sizes());
  AnchorRestriction required;
  for (int atom : restriction_->Atoms()) {
    const int t = ImageOf(embedding, atom);
    if (t >= 0) required.required.push_back(t);
  }
  std::sort(required.required.begin(), required.required.end());
  SubSearchRingSubstr search(&ring);
  search.SetMolecule(molecule, true, &required);
  search.First();
  const bool found = !search.IsDone();
  const bool open = search.Proposal().HasProposal();
  int verdict;
  // The two cases mirror each other: kForGood swaps with kViolated and kSoFar with kNotYet. Only
  // the first accepted ring is looked at.
  if (restriction_->OnRing()) {
    verdict = found ? (search.satisfied ? kForGood : kSoFar) : (open ? kNotYet : kViolated);
  } else {
    verdict = found ? (search.satisfied ? kViolated : kNotYet) : (open ? kSoFar : kForGood);
  }
  proposal_ = search.Proposal();
  if (verdict == kForGood || verdict == kViolated) proposal_.Reset();
  return verdict;
}

}  // namespace karven4
