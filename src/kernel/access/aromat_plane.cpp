/*
 * Rotates, measures and moves points of the plane, working in place on the coordinates the caller
 * passes by reference.
 */
#include "kernel/access/aromat_plane.h"

#include <cmath>

namespace aromat_plane {

void Drehe(double& x, double& y, double degrees) {
  const double a = degrees * (1.0 / 360.0) * 6.283;
  // The shifted cosine and sine serve as sin(a) and cos(a); both results need the old x and y,
  // hence the temporaries.
  const double nx = std::cos(a) * x - std::cos(1.57075 - a) * y;
  const double ny = std::sin(a + 1.57075) * y + std::sin(a) * x;
  x = nx;
  y = ny;
}

double Laenge(double x, double y) { return std::sqrt(x * x + y * y); }

double Distanz(double x1, double y1, double x2, double y2) { return Laenge(x1 - x2, y1 - y2); }

void Schritt(double& x, double& y, double dx, double dy, double length, double degrees) {
  if (degrees != 0.0) Drehe(dx, dy, degrees);
  // (dx, dy) must not be the zero vector, because its length is the divisor.
  const double l = Laenge(dx, dy);
  x += dx / l * length;
  y += dy / l * length;
}

}  // namespace aromat_plane
