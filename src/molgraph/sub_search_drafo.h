// Embeddings of a drawn substructure in a molecule (subgraph, not induced):
// pattern atoms in a matching order that starts where the search fails
// fastest, each later atom sought among the neighbours of a matched one.
#pragma once

#include <vector>

#include "molgraph/drafo_substr.h"
#include "molgraph/multiplicity_vector.h"
#include "molgraph/sub_search.h"

namespace karven4 {

// The distinct non-hydrogen atoms of a molecule with their counts, and the
// hydrogen count as an interval [h;h].
template <class A>
class AtomDistribution : public MultiplicityVector<A, int> {
 public:
  void Build(const MolecularGraph<A, Bond>& graph) {
    this->elements_.clear();
    this->counts_.clear();
    int h = 0;
    for (int i = 0; i < graph.AtomCount(); ++i) {
      const A& atom = graph.GetAtom(i);
      if (atom.Code() == 0) {
        ++h;
        continue;
      }
      const int k = this->IndexOf(atom);
      if (k >= 0) {
        this->SetCount(k, atom, this->Count(k) + 1);
      } else {
        this->Append(atom, 1);
      }
    }
    hydrogens_.Set(h, h);
  }
  const Interval& Hydrogens() const { return hydrogens_; }

 private:
  Interval hydrogens_{0, 0};
};

struct MatchingRecord {
  std::vector<int> order;
  std::vector<std::vector<int>> backNeighbours;
};

class MatchingOrder {
 public:
  MatchingOrder(const DrafoSubstr& pattern, const AtomDistribution<Atom>& distribution, MatchingRecord& record)
      : pattern_(pattern), distribution_(distribution), record_(record) {}
  void Compute();
  int StartClass(int i) const;

 private:
  bool ChooseStart(int& start) const;
  void AddComponent(int s);
  void AddHydrogens();

  const DrafoSubstr& pattern_;
  const AtomDistribution<Atom>& distribution_;
  MatchingRecord& record_;
  std::vector<int> queue_;
  std::vector<char> visited_;
};

class SubSearchDrafoSubstr : public virtual SubSearch {
 public:
  explicit SubSearchDrafoSubstr(const DrafoSubstr* pattern);
  SubSearchDrafoSubstr& operator=(const SubSearchDrafoSubstr& other);

  int TestCandidate(int p, int t) override;
  SubSearch* Clone() const override;
  void SetSubstructure(const Substructure* substructure) override;
  void SetMolecule(const MolecularGraph<Atom, Bond>& graph, bool distinct,
                   const AnchorRestriction* restriction) override;
  bool First() override;
  bool IsDone() const override { return impossible_ || dfs_.IsPartial(); }
  bool Next() override;

  const std::vector<int>& Order() const { return record_.order; }
  bool DfsExtend();
  bool DfsNextCandidate();

 private:
  const DrafoSubstr& Pattern() const { return *static_cast<const DrafoSubstr*>(substructure_); }
  bool ScanMolecule(int x, int from);
  bool ScanNeighbours(int x, int from);

  MatchingRecord record_;
  std::vector<char> hasLater_;
  std::vector<int> candidatePosition_;
  DfsSubSearchWrapper<SubSearchDrafoSubstr> dfs_{this};
  AtomDistribution<Atom> distribution_;
  // Set when the run cannot produce an embedding at all (an empty pattern,
  // a pattern atom that the matching order leaves out).
  bool impossible_ = false;
};

}  // namespace karven4
