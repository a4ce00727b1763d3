#include "kernel/molecule/connectivity.h"

bool CONNECT_TEST::Prepare(int n) {
  visited.ReAlloc(KPOS, n);
  if (!visited.ok) return ok = false;
  visited.Clear();
  stack.ReAlloc(KPOS, n);
  if (!stack.ok) return ok = false;
  stack.x1_used = 0;
  return true;
}

bool CONNECT_TEST::IsConnected(const VEK_2D<int16_t>& nb) {
  const int n = nb.X1Used();
  if (n < 1) return true;
  if (!Prepare(n)) return false;

  int height = 0;
  stack(KPOS, ++height) = 1;
  visited.Set(KPOS, 1);
  int marked = 1;
  while (height > 0) {
    const int x = stack(KPOS, height--);
    const int degree = nb.X2Used(KPOS, x);
    for (int k = 1; k <= degree; ++k) {
      const int y = nb(KPOS, x, k);
      if (visited(KPOS, y)) continue;
      visited.Set(KPOS, y);
      if (++marked >= n) return true;
      stack(KPOS, ++height) = static_cast<int16_t>(y);
    }
  }
  return marked >= n;
}

bool CONNECT_TEST::HasClosedComponent(const VEK_2D<int16_t>& nb, const BITVEK& open) {
  const int n = nb.X1Used();
  if (n <= 0) return false;
  if (!Prepare(n)) return false;

  int total = 0;
  int start = 1;
  while (total < n) {
    while (visited(KPOS, start)) ++start;  // the smallest atom not reached yet
    int height = 0;
    stack(KPOS, ++height) = static_cast<int16_t>(start);
    visited.Set(KPOS, start);
    ++total;
    int size = 1;
    bool is_open = open(KPOS, start);
    while (height > 0) {
      const int x = stack(KPOS, height--);
      const int degree = nb.X2Used(KPOS, x);
      for (int k = 1; k <= degree; ++k) {
        const int y = nb(KPOS, x, k);
        if (visited(KPOS, y)) continue;
        visited.Set(KPOS, y);
        ++total;
        ++size;
        if (open(KPOS, y)) is_open = true;
        stack(KPOS, ++height) = static_cast<int16_t>(y);
      }
    }
    if (size < n && !is_open) return true;
  }
  return false;
}
