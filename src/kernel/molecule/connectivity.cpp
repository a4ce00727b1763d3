/*
 * Answers reachability questions about a graph with one iterative depth-first search. The public
 * calls take n from the used row count, settle the empty graph at once, let Prepare size and clear
 * the work vectors, and then run LabelFrom from one or more start atoms. The visited marks last
 * for the whole call, so a later start collects only atoms that no earlier one reached.
 */
#include "kernel/molecule/connectivity.h"

bool CONNECT_TEST::Prepare(int n) {
  visited.ReAlloc(KPOS, n);
  if (!visited.ok) return ok = false;
  visited.Clear();
  stack.ReAlloc(KPOS, n);
  if (!stack.ok) return ok = false;
  stack.x1_used = 0;
  component.ReAlloc(KPOS, n);
  if (!component.ok) return ok = false;
  component.x1_used = n;
  return true;
}

int CONNECT_TEST::LabelFrom(const VEK_2D<int16_t>& nb, int start, int label, const BITVEK* open, bool& has_open) {
  int height = 0;
  stack(KPOS, ++height) = static_cast<int16_t>(start);
  visited.Set(KPOS, start);
  component(KPOS, start) = static_cast<int16_t>(label);
  int size = 1;
  has_open = open != nullptr && (*open)(KPOS, start);
  while (height > 0) {
    const int x = stack(KPOS, height--);
    const int degree = nb.X2Used(KPOS, x);
    for (int k = 1; k <= degree; ++k) {
      const int y = nb(KPOS, x, k);
      if (visited(KPOS, y)) continue;
      // Marked when pushed, not when popped, so an atom enters the stack at most once and n
      // entries are enough.
      visited.Set(KPOS, y);
      component(KPOS, y) = static_cast<int16_t>(label);
      ++size;
      if (open != nullptr && (*open)(KPOS, y)) has_open = true;
      stack(KPOS, ++height) = static_cast<int16_t>(y);
    }
  }
  return size;
}

int CONNECT_TEST::LabelComponents(const VEK_2D<int16_t>& nb) {
  const int n = nb.X1Used();
  if (n < 1) return 0;
  if (!Prepare(n)) return -1;
  int count = 0;
  bool has_open = false;
  for (int start = 1; start <= n; ++start)
    if (!visited(KPOS, start)) LabelFrom(nb, start, ++count, nullptr, has_open);
  return count;
}

bool CONNECT_TEST::IsConnected(const VEK_2D<int16_t>& nb) {
  const int n = nb.X1Used();
  if (n < 1) return true;
  if (!Prepare(n)) return false;
  bool has_open = false;
  return LabelFrom(nb, 1, 1, nullptr, has_open) >= n;
}

bool CONNECT_TEST::HasClosedComponent(const VEK_2D<int16_t>& nb, const BITVEK& open) {
  const int n = nb.X1Used();
  if (n <= 0) return false;
  if (!Prepare(n)) return false;
  // Component by component, so that the first closed one ends the search.
  int total = 0;
  int start = 1;
  int label = 0;
  // While total < n some atom is still unvisited, so the scan for start ends within 1..n.
  while (total < n) {
    while (visited(KPOS, start)) ++start;  // the smallest atom not reached yet
    bool has_open = false;
    const int size = LabelFrom(nb, start, ++label, &open, has_open);
    total += size;
    // With n = 5, an open component {1,2,4} and a closed {3,5}, the second pass starts at 3, gets
    // size 2 and returns true.
    if (size < n && !has_open) return true;
  }
  return false;
}
