// The mapping of a window's logical area onto its pixels.
//
// The logical rectangle [left, right] x [bottom, top] fills the device: its corners fall in the middle of
// the corner pixels, so (right, top) lies in the top-right pixel. With y up, logical y grows towards the top
// of the window.
#pragma once

#include <QPointF>
#include <QSize>

#include <cmath>

class LogicalMapping {
 public:
  LogicalMapping(double left, double bottom, double right, double top, QSize pixels);

  QPointF ToDevice(QPointF logical) const;
  QPointF ToLogical(QPointF device) const;
  // Logical units per pixel along x and y (positive).
  double UnitsPerPixelX() const { return 1.0 / std::fabs(sx_); }
  double UnitsPerPixelY() const { return 1.0 / std::fabs(sy_); }

 private:
  double left_, top_;
  double sx_, sy_;  // pixels per logical unit
  bool y_up_;
};
