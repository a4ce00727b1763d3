/*
 * Keeps three running counters beside the graph that Base stores: the number of bonds, and for
 * each atom its bond-order sum and its hydrogen neighbours. A method that adds, changes or removes
 * a bond updates Base and the counters in the same call. AssignGraph fixes each atom's valence
 * from an existing graph; once bonds are taken away, FreeValence shows the gap and the Saturate
 * methods fill it with hydrogens.
 */
#include "molgraph/molecule_gener.h"

namespace karven4 {

MoleculeGener::MoleculeGener(const MoleculeGener& other) : Base(other) { CopyCounters(other); }

MoleculeGener& MoleculeGener::operator=(const MoleculeGener& other) {
  if (this != &other) {
    Base::operator=(other);
    CopyCounters(other);
  }
  return *this;
}

void MoleculeGener::CopyCounters(const MoleculeGener& other) {
  bondCount_ = other.bondCount_;
  hydrogenNeighbours_ = other.hydrogenNeighbours_;
  bondOrderSums_ = other.bondOrderSums_;
}

void MoleculeGener::AssignGraph(const Base& graph) {
  // Clear below would empty the source if both were the same object.
  if (&graph == this) return;
  // The atoms are made first: an atom whose bond-order sum is no valence
  // (above 9) throws before this graph is touched.
  std::vector<AtomV> atoms;
  atoms.reserve(static_cast<size_t>(graph.AtomCount()));
  for (int i = 0; i < graph.AtomCount(); ++i) {
    const Atom& atom = graph.GetAtom(i);
    atoms.emplace_back(atom.Symbol(), graph.BondOrderSum(i), atom.IsRadical() ? 1 : 0, atom.Charge());
  }
  Clear();
  Reserve(graph.AtomCount());
  for (const AtomV& atom : atoms) AddAtomCounted(atom);
  for (int i = 0; i < graph.AtomCount(); ++i) {
    const std::vector<int>& row = graph.Neighbours(i);
    const std::vector<Bond>& bonds = graph.NeighbourBonds(i);
    for (size_t k = 0; k < row.size(); ++k) {
      // A bond stands in the rows of both its atoms, so it is taken from the lower one: bond 2-5
      // is added from row 2 (5 >= 2) and passed over in row 5.
      if (row[k] >= i) AddBond(i, row[k], bonds[k]);
    }
  }
  Recount();
}

int MoleculeGener::AddAtomCounted(const AtomV& atom) {
  const int index = Base::AddAtom(atom);
  hydrogenNeighbours_.push_back(0);
  bondOrderSums_.push_back(0);
  return index;
}

void MoleculeGener::Clear() {
  Base::Clear();
  bondCount_ = 0;
  hydrogenNeighbours_.clear();
  bondOrderSums_.clear();
}

void MoleculeGener::Reserve(int n) {
  Base::Reserve(n);
  hydrogenNeighbours_.reserve(static_cast<size_t>(n));
  bondOrderSums_.reserve(static_cast<size_t>(n));
}

int MoleculeGener::AddAtom(const Atom& atom) {
  const int index = Base::AddAtom(atom);
  hydrogenNeighbours_.push_back(0);
  bondOrderSums_.push_back(0);
  return index;
}

void MoleculeGener::SetAtomCount(int n) {
  Base::SetAtomCount(n);
  hydrogenNeighbours_.resize(static_cast<size_t>(n), 0);
  bondOrderSums_.resize(static_cast<size_t>(n), 0);
}

void MoleculeGener::RemoveAtom(int i) {
  const std::vector<int>& row = Neighbours(i);
  const std::vector<Bond>& bonds = NeighbourBonds(i);
  bondCount_ -= static_cast<int>(row.size());
  const bool hydrogen = IsH(i);
  // The neighbours are corrected while row and bonds still describe atom i, so Base::RemoveAtom
  // has to come after the loop. The entries of i itself need no correction, as they are erased at
  // the end.
  for (size_t k = 0; k < row.size(); ++k) {
    const auto j = static_cast<size_t>(row[k]);
    if (hydrogen) --hydrogenNeighbours_[j];
    bondOrderSums_[j] -= bonds[k].Value();
  }
  Base::RemoveAtom(i);
  hydrogenNeighbours_.erase(hydrogenNeighbours_.begin() + i);
  bondOrderSums_.erase(bondOrderSums_.begin() + i);
}

void MoleculeGener::AddBond(int i, int j, const Bond& bond) {
  // A value of 0 means no bond; counting it would put bondCount_ out of step.
  if (bond.Value() == 0) return;
  Base::AddBond(i, j, bond);
  ++bondCount_;
  bondOrderSums_[static_cast<size_t>(i)] += bond.Value();
  bondOrderSums_[static_cast<size_t>(j)] += bond.Value();
  if (IsH(i)) ++hydrogenNeighbours_[static_cast<size_t>(j)];
  if (IsH(j)) ++hydrogenNeighbours_[static_cast<size_t>(i)];
}

// Takes the present bond out of the counters. The old value is read from the graph, so this must
// run before Base changes the bond; an unbonded pair has nothing to undo.
void MoleculeGener::Uncount(int i, int j) {
  const int value = GetBond(i, j).Value();
  if (value == 0) return;
  bondOrderSums_[static_cast<size_t>(i)] -= value;
  bondOrderSums_[static_cast<size_t>(j)] -= value;
  if (IsH(i)) --hydrogenNeighbours_[static_cast<size_t>(j)];
  if (IsH(j)) --hydrogenNeighbours_[static_cast<size_t>(i)];
  --bondCount_;
}

void MoleculeGener::ChangeBond(int i, int j, const Bond& bond) {
  // From value 1 to 2, Uncount takes 1 off both sums and the code below adds 2, so each sum ends 1
  // higher and bondCount_ is unchanged.
  Uncount(i, j);
  Base::ChangeBond(i, j, bond);
  if (bond.Value() != 0) {
    ++bondCount_;
    bondOrderSums_[static_cast<size_t>(i)] += bond.Value();
    bondOrderSums_[static_cast<size_t>(j)] += bond.Value();
    if (IsH(i)) ++hydrogenNeighbours_[static_cast<size_t>(j)];
    if (IsH(j)) ++hydrogenNeighbours_[static_cast<size_t>(i)];
  }
}

void MoleculeGener::RemoveLastBond(int i, int j) {
  Uncount(i, j);
  Base::RemoveLastBond(i, j);
}

void MoleculeGener::RemoveBond(int i, int j) {
  Uncount(i, j);
  Base::RemoveBond(i, j);
}

void MoleculeGener::RemoveAllBonds() {
  Base::RemoveAllBonds();
  bondCount_ = 0;
  std::fill(hydrogenNeighbours_.begin(), hydrogenNeighbours_.end(), 0);
  std::fill(bondOrderSums_.begin(), bondOrderSums_.end(), 0);
}

// Valence 4 with a double and a single bond gives 4 - 3 = 1. The result is negative when the bonds
// exceed the valence.
int MoleculeGener::FreeValence(int i) const {
  const auto* atom = dynamic_cast<const AtomV*>(&GetAtom(i));
  const int valence = atom ? atom->Valence() : GetAtom(i).DefaultValence();
  return valence - bondOrderSums_[static_cast<size_t>(i)];
}

int MoleculeGener::SaturateAtom(int i) {
  int added = 0;
  // Each new bond raises the sum of atom i by one, so a free valence of 3 gives three rounds, and
  // 0 or less gives none.
  while (FreeValence(i) > 0) {
    const int h = AddAtomCounted(AtomV("H", 1, 0, 0));
    AddBond(i, h, Bond(1));
    ++added;
  }
  return added;
}

int MoleculeGener::SaturateAll() {
  int added = 0;
  // AtomCount() grows as hydrogens are appended. They are visited too, but with valence 1 and one
  // bond they have nothing free.
  for (int i = 0; i < AtomCount(); ++i) {
    if (FreeValence(i) > 0) added += SaturateAtom(i);
  }
  return added;
}

void MoleculeGener::Recount() {
  const int n = AtomCount();
  // The calls name Base because the overrides of this class would only return the counters being
  // rebuilt.
  bondCount_ = Base::BondCount();
  hydrogenNeighbours_.assign(static_cast<size_t>(n), 0);
  bondOrderSums_.assign(static_cast<size_t>(n), 0);
  for (int i = 0; i < n; ++i) {
    hydrogenNeighbours_[static_cast<size_t>(i)] = Base::HydrogenNeighbours(i);
    bondOrderSums_[static_cast<size_t>(i)] = Base::BondOrderSum(i);
  }
}

}  // namespace karven4
