#include "kbf_layout/layout_2d.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "kbf/kbf_molecule.h"

namespace {

// The record's 2D points span at most -kHalfSpan..kHalfSpan on the longer side.
constexpr double kHalfSpan = 4999.0;

// The component's heavy atoms with their hydrogens and free valences as the
// points to spread around each, and the bonds of the connection table.
layout::PlainGraph ComponentGraph(const Molecule& record) {
  const auto atoms = static_cast<uint32_t>(record.atomC());
  layout::PlainGraph graph(atoms);
  for (uint32_t i = 0; i < atoms; ++i) {
    const Atom& a = record.atom(static_cast<int>(i));
    graph.SetHydrogens(i, static_cast<uint32_t>(a.h) + a.fv);
    for (uint32_t j = i + 1; j < atoms; ++j) {
      if (record.Ctab(static_cast<int>(i), static_cast<int>(j)).order != 0) graph.AddBond(i, j);
    }
  }
  return graph;
}

int16_t Scaled(double v, double centre, double scale) {
  return static_cast<int16_t>(std::lround((v - centre) * scale));
}

}  // namespace

bool LayoutRecord(const Molecule& record, layout::LayoutPoints& points) {
  return layout::LayoutGraph(ComponentGraph(record), points) == layout::kLayoutStored;
}

int layout2D(Molecule& component) {
  layout::LayoutPoints points;
  if (!LayoutRecord(component, points)) return 1;
  // Every point as many units as the record allows, one scale for x and y so
  // that bonds keep their lengths; the caller fits the box into the cell.
  const auto [min_x, max_x] = std::minmax_element(points.x.begin(), points.x.end());
  const auto [min_y, max_y] = std::minmax_element(points.y.begin(), points.y.end());
  const double span = std::max(*max_x - *min_x, *max_y - *min_y);
  const double scale = span > 0.0 ? 2.0 * kHalfSpan / span : 0.0;
  const double cx = (*min_x + *max_x) / 2;
  const double cy = (*min_y + *max_y) / 2;
  if (component.init2D() == 0) return 1;
  const int atoms = static_cast<int>(component.atomC());
  for (int i = 0; i < atoms; ++i) {
    component.atom2D(i).set(Scaled(points.x[static_cast<size_t>(i)], cx, scale),
                            Scaled(points.y[static_cast<size_t>(i)], cy, scale));
  }
  const size_t extra = points.x.size() - static_cast<size_t>(atoms);
  for (size_t k = 0; k < extra; ++k) {
    const size_t p = static_cast<size_t>(atoms) + k;
    component.HFV2D(static_cast<int>(k)).set(Scaled(points.x[p], cx, scale), Scaled(points.y[p], cy, scale));
  }
  return 1;
}
