// Plane operations of the ring-system drawing. They keep the drawing's own
// approximations of pi (3.1415, 6.283 for 2 pi, 1.57075 for pi / 2), so that a
// drawing and its distances come out the same wherever they are computed.
#pragma once

namespace aromat_plane {

// Turns (x, y) by `degrees` counter-clockwise.
void Drehe(double& x, double& y, double degrees);
double Laenge(double x, double y);
// Exactly 0 for equal points.
double Distanz(double x1, double y1, double x2, double y2);
// Moves (x, y) by `length` along (dx, dy), turned first by `degrees` when not 0.
void Schritt(double& x, double& y, double dx, double dy, double length, double degrees);

}  // namespace aromat_plane
