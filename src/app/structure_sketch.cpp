// The sketch of a spectrum's known structure: its connection table stretched into a box 200 units wide
// and 100 high, with a label on every atom.
#include <QString>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "workbench/logical_units.h"
#include "app/transpec_win.h"
#include "spectra/program_tables.h"
#include "spectra/text_format.h"

namespace {

constexpr double kBoxWidth = 200.0;
constexpr double kBoxHeight = 100.0;
constexpr double kBoxLeft = 30.0;
constexpr double kDoubleOffset = 2.0;
constexpr double kTripleOffset = 5.0;
constexpr double kLabelRise = 10.0;

using app_units::Trunc;

// Where the sketch puts one coordinate: stretched over the box, or the middle of the box when every atom
// shares it.
double Place(double v, double low, double extent, double box, double origin) {
  // Written as a negated test so that a NaN extent also takes the middle. Otherwise v = 3 with low
  // 1, extent 4, box 200 and origin 30 gives 130.
  if (!(extent > 0.0)) return origin + box / 2;
  return (v - low) / extent * box + origin;
}

struct Point {
  int x, y;
};

void Segment(Canvas& c, double x1, double y1, double x2, double y2) {
  c.Line(QPointF(Trunc(x1), Trunc(y1)), QPointF(Trunc(x2), Trunc(y2)));
}

}  // namespace

// Needs drawHeight set by the caller: the result is the larger of drawHeight and the lowest
// label's top. Larger y values of the table lie lower in the box.
int TranSpecWin::DrawSketch(Canvas& canvas, const CanvasPen& pen, int top) {
  const ConTab& t = conTab;
  const int n = static_cast<int>(t.atomCount);
  float minX = 10000000.0f, maxX = -10000000.0f, minY = 10000000.0f, maxY = -10000000.0f;
  for (int a = 1; a <= n; ++a) {
    const float x = static_cast<float>(t.x(KPOS, a));
    const float y = static_cast<float>(t.y(KPOS, a));
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  const double wb = static_cast<double>(maxX) - minX;
  const double hb = static_cast<double>(maxY) - minY;
  // Kept as a fraction because atoms and labels use different origins and each is truncated on its
  // own.
  auto unrounded_y = [&](int a, double origin) {
    return Place(static_cast<double>(t.y(KPOS, a)), minY, hb, kBoxHeight, origin);
  };
  std::vector<Point> at(static_cast<std::size_t>(n) + 1);
  for (int a = 1; a <= n; ++a)
    at[static_cast<std::size_t>(a)] = {Trunc(Place(static_cast<double>(t.x(KPOS, a)), minX, wb, kBoxWidth, kBoxLeft)),
                                      Trunc(unrounded_y(a, top))};

  canvas.SetPen(pen);
  const int rows = std::min({n, t.neighbours.X1Used(), t.multiplicities.X1Used()});
  for (int a = 1; a <= rows; ++a) {
    const int k = std::min(t.neighbours.X2Used(KPOS, a), t.multiplicities.X2Used(KPOS, a));
    for (int j = 1; j <= k; ++j) {
      const uint32_t b = t.neighbours(KPOS, a, j);
      // Atom numbers run from 1 to n; one outside would read the unused slot 0 of `at` or past its
      // end.
      if (b < 1 || b > static_cast<uint32_t>(n)) continue;
      const uint32_t order = t.multiplicities(KPOS, a, j);
      const Point p = at[static_cast<std::size_t>(a)];
      const Point q = at[b];
      const double dx = q.x - p.x;
      const double dy = q.y - p.y;
      const double len = std::sqrt(dx * dx + dy * dy);
      if (order == 2 || order == 3) {
        if (order == 3) Segment(canvas, p.x, p.y, q.x, q.y);
        // Both ends on one point: no direction for the offset lines.
        if (len == 0.0) continue;
        const double s = order == 2 ? kDoubleOffset : kTripleOffset;
        // The offsets run along the normal of the bond. Order 2 from (30, 100) to (130, 100) gives
        // lines at y = 98 and 102; order 3 has its outer lines at 95 and 105. A bond listed at
        // both atoms gives the same lines again, with the two sides swapped.
        const double ox = s * dy / len;
        const double oy = -s * dx / len;
        Segment(canvas, p.x + ox, p.y + oy, q.x + ox, q.y + oy);
        Segment(canvas, p.x - ox, p.y - oy, q.x - ox, q.y - oy);
      } else if (order == 4) {
        canvas.SetPen(CanvasPen{Qt::black, 4.0, Qt::SolidLine});
        Segment(canvas, p.x, p.y, q.x, q.y);
        canvas.SetPen(pen);
      } else {
        Segment(canvas, p.x, p.y, q.x, q.y);
      }
    }
  }

  // Labels stand on an opaque background, which hides the ends of the bonds beneath them.
  int height = drawHeight;
  bool unknown = false;
  for (int a = 1; a <= n; ++a) {
    const unsigned mass = t.atomMass(KPOS, a);
    unsigned e = 0;
    // The first element with this nominal mass wins; e stays 0 when none matches, as entries count
    // from 1.
    for (unsigned i = 1; i <= program_atoms.count && i < program_atoms.nominalMass.size(); ++i) {
      if (program_atoms.nominalMass[i] == mass) {
        e = i;
        break;
      }
    }
    if (e == 0) unknown = true;
    const std::string label = e != 0 && e < program_atoms.symbol.size() ? program_atoms.symbol[e] : "?";
    // The label's top lies 10 units above the atom, so its background covers the atom's point: for
    // an atom at y = 200 the text starts at 190 and the white box runs from 192 to 205.
    const double ly = unrounded_y(a, top - kLabelRise);
    const int x = at[static_cast<std::size_t>(a)].x;
    // The width is estimated at 7 units a character plus 1 on each side: two letters give 8 to
    // either side.
    const double half = 3.5 * static_cast<double>(label.size()) + 1.0;
    canvas.SetPen(CanvasPen{Qt::white, 0.0, Qt::SolidLine});
    canvas.SetBrush(CanvasBrush{Qt::white, true});
    canvas.Rectangle(QPointF(x - half, Trunc(ly) + 2), QPointF(x + half, Trunc(ly) + 15));
    canvas.SetBrush(CanvasBrush{});
    canvas.SetPen(pen);
    canvas.Text(QPointF(x, Trunc(ly)), QString::fromStdString(label), Qt::AlignHCenter | Qt::AlignTop);
    // With top = 500 and atoms at different heights the lowest label starts at 590, to which Draw
    // adds 20.
    if (height < ly) height = Trunc(ly);
  }
  // Draw runs again for each repaint, so the flag keeps the message from being repeated.
  if (unknown && !unknownMassLogged_) {
    spectra_text::ErrorLine("unknown atommass (get_nu_by_mass)");
    unknownMassLogged_ = true;
  }
  return height;
}
