// DEGREE_SEQUENCE: whether the valences of a formula can form a connected
// molecule, as a multigraph without loops or as a simple graph.
//
// The test is the classical criteria: an even degree sum, the largest degree
// at most the sum of all others, at least n - 1 edges, and for simple graphs
// the Erdos-Gallai inequalities. Zero degrees are accepted as they come (the
// formula code relies on it), so a sequence with an isolated vertex can pass.
#pragma once

#include <cstdint>

#include "kernel/foundation/vek_1d.h"

class DEGREE_SEQUENCE {
 public:
  bool ok = true;        // cleared when the degree vector cannot be allocated
  VEK_1D<int16_t> deg;   // the degrees, used length n
  int16_t n = 0;         // number of vertices
  int16_t edges = 0;     // half the degree sum, set by IsGraphical
  int16_t simple = 0;    // 1: no multiple bonds

  // n zero degrees; false (ok cleared) when the storage fails.
  bool Init(int vertex_count, int simple_graph);
  void Set(int i, int d) { deg("utilbase", __LINE__, i) = static_cast<int16_t>(d); }
  // Sorts deg decreasingly in place (the order stays) and applies the criteria.
  bool IsGraphical();
};
