// Canonical labelling of molecule graphs by individualisation and refinement:
// renumbered by their labellings, isomorphic graphs become identical byte for
// byte. Only element, radical flag, charge, the number of hydrogen neighbours
// and bond values count; hydrogens follow their heavy atom.
#pragma once

#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

#include "molgraph/atom.h"
#include "molgraph/bond.h"
#include "molgraph/molecular_graph.h"
#include "molgraph/permutation.h"

namespace karven4 {

template <class A, class B>
class CanonicalLabelling {
 public:
  virtual void Compute(const MolecularGraph<A, B>& graph) = 0;
  virtual PermutationGroup& AutomorphismGroup() = 0;
  // The graph of the last Compute renumbered canonically, neighbour rows
  // sorted: its Serialize form is the canonical string.
  virtual void ApplyTo(MolecularGraph<A, B>& out) = 0;
  // Position -> atom index.
  virtual Permutation& Labelling() = 0;

 protected:
  ~CanonicalLabelling() = default;
};

// An atom class: the atom and its number of hydrogen neighbours.
using AtomClass = std::pair<Atom, int>;

// Orders classes by packed atom value (charge, radical, element), then
// hydrogen count.
struct AtomComp {
  bool operator()(const AtomClass& p, const AtomClass& q) const {
    const int32_t a = p.first.Packed();
    const int32_t b = q.first.Packed();
    return a < b || (a == b && p.second < q.second);
  }
};

template <class A, class Comp, class B>
class CanonicalLabellingTopol : public CanonicalLabelling<A, B> {
 public:
  using Graph = MolecularGraph<A, B>;

  CanonicalLabellingTopol() : automorphisms_(1), best_(1) {}
  CanonicalLabellingTopol(const CanonicalLabellingTopol&) = delete;
  CanonicalLabellingTopol& operator=(const CanonicalLabellingTopol&) = delete;

  // The graph must outlive the use of ApplyTo.
  void Compute(const Graph& graph) override;
  PermutationGroup& AutomorphismGroup() override { return automorphisms_; }
  void ApplyTo(Graph& out) override;
  Permutation& Labelling() override { return best_; }

  // A leaf has been reached by the search (false when the first partition
  // already fixed every atom).
  bool HaveBest() const { return haveBest_; }

 private:
  int BondValue(int x, int y) const { return graph_->GetBond(x, y).Value(); }
  bool IsHydrogen(int i) const { return graph_->GetAtom(i).Code() == 0; }
  void ResizeLevels(int count);
  void Refine(int level);
  bool Search(int level);
  // 0 p smaller than the best, 2 larger, 1 equal up to p's length; positions
  // below `start` are known to be equal.
  int Compare(const Permutation& p, int start = 0);
  // For two complete labellings: whether best[i] -> p[i] maps the graph onto
  // itself, which is what "equal" means, checked over the bonds only.
  bool IsAutomorphicLeaf(const Permutation& p);
  // Compare for the labelled list of `level`, starting from what is known of
  // the level above it (its list is a prefix of this one's).
  int CompareLevel(int level);
  bool CompareLeaf(int level);
  void AppendHydrogens(Permutation& labelled);

  const Graph* graph_ = nullptr;
  PermutationGroup automorphisms_;
  int divergence_ = INT_MAX;
  std::vector<AtomClass> classes_;
  IndexSet workCell_;
  IndexSet splitCell_;
  std::vector<Bond> bondKinds_;
  std::vector<CellList> cells_;
  std::vector<Permutation> labelled_;
  std::vector<int> queue_;
  bool haveBest_ = false;
  Permutation best_;
  // Per level: the best it was compared with (by version) and the result.
  int bestVersion_ = 0;
  std::vector<int> comparedVersion_;
  std::vector<int> comparedResult_;

  int atomCount_ = 0;
  int hydrogenCount_ = 0;
  // Hydrogens without a heavy neighbour, placed after all other atoms.
  std::vector<int> looseHydrogens_;
  std::vector<char> placed_;
  std::vector<int> image_;
};

extern template class CanonicalLabellingTopol<Atom, AtomComp, Bond>;

using CanonicalLabeller = CanonicalLabellingTopol<Atom, AtomComp, Bond>;

}  // namespace karven4
