/*
 * Builds an input record from a text formula in two stages. The scan turns the text into (symbol,
 * count) pairs and leaves at the first piece it can't accept; only then are the pairs copied into
 * 1-based arrays and handed to INPUTFILE40::Init. As that call is the sole access to the record, a
 * failed scan can't leave it half changed.
 */
#include "kernel/input/default_record.h"

#include <cctype>
#include <utility>
#include <vector>

#include "kernel/foundation/array.h"
#include "kernel/foundation/default_atoms_tab.h"
#include "kernel/foundation/matrix.h"
#include "kernel/foundation/string_tg.h"
#include "kernel/foundation/vek_1d.h"
#include "kernel/input/inputfile40.h"
#include "kernel/molecule/atomtyp.h"

bool DefaultRecord(const std::string& formula, INPUTFILE40& record, std::string& error) {
  std::vector<std::pair<std::string, int>> parts;
  std::size_t p = 0;
  while (p < formula.size()) {
    if (!std::isupper(static_cast<unsigned char>(formula[p]))) {
      error = "no molecular formula: " + formula;
      return false;
    }
    std::string symbol(1, formula[p++]);
    // At most one lower-case letter joins the capital, so "Cl2" is one element with count 2 while
    // "CO" is two elements.
    if (p < formula.size() && std::islower(static_cast<unsigned char>(formula[p]))) symbol += formula[p++];
    long count = 1;
    if (p < formula.size() && std::isdigit(static_cast<unsigned char>(formula[p]))) {
      count = 0;
      // The bound in the loop stops long digit runs before they can overflow: "C123456" leaves at
      // 12345 and is then refused. The limit of 10000 also keeps the later cast to int16_t
      // lossless.
      while (p < formula.size() && std::isdigit(static_cast<unsigned char>(formula[p])) && count <= 10000)
        count = count * 10 + (formula[p++] - '0');
      if (count < 1 || count > 10000) {
        error = "atom count out of range in " + formula;
        return false;
      }
    }
    for (const auto& e : parts)
      if (e.first == symbol) {
        error = "element " + symbol + " given twice in " + formula;
        return false;
      }
    if (DefaultAtomValence(symbol) == 0) {
      error = "no standard valence for element " + symbol;
      return false;
    }
    parts.emplace_back(symbol, static_cast<int>(count));
  }
  if (parts.empty()) {
    error = "empty formula";
    return false;
  }

  const int n = static_cast<int>(parts.size());
  ARRAY<STRING_TG> names;
  VEK_1D<int16_t> counts;
  MATRIX<ATOMTYP> types;
  names.ReAlloc(KPOS, n);
  counts.ReAlloc(KPOS, n);
  types.ReAlloc(KPOS, n);
  names.x1_used = n;
  counts.x1_used = n;
  types.X1Used() = n;
  for (int i = 1; i <= n; ++i) {
    const auto& [symbol, count] = parts[static_cast<std::size_t>(i - 1)];
    const int valence = DefaultAtomValence(symbol);
    names(KPOS, i) = symbol.c_str();
    counts(KPOS, i) = static_cast<int16_t>(count);
    // Row i needs its own allocation before its single cell can be used.
    types.ReAlloc(KPOS, i, 1);
    types.X2Used(KPOS, i) = 1;
    ATOMTYP& t = types(KPOS, i, 1);
    t.name = symbol.c_str();
    t.valence = static_cast<int8_t>(valence);
  }
  record.Init(names, counts, types);
  return true;
}
