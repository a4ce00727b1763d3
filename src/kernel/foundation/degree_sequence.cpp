#include "kernel/foundation/degree_sequence.h"

#include <algorithm>

#include "kernel/foundation/enumerator_support.h"

bool DEGREE_SEQUENCE::Init(int vertex_count, int simple_graph) {
  n = static_cast<int16_t>(std::max(vertex_count, 0));
  simple = static_cast<int16_t>(simple_graph);
  deg.ReAlloc(UPOS, n);
  if (!deg.ok) {
    ok = false;
    return false;
  }
  deg.Clear();
  deg.x1_used = n;
  return true;
}

bool DEGREE_SEQUENCE::IsGraphical() {
  if (n > 1) deg.QuickSort(1, n);
  int sum = 0;
  for (int i = 1; i <= n; ++i) {
    const int d = deg(UPOS, i);
    if (d < 0) return false;  // no vertex has a negative degree
    sum += d;
  }
  if (sum % 2 != 0) return false;
  const int e = sum / 2;
  edges = static_cast<int16_t>(e);
  // The largest degree needs as many other bond ends (no loops).
  if (n >= 1 && e < deg(UPOS, 1)) return false;
  if (e < n - 1) return false;  // too few edges to connect n vertices
  if (simple == 1 && n > 1) {
    int head = 0;  // sum of the k largest degrees
    for (int k = 1; k <= n - 1; ++k) {
      head += deg(UPOS, k);
      int tail = k * (k - 1);
      for (int j = k + 1; j <= n; ++j) tail += std::min<int>(k, deg(UPOS, j));
      if (head > tail) return false;
    }
  }
  return true;
}
