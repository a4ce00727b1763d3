#include "viewer/molecule_picture.h"

#include <algorithm>
#include <cmath>

#include "gui/canvas.h"
#include "viewer/molecule_scene.h"

namespace {

// What is drawn, one item at the depth of its middle.
struct Item {
  enum Kind { kHalfBond, kBall, kName } kind;
  double depth;
  int from;  // point
  int to;    // other end of a bond half (its midpoint is the end drawn)
};

// Colour differences are judged by the weighted distance of the components (0..~765).
double Distance(const QColor& a, const QColor& b) {
  const double dr = a.redF() - b.redF(), dg = a.greenF() - b.greenF(), db = a.blueF() - b.blueF();
  return 255.0 * std::sqrt(2 * dr * dr + 4 * dg * dg + 3 * db * db);
}

void DrawBall(Canvas& canvas, QPointF c, double r, const QColor& color, const QColor& background) {
  // A darker rim, the ball, and a highlight towards the upper right.
  const QColor rim = VisibleOn(color.darker(220), background);
  const double outer = r;
  canvas.SetPen({rim, 1.0});
  canvas.SetBrush({rim, true});
  canvas.Ellipse(c - QPointF(outer, outer), c + QPointF(outer, outer));
  const double body = 0.8 * outer;
  const QPointF bc = c + QPointF(0.12 * r, 0.12 * r);
  canvas.SetPen({color, 1.0});
  canvas.SetBrush({color, true});
  canvas.Ellipse(bc - QPointF(body, body), bc + QPointF(body, body));
  const double shine = 0.22 * outer;
  const QPointF sc = c + QPointF(0.5 * r, 0.5 * r);
  const QColor white = color.lighter(170);
  canvas.SetPen({white, 1.0});
  canvas.SetBrush({white, true});
  canvas.Ellipse(sc - QPointF(shine, shine), sc + QPointF(shine, shine));
}

// Balls of a fifth of the atom radius: small enough to show the bonds between them.
double BallRadius(const MoleculeScene& scene, int i, bool central) {
  double r = scene.PointRadius(i) / MoleculeScene::kRadiusScale * scene.scale() * 0.2;
  if (central) r *= PerspectiveFactor(scene.point(i).z);
  return r;
}

}  // namespace

QRectF ViewBox(QSize pixels) {
  const double w = std::max(1, pixels.width()), h = std::max(1, pixels.height());
  const double half = MoleculeScene::kViewHalfSpan;
  const double hx = w >= h ? half * w / h : half, hy = w >= h ? half : half * h / w;
  return QRectF(QPointF(-hx, -hy), QPointF(hx, hy));
}

double PerspectiveFactor(double z) {
  // The eye sits in front of the view: from the front of the view space (z = 5000) to its back
  // (z = -5000) sizes shrink from 1 to 0.3; the whole is enlarged so that the plane through the centre
  // keeps the size it has in parallel projection.
  const double half = MoleculeScene::kViewHalfSpan;
  return (1.0 - (half - z) * 0.35 / half) / 0.65;
}

QPointF ProjectPoint(double x, double y, double z, bool central) {
  if (!central) return {x, y};
  const double f = PerspectiveFactor(z);
  return {x * f, y * f};
}

QColor VisibleOn(const QColor& color, const QColor& background) {
  if (Distance(color, background) >= 120.0) return color;
  return background.lightnessF() > 0.5 ? QColor(70, 70, 70) : QColor(190, 190, 190);
}

std::vector<QPointF> PaintMolecule(const MoleculeScene& scene, const PictureOptions& options, Canvas& canvas) {
  std::vector<QPointF> at;
  if (scene.IsEmpty()) return at;
  const ViewerDisplayFlags& flags = options.display;
  const int n = scene.pointCount(), atoms = scene.heavyAtomCount();
  at.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const ScenePoint& p = scene.point(i);
    at.push_back(ProjectPoint(p.x, p.y, p.z, flags.centralProjection));
  }
  auto colour_of = [&](int i) {
    return VisibleOn(options.showColors ? scene.PointColor(i) : scene.LineColor(), options.background);
  };
  auto shown = [&](int i) { return i < atoms || !flags.hideHydrogens; };

  std::vector<Item> items;
  const Molecule& molecule = scene.molecule();
  for (int i = 0; i < atoms; ++i) {
    for (int j = i + 1; j < atoms; ++j) {
      if (molecule.Ctab(i, j).order == 0) continue;
      const double mid = (scene.point(i).z + scene.point(j).z) / 2;
      items.push_back({Item::kHalfBond, (scene.point(i).z + mid) / 2, i, j});
      items.push_back({Item::kHalfBond, (scene.point(j).z + mid) / 2, j, i});
    }
  }
  for (int k = atoms; k < n; ++k) {
    if (!shown(k)) continue;
    const int owner = scene.OwnerOf(k);
    const double mid = (scene.point(owner).z + scene.point(k).z) / 2;
    items.push_back({Item::kHalfBond, (scene.point(owner).z + mid) / 2, owner, k});
    items.push_back({Item::kHalfBond, (scene.point(k).z + mid) / 2, k, owner});
  }
  for (int i = 0; i < n; ++i) {
    if (!shown(i)) continue;
    if (flags.showBalls) items.push_back({Item::kBall, scene.point(i).z, i, i});
  }
  // The names come last, over every ball.
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.depth < b.depth; });

  const double px = options.unitsPerPixel;
  // Sticks of about 3 pixels; thicker where they have to be seen between balls.
  const double stick = flags.showBalls ? 4.0 : 3.0;
  const double name_pixels = std::clamp(300.0 / px, 11.0, 22.0);
  const QColor name_colour = VisibleOn(Qt::white, options.background);
  canvas.SetFont("Helvetica", name_pixels);
  for (int i = 0; flags.showAtomNames && i < n; ++i) {
    if (shown(i) && !scene.PointName(i).empty()) items.push_back({Item::kName, 0, i, i});
  }
  for (const Item& item : items) {
    const QPointF p = at[static_cast<size_t>(item.from)];
    switch (item.kind) {
      case Item::kHalfBond: {
        const QPointF q = at[static_cast<size_t>(item.to)];
        canvas.SetPen({colour_of(item.from), stick});
        canvas.Line(p, (p + q) / 2);
        break;
      }
      case Item::kBall:
        DrawBall(canvas, p, BallRadius(scene, item.from, flags.centralProjection), colour_of(item.from),
                 options.background);
        break;
      case Item::kName: {
        // Beside the atom and its ball, away from the centre of the picture, so that the name covers no
        // bond to the middle of the molecule; a rim in the background colour keeps it legible over
        // whatever lies behind it.
        const double gap = 150 + (flags.showBalls ? 0.7 * BallRadius(scene, item.from, flags.centralProjection) : 0);
        const QPointF anchor = p + QPointF(p.x() > 0 ? gap : -gap, p.y() > 0 ? gap : -gap);
        const Qt::Alignment align = (p.x() > 0 ? Qt::AlignLeft : Qt::AlignRight) |
                                    (p.y() > 0 ? Qt::AlignBottom : Qt::AlignTop);
        const QString name = QString::fromStdString(scene.PointName(item.from));
        canvas.SetPen({options.background, 1.0});
        for (QPointF rim : {QPointF(px, 0), QPointF(-px, 0), QPointF(0, px), QPointF(0, -px)}) {
          canvas.Text(anchor + rim, name, align);
        }
        canvas.SetPen({name_colour, 1.0});
        canvas.Text(anchor, name, align);
        break;
      }
    }
  }
  return at;
}
