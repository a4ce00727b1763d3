/*
 * Turns whole-degree angles into sines and cosines through a 91-entry table and does small vector
 * geometry. layout_make_sin_table must have succeeded before a function that takes a table is
 * called; the two rotations fetch a cosine and a sine from it and combine them. The remaining
 * functions need no table.
 */
#include "layout/trig.h"

#include <cmath>

#include "layout/arena.h"

namespace layout {

int layout_make_sin_table(const double** table, LayoutArena& arena, int pool) {
  auto* t = static_cast<double*>(arena.arena_alloc(pool, 91 * sizeof(double)));
  // On failure *table keeps its old value, so the caller has to test the result.
  if (t == nullptr) return 0;
  for (int i = 0; i <= 90; ++i) t[i] = std::sin(i * 0.017453292519943295);
  *table = t;
  return 1;
}

// Folds the angle into 0..90 by symmetry: 210 gives -table[30], which is -0.5. Above 360 the
// unsigned 360 - angle would wrap and index outside the table.
double layout_sin_deg(uint32_t angle, const double* table) {
  if (angle <= 90) return table[angle];
  if (angle <= 180) return table[180 - angle];
  if (angle <= 270) return -table[angle - 180];
  return -table[360 - angle];
}

double layout_cos_deg(uint32_t angle, const double* table) {
  if (angle <= 90) return table[90 - angle];
  if (angle <= 180) return -table[angle - 90];
  if (angle <= 270) return -table[270 - angle];
  return table[angle - 270];
}

double Length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

Vec2 RotCcw(Vec2 v, uint32_t angle, const double* table) {
  const double c = layout_cos_deg(angle, table);
  const double s = layout_sin_deg(angle, table);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

Vec2 RotCw(Vec2 v, uint32_t angle, const double* table) {
  const double c = layout_cos_deg(angle, table);
  const double s = layout_sin_deg(angle, table);
  return {v.x * c + v.y * s, v.y * c - v.x * s};
}

Vec2 Unit(Vec2 v) {
  const double len = Length(v);
  return len == 0.0 ? v : v / len;
}

bool Coincide(Vec2 a, Vec2 b) { return std::fabs(a.x - b.x) < kCoincide && std::fabs(a.y - b.y) < kCoincide; }

double DirectionAngle(Vec2 v) {
  const bool has_x = std::fabs(v.x) >= kCoincide;
  const bool has_y = std::fabs(v.y) >= kCoincide;
  if (has_x && has_y) {
    // The acute angle comes from the absolute ratio and the signs pick the quadrant: (-1, 1) gives
    // pi/4, then pi - pi/4.
    const double t = std::atan(std::fabs(v.y / v.x));
    if (v.x > 0) return v.y >= 0 ? t : kTwoPi - t;
    return v.y >= 0 ? kPi - t : kPi + t;
  }
  if (has_x) return v.x >= 0 ? 0.0 : kPi;
  // A vector with both parts below kCoincide also ends here, so the zero vector gives kHalfPi.
  return v.y >= 0 ? kHalfPi : kThreeHalfPi;
}

}  // namespace layout
