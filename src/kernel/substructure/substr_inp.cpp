#include "kernel/substructure/substr_inp.h"

void SUBSTR_INP::Clear() {
  SUBSTR_INP_BASE::Clear();
  nested_check_count = 0;
}

SUBSTR_INP& SUBSTR_INP::operator=(const SUBSTR_INP& other) {
  if (&other == this) return *this;
  SUBSTR_INP_BASE::operator=(other);
  return *this;
}
