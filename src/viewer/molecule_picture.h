// The picture of a molecule scene in the 3D view: every point projected (parallel, or central with the
// nearer half larger), then the bond halves, hydrogens, balls and atom names drawn from the back to the
// front onto a canvas whose logical space is the view's (see ViewBox).
#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSize>

#include <vector>

#include "viewer/viewer_settings.h"

class Canvas;
class MoleculeScene;

struct PictureOptions {
  ViewerDisplayFlags display;
  // Bonds and balls in the atoms' colours; otherwise all in the scene's line colour.
  bool showColors = true;
  QColor background = Qt::black;
  // Logical units per pixel of the canvas: sets the pen widths and the size of the atom names.
  double unitsPerPixel = 10.0;
};

// The logical rectangle shown in a window of `pixels`: the shorter side spans -5000..5000, the longer one
// as much more as keeps the units square, so that the molecule keeps its proportions and stays centred.
QRectF ViewBox(QSize pixels);

// How much central projection enlarges what lies at depth z: 1 at the centre plane, more in front of it,
// less behind it.
double PerspectiveFactor(double z);
// The projected position of a display point.
QPointF ProjectPoint(double x, double y, double z, bool central);

// A colour that shows on the background: the colour itself, or, where it is too close to the background to
// be seen, a grey far from it.
QColor VisibleOn(const QColor& color, const QColor& background);

// Draws the scene; nothing for an empty scene. Returns the projected points in point order.
std::vector<QPointF> PaintMolecule(const MoleculeScene& scene, const PictureOptions& options, Canvas& canvas);
