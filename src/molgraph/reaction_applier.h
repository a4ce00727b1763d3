// Applies one reaction at every embedding of its educt in a molecule: the
// matched atoms take the charges and radicals of the product pattern and the
// bonds between them change as the product prescribes.
#pragma once

#include <vector>

#include "molgraph/drafo_substr.h"
#include "molgraph/molecular_graph.h"
#include "molgraph/molecule_gener.h"
#include "molgraph/reaction.h"
#include "molgraph/sub_search_drafo.h"

namespace karven4 {

class ReactionApplier {
 public:
  ReactionApplier();
  ReactionApplier(const ReactionApplier&) = delete;
  ReactionApplier& operator=(const ReactionApplier&) = delete;

  void SetReaction(const Reaction& reaction);
  // Every mapping of the educt is reported, automorphic ones included.
  void Start();
  bool IsDone() const { return search_.IsDone(); }
  void Next() { search_.Next(); }

  // The product of the present embedding. A product atom without an image
  // (a product larger than its educt, or a search already exhausted) makes
  // the reaction unusable: Product throws KarvenErr, TryProduct leaves `out`
  // unchanged and returns false.
  void Product(MolecularGraph<Atom, Bond>& out);
  bool TryProduct(MolecularGraph<Atom, Bond>& out);

  // Changes made through the reference count from the next Start on.
  MolecularGraph<Atom, Bond>& Molecule() {
    searchedStale_ = true;
    return molecule_;
  }
  // Assigns the molecule and prepares the searched form of it once, so that
  // the reactions started on it one after another share it.
  void SetMolecule(const MolecularGraph<Atom, Bond>& molecule);
  const DrafoSubstr& Educt() const { return educt_; }
  const DrafoSubstr& ProductPattern() const { return product_; }
  // Molecule atom of each educt atom in the present embedding.
  const std::vector<int>& Image() const { return search_.State().image; }

 private:
  bool BuildProduct(MolecularGraph<Atom, Bond>& out);
  void ChangeBonds(MolecularGraph<Atom, Bond>& out, int i, int a);

  MolecularGraph<Atom, Bond> molecule_;
  DrafoSubstr product_;
  DrafoSubstr educt_;
  SubSearchDrafoSubstr search_;
  MoleculeGener searched_;
  bool searchedStale_ = true;
};

// target atom i := source atom order[i], with its coordinates; the bonds
// follow the atoms.
void PermuteGraph(const MolecularGraph<Atom, Bond>& source, MolecularGraph<Atom, Bond>& target,
                  const std::vector<int>& order);

}  // namespace karven4
