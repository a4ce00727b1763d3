// libFuzzer target: the element info reader on any text. The set it reads must write, read back with the
// same elements and write the same bytes again, and an atom table must build from it.
// Built by tools/fuzz/build_spectra.sh.
#include <cstdint>
#include <sstream>
#include <string>

#include "kernel/foundation/ms_paths.h"
#include "spectra/atomtab.h"
#include "spectra/chem_elem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ms_paths.continue_fl = true;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  ChElemSet set;
  in >> set;
  if (!set.IsValid()) return 0;
  std::ostringstream out;
  out << set;
  std::istringstream again(out.str());
  ChElemSet back;
  again >> back;
  if (!back.IsValid() || back.count() != set.count()) __builtin_trap();
  std::ostringstream out2;
  out2 << back;
  if (out2.str() != out.str()) __builtin_trap();
  atomtab tab;
  if (tab.atomsinit(back, nullptr)) {
    if (tab.count != back.count()) __builtin_trap();
    for (unsigned e = 1; e <= tab.count; ++e) {
      // Symbols are unique in a set, and every element has a default state, which comes first.
      if (tab.get_nu_by_sym(tab.symbol[e]) != e || tab.states[e]->n == 0) __builtin_trap();
    }
  }
  return 0;
}
