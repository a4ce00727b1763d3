// Integer drawing points of the layout tests: distances and angles.
#pragma once

#include <cmath>
#include <numbers>
#include <utility>

namespace plane_points {

using Point = std::pair<int, int>;

inline double Dist(Point a, Point b) { return std::hypot(a.first - b.first, a.second - b.second); }

// The angle at b between a and c, in degrees.
inline double AngleAt(Point a, Point b, Point c) {
  const double ux = a.first - b.first;
  const double uy = a.second - b.second;
  const double vx = c.first - b.first;
  const double vy = c.second - b.second;
  return std::acos((ux * vx + uy * vy) / (std::hypot(ux, uy) * std::hypot(vx, vy))) * 180.0 / std::numbers::pi;
}

}  // namespace plane_points
