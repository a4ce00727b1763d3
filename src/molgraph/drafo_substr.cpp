/*
 * Edits, compares, measures and streams a graph of atom and bond types together with its
 * restrictions. Alongside the base graph it keeps, for each atom, the number of bonded
 * hydrogen-typed atoms: single edits adjust that count by the change they make, while a molfile
 * read rebuilds it in one pass. The adjusting steps look up atom types and neighbours in the graph
 * itself, so their order relative to the base graph's own edit matters.
 */
#include "molgraph/drafo_substr.h"

#include <climits>
#include <deque>

#include "molgraph/molfile_io.h"

namespace karven4 {

DrafoSubstr::DrafoSubstr(const DrafoSubstr& other) : Graph(other), Substructure(other) {
  hydrogenNeighbours_ = other.hydrogenNeighbours_;
}

DrafoSubstr& DrafoSubstr::operator=(const DrafoSubstr& other) {
  if (this == &other) return *this;
  CopyRestrictions(other);
  Graph::operator=(other);
  hydrogenNeighbours_ = other.hydrogenNeighbours_;
  return *this;
}

// All atoms are added before the first bond, since AddBond indexes the counts of both ends. Going
// through this class's AddAtom and AddBond builds the hydrogen counts along the way.
DrafoSubstr& DrafoSubstr::AssignMolecule(const MolecularGraph<Atom, Bond>& molecule) {
  Reserve(molecule.AtomCount());
  Clear();
  for (int i = 0; i < molecule.AtomCount(); ++i) AddAtom(AtomTypeStd(molecule.GetAtom(i)));
  for (int i = 0; i < molecule.AtomCount(); ++i) {
    const std::vector<int>& row = molecule.Neighbours(i);
    for (size_t k = 0; k < row.size(); ++k) {
      const int j = row[k];
      // A bond is taken only from its lower index: bond 2-5 is added at i = 2 and skipped at i =
      // 5, so it is not counted twice.
      if (j < i) continue;
      int bits = 0;
      switch (molecule.NeighbourBonds(i)[k].Value()) {
        case 1: bits = BondType::kSingle; break;
        case 2: bits = BondType::kDouble; break;
        case 3: bits = BondType::kTriple; break;
        case 4: bits = BondType::kSingle | BondType::kDouble; break;
        default: break;
      }
      // A bond value outside 1 to 4 leaves no bits; that bond is dropped while its atoms stay.
      if (bits != 0) AddBond(i, j, BondType(bits));
    }
  }
  SetName(molecule.Name());
  return *this;
}

bool DrafoSubstr::operator==(const Substructure& other) const {
  const auto* drawn = dynamic_cast<const DrafoSubstr*>(&other);
  return drawn != nullptr && IsEqual(*drawn);
}

// Compares under the given numbering without searching for a renumbering, so the same fragment
// with its atoms in another order is unequal. The order within a neighbour row does not matter.
bool DrafoSubstr::IsEqual(const DrafoSubstr& other) const {
  if (!SameRestrictions(other)) return false;
  if (AtomCount() != other.AtomCount()) return false;
  for (int i = 0; i < AtomCount(); ++i) {
    if (HasAtom(i) != other.HasAtom(i)) return false;
    if (HasAtom(i) && !GetAtom(i).IsEqual(other.GetAtom(i))) return false;
  }
  if (NghbHood().Size() != other.NghbHood().Size()) return false;
  for (int i = 0; i < AtomCount(); ++i) {
    const std::vector<int>& mine = Neighbours(i);
    const std::vector<int>& theirs = other.Neighbours(i);
    if (mine.size() != theirs.size()) return false;
    for (int j : mine) {
      bool found = false;
      for (int k : theirs) found = found || k == j;
      if (!found || GetBond(i, j).Value() != other.GetBond(i, j).Value()) return false;
    }
  }
  return true;
}

// Longest shortest path in bonds, by a breadth-first search from every atom. Unconnected pairs are
// ignored: a chain of four atoms gives 3, with or without a lone atom beside it. An empty graph
// gives 0.
int DrafoSubstr::Diameter() const {
  const int n = AtomCount();
  int best = 0;
  std::vector<int> dist(static_cast<size_t>(n));
  std::deque<int> queue;
  for (int s = 0; s < n; ++s) {
    std::fill(dist.begin(), dist.end(), INT_MAX);
    dist[static_cast<size_t>(s)] = 0;
    queue.assign(1, s);
    while (!queue.empty()) {
      const int c = queue.front();
      queue.pop_front();
      for (int x : Neighbours(c)) {
        if (dist[static_cast<size_t>(x)] != INT_MAX) continue;
        dist[static_cast<size_t>(x)] = dist[static_cast<size_t>(c)] + 1;
        queue.push_back(x);
      }
    }
    for (int k = s + 1; k < n; ++k) {
      const int d = dist[static_cast<size_t>(k)];
      if (d != INT_MAX && d > best) best = d;
    }
  }
  return best;
}

std::string DrafoSubstr::ToString(bool singular) const {
  std::string text = singular ? "fragment" : "fragments";
  if (!Name().empty()) text += " " + Name();
  return text;
}

std::ostream& DrafoSubstr::Write(std::ostream& os) const {
  MolfileIODrafoSubstr writer;
  if (!WriteMolfileHeader(*this, os) || !writer.Write(*this, os)) os.clear(std::ios_base::badbit);
  WriteRestrictions(os);
  return os;
}

std::istream& DrafoSubstr::Read(std::istream& is) {
  MolfileIODrafoSubstr reader;
  if (reader.Read(*this, is)) {
    CountHydrogenNeighbours();
  } else {
    is.clear(std::ios_base::badbit);
  }
  if (!is.fail() && !is.bad()) ReadRestrictions(is);
  return is;
}

std::istream& operator>>(std::istream& is, DrafoSubstr& substr) { return substr.Read(is); }

void DrafoSubstr::Clear() {
  Graph::Clear();
  hydrogenNeighbours_.clear();
}

int DrafoSubstr::AddAtom(const AtomType& type) {
  const int i = Graph::AddAtom(type);
  hydrogenNeighbours_.resize(static_cast<size_t>(Graph::AtomCount()), 0);
  return i;
}

// The type is tested before and after the change, as only a switch to or from hydrogen alters the
// neighbours' counts: carbon to hydrogen adds 1 to each, the reverse takes 1 away.
void DrafoSubstr::SetAtom(const AtomType& type, int i) {
  const bool wasH = IsH(i);
  Graph::SetAtom(type, i);
  const bool isH = IsH(i);
  if (wasH != isH) AddToHydrogenNeighbours(i, isH ? 1 : -1);
}

void DrafoSubstr::RemoveAtom(int i) {
  Substructure::RemoveAtom(i);
  // The neighbours are found through the row of atom i, so their counts must drop before the graph
  // removes it. The erase below then moves the count of atom i + 1 to index i.
  if (IsH(i)) AddToHydrogenNeighbours(i, -1);
  Graph::RemoveAtom(i);
  hydrogenNeighbours_.erase(hydrogenNeighbours_.begin() + i);
}

// A bond type without bits adds neither bond nor count. For a hydrogen-carbon bond only the
// carbon's count rises; between two hydrogens both rise.
void DrafoSubstr::AddBond(int i, int j, const BondType& bond) {
  if (bond.Value() == 0) return;
  Graph::AddBond(i, j, bond);
  if (IsH(i)) ++hydrogenNeighbours_[static_cast<size_t>(j)];
  if (IsH(j)) ++hydrogenNeighbours_[static_cast<size_t>(i)];
}

void DrafoSubstr::RemoveLastBond(int i, int j) {
  if (IsH(i)) --hydrogenNeighbours_[static_cast<size_t>(j)];
  if (IsH(j)) --hydrogenNeighbours_[static_cast<size_t>(i)];
  Graph::RemoveLastBond(i, j);
}

void DrafoSubstr::RemoveBond(int i, int j) {
  if (IsH(i)) --hydrogenNeighbours_[static_cast<size_t>(j)];
  if (IsH(j)) --hydrogenNeighbours_[static_cast<size_t>(i)];
  Graph::RemoveBond(i, j);
}

int DrafoSubstr::MinChargeSum() const {
  int sum = 0;
  for (int i = 0; i < AtomCount(); ++i) sum += GetAtom(i).MinCharge();
  return sum;
}

int DrafoSubstr::MaxChargeSum() const {
  int sum = 0;
  for (int i = 0; i < AtomCount(); ++i) sum += GetAtom(i).MaxCharge();
  return sum;
}

int DrafoSubstr::MinRadicalSum() const {
  int sum = 0;
  for (int i = 0; i < AtomCount(); ++i) sum += GetAtom(i).MinRadical();
  return sum;
}

int DrafoSubstr::MaxRadicalSum() const {
  int sum = 0;
  for (int i = 0; i < AtomCount(); ++i) sum += GetAtom(i).MaxRadical();
  return sum;
}

// Starts from zero and reads only the neighbour rows, so the result does not depend on earlier
// counts.
void DrafoSubstr::CountHydrogenNeighbours() {
  hydrogenNeighbours_.assign(static_cast<size_t>(AtomCount()), 0);
  for (int i = 0; i < AtomCount(); ++i) {
    for (int j : Neighbours(i)) {
      if (IsH(j)) ++hydrogenNeighbours_[static_cast<size_t>(i)];
    }
  }
}

void DrafoSubstr::AddToHydrogenNeighbours(int i, int d) {
  for (int j : Neighbours(i)) hydrogenNeighbours_[static_cast<size_t>(j)] += d;
}

}  // namespace karven4
