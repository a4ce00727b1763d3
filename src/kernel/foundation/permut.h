// Permutation arithmetic on the checked containers.
//
// PERMUT holds one permutation of 1..n in a VEK_1D<int> (entry i is the image
// of i); PERMUT_2D holds one permutation per row of a VEK_2D<int>, the row's
// capacity being its degree. Composition "p after r" is i -> p(r(i)). Every
// member of the base container stays available.
//
// Failures are broken invariants of the symmetry code and end the program:
// the permutation tests with the caller's position, the element accesses with
// the source tag "permut".
#pragma once

#include <cstdint>

#include "kernel/foundation/vek_1d.h"
#include "kernel/foundation/vek_2d.h"

class PERMUT : public VEK_1D<int32_t> {
 public:
  using VEK_1D<int32_t>::operator=;

  // Inverts the first n entries in place (n < 1: all x1_dim entries); they
  // must hold each of 1..n once. Entries beyond n are neither read nor written.
  void Inv(const char* file, int line, int n);
};

class PERMUT_2D : public VEK_2D<int32_t> {
 public:
  using VEK_2D<int32_t>::operator=;

  // Row znr := p after row znr; the row's capacity must equal p's x1_dim.
  void Mal(const char* file, int line, int znr, PERMUT& p);
  // Row znr := row qnr of Q after row znr, for the first n entries (n = 0:
  // the whole row, n < 0: nothing). Degrees are not compared: an entry of row
  // znr that is no position of row qnr ends in the element access stop.
  void MalZeile(const char* file, int line, int znr, PERMUT_2D& Q, int qnr, int n);
  // Inverts row znr in place, its first n entries (n < 1: the whole row).
  void Inv(const char* file, int line, int znr, int n);
};
