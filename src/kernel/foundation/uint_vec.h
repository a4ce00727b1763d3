// UIntVec: a counted array of unsigned 32-bit values (element counts of the
// formula code).
//
// An allocation failure is reported as "out of memory" through the program's
// FatalError, which ends the process unless its continue flag is set; when it
// returns, the vector is empty (length 0, no data).
#pragma once

#include <cstdint>

class UIntVec {
 public:
  uint32_t* data = nullptr;  // owned; null when length is 0
  int32_t length = 0;

  UIntVec() = default;
  // n values, each `value`; no data for n <= 0.
  UIntVec(int32_t n, uint32_t value);
  UIntVec(const UIntVec& other);
  UIntVec& operator=(const UIntVec& other);
  ~UIntVec();

 private:
  // Takes storage for n values (n > 0); on failure reports and leaves the
  // vector empty. False when it failed.
  bool Allocate(int32_t n);
};
