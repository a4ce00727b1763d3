// CAN_NUM_ATOM: the invariant record of one heavy atom for the canonical
// numbering. Atoms with equal records start in one cell of the partition; the
// record order fixes the order of the cells.
#pragma once

#include <cstdint>

#include "kernel/foundation/string_tg.h"
#include "kernel/foundation/vek_1d.h"

class CAN_NUM_ATOM {
 public:
  int32_t atom = 0;  // atom number, 1..n; not part of order or equality
  STRING_TG name;
  int8_t charge = 0;    // 0 when the molecule carries no charges
  uint8_t radical = 0;  // 0 or 1; 0 when the molecule carries no radicals
  int16_t valenz = 0;   // bond-order sum to heavy atoms
  int16_t hanz = 0;     // hydrogen count
  // Multiplicities of the atom's bonds in decreasing order; used length =
  // degree.
  VEK_1D<int16_t> mult;

  CAN_NUM_ATOM() = default;
  CAN_NUM_ATOM(const CAN_NUM_ATOM& other) { *this = other; }
  ~CAN_NUM_ATOM() = default;  // the multiplicities, then the name

  // Copies the name, charge, radical flag, valenz, hanz, the multiplicities
  // and last the atom number. Assigning a record to itself changes nothing.
  CAN_NUM_ATOM& operator=(const CAN_NUM_ATOM& other);

  // By name (C string order), charge, radical, valenz, hanz (signed, smaller
  // first), then the multiplicity lists lexicographically (a proper prefix is
  // the smaller).
  bool operator<(const CAN_NUM_ATOM& other) const;
  // All fields but the atom number.
  bool operator==(const CAN_NUM_ATOM& other) const;
  bool operator!=(const CAN_NUM_ATOM& other) const { return !(*this == other); }
};
