/*
 * Turns the display points of a scene into drawing calls on a canvas. PaintMolecule returns early
 * for an empty scene and hands any other to a Painter made for that one picture. Paint projects
 * every point once into a vector indexed by point; bonds, balls, labels and pick marks all take
 * their places from it, and the caller receives it at the end. What is drawn later covers what was
 * drawn earlier, so the order of the steps in Paint decides what stays visible.
 */
#include "viewer/molecule_picture.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gui/canvas.h"
#include "moldriver/stereoclass.h"
#include "viewer/molecule_scene.h"

namespace {

constexpr double kSqrt2 = 1.4142135623730951;
const QColor kGrey(128, 128, 128);
const QColor kLightRed(255, 0, 0);

// Colour differences are judged by the weighted distance of the components (0..~765).
double Distance(const QColor& a, const QColor& b) {
  // The weights add up to 9, so black against white gives 255 * 3 = 765, and two greys differ by
  // three times their step: 40 levels apart is 120.
  const double dr = a.redF() - b.redF(), dg = a.greenF() - b.greenF(), db = a.blueF() - b.blueF();
  return 255.0 * std::sqrt(2 * dr * dr + 4 * dg * dg + 3 * db * db);
}

// Drawing positions are whole logical units, truncated toward zero.
QPointF Whole(QPointF p) { return {std::trunc(p.x()), std::trunc(p.y())}; }

void FilledEllipse(Canvas& canvas, QPointF c, double hx, double hy, const QColor& color) {
  canvas.SetPen({color, 1.0});
  canvas.SetBrush({color, true});
  canvas.Ellipse(Whole(c - QPointF(hx, hy)), Whole(c + QPointF(hx, hy)));
}

// Where a label of a point stands: right of and above a point right of and above the centre, else left of
// and below it, so that labels lean away from the middle of the molecule.
QPointF LabelAnchor(QPointF p) { return p + QPointF(p.x() > 0 ? 150 : -300, p.y() > 0 ? 150 : -300); }

// Keeps references to the scene, the options and the canvas, and flags_ refers into the options,
// so all three must outlive it.
class Painter {
 public:
  Painter(const MoleculeScene& scene, const PictureOptions& options, Canvas& canvas)
      : scene_(scene), options_(options), canvas_(canvas), flags_(options.display) {}

  std::vector<QPointF> Paint() {
    const int n = scene_.pointCount(), atoms = scene_.heavyAtomCount();
    at_.resize(static_cast<size_t>(n));
    // Hidden hydrogens are projected too, because the result has one entry per point and a pick
    // mark may need theirs.
    for (int i = n - 1; i >= 0; --i) {
      const ScenePoint& p = scene_.point(i);
      at_[static_cast<size_t>(i)] = ProjectPoint(p.x, p.y, p.z, flags_.centralProjection);
    }
    const bool isomer = scene_.IsomerGeometryInUse();
    // Sticks of about 3 pixels; thicker where they have to be seen between balls.
    stick_ = flags_.showBalls ? 4.0 : 3.0;
    if (options_.scanAllPairs) {
      const Molecule& molecule = scene_.molecule();
      for (int i = 0; i < atoms; ++i) {
        for (int j = i + 1; j < atoms; ++j) {
          if (molecule.Ctab(i, j).order != 0) Bond(i, j);
        }
      }
    } else {
      for (auto [i, j] : scene_.bonds()) Bond(i, j);
    }
    if (!flags_.hideHydrogens) {
      for (int k = atoms; k < n; ++k) Bond(scene_.OwnerOf(k), k);
    }
    const bool centers = isomer && options_.showCenters && scene_.stereo() != nullptr;
    if (flags_.showBalls || centers) Balls(centers);
    const QColor text = VisibleOn(Qt::white, options_.background);
    // The text size is 300 logical units turned into pixels and held to 11..22: 20 units per pixel
    // gives 15, while 10 gives 30 and is cut to 22.
    canvas_.SetFont("Helvetica", std::clamp(300.0 / options_.unitsPerPixel, 11.0, 22.0));
    if (flags_.showAtomNames) {
      for (int i = 0; i < n; ++i) {
        if (!Shown(i)) continue;
        const std::string name = scene_.PointName(i);
        if (!name.empty()) Label(i, QString::fromStdString(name), text);
      }
    } else if (isomer && options_.showDescriptors && scene_.stereo() != nullptr &&
               scene_.stereo()->descriptors != nullptr) {
      STEREOCLASS& stereo = *scene_.stereo();
      const int centres = stereo.no_of_centers();
      for (int k = 0; k < centres; ++k) {
        const StereoDescriptor& d = stereo.descriptors[k];
        if (d.point < 0 || d.point >= n) continue;
        Label(d.point, QString::fromLatin1(d.text, static_cast<int>(strnlen(d.text, sizeof d.text))), text);
      }
    }
    canvas_.SetPen({VisibleOn(Qt::white, options_.background), 1.5});
    canvas_.SetBrush({Qt::white, false});
    for (int p : options_.picked) {
      if (p < 0 || p >= n) continue;
      const QPointF c = at_[static_cast<size_t>(p)];
      const QPointF half(kPickMarkRadius * kProjectionWidth, kPickMarkRadius);
      canvas_.Ellipse(Whole(c - half), Whole(c + half));
    }
    // A plain return would copy the member; the explicit move hands its storage to the caller.
    return std::move(at_);
  }

 private:
  bool Shown(int i) const { return i < scene_.heavyAtomCount() || !flags_.hideHydrogens; }

  QColor ColourOf(int i) const {
    return VisibleOn(options_.showColors ? scene_.PointColor(i) : scene_.LineColor(), options_.background);
  }

  // A bond as two halves that meet at its middle, each in the colour of its atom.
  void Bond(int i, int j) {
    const QPointF p = at_[static_cast<size_t>(i)], q = at_[static_cast<size_t>(j)];
    // The middle is halved before truncation and truncated alike for both lines, so the halves
    // share an end: between 10 and 25 it is 17.5, drawn at 17.
    const QPointF middle((p.x() + q.x()) / 2, (p.y() + q.y()) / 2);
    canvas_.SetPen({ColourOf(i), stick_});
    canvas_.Line(Whole(p), Whole(middle));
    canvas_.SetPen({ColourOf(j), stick_});
    canvas_.Line(Whole(middle), Whole(q));
  }

  // From the farthest to the nearest, so that a far ball never covers a near one.
  void Balls(bool centers) {
    std::vector<int> order;
    for (int i = 0; i < scene_.pointCount(); ++i) {
      const bool centre = centers && i < scene_.heavyAtomCount() && scene_.stereo()->is_center(i) > 0;
      if (flags_.showBalls ? Shown(i) : centre) order.push_back(i);
    }
    // Larger z is nearer the viewer, so ascending z paints back to front; points of equal depth
    // keep their index order.
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return scene_.point(a).z < scene_.point(b).z; });
    for (int i : order) {
      const bool centre = centers && i < scene_.heavyAtomCount() && scene_.stereo()->is_center(i) > 0;
      DrawBall(canvas_, at_[static_cast<size_t>(i)], static_cast<int>(scene_.PointRadius(i)),
               centre ? kLightRed : ColourOf(i));
    }
  }

  // A text beside a point, with a rim in the background colour that keeps it legible over balls and bonds.
  void Label(int i, const QString& text, const QColor& colour) {
    const QPointF anchor = Whole(LabelAnchor(at_[static_cast<size_t>(i)]));
    const double px = options_.unitsPerPixel;
    const Qt::Alignment align = Qt::AlignLeft | Qt::AlignBottom;
    canvas_.SetPen({options_.background, 1.0});
    // Four copies, each shifted by one pixel, form the rim; they must come before the text, or
    // they would cover it.
    for (QPointF rim : {QPointF(px, 0), QPointF(-px, 0), QPointF(0, px), QPointF(0, -px)}) {
      canvas_.Text(anchor + rim, text, align);
    }
    canvas_.SetPen({colour, 1.0});
    canvas_.Text(anchor, text, align);
  }

  const MoleculeScene& scene_;
  const PictureOptions& options_;
  Canvas& canvas_;
  const ViewerDisplayFlags& flags_;
  std::vector<QPointF> at_;
  double stick_ = 3.0;
};

}  // namespace

QRectF ViewBox(QSize pixels) {
  // Counting at least one pixel keeps the divisions below from meeting a zero. 800 x 400 gives hx
  // = 5000 * 800 / 400 = 10000 and hy = 5000.
  const double w = std::max(1, pixels.width()), h = std::max(1, pixels.height());
  const double half = MoleculeScene::kViewHalfSpan;
  const double hx = w >= h ? half * w / h : half, hy = w >= h ? half : half * h / w;
  return QRectF(QPointF(-hx, -hy), QPointF(hx, hy));
}

double PerspectiveFactor(double z) {
  const double half = MoleculeScene::kViewHalfSpan;
  return 1.0 - (half - z) * 0.35 / half;
}

QPointF ProjectPoint(double x, double y, double z, bool central) {
  const double f = central ? PerspectiveFactor(z) : 1.0;
  // The shift comes after the perspective and is the same at every depth. With central projection
  // (1000, 1000, 0) lands at x = 1000 * 0.65 * 1.18 - 5 = 762 and y = 650 - 20 = 630.
  return {x * f * kProjectionWidth + kProjectionShiftX, y * f + kProjectionShiftY};
}

QColor VisibleOn(const QColor& color, const QColor& background) {
  if (Distance(color, background) >= 120.0) return color;
  return background.lightnessF() > 0.5 ? QColor(70, 70, 70) : QColor(190, 190, 190);
}

void DrawBall(Canvas& canvas, QPointF c, int radius, const QColor& color) {
  const double r = radius, w = kProjectionWidth;
  // Each ellipse covers part of the one before, so the order matters. For r = 100 the rim has
  // half-axes of about 167 and 141; the coloured disc, about 125 by 106 and moved by 20 both ways,
  // still lies inside it.
  FilledEllipse(canvas, c, kSqrt2 * r * w, kSqrt2 * r, kGrey);
  FilledEllipse(canvas, c + QPointF(0.2 * r, 0.2 * r), 0.75 * kSqrt2 * r * w, 0.75 * kSqrt2 * r, color);
  FilledEllipse(canvas, c + QPointF(0.5 * r, 0.5 * r), 0.2 * kSqrt2 * r * w, 0.2 * kSqrt2 * r, Qt::white);
}

std::vector<QPointF> PaintMolecule(const MoleculeScene& scene, const PictureOptions& options, Canvas& canvas) {
  if (scene.IsEmpty()) return {};
  return Painter(scene, options, canvas).Paint();
}
