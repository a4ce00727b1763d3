// Coordinates of the spectrum window's drawings: logical units, truncated toward zero as the window's
// integer positions are.
#pragma once

namespace app_units {

// Truncation toward zero, kept inside a range that no picture leaves (NaN goes to its lower end).
inline int Trunc(double v) {
  if (!(v > -1e7)) return -10000000;
  if (v > 1e7) return 10000000;
  return static_cast<int>(v);
}

}  // namespace app_units
