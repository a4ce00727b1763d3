// The picture of a molecule scene in the 3D view: every point projected (parallel, or central with what lies
// in front larger), then drawn in this order onto a canvas whose logical space is the view's (see ViewBox):
// the bonds between heavy atoms, the bonds of the hydrogens, the balls from the farthest to the nearest, the
// atom names, the stereo descriptors and the marks of the atoms picked for a measure.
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
  // Stereocentres as light-red balls and the R/S and cis/trans descriptors, while the scene's isomer
  // geometry is in use.
  bool showCenters = false;
  bool showDescriptors = false;
  QColor background = Qt::black;
  // Logical units per pixel of the canvas: sets the pen widths and the size of the atom names.
  double unitsPerPixel = 10.0;
  // Points of the scene marked as picked for a measure.
  std::vector<int> picked;
  // Finds the bonds by looking at every pair of heavy atoms instead of taking the scene's bond list (the
  // same picture, slower; for checking the list).
  bool scanAllPairs = false;
};

// Logical units of the view's space: x, projected, is widened by this factor.
inline constexpr double kProjectionWidth = 1.18;
// The projection's offset of the picture from the centre of the space.
inline constexpr double kProjectionShiftX = -5.0;
inline constexpr double kProjectionShiftY = -20.0;
// Half-axes of a pick mark (x is widened by kProjectionWidth).
inline constexpr double kPickMarkRadius = 140.0 * 1.4142135623730951;

// The logical rectangle shown in a window of `pixels`: the shorter side spans -5000..5000, the longer one
// as much more as keeps the units square, so that the molecule keeps its proportions and stays centred.
QRectF ViewBox(QSize pixels);

// How much central projection keeps of what lies at depth z: 1 at the front of the space (z = 5000), 0.65 at
// its centre plane, 0.3 at its back.
double PerspectiveFactor(double z);
// The projected position of a display point.
QPointF ProjectPoint(double x, double y, double z, bool central);

// A colour that shows on the background: the colour itself, or, where it is too close to the background to
// be seen, a grey far from it.
QColor VisibleOn(const QColor& color, const QColor& background);

// A shaded ball of radius r: a grey rim, the ball's colour and a white highlight to the upper right.
void DrawBall(Canvas& canvas, QPointF centre, int radius, const QColor& color);

// Draws the scene; nothing for an empty scene. Returns the projected points in point order.
std::vector<QPointF> PaintMolecule(const MoleculeScene& scene, const PictureOptions& options, Canvas& canvas);
