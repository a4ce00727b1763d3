/*
 * Rewrites a molecule at the places where a reaction's educt pattern matches. SetReaction and
 * SetMolecule supply the inputs, Start begins the search, and each embedding is an image vector
 * from educt atoms to molecule atoms. BuildProduct copies the molecule and changes just the
 * matched atoms and the bonds between them. The search runs on searched_, a separate form of
 * molecule_ with the same atom indices, so an image fits both.
 */
#include "molgraph/reaction_applier.h"

#include <algorithm>

#include "molgraph/karven_err.h"

namespace karven4 {

namespace {

// Bond value of a bond type with exactly one bit: single 1, double 2,
// triple 3, aromatic 4; 0 for several bits or none.
int SingleBitValue(int bits) {
  switch (bits) {
    case BondType::kSingle:
      return 1;
    case BondType::kDouble:
      return 2;
    case BondType::kTriple:
      return 3;
    case BondType::kAromatic:
      return 4;
    default:
      return 0;
  }
}

// All of the kinds must be admitted: a plain double bond fails a test for double and triple.
bool Admits(int bits, int kinds) { return (bits & kinds) == kinds; }

}  // namespace

ReactionApplier::ReactionApplier() : search_(&educt_) {}

void ReactionApplier::SetReaction(const Reaction& reaction) {
  product_ = reaction.Product();
  educt_ = reaction.Educt();
  SubSearchDrafoSubstr fresh(&educt_);
  search_ = fresh;
  // The assignment keeps the restriction check of the old pattern.
  search_.SetSubstructure(&educt_);
}

void ReactionApplier::SetMolecule(const MolecularGraph<Atom, Bond>& molecule) {
  molecule_ = molecule;
  searched_.AssignGraph(molecule_);
  searchedStale_ = false;
}

void ReactionApplier::Start() {
  if (searchedStale_) {
    searched_.AssignGraph(molecule_);
    // Cleared after the rebuild, so that a throw from AssignGraph leaves the form marked stale for
    // the next Start.
    searchedStale_ = false;
  }
  SubSearchDrafoSubstr fresh(&educt_);
  search_ = fresh;
  search_.SetSubstructure(&educt_);
  search_.SetMolecule(searched_, false, nullptr);
  search_.First();
}

void ReactionApplier::Product(MolecularGraph<Atom, Bond>& out) {
  if (!BuildProduct(out)) {
    throw karven4_exception::KarvenErr("error in ReactionApplier::Product(): product atom without image !!\n");
  }
}

bool ReactionApplier::TryProduct(MolecularGraph<Atom, Bond>& out) { return BuildProduct(out); }

bool ReactionApplier::BuildProduct(MolecularGraph<Atom, Bond>& out) {
  const int n = product_.AtomCount();
  const std::vector<int>& image = Image();
  // Checked before out is touched, so that a broken reaction leaves it as it was.
  if (search_.IsDone() || n > educt_.AtomCount() || static_cast<int>(image.size()) < n) return false;
  for (int i = 0; i < n; ++i) {
    const int a = image[static_cast<size_t>(i)];
    if (a < 0 || a >= molecule_.AtomCount() || !product_.HasAtom(i)) return false;
  }
  out = molecule_;
  for (int i = 0; i < n; ++i) {
    const int a = image[static_cast<size_t>(i)];
    const AtomType& type = product_.GetAtom(i);
    // The element stays that of the molecule; the pattern gives charge and radical. A type whose
    // lower radical bound is 0 yields no radical.
    out.SetAtom(Atom(molecule_.GetAtom(a).Code(), type.MinRadical() > 0 ? 1 : 0, type.Charge()), a);
    ChangeBonds(out, i, a);
  }
  return true;
}

void ReactionApplier::ChangeBonds(MolecularGraph<Atom, Bond>& out, int i, int a) {
  const int n = product_.AtomCount();
  const std::vector<int>& image = Image();
  for (int j = i + 1; j < n; ++j) {
    const int e = educt_.GetBond(i, j).Bits();
    const int p = product_.GetBond(i, j).Bits();
    // Equal types keep the molecule's own bond, whichever of the admitted values it has.
    if (e == p) continue;
    const int b = image[static_cast<size_t>(j)];
    const int v = molecule_.GetBond(a, b).Value();
    const int w = SingleBitValue(p);
    if (p == 0) {
      out.RemoveBond(a, b);
    } else if (w != 0) {
      // The search does not ask for induced subgraphs: an educt pair without
      // a bond may still be bonded in the molecule, and a pair is bonded once.
      if (e == 0 && out.GetBond(a, b).Value() == 0) {
        out.AddBond(a, b, Bond(w));
      } else {
        out.ChangeBond(a, b, Bond(w));
      }
    } else if (p == (BondType::kSingle | BondType::kDouble) && Admits(e, BondType::kDouble | BondType::kTriple)) {
      // The order drops by one: 3 becomes 2 and 2 becomes 1, with 1 as the floor.
      out.ChangeBond(a, b, Bond(std::max(v - 1, 1)));
    } else if (p == (BondType::kDouble | BondType::kTriple) && Admits(e, BondType::kSingle | BondType::kDouble)) {
      // The order rises by one: 1 becomes 2 and 2 becomes 3, with 3 as the ceiling.
      out.ChangeBond(a, b, Bond(std::min(v + 1, 3)));
    }
  }
}

// The source is read while the target is rewritten, so they must be different objects; order must
// hold each index once.
void PermuteGraph(const MolecularGraph<Atom, Bond>& source, MolecularGraph<Atom, Bond>& target,
                  const std::vector<int>& order) {
  const int n = source.AtomCount();
  std::vector<int> inverse(static_cast<size_t>(n), 0);
  // Order [2,0,1] has the inverse [1,2,0], so source bond 0-2 becomes target bond 1-0.
  for (int i = 0; i < n; ++i) inverse[static_cast<size_t>(order[static_cast<size_t>(i)])] = i;
  if (target.AtomCount() != n) {
    target.Clear();
    target.SetAtomCount(n);
  }
  for (int i = 0; i < n; ++i) {
    const int s = order[static_cast<size_t>(i)];
    target.SetAtom(source.GetAtom(s), i);
    target.SetCoord2D(i, source.GetCoord2D(s));
    target.SetCoord3D(i, source.GetCoord3D(s));
  }
  // A target that already had n atoms was not cleared above and may still have its old bonds.
  target.RemoveAllBonds();
  for (int k = 0; k < n; ++k) {
    const std::vector<int>& row = source.Neighbours(k);
    const std::vector<Bond>& bonds = source.NeighbourBonds(k);
    for (size_t q = 0; q < row.size(); ++q) {
      if (row[q] >= k) {
        target.AddBond(inverse[static_cast<size_t>(k)], inverse[static_cast<size_t>(row[q])], bonds[q]);
      }
    }
  }
}

}  // namespace karven4
