/*
 * Writes 2D points into a molecule record, either for a whole new drawing or only for its
 * hydrogens and free valences. DisplayRecord works in bond-length units: it takes the layout or a
 * circle, evens the bonds, places the attached points, and only then scales and centres everything
 * to integers. AdjustRecord reads the points already there and works in record units throughout.
 * Both build an AtomFrame for PlaceAttachedPoints, whose output order becomes the HFV2D index.
 */
#include "moldriver/arrange_2d.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

#include "kbf/kbf_molecule.h"
#include "kbf_layout/layout_2d.h"
#include "moldriver/attached_points.h"
#include "moldriver/even_bonds.h"

namespace moldriver {

namespace {

// Attached points keep this many bond lengths from any other point where
// there is room.
constexpr double kAttachedSpacing = 0.45;

// Clamps before the cast, because converting a double outside the int16_t range is undefined:
// 40000 becomes 32767. NaN and infinity become 0.
int16_t ToCoordinate(double v) {
  if (!std::isfinite(v)) return 0;
  const double r = std::round(v);
  return static_cast<int16_t>(std::clamp(r, static_cast<double>(std::numeric_limits<int16_t>::min()),
                                         static_cast<double>(std::numeric_limits<int16_t>::max())));
}

// Heavy-atom points read from the record (or given) with the bonds of its
// table and the attached counts.
AtomFrame Frame(const Molecule& record, std::vector<PlanePoint> atoms) {
  const int n = static_cast<int>(record.atomC());
  AtomFrame frame;
  frame.atoms = std::move(atoms);
  frame.neighbours.resize(static_cast<size_t>(n));
  frame.attached.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const Atom& a = record.atom(i);
    frame.attached[static_cast<size_t>(i)] = a.h + a.fv;
    // Visiting only j > i and entering each bond at both ends keeps the neighbour lists symmetric
    // and without duplicates.
    for (int j = i + 1; j < n; ++j) {
      if (record.Ctab(i, j).order == 0) continue;
      frame.neighbours[static_cast<size_t>(i)].push_back(j);
      frame.neighbours[static_cast<size_t>(j)].push_back(i);
    }
  }
  return frame;
}

// The fallback when the layout gives up, in bond-length units: the atoms on
// a circle one bond apart.
std::vector<PlanePoint> CirclePoints(int n) {
  // Neighbours on a circle are 2 r sin(pi / n) apart, so this radius makes that distance 1: n = 6
  // gives 0.5 / 0.5 = 1. A single atom sits at the centre.
  const double radius = n > 1 ? 0.5 / std::sin(std::numbers::pi / n) : 0.0;
  std::vector<PlanePoint> atoms;
  for (int i = 0; i < n; ++i) {
    const double t = 2.0 * std::numbers::pi * i / n;
    atoms.push_back({radius * std::cos(t), radius * std::sin(t)});
  }
  return atoms;
}

// How many of the attached points the record has room for.
size_t AttachedSlots(const Molecule& record) {
  return static_cast<size_t>(record.hydrogenC()) + record.freeValC();
}

// The median keeps a few badly stretched bonds from setting the scale. Bonds of length 0 are left
// out, and without a usable bond the answer is kDisplayBond, so the result is above 0. With an
// even count it is the upper of the two middle lengths.
double MedianBond(const AtomFrame& frame) {
  std::vector<double> lengths;
  for (size_t a = 0; a < frame.atoms.size(); ++a) {
    for (const int b : frame.neighbours[a]) {
      // Each bond stands in the lists of both its atoms; this counts it once.
      if (static_cast<size_t>(b) <= a) continue;
      const PlanePoint p = frame.atoms[a];
      const PlanePoint q = frame.atoms[static_cast<size_t>(b)];
      const double d = std::hypot(p.x - q.x, p.y - q.y);
      if (d > 0.0) lengths.push_back(d);
    }
  }
  if (lengths.empty()) return kDisplayBond;
  const size_t mid = lengths.size() / 2;
  std::nth_element(lengths.begin(), lengths.begin() + static_cast<std::ptrdiff_t>(mid), lengths.end());
  return lengths[mid];
}

}  // namespace

int DisplayRecord(Molecule& record, bool& gave_up) {
  gave_up = false;
  const size_t n = record.atomC();
  if (n == 0) return 0;
  // Heavy atoms and the layout's attached points, in bond-length units.
  std::vector<PlanePoint> atoms;
  std::vector<PlanePoint> proposed;
  layout::LayoutPoints laid;
  if (LayoutRecord(record, laid)) {
    // The first n points are the heavy atoms; the rest keep their order, since PlaceAttachedPoints
    // matches proposals to attached points by position.
    for (size_t p = 0; p < laid.x.size(); ++p) (p < n ? atoms : proposed).push_back({laid.x[p], laid.y[p]});
  } else {
    gave_up = true;
    atoms = CirclePoints(static_cast<int>(n));
  }
  AtomFrame frame = Frame(record, atoms);
  // Once the atoms have moved, the layout's attached points no longer fit them, so they are
  // dropped and placed afresh around the new positions.
  if (EvenBonds(frame, atoms)) {
    proposed.clear();
    frame.atoms = atoms;
  }
  // A bound of 0 sets no limit here, because the scaling below fits the finished drawing into the
  // square.
  std::vector<PlanePoint> attached = PlaceAttachedPoints(frame, kAttachedRadius, kAttachedSpacing, 0.0, proposed);
  attached.resize(std::min(attached.size(), AttachedSlots(record)));

  double min_x = atoms[0].x;
  double max_x = min_x;
  double min_y = atoms[0].y;
  double max_y = min_y;
  for (const std::vector<PlanePoint>* group : {&atoms, &attached}) {
    for (const PlanePoint& p : *group) {
      min_x = std::min(min_x, p.x);
      max_x = std::max(max_x, p.x);
      min_y = std::min(min_y, p.y);
      max_y = std::max(max_y, p.y);
    }
  }
  // The larger side sets one scale for both axes: 20 bond lengths give 2 * 6000 / 20 = 600 units
  // per bond, while anything up to 12 keeps the full 1000.
  const double span = std::max(max_x - min_x, max_y - min_y);
  // One bond as kDisplayBond units, less when the drawing would not fit.
  const double scale = span > 0.0 ? std::min(kDisplayBond, 2.0 * kDisplayHalfSpan / span) : kDisplayBond;
  const double cx = (min_x + max_x) / 2;
  const double cy = (min_y + max_y) / 2;
  if (record.init2D() == 0) return 0;
  const auto fit = [&](double v, double centre) {
    // The scale already fits the drawing, so the clamp only catches floating-point excess at the
    // rim.
    return ToCoordinate(std::clamp((v - centre) * scale, -1.0 * kDisplayHalfSpan, 1.0 * kDisplayHalfSpan));
  };
  for (size_t i = 0; i < n; ++i) record.atom2D(static_cast<int>(i)).set(fit(atoms[i].x, cx), fit(atoms[i].y, cy));
  for (size_t k = 0; k < attached.size(); ++k) {
    record.HFV2D(static_cast<int>(k)).set(fit(attached[k].x, cx), fit(attached[k].y, cy));
  }
  return 1;
}

int AdjustRecord(Molecule& record, bool& gave_up) {
  if (!record.has2D()) return DisplayRecord(record, gave_up);
  gave_up = false;
  const int n = static_cast<int>(record.atomC());
  if (n == 0) return 0;
  std::vector<PlanePoint> atoms;
  for (int i = 0; i < n; ++i) atoms.push_back({1.0 * record.atom2D(i).x, 1.0 * record.atom2D(i).y});
  const AtomFrame frame = Frame(record, std::move(atoms));
  // Radius and spacing are given in bond lengths, so they are multiplied by the drawing's own
  // typical bond: at 800 units the radius is 800 and the spacing 360.
  const double bond = MedianBond(frame);
  const std::vector<PlanePoint> attached =
      PlaceAttachedPoints(frame, kAttachedRadius * bond, kAttachedSpacing * bond, kEditorHalfSpan);
  const size_t slots = std::min(attached.size(), AttachedSlots(record));
  for (size_t k = 0; k < slots; ++k) {
    record.HFV2D(static_cast<int>(k)).set(ToCoordinate(attached[k].x), ToCoordinate(attached[k].y));
  }
  return 1;
}

}  // namespace moldriver
