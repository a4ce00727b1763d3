/*
 * Looks for the atom order whose atoms and bonds compare largest among the orders the search
 * reaches, then rewrites a graph in that order. Compute groups the heavy atoms into classes,
 * Refine splits the groups by their bonds to atoms already placed, and Search tries the members of
 * a group where that does not decide. Each search level has its own open cells and its own partial
 * order, which extends that of the level above. Hydrogens stay out of the cells and are appended
 * to a finished heavy-atom order. ApplyTo uses the result of the last Compute.
 */
#include "molgraph/canonical_labelling.h"

#include <algorithm>

namespace karven4 {

// Sets the number of search levels and drops any deeper ones. The levels may move in memory, so
// references into cells_ or labelled_ must be taken again after a call.
template <class A, class Comp, class B>
void CanonicalLabellingTopol<A, Comp, B>::ResizeLevels(int count) {
  const int heavy = atomCount_ - hydrogenCount_;
  cells_.resize(static_cast<size_t>(count));
  labelled_.resize(static_cast<size_t>(count));
  comparedVersion_.resize(static_cast<size_t>(count), -1);
  comparedResult_.resize(static_cast<size_t>(count), 0);
  for (int level = 0; level < count; ++level) {
    // A cell kept open has at least two atoms, so 7 heavy atoms need room for 3 cells.
    cells_[static_cast<size_t>(level)].Reserve(heavy / 2);
    labelled_[static_cast<size_t>(level)].Reserve(atomCount_);
  }
}

// Keeps a pointer to the graph, which has to stay alive and unchanged until ApplyTo is done. State
// of an earlier run is reset here, so one object can serve many graphs.
template <class A, class Comp, class B>
void CanonicalLabellingTopol<A, Comp, B>::Compute(const Graph& graph) {
  graph_ = &graph;
  const int n = graph.AtomCount();
  atomCount_ = n;
  if (n > 0) automorphisms_.Init(n);
  haveBest_ = false;
  divergence_ = INT_MAX;
  ++bestVersion_;
  comparedVersion_.assign(comparedVersion_.size(), -1);

  hydrogenCount_ = 0;
  looseHydrogens_.clear();
  for (int i = 0; i < n; ++i) {
    if (!IsHydrogen(i)) continue;
    ++hydrogenCount_;
    bool heavyNeighbour = false;
    for (int j : graph.Neighbours(i)) heavyNeighbour = heavyNeighbour || !IsHydrogen(j);
    if (!heavyNeighbour) looseHydrogens_.push_back(i);
  }
  placed_.assign(static_cast<size_t>(n), 0);

  // The values between all pairs: those of the bonds, and 0 unless every
  // pair is bonded.
  bondKinds_.clear();
  long long bondCount = 0;
  for (int i = 0; i < n; ++i) {
    for (const Bond& bond : graph.NeighbourBonds(i)) {
      ++bondCount;
      bool known = false;
      for (const Bond& kind : bondKinds_) known = known || kind.Value() == bond.Value();
      if (!known) bondKinds_.push_back(bond);
    }
  }
  // Each bond was met from both ends, hence the halving. With 3 atoms and 2 bonds, 2 is less than
  // 3 pairs, so the value 0 is needed; without it Refine would lose the atoms not bonded to x.
  if (bondCount / 2 < static_cast<long long>(n) * (n - 1) / 2) bondKinds_.emplace_back(0);
  std::sort(bondKinds_.begin(), bondKinds_.end(), [](const Bond& a, const Bond& b) { return a.Value() < b.Value(); });

  ResizeLevels(2);

  classes_.clear();
  for (int i = 0; i < n; ++i) {
    if (IsHydrogen(i)) continue;
    // A class is the atom together with its number of hydrogen neighbours. In ethanol with
    // explicit hydrogens the two carbons differ by 3 and 2, so all three heavy atoms are alone in
    // their class and no search is needed.
    AtomClass c(graph.GetAtom(i), graph.HydrogenNeighbours(i));
    bool known = false;
    for (const AtomClass& k : classes_) known = known || (k.first == c.first && k.second == c.second);
    if (!known) classes_.push_back(c);
  }
  std::sort(classes_.begin(), classes_.end(), Comp());

  CellList& cells = cells_[0];
  Permutation& labelled = labelled_[0];
  cells.Clear();
  labelled.Clear();
  for (const AtomClass& c : classes_) {
    workCell_.Clear();
    for (int i = 0; i < n; ++i) {
      if (!IsHydrogen(i) && graph.GetAtom(i) == c.first && graph.HydrogenNeighbours(i) == c.second) {
        workCell_.PushBack(i);
      }
    }
    if (workCell_.Size() == 1) {
      labelled.PushBack(workCell_[0]);
    } else {
      cells.PushBack(workCell_);
    }
  }
  // Atoms alone in their class are placed already and are the first to split the others. With none
  // of them, Refine has nothing to do and Search makes the first choice.
  queue_.assign(labelled.Entries().begin(), labelled.Entries().end());
  Refine(0);
  if (cells_[0].Size() > 0) {
    Search(0);
  } else {
    best_ = labelled_[0];
    AppendHydrogens(best_);
  }
}

// Splits the open cells by their bond value towards each queued atom until the queue is empty.
// Parts of one atom are labelled and queued in turn, larger parts stay open. For a benzene ring
// with alternating bonds and atom 0 placed, {1,2,3,4,5} falls into {2,3,4}, 5 and 1; atom 1 then
// separates 2, and atom 2 separates 4 and 3, so one choice fixes the whole ring.
template <class A, class Comp, class B>
void CanonicalLabellingTopol<A, Comp, B>::Refine(int level) {
  CellList& cells = cells_[static_cast<size_t>(level)];
  Permutation& labelled = labelled_[static_cast<size_t>(level)];
  while (!queue_.empty()) {
    const int x = queue_.back();
    queue_.pop_back();
    int i = cells.Size() - 1;
    int j = 0;
    while (j <= i) {
      const int size = cells[j].Size();
      // A cell whose members all have the same bond value towards x is not
      // split: it would come back whole and in order at the same place.
      {
        const IndexSet& cell = cells[j];
        const int first = BondValue(x, cell[0]);
        int m = 1;
        while (m < size && BondValue(x, cell[m]) == first) ++m;
        if (m == size) {
          ++j;
          continue;
        }
      }
      int placed = 0;
      // The kinds are sorted by value, so the order of the parts depends on the bonds and not on
      // the order in which the bonds were met.
      for (size_t k = 0; k < bondKinds_.size() && placed < size; ++k) {
        const int kind = bondKinds_[k].Value();
        splitCell_.Clear();
        splitCell_.Reserve(10);
        const IndexSet& cell = cells[j];
        for (int m = 0; m < size; ++m) {
          if (BondValue(x, cell[m]) == kind) splitCell_.PushBack(cell[m]);
        }
        const int got = splitCell_.Size();
        placed += got;
        if (got == 1) {
          queue_.push_back(splitCell_[0]);
          labelled.PushBack(splitCell_[0]);
        } else if (got > 1) {
          cells.PushBack(splitCell_);
        }
      }
      // The split cell at j is replaced by the last cell and dropped. If no part was appended,
      // that last cell is still untested against x: i shrinks and j stays. Otherwise it is a part
      // just made, uniform towards x, and j moves on.
      const int m = cells.Size();
      if (j < m - 1) {
        cells.SwapCells(j, m - 1);
        if (i == m - 1) {
          --i;
        } else {
          ++j;
        }
      } else {
        --i;
      }
      cells.PopBack();
    }
  }
}

// Tries each atom of the smallest open cell as the next one in the order and descends until no
// cell is open. Returns true when an automorphism has shown the current branch to be equivalent to
// one already searched, which lets the callers unwind to the level where the two paths part.
template <class A, class Comp, class B>
bool CanonicalLabellingTopol<A, Comp, B>::Search(int a) {
  ResizeLevels(a + 2);
  const auto level = static_cast<size_t>(a);
  const auto next = level + 1;
  int b = -1;
  for (int c = 0; c < cells_[level].Size(); ++c) {
    if (b < 0 || cells_[level][c].Size() < cells_[level][b].Size()) b = c;
  }
  if (b < 0 || cells_[level][b].Size() == 0) return false;

  for (int t = 0; t < cells_[level][b].Size(); ++t) {
    // From the second member on, the path differs from the best one at this level or above; the
    // minimum keeps the topmost such level.
    if (t > 0) divergence_ = std::min(divergence_, a);
    // Taken anew for each member, since the recursive call below resizes the levels.
    const IndexSet& chosen = cells_[level][b];
    const int v = chosen[t];
    labelled_[next] = labelled_[level];
    labelled_[next].PushBack(v);
    queue_.assign(1, v);
    CellList& cells = cells_[next];
    cells.Clear();
    for (int c = 0; c < cells_[level].Size(); ++c) {
      if (c != b) cells.PushBack(cells_[level][c]);
    }
    workCell_.Clear();
    for (int m = 0; m < chosen.Size(); ++m) {
      if (m != t) workCell_.PushBack(chosen[m]);
    }
    // A cell of two is settled by one choice: the remaining atom is placed too and also has to
    // split the others.
    if (workCell_.Size() == 1) {
      labelled_[next].PushBack(workCell_[0]);
      queue_.push_back(workCell_[0]);
    } else {
      cells.PushBack(workCell_);
    }
    Refine(a + 1);

    if (cells_[next].Size() > 0) {
      if (!haveBest_) {
        Search(a + 1);
      } else if (CompareLevel(a + 1) != 0) {
        if (Search(a + 1) && a > divergence_) return true;
      }
    } else {
      AppendHydrogens(labelled_[next]);
      if (!haveBest_) {
        best_ = labelled_[next];
        haveBest_ = true;
        ++bestVersion_;
      } else if (CompareLeaf(a)) {
        return true;
      }
    }
  }
  return false;
}

// Returns 2 when the order at this level is larger than the best, 1 when equal over the compared
// length and 0 when smaller. Results carry the version of the best they were made with, so they
// lapse as soon as a new best is stored.
template <class A, class Comp, class B>
int CanonicalLabellingTopol<A, Comp, B>::CompareLevel(int level) {
  const auto l = static_cast<size_t>(level);
  int start = 0;
  int result = -1;
  // A parent compared with the same best: larger stays larger, and an equal
  // prefix need not be compared again.
  if (level > 0 && comparedVersion_[l - 1] == bestVersion_) {
    if (comparedResult_[l - 1] == 2) result = 2;
    if (comparedResult_[l - 1] == 1) start = labelled_[l - 1].Size();
  }
  if (result < 0) result = Compare(labelled_[l], start);
  comparedVersion_[l] = bestVersion_;
  comparedResult_[l] = result;
  return result;
}

// Tests whether sending best_[i] to p[i] preserves atoms and bonds. Checking that bonds go to
// equal bonds is enough: the mapping is one to one, so unbonded pairs can only go to unbonded
// pairs.
template <class A, class Comp, class B>
bool CanonicalLabellingTopol<A, Comp, B>::IsAutomorphicLeaf(const Permutation& p) {
  const int n = atomCount_;
  image_.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    if (graph_->GetAtom(p[i]).Packed() != graph_->GetAtom(best_[i]).Packed()) return false;
    image_[static_cast<size_t>(best_[i])] = p[i];
  }
  for (int x = 0; x < n; ++x) {
    const std::vector<int>& row = graph_->Neighbours(x);
    const std::vector<B>& bonds = graph_->NeighbourBonds(x);
    const int imageX = image_[static_cast<size_t>(x)];
    for (size_t k = 0; k < row.size(); ++k) {
      if (row[k] > x && BondValue(imageX, image_[static_cast<size_t>(row[k])]) != bonds[k].Value()) return false;
    }
  }
  return true;
}

template <class A, class Comp, class B>
int CanonicalLabellingTopol<A, Comp, B>::Compare(const Permutation& p, int start) {
  // Leaves of symmetric graphs are mostly automorphic to the best: that is
  // cheaper to confirm over the bonds than position by position.
  if (p.Size() == atomCount_ && best_.Size() == atomCount_ && IsAutomorphicLeaf(p)) return 1;
  const int length = std::min(p.Size(), best_.Size());
  // Position by position the atom decides first, then the bonds back to all earlier positions.
  // Orders of different length are compared over the shorter one.
  for (int i = start; i < length; ++i) {
    const int32_t atomP = graph_->GetAtom(p[i]).Packed();
    const int32_t atomB = graph_->GetAtom(best_[i]).Packed();
    if (atomP != atomB) return atomP > atomB ? 2 : 0;
    const int pi = p[i];
    const int bi = best_[i];
    for (int j = 0; j < i; ++j) {
      const int bondP = BondValue(p[j], pi);
      const int bondB = BondValue(best_[j], bi);
      if (bondP != bondB) return bondP > bondB ? 2 : 0;
    }
  }
  return 1;
}

// Weighs a complete order against the best. A larger one becomes the new best, and the
// automorphisms collected so far are discarded; an equal one yields an automorphism.
template <class A, class Comp, class B>
bool CanonicalLabellingTopol<A, Comp, B>::CompareLeaf(int a) {
  const Permutation& p = labelled_[static_cast<size_t>(a) + 1];
  const int result = CompareLevel(a + 1);
  if (result == 2) {
    best_ = p;
    ++bestVersion_;
    divergence_ = INT_MAX;
    automorphisms_.Init(atomCount_);
    return false;
  }
  if (result == 0) return false;
  if (divergence_ == INT_MAX) return false;
  // best[i] -> p[i] for every i maps the graph onto itself.
  Permutation automorphism = best_;
  automorphism.Invert();
  automorphism.Compose(p);
  // Both orders share the first s atoms, so the automorphism leaves these in place and is filed
  // under s.
  const int s = labelled_[static_cast<size_t>(divergence_)].Size();
  if (s < automorphisms_.LevelCount()) automorphisms_.Level(s).PushBack(automorphism);
  // Below the divergence level the rest of the branch only mirrors the one holding the best; at
  // that level itself the next member still has to be tried.
  return a > divergence_;
}

// Completes a heavy-atom order: first the hydrogens bonded to heavy atoms, in the order of those
// atoms, then the loose ones. Only the first c entries are followed, so hydrogens bonded only to
// other hydrogens are left to the second part.
template <class A, class Comp, class B>
void CanonicalLabellingTopol<A, Comp, B>::AppendHydrogens(Permutation& labelled) {
  const int c = labelled.Size();
  for (int k = 0; k < c; ++k) {
    for (int y : graph_->Neighbours(labelled[k])) {
      // A hydrogen bridging two heavy atoms is placed once, behind the first.
      if (IsHydrogen(y) && !placed_[static_cast<size_t>(y)]) {
        placed_[static_cast<size_t>(y)] = 1;
        labelled.PushBack(y);
      }
    }
  }
  // Only the marks set above are cleared, ready for the next complete order.
  for (int k = c; k < labelled.Size(); ++k) placed_[static_cast<size_t>(labelled[k])] = 0;
  if (looseHydrogens_.empty()) return;

  // Hydrogens without a heavy neighbour come last: lone atoms and H-H pairs,
  // ordered by their atoms and bond so that equal units are interchangeable.
  std::vector<int> position(static_cast<size_t>(atomCount_), -1);
  for (int k = 0; k < labelled.Size(); ++k) position[static_cast<size_t>(labelled[k])] = k;
  struct Unit {
    std::vector<long long> key;
    std::vector<int> atoms;
  };
  std::vector<Unit> units;
  for (int h : looseHydrogens_) {
    const std::vector<int>& row = graph_->Neighbours(h);
    if (row.size() == 1 && position[static_cast<size_t>(row[0])] < 0 && graph_->Neighbours(row[0]).size() == 1) {
      const int y = row[0];
      if (y < h) continue;  // the pair is made once, from its lower atom
      int first = h;
      int second = y;
      if (graph_->GetAtom(second).Packed() < graph_->GetAtom(first).Packed()) std::swap(first, second);
      units.push_back({{2, graph_->GetAtom(first).Packed(), graph_->GetAtom(second).Packed(), BondValue(h, y)},
                       {first, second}});
      continue;
    }
    // The leading 1 sorts these units before the pairs, whose key starts with 2.
    Unit unit{{1, graph_->GetAtom(h).Packed()}, {h}};
    std::vector<long long> links;
    for (int y : row) {
      const int pos = position[static_cast<size_t>(y)];
      // Joins place and bond in one number: a neighbour at position 3 with bond value 1 gives 3 *
      // 16 + 1 = 49. Neighbours without a position are told apart by their atom instead.
      links.push_back((pos >= 0 ? pos : 1000000LL + graph_->GetAtom(y).Packed()) * 16 + BondValue(h, y));
    }
    std::sort(links.begin(), links.end());
    unit.key.insert(unit.key.end(), links.begin(), links.end());
    units.push_back(std::move(unit));
  }
  std::stable_sort(units.begin(), units.end(), [](const Unit& u, const Unit& v) { return u.key < v.key; });
  for (const Unit& unit : units) {
    for (int atom : unit.atoms) labelled.PushBack(atom);
  }
}

// Writes the graph of the last Compute into out in the order found. It must be a different object
// from that graph, which is still read after the atoms and bonds of out are overwritten.
template <class A, class Comp, class B>
void CanonicalLabellingTopol<A, Comp, B>::ApplyTo(Graph& out) {
  if (graph_ == nullptr) return;
  const Graph& g = *graph_;
  const int n = g.AtomCount();
  if (out.AtomCount() != n) {
    out.Clear();
    out.SetAtomCount(n);
  }
  // best_ gives the old atom for a new position; bonds need the opposite, the new position of an
  // old atom.
  Permutation inverse = best_;
  inverse.Invert();
  for (int i = 0; i < n; ++i) {
    out.SetAtom(g.GetAtom(best_[i]), i);
    out.SetCoord2D(i, g.GetCoord2D(best_[i]));
    out.SetCoord3D(i, g.GetCoord3D(best_[i]));
  }
  out.RemoveAllBonds();
  for (int x = 0; x < n; ++x) {
    const std::vector<int>& row = g.Neighbours(x);
    const std::vector<B>& bonds = g.NeighbourBonds(x);
    for (size_t k = 0; k < row.size(); ++k) {
      // Each bond is listed at both of its atoms and is added from the lower one only.
      if (row[k] >= x) out.AddBond(inverse[x], inverse[row[k]], bonds[k]);
    }
  }
  // The bonds were added in the order of the old numbering; sorting removes that trace from the
  // neighbour lists.
  out.SortNeighbourLists();
}

template class CanonicalLabellingTopol<Atom, AtomComp, Bond>;

}  // namespace karven4
