// The 2D layout over a graph of the graph library: its heavy atoms (those not
// typed hydrogen) laid out, its hydrogen atoms put on the points of the heavy
// atoms that carry them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "layout/layout.h"
#include "molgraph/molecular_graph.h"

namespace layout {

// Heavy atoms numbered 0..n-1 in graph order, each with its heavy neighbours
// in the order of the graph's neighbour list and the count of its hydrogen
// neighbours.
template <class A, class B>
class MolGraphSource final : public LayoutSource {
 public:
  explicit MolGraphSource(const karven4::MolecularGraph<A, B>& g) : graph_(g) {
    const int atoms = g.AtomCount();
    number_.assign(static_cast<size_t>(atoms), kNone);
    for (int i = 0; i < atoms; ++i) {
      if (IsHydrogen(i)) continue;
      number_[static_cast<size_t>(i)] = static_cast<uint32_t>(heavy_.size());
      heavy_.push_back(i);
    }
    neighbours_.resize(heavy_.size());
    for (size_t k = 0; k < heavy_.size(); ++k) {
      for (const int j : g.Neighbours(heavy_[k])) {
        if (number_[static_cast<size_t>(j)] != kNone) neighbours_[k].push_back(number_[static_cast<size_t>(j)]);
      }
    }
  }

  uint32_t HeavyAtoms() const override { return static_cast<uint32_t>(heavy_.size()); }
  uint32_t Hydrogens(uint32_t atom) const override {
    return static_cast<uint32_t>(graph_.HydrogenNeighbours(heavy_[atom]));
  }
  uint32_t Degree(uint32_t atom) const override { return static_cast<uint32_t>(neighbours_[atom].size()); }
  uint32_t Neighbour(uint32_t atom, uint32_t k) const override { return neighbours_[atom][k]; }

  bool IsHydrogen(int i) const { return graph_.HasAtom(i) && karven4::IsHydrogenAtom(graph_.GetAtom(i)); }
  int GraphAtom(uint32_t heavy) const { return heavy_[heavy]; }

 private:
  static constexpr uint32_t kNone = UINT32_MAX;
  const karven4::MolecularGraph<A, B>& graph_;
  std::vector<int> heavy_;
  std::vector<uint32_t> number_;
  std::vector<std::vector<uint32_t>> neighbours_;
};

// Lays the graph out and stores every atom's 2D coordinate: heavy atoms from
// the layout; each hydrogen atom on the next free point of the first heavy
// atom it is bonded to, taken in graph order; hydrogens bonded to no heavy
// atom in a row to the right of the drawing. Result as LayoutGraph; on any
// result but kLayoutStored no coordinate changes.
template <class A, class B>
int LayoutMolGraph(karven4::MolecularGraph<A, B>& g) {
  const MolGraphSource<A, B> source(g);
  if (source.HeavyAtoms() == 0) {
    // Hydrogens alone: one bond apart along a row.
    for (int i = 0; i < g.AtomCount(); ++i) g.SetCoord2D(i, karven4::Coord2D{static_cast<double>(i), 0.0});
    return g.AtomCount() == 0 ? kLayoutNoAtoms : kLayoutStored;
  }
  LayoutPoints points;
  const int result = LayoutGraph(source, points);
  if (result != kLayoutStored) return result;
  const uint32_t n = source.HeavyAtoms();
  std::vector<uint32_t> next_point(n);
  uint32_t at = n;
  for (uint32_t k = 0; k < n; ++k) {
    next_point[k] = at;
    at += source.Hydrogens(k);
  }
  std::vector<uint32_t> end_point(n);
  for (uint32_t k = 0; k < n; ++k) end_point[k] = next_point[k] + source.Hydrogens(k);
  std::vector<uint32_t> heavy_number(static_cast<size_t>(g.AtomCount()), UINT32_MAX);
  for (uint32_t k = 0; k < n; ++k) heavy_number[static_cast<size_t>(source.GraphAtom(k))] = k;
  const double right = *std::max_element(points.x.begin(), points.x.end());
  double loose = right + 1.0;
  for (uint32_t k = 0; k < n; ++k) g.SetCoord2D(source.GraphAtom(k), karven4::Coord2D{points.x[k], points.y[k]});
  for (int i = 0; i < g.AtomCount(); ++i) {
    if (!source.IsHydrogen(i)) continue;
    karven4::Coord2D c{loose, 0.0};
    bool placed = false;
    for (const int j : g.Neighbours(i)) {
      const uint32_t k = heavy_number[static_cast<size_t>(j)];
      if (k == UINT32_MAX || next_point[k] == end_point[k]) continue;
      c = karven4::Coord2D{points.x[next_point[k]], points.y[next_point[k]]};
      ++next_point[k];
      placed = true;
      break;
    }
    if (!placed) loose += 1.0;
    g.SetCoord2D(i, c);
  }
  return kLayoutStored;
}

}  // namespace layout
