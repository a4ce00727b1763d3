// OVERLAP_WORK: the storage of the test whether two substructures can share
// atoms. The test runs for every pair of start atoms of every candidate
// against every fixed substructure, so the storage belongs to the run and
// only grows: once it is large enough a test allocates nothing.
#pragma once

#include <cstdint>

#include "kernel/foundation/bitvek.h"
#include "kernel/foundation/vek_1d.h"
#include "kernel/foundation/vek_2d.h"
#include "kernel/molecule/atom_spheres.h"

struct OVERLAP_WORK {
  // The walk from a pair of start atoms.
  VEK_1D<int16_t> order;     // position -> atom of the first substructure, by distance from its start
  VEK_1D<int16_t> position;  // atom of the first -> its position, 0 when not listed
  VEK_1D<int16_t> level;     // position -> distance from the start (0 to 3)
  VEK_1D<int16_t> image;     // atom of the first -> its atom of the second
  VEK_1D<int16_t> val;       // atom of the first -> common valence with its image
  VEK_1D<int16_t> sum_a;     // atom of the first -> bond order counted on its side
  VEK_1D<int16_t> open;      // position -> the position at which the walk may stop
  VEK_1D<int16_t> rank;      // atom of the second -> index within its distance row
  VEK_1D<int16_t> sum_b;     // atom of the second -> bond order counted on its side
  BITVEK used;               // atom of the second already an image
  VEK_2D<int16_t> spheres_a;  // four rows: the start atom, then its atoms at distance 1, 2, 3
  VEK_2D<int16_t> spheres_b;
  ATOM_SPHERES spheres;
  VEK_2D<int16_t> neighbours;  // neighbour lists of the substructure being expanded

  // The neighbourhood test of one atom pair: per neighbour, the neighbour and
  // the numbers of its chosen multiplicity and type alternatives.
  VEK_1D<int16_t> fit_nb_a, fit_mult_a, fit_type_a;
  VEK_1D<int16_t> fit_nb_b, fit_mult_b, fit_type_b;
  BITVEK grouped;
};
