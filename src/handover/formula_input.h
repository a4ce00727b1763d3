// The formula part of a generator input record, taken from a molecular formula over the atom table: the
// element symbols with a count, their counts and one atom type per atom state of each element.
#pragma once

#include <cstdint>

#include "kernel/foundation/array.h"
#include "kernel/foundation/matrix.h"
#include "kernel/foundation/string_tg.h"
#include "kernel/foundation/vek_1d.h"
#include "kernel/molecule/atomtyp.h"

class EmpForm;
class atomtab;

namespace handover {

enum class FormulaParts : uint8_t {
  kOk,
  kEmpty,        // no element of the table has a count
  kTooLarge,     // a count beyond the 16 bits of the input record
  kBadStates,    // an element without states, or with more than the input record admits
  kOutOfMemory,  // a container could not be allocated
};

// Elements of `table` whose count in `formula` is not 0, in table order; row i of `types` holds one type
// per atom state of element i (charge, radical flag from the unpaired electrons, valence from the bond
// count); hydrogen keeps only its first state. The containers are filled afresh.
FormulaParts BuildFormulaParts(const EmpForm& formula, const atomtab& table, ARRAY<STRING_TG>& names,
                               VEK_1D<int16_t>& counts, MATRIX<ATOMTYP>& types);

// Text for a failed build, for the logs.
const char* FormulaPartsMessage(FormulaParts result);

}  // namespace handover
