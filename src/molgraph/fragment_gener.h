// The distinct charged fragments a molecule gives under ionisation and
// fragmentation reactions: every product falls apart into its connected
// components, a charged component is a fragment, a fragment is reported once
// (by its canonical string) and is itself fragmented further.
#pragma once

#include <cstdint>
#include <list>
#include <sstream>
#include <string>
#include <vector>

#include "molgraph/canonical_labelling.h"
#include "molgraph/molecular_graph.h"
#include "molgraph/reaction.h"
#include "molgraph/reaction_applier.h"

namespace karven4 {

// A graph with the number (1, 2, ...) of its connected component per atom;
// components are numbered in the order of their lowest atom index.
class ComponentGraph {
 public:
  void Assign(const MolecularGraph<Atom, Bond>& graph);
  // The subgraph induced by `atoms`: listed atom k becomes atom k; empty
  // name, coordinates 0.
  void Extract(MolecularGraph<Atom, Bond>& out, const std::vector<int>& atoms) const;

  const MolecularGraph<Atom, Bond>& Graph() const { return graph_; }
  int ComponentOf(int atom) const { return component_[static_cast<size_t>(atom)]; }
  int ComponentCount() const { return count_; }

 private:
  MolecularGraph<Atom, Bond> graph_;
  std::vector<int32_t> component_;
  int32_t count_ = 0;
  std::vector<int> stack_;
};

int32_t TotalCharge(const MolecularGraph<Atom, Bond>& graph);

// Chained hash set of byte strings with a fixed number of buckets.
class CanonicalStringSet {
 public:
  CanonicalStringSet() : buckets_(1) {}
  void Reset(int buckets);
  int Contains(const std::string& s) const;
  // Does not test for presence.
  void Insert(const std::string& s);
  int Count() const { return count_; }
  int BucketCount() const { return static_cast<int>(buckets_.size()); }
  void RemoveAll();
  // Sum of byte x weight of the position, wrapping at 32 bits.
  static uint32_t Hash(const std::string& s);

 private:
  size_t BucketOf(const std::string& s) const { return Hash(s) % buckets_.size(); }

  std::vector<std::list<std::string>> buckets_;
  int32_t count_ = 0;
};

class FragmentGener {
 public:
  FragmentGener();
  FragmentGener(const FragmentGener&) = delete;
  FragmentGener& operator=(const FragmentGener&) = delete;

  void First();
  void Next();
  bool IsDone() const { return done_; }
  // The canonical form of the fragment just found, while not done.
  MolecularGraph<Atom, Bond>& Current() { return current_; }
  void Clear();

  MolecularGraph<Atom, Bond> molecule;
  std::vector<Reaction> ionisationReactions;
  std::vector<Reaction> fragmentationReactions;

 private:
  bool ExamineComponent();

  MolecularGraph<Atom, Bond> source_;
  MolecularGraph<Atom, Bond> current_;
  int32_t nextComponent_ = 0;
  int32_t nextReaction_ = 0;
  bool haveProduct_ = false;
  bool applierStarted_ = false;
  bool haveSource_ = false;
  bool done_ = false;
  ComponentGraph components_;
  std::vector<MolecularGraph<Atom, Bond>> pending_;
  std::vector<Reaction>* active_ = &ionisationReactions;
  CanonicalStringSet seen_;
  ReactionApplier applier_;
  // Reused across calls so that a component costs no fresh allocations.
  MolecularGraph<Atom, Bond> fragment_;
  MolecularGraph<Atom, Bond> product_;
  std::vector<int> atoms_;
  CanonicalLabeller labeller_;
  std::ostringstream serialised_;
};

}  // namespace karven4
