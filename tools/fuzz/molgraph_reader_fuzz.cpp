// libFuzzer target: the drawn-substructure molfile reader with its
// restriction block on any text. A pattern that reads is written and read
// again and must come back equal. Built by tools/fuzz/build_molgraph.sh.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "molgraph/drafo_substr.h"
#include "molgraph/karven_err.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::istringstream in(text);
  karven4::DrafoSubstr pattern;
  try {
    pattern.Read(in);
  } catch (const karven4_exception::KarvenErr&) {
    return 0;  // a ring length below 3 inside a nested neighbour
  } catch (const char*) {
    return 0;  // a restriction given twice
  }
  // A molfile needs 1..255 atoms and at most 255 bonds to be written.
  if (in.fail() || in.bad() || pattern.AtomCount() < 1 || pattern.AtomCount() > 255 || pattern.BondCount() > 255) return 0;
  std::ostringstream out;
  pattern.Write(out);
  if (!out.good()) std::abort();
  std::istringstream again(out.str());
  karven4::DrafoSubstr back;
  back.Read(again);
  if (again.fail() || again.bad() || !back.IsEqual(pattern)) std::abort();
  return 0;
}
