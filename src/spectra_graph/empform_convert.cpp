#include "spectra_graph/empform_convert.h"

#include <array>

#include "molgraph/element_table.h"
#include "spectra/atomtab.h"
#include "spectra/empform.h"

namespace {

// 1-based table position of the element, 0 when the table lacks it.
unsigned TablePosition(const atomtab* table, const char* symbol) {
  if (table == nullptr) return 0;
  for (unsigned i = 1; i <= table->count && i < table->symbol.size(); ++i)
    if (table->symbol[i] == symbol) return i;
  return 0;
}

}  // namespace

void MsEmpFormConvert(const karven4::MolecularGraph<karven4::Atom, karven4::Bond>& graph, EmpForm& formula) {
  formula.SetAll(0);
  // Fragment enumeration converts every fragment it makes: each element is looked up in the table once
  // per call, not once per atom.
  constexpr int kUnseen = -1;
  std::array<int, karven4::ElementTable::kCount> position;
  position.fill(kUnseen);
  for (int i = 0; i < graph.AtomCount(); ++i) {
    if (!graph.HasAtom(i)) continue;
    const int code = graph.GetAtom(i).Code();
    const char* symbol = karven4::ElementTable::Symbol(code);
    unsigned at = 0;
    if (karven4::ElementTable::IsValidCode(code)) {
      int& known = position[static_cast<size_t>(code)];
      if (known == kUnseen) known = static_cast<int>(TablePosition(formula.table, symbol));
      at = static_cast<unsigned>(known);
    }
    // The symbol lookup logs an element the table lacks and clears `valid`; it hands back a scratch slot.
    if (at != 0 && at <= formula.counts.size()) {
      ++formula.CountAt(at);
    } else {
      ++formula.CountOf(symbol);
    }
  }
}
