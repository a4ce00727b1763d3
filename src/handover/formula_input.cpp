/*
 * Turns a formula's element counts and a table of atom states into parallel arrays, where index k
 * is the kth element present. A first pass checks everything before the outputs are touched, so a
 * rejected formula leaves them unchanged; running out of memory can leave them partly filled.
 */
#include "handover/formula_input.h"

#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "spectra/atomtab.h"
#include "spectra/empform.h"

namespace handover {

namespace {

// The input file holds 1 to 10 types per atom name.
constexpr unsigned kMaxTypesPerName = 10;

}  // namespace

FormulaParts BuildFormulaParts(const EmpForm& formula, const atomtab& table, ARRAY<STRING_TG>& names,
                               VEK_1D<int16_t>& counts, MATRIX<ATOMTYP>& types) {
  std::vector<unsigned> present;  // 1-based table indices with a count
  for (unsigned i = 1; i <= table.count; ++i) {
    // Table entries count from 1 and formula counts from 0; elements beyond the end of the
    // formula's counts are taken as absent.
    const unsigned c = i - 1 < formula.counts.size() ? formula.counts[i - 1] : 0;
    if (c == 0) continue;
    // The count is stored as int16_t: 32767 passes and 32768 is rejected.
    if (c > static_cast<unsigned>(std::numeric_limits<int16_t>::max())) return FormulaParts::kTooLarge;
    const atomstates* s = i < table.states.size() ? table.states[i].get() : nullptr;
    // States count from 1 too, so n = 3 needs vectors of at least 4 elements.
    if (s == nullptr || s->n == 0 || s->n > kMaxTypesPerName || s->bonds.size() <= s->n ||
        s->charge.size() <= s->n || s->unpaired.size() <= s->n)
      return FormulaParts::kBadStates;
    // The input file writes charges -3..3 only, and valences go into 8 bits.
    const unsigned used = table.symbol[i] == "H" ? 1 : s->n;
    for (unsigned j = 1; j <= used; ++j)
      if (s->charge[j] < -3 || s->charge[j] > 3 || s->bonds[j] > 127) return FormulaParts::kBadStates;
    present.push_back(i);
  }
  if (present.empty()) return FormulaParts::kEmpty;

  const int n = static_cast<int>(present.size());
  names.ReAlloc(KPOS, n);
  counts.ReAlloc(KPOS, n);
  types.ReAlloc(KPOS, n);
  if (!names.ok || !counts.ok || !types.ok) return FormulaParts::kOutOfMemory;
  names.x1_used = n;
  counts.x1_used = n;
  types.X1Used() = n;
  for (int k = 1; k <= n; ++k) {
    const unsigned i = present[static_cast<std::size_t>(k - 1)];
    const std::string& symbol = table.symbol[i];
    const atomstates& s = *table.states[i];
    names(KPOS, k) = symbol.c_str();
    counts(KPOS, k) = static_cast<int16_t>(formula.counts[i - 1]);
    const int states = symbol == "H" ? 1 : static_cast<int>(s.n);
    // Rows differ in length: the earlier ReAlloc made n rows, and this one gives row k its own
    // columns.
    types.ReAlloc(KPOS, k, states);
    if (!types.ok) return FormulaParts::kOutOfMemory;
    types.X2Used(KPOS, k) = states;
    for (int j = 1; j <= states; ++j) {
      ATOMTYP& t = types(KPOS, k, j);
      t.name = symbol.c_str();
      t.charge = static_cast<int8_t>(s.charge[static_cast<std::size_t>(j)]);
      // Reduced to a flag: 1 and 2 are both stored as 1.
      t.radical = s.unpaired[static_cast<std::size_t>(j)] != 0 ? 1 : 0;
      t.valence = static_cast<int8_t>(s.bonds[static_cast<std::size_t>(j)]);
    }
  }
  return FormulaParts::kOk;
}

const char* FormulaPartsMessage(FormulaParts result) {
  switch (result) {
    case FormulaParts::kOk: return "";
    case FormulaParts::kEmpty: return "molecular formula without atoms";
    case FormulaParts::kTooLarge: return "atom count too large for the generator input";
    case FormulaParts::kBadStates: return "element without usable atom states";
    case FormulaParts::kOutOfMemory: return "out of memory";
  }
  // Reached only by a value outside the enumeration.
  return "";
}

}  // namespace handover
