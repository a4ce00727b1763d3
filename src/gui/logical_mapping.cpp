/*
 * Converts points between logical units and device pixels with one scale per axis; the two
 * conversions are inverses.
 */
#include "gui/logical_mapping.h"

#include <algorithm>
#include <cmath>

LogicalMapping::LogicalMapping(double left, double bottom, double right, double top, QSize pixels)
    : left_(left), top_(top), y_up_(top > bottom) {
  // One less than the pixel count, as corners map to pixel centres: 101 pixels over 0 to 10 give
  // scale 10, so 10 lands on 100.5.
  const double w = std::max(1, pixels.width() - 1);
  const double h = std::max(1, pixels.height() - 1);
  const double dx = right - left;
  const double dy = std::fabs(top - bottom);
  sx_ = dx != 0.0 ? w / dx : 1.0;
  sy_ = dy != 0.0 ? h / dy : 1.0;
}

QPointF LogicalMapping::ToDevice(QPointF p) const {
  const double y = y_up_ ? (top_ - p.y()) : (p.y() - top_);
  return {0.5 + (p.x() - left_) * sx_, 0.5 + y * sy_};
}

QPointF LogicalMapping::ToLogical(QPointF d) const {
  const double y = (d.y() - 0.5) / sy_;
  return {left_ + (d.x() - 0.5) / sx_, y_up_ ? top_ - y : top_ + y};
}
