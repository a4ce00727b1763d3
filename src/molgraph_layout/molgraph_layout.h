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

// The heavy atoms' numbers: 0..n-1 in graph order, UINT32_MAX for hydrogens.
template <class A, class B>
std::vector<uint32_t> HeavyNumbers(const karven4::MolecularGraph<A, B>& g) {
  std::vector<uint32_t> number(static_cast<size_t>(g.AtomCount()), UINT32_MAX);
  uint32_t next = 0;
  for (int i = 0; i < g.AtomCount(); ++i) {
    if (!g.HasAtom(i) || !karven4::IsHydrogenAtom(g.GetAtom(i))) number[static_cast<size_t>(i)] = next++;
  }
  return number;
}

// The compact input of the layout: per heavy atom its count of hydrogen
// neighbours, and the neighbour index (entries 0..n the offsets of each
// atom's list within the index, from n + 1 on the lists of heavy neighbours
// in the order of the graph's neighbour lists). Result 1.
template <class A, class B>
int LayoutMolGraphIndex(const karven4::MolecularGraph<A, B>& g, std::vector<uint32_t>& index,
                        std::vector<uint32_t>& counts) {
  const std::vector<uint32_t> number = HeavyNumbers(g);
  counts.clear();
  std::vector<uint32_t> lists;
  std::vector<uint32_t> starts;
  for (int i = 0; i < g.AtomCount(); ++i) {
    if (number[static_cast<size_t>(i)] == UINT32_MAX) continue;
    counts.push_back(static_cast<uint32_t>(g.HydrogenNeighbours(i)));
    starts.push_back(static_cast<uint32_t>(lists.size()));
    for (const int j : g.Neighbours(i)) {
      if (number[static_cast<size_t>(j)] != UINT32_MAX) lists.push_back(number[static_cast<size_t>(j)]);
    }
  }
  const auto n = static_cast<uint32_t>(counts.size());
  index.assign(n + 1, 0);
  for (uint32_t k = 0; k < n; ++k) index[k] = n + 1 + starts[k];
  index[n] = n + 1 + static_cast<uint32_t>(lists.size());
  index.insert(index.end(), lists.begin(), lists.end());
  return 1;
}

// Stores the points into the graph: heavy atom k gets point k; each hydrogen
// atom, in graph order, the next free point of the first heavy atom it is
// bonded to; hydrogens bonded to no heavy atom stand in a row to the right of
// the drawing. Result 1.
template <class A, class B>
int LayoutMolGraphCoords(karven4::MolecularGraph<A, B>& g, const std::vector<uint32_t>& counts,
                         const LayoutPoints& points) {
  const std::vector<uint32_t> number = HeavyNumbers(g);
  const auto n = static_cast<uint32_t>(counts.size());
  std::vector<uint32_t> next_point(n);
  std::vector<uint32_t> end_point(n);
  uint32_t at = n;
  for (uint32_t k = 0; k < n; ++k) {
    next_point[k] = at;
    at += counts[k];
    end_point[k] = at;
  }
  double loose = points.x.empty() ? 0.0 : *std::max_element(points.x.begin(), points.x.end()) + 1.0;
  for (int i = 0; i < g.AtomCount(); ++i) {
    const uint32_t k = number[static_cast<size_t>(i)];
    if (k != UINT32_MAX) {
      g.SetCoord2D(i, karven4::Coord2D{points.x[k], points.y[k]});
      continue;
    }
    karven4::Coord2D c{loose, 0.0};
    bool placed = false;
    for (const int j : g.Neighbours(i)) {
      const uint32_t owner = number[static_cast<size_t>(j)];
      if (owner == UINT32_MAX || next_point[owner] == end_point[owner]) continue;
      c = karven4::Coord2D{points.x[next_point[owner]], points.y[next_point[owner]]};
      ++next_point[owner];
      placed = true;
      break;
    }
    if (!placed) loose += 1.0;
    g.SetCoord2D(i, c);
  }
  return 1;
}

// Lays the graph out and stores every atom's 2D coordinate. Result as
// LayoutGraph (hydrogens alone are set in a row); on any result but
// kLayoutStored no coordinate changes.
template <class A, class B>
int LayoutMolGraph(karven4::MolecularGraph<A, B>& g) {
  if (g.AtomCount() == 0) return kLayoutNoAtoms;
  std::vector<uint32_t> index;
  std::vector<uint32_t> counts;
  LayoutMolGraphIndex(g, index, counts);
  LayoutPoints points;
  if (!counts.empty()) {
    const CompactGraph compact(index, counts);
    const int result = LayoutGraph(compact, points);
    if (result != kLayoutStored) return result;
  }
  return LayoutMolGraphCoords(g, counts, points);
}

}  // namespace layout
