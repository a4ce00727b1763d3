// The grid in which the display coordinates arrange k items (components, or
// single atoms inside their shared cell): as square as possible, filled row
// by row.
#pragma once

namespace display_grid {

// The smallest c with c * c >= k; 1 for k below 2.
inline int Columns(int k) {
  int c = 1;
  while (c * c < k) ++c;
  return c;
}

// k divided by Columns(k), rounded up; 1 for k below 2.
inline int Rows(int k) {
  if (k < 2) return 1;
  const int c = Columns(k);
  return (k + c - 1) / c;
}

}  // namespace display_grid
