/*
 * Finds embeddings of a drawn pattern in a molecule. SetMolecule has MatchingOrder arrange the
 * pattern atoms so that each connected part starts at its most selective atom and later atoms hang
 * on earlier ones, with hydrogens at the end. First and Next then run the depth-first driver along
 * that order, where depth d handles record_.order[d]. An atom with back neighbours is sought next
 * to the image of the first of them, other atoms in the whole molecule.
 */
#include "molgraph/sub_search_drafo.h"

#include <cstring>

namespace karven4 {

namespace {

bool OccursIn(const AtomDistribution<Atom>& distribution, const Atom& atom) {
  return distribution.IndexOf(atom) >= 0;
}

int BitOfBondValue(int v) {
  switch (v) {
    case 1: return BondType::kSingle;
    case 2: return BondType::kDouble;
    case 3: return BondType::kTriple;
    case 4: return BondType::kAromatic;
    // No bond gives no bit, so it cannot satisfy a pattern bond.
    default: return 0;
  }
}

// The smallest bond value that would satisfy the pattern bond; TestCandidate weighs it against the
// free valence.
int LowestAdmittedValue(int bits) {
  if (bits & BondType::kSingle) return 1;
  if (bits & BondType::kDouble) return 2;
  if (bits & BondType::kTriple) return 3;
  return 4;
}

}  // namespace

// Rates how selective a pattern atom is as a start; ChooseStart takes the highest. An atom absent
// from the molecule rates 10, so a hopeless pattern fails at once. Kinds that admit carbon rate
// below those that do not.
int MatchingOrder::StartClass(int i) const {
  const AtomType& type = pattern_.GetAtom(i);
  if (dynamic_cast<const AtomTypeAny*>(&type) != nullptr) return 5;
  if (const auto* std = dynamic_cast<const AtomTypeStd*>(&type)) {
    if (!OccursIn(distribution_, std->GetAtom())) return 10;
    return std::strcmp(type.Symbol(), "C") == 0 ? 7 : 9;
  }
  if (const auto* multi = dynamic_cast<const AtomTypeMulti*>(&type)) {
    bool occurs = false;
    bool carbon = false;
    for (const Atom& member : multi->Members()) {
      occurs = occurs || OccursIn(distribution_, member);
      carbon = carbon || std::strcmp(member.Symbol(), "C") == 0;
    }
    if (!occurs) return 10;
    return carbon ? 6 : 8;
  }
  return 0;
}

void MatchingOrder::Compute() {
  const int n = pattern_.AtomCount();
  record_.order.clear();
  record_.order.reserve(static_cast<size_t>(n));
  record_.backNeighbours.assign(static_cast<size_t>(n), {});
  visited_.assign(static_cast<size_t>(n), 0);
  queue_.clear();
  int s = 0;
  while (ChooseStart(s)) AddComponent(s);
  AddHydrogens();
}

bool MatchingOrder::ChooseStart(int& start) const {
  int best = -1;
  for (int i = 0; i < pattern_.AtomCount(); ++i) {
    if (visited_[static_cast<size_t>(i)] || pattern_.GetAtom(i).IsHydrogen()) continue;
    const int c = StartClass(i);
    // The strict comparison lets the lowest index win a tie. For C0-C1-O2 with both elements
    // present the classes are 7, 7 and 9, so O2 starts and the order becomes 2, 1, 0.
    if (c > best) {
      best = c;
      start = i;
    }
  }
  return best >= 0;
}

void MatchingOrder::AddComponent(int s) {
  record_.order.push_back(s);
  visited_[static_cast<size_t>(s)] = 1;
  queue_.assign(1, s);
  for (size_t front = 0; front < queue_.size(); ++front) {
    const int c = queue_[front];
    for (int x : pattern_.Neighbours(c)) {
      if (visited_[static_cast<size_t>(x)] || pattern_.GetAtom(x).IsHydrogen()) continue;
      queue_.push_back(x);
      visited_[static_cast<size_t>(x)] = 1;
      std::vector<int>& back = record_.backNeighbours[static_cast<size_t>(x)];
      // Runs before x joins the order, so back lists just earlier atoms, and TestCandidate finds
      // them mapped. In a triangle ordered 0, 1, 2, atom 2 gets {0, 1} and both bonds are tested.
      for (int y : record_.order) {
        if (pattern_.GetBond(x, y).Value() != 0) back.push_back(y);
      }
      record_.order.push_back(x);
    }
  }
}

void MatchingOrder::AddHydrogens() {
  // The size is fixed up front because the loop appends to the same vector. A hydrogen without a
  // heavy neighbour gets no place, which First detects by the length of the order.
  const size_t heavy = record_.order.size();
  for (size_t k = 0; k < heavy; ++k) {
    const int a = record_.order[k];
    for (int x : pattern_.Neighbours(a)) {
      if (!pattern_.GetAtom(x).IsHydrogen()) continue;
      // A hydrogen bonded to two heavy atoms keeps its first place.
      if (visited_[static_cast<size_t>(x)]) continue;
      visited_[static_cast<size_t>(x)] = 1;
      record_.order.push_back(x);
      record_.backNeighbours[static_cast<size_t>(x)] = {a};
    }
  }
}

SubSearchDrafoSubstr::SubSearchDrafoSubstr(const DrafoSubstr* pattern) : SubSearch(pattern) {
  // The base constructor just stores the pointer; this call also passes the restrictions to check_
  // and sizes candidatePosition_.
  SetSubstructure(pattern);
}

SubSearchDrafoSubstr& SubSearchDrafoSubstr::operator=(const SubSearchDrafoSubstr& other) {
  if (this == &other) return *this;
  SubSearch::CopyFrom(other);
  record_ = other.record_;
  hasLater_ = other.hasLater_;
  candidatePosition_ = other.candidatePosition_;
  dfs_.CopyFrom(other.dfs_);
  dfs_.SetOwner(this);
  distribution_ = other.distribution_;
  impossible_ = other.impossible_;
  return *this;
}

SubSearch* SubSearchDrafoSubstr::Clone() const {
  auto* copy = new SubSearchDrafoSubstr(&Pattern());
  *copy = *this;
  return copy;
}

void SubSearchDrafoSubstr::SetSubstructure(const Substructure* substructure) {
  SubSearch::SetSubstructure(substructure);
  candidatePosition_.resize(static_cast<size_t>(Pattern().AtomCount()), 0);
}

void SubSearchDrafoSubstr::SetMolecule(const MolecularGraph<Atom, Bond>& graph, bool distinct,
                                       const AnchorRestriction* restriction) {
  SubSearch::SetMolecule(graph, distinct, restriction);
  distribution_.Build(*molecule_);
  // The order depends on which atoms the molecule contains, so it is computed anew for each
  // molecule, after the base call has set molecule_.
  MatchingOrder(Pattern(), distribution_, record_).Compute();
  hasLater_.assign(static_cast<size_t>(Pattern().AtomCount()), 0);
  for (const auto& back : record_.backNeighbours) {
    // Marks pattern atoms to which a later one must bond. Assign watches only these, as free
    // valence on their images may help a later atom to fit.
    for (int q : back) hasLater_[static_cast<size_t>(q)] = 1;
  }
}

bool SubSearchDrafoSubstr::First() {
  SubSearch::First();
  const int n = Pattern().AtomCount();
  PrepareState(n);
  dfs_.Start(n - 1);
  // Every pattern atom needs a place in the matching order; an empty pattern
  // has no embedding to report.
  impossible_ = n == 0 || static_cast<int>(record_.order.size()) != n;
  if (impossible_) {
    dfs_.state = kDfsExhausted;
    return true;
  }
  Continue(dfs_);
  return true;
}

bool SubSearchDrafoSubstr::Next() {
  // Keeps an exhausted driver from being started over.
  if (IsDone()) return true;
  Continue(dfs_);
  return true;
}

int SubSearchDrafoSubstr::TestCandidate(int p, int t) {
  if (state_.used[static_cast<size_t>(t)]) return 2;
  if (FailsAnchors(t)) return 2;
  const DrafoSubstr& pattern = Pattern();
  if (!pattern.GetAtom(p).Matches(molecule_->GetAtom(t))) return 2;
  if (molecule_->HydrogenNeighbours(t) < pattern.HydrogenNeighbours(p)) return 2;
  // Sums the bond value that t lacks towards the images of the back neighbours. If a single bond
  // is missing and t has free valence 1, the result is 1; if two are missing, need is 2 and t is
  // impossible.
  int need = 0;
  for (int q : record_.backNeighbours[static_cast<size_t>(p)]) {
    const int bits = pattern.GetBond(p, q).Bits();
    const int v = molecule_->GetBond(t, state_.image[static_cast<size_t>(q)]).Value();
    if (bits & BitOfBondValue(v)) continue;
    need += LowestAdmittedValue(bits);
    if (need > molecule_->FreeValence(t)) return 2;
  }
  if (need == 0) return 0;
  // The scans accept only 0, so a result of 1 rejects t for now but leaves it as a proposal.
  ProposeAtLeast1(t);
  return 1;
}

bool SubSearchDrafoSubstr::ScanMolecule(int x, int from) {
  for (int t = from; t < molecule_->AtomCount(); ++t) {
    if (TestCandidate(x, t) == 0) {
      Assign(x, t, hasLater_[static_cast<size_t>(x)] != 0);
      return true;
    }
  }
  return false;
}

bool SubSearchDrafoSubstr::ScanNeighbours(int x, int from) {
  // The image of x must be bonded to the images of its back neighbours, so the neighbours of one
  // of them are enough to search.
  const int r = state_.image[static_cast<size_t>(record_.backNeighbours[static_cast<size_t>(x)][0])];
  const std::vector<int>& row = molecule_->Neighbours(r);
  for (size_t k = static_cast<size_t>(from); k < row.size(); ++k) {
    if (TestCandidate(x, row[k]) == 0) {
      candidatePosition_[static_cast<size_t>(x)] = static_cast<int>(k);
      Assign(x, row[k], hasLater_[static_cast<size_t>(x)] != 0);
      return true;
    }
  }
  return false;
}

bool SubSearchDrafoSubstr::DfsExtend() {
  // Beyond the last level order has no entry at depth + 1, so a complete state must stop here.
  if (state_.IsComplete()) return false;
  const int x = record_.order[static_cast<size_t>(dfs_.depth + 1)];
  const bool found = record_.backNeighbours[static_cast<size_t>(x)].empty() ? ScanMolecule(x, 0) : ScanNeighbours(x, 0);
  if (!found) return false;
  ++dfs_.depth;
  return true;
}

bool SubSearchDrafoSubstr::DfsNextCandidate() {
  const int x = record_.order[static_cast<size_t>(dfs_.depth)];
  if (!record_.backNeighbours[static_cast<size_t>(x)].empty()) {
    // Remembered as an index into the neighbour row, which lets the scan go on right behind the
    // released atom.
    const int k = candidatePosition_[static_cast<size_t>(x)];
    Unassign();
    // Pattern hydrogens on one atom are interchangeable: the first fitting
    // choice stands for all.
    if (Pattern().GetAtom(x).IsHydrogen()) return false;
    return ScanNeighbours(x, k + 1);
  }
  // Has to be read before Unassign, which removes it from the trail.
  const int t0 = state_.trail.back().second;
  Unassign();
  return ScanMolecule(x, t0 + 1);
}

}  // namespace karven4
