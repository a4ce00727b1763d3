// Whole-degree trigonometry through one sine table, and the plane geometry the
// placers share. The frame is mathematical: x right, y up, angles
// counter-clockwise.
#pragma once

#include <cstdint>

namespace layout {

class LayoutArena;

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kThreeHalfPi = 4.71238898038469;
// Below this, a coordinate difference is no difference.
constexpr double kCoincide = 0.0001;

// 91 sines of 0..90 degrees from the pool; 1, or 0 when the pool is exhausted.
int layout_make_sin_table(const double** table, LayoutArena& arena, int pool);
// angle in 0..360.
double layout_sin_deg(uint32_t angle, const double* table);
double layout_cos_deg(uint32_t angle, const double* table);

struct Vec2 {
  double x = 0.0;
  double y = 0.0;
};
inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(Vec2 a, double s) { return {a.x * s, a.y * s}; }
inline Vec2 operator/(Vec2 a, double s) { return {a.x / s, a.y / s}; }

double Length(Vec2 v);
Vec2 RotCcw(Vec2 v, uint32_t angle, const double* table);
Vec2 RotCw(Vec2 v, uint32_t angle, const double* table);
// v over its length; v itself when the length is exactly 0.
Vec2 Unit(Vec2 v);
bool Coincide(Vec2 a, Vec2 b);
// Radians in [0, 2 pi), with the axes taken for anything within kCoincide.
double DirectionAngle(Vec2 v);

}  // namespace layout
