/*
 * Fills the per-element tables either from text files or from an element set and answers lookups
 * in them. The file route runs through Load, which finds a source, lets Parse fill the tables and
 * then applies the limits and locates H and N, both of which need the symbols in place. The set
 * route builds a second table aside and moves it in only when it is complete. Indices start at 1
 * throughout, so 0 can mean "none" for hIndex and nIndex.
 */
#include "spectra/atomtab.h"

#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "kernel/foundation/default_atoms_tab.h"
#include "kernel/foundation/ms_paths.h"
#include "kernel/foundation/regular_file.h"
#include "spectra/chem_elem.h"
#include "spectra/text_format.h"

namespace {

// An element's isotope pattern spans at most this many masses, and has at most this many states.
constexpr unsigned kMaxPatternSpan = 1000;
constexpr unsigned kMaxStates = 1000;

constexpr const char* kCorrupted = "atomfile corrupted";

// Reads one expected character after optional white space.
bool Expect(std::istream& in, char c) {
  char got = 0;
  return static_cast<bool>(in >> got) && got == c;
}

}  // namespace

atomstates::atomstates(unsigned count)
    : n(count), bonds(count + 1), lonePairs(count + 1), charge(count + 1), unpaired(count + 1) {}

// Reads into a signed 64-bit number first, so that a negative or huge count is rejected before
// anything is allocated. The message is set on each failing path and points to a literal, so it
// stays valid after the call.
bool atomstates::read(std::istream& in, const char** message) {
  long long k = 0;
  if (!(in >> k) || k < 0 || k > static_cast<long long>(kMaxStates)) {
    *message = "atomfile corrupted: wrong number of atomstates";
    return false;
  }
  *this = atomstates(static_cast<unsigned>(k));
  // The text "1 (4,0,0,0)" gives one state with 4 bonds, no lone pairs, no unpaired electrons and
  // charge 0.
  for (unsigned i = 1; i <= n; ++i) {
    int32_t charge_value = 0;
    // The file gives unpaired electrons before the charge.
    const bool read = Expect(in, '(') && spectra_text::ReadU32(in, bonds[i]) && Expect(in, ',') &&
                      spectra_text::ReadU32(in, lonePairs[i]) && Expect(in, ',') &&
                      spectra_text::ReadU32(in, unpaired[i]) && Expect(in, ',') &&
                      spectra_text::ReadI32(in, charge_value) && Expect(in, ')');
    if (!read) {
      *message = "atomfile\tcorrupted: wrong atomstates";
      return false;
    }
    charge[i] = charge_value;
  }
  return true;
}

void atomtab::Resize(unsigned n) {
  count = n;
  nominalMass.assign(n + 1, 0);
  valMinus2.assign(n + 1, 0);
  lower.assign(n + 1, 0);
  upper.assign(n + 1, 255);
  symbol.assign(n + 1, std::string());
  // resize alone would keep the old patterns and states of the elements that remain; clearing
  // first leaves null pointers in every slot.
  elemPattern.clear();
  elemPattern.resize(n + 1);
  states.clear();
  states.resize(n + 1);
  exactMass.assign(n + 1, 0.0);
}

void atomtab::Clear() {
  Resize(0);
  hIndex = 0;
  nIndex = 0;
}

bool atomtab::Parse(std::istream& in) {
  spectra_text::ClassicLocale classic(in);
  // Any error empties the whole table, so a half-read file never leaves some elements behind.
  const auto corrupted = [this](const char* message) {
    spectra_text::ErrorLine(message);
    Clear();
    return false;
  };
  long long n = 0;
  if (!(in >> n) || n <= 0 || n > static_cast<long long>(kMaxElements)) return corrupted(kCorrupted);
  Resize(static_cast<unsigned>(n));
  for (unsigned e = 1; e <= count; ++e) {
    std::string sym;
    int32_t val = 0;
    double exact = 0.0;
    uint32_t nominal = 0, first = 0, last = 0;
    // One record is symbol, valence minus 2, exact mass, nominal mass, first and last pattern
    // mass, the abundances and the states. The test first > last stands before the subtraction,
    // which would otherwise wrap around. A range 12..13 must be followed by two abundances.
    if (!spectra_text::ReadToken(in, sym) || sym.size() > 2 || !spectra_text::ReadI32(in, val) || !(in >> exact) ||
        !spectra_text::ReadU32(in, nominal) || !spectra_text::ReadU32(in, first) ||
        !spectra_text::ReadU32(in, last) || first == 0 || first > last || last - first >= kMaxPatternSpan)
      return corrupted(kCorrupted);
    symbol[e] = sym;
    valMinus2[e] = val;
    exactMass[e] = exact;
    nominalMass[e] = nominal;
    auto pattern = std::make_unique<cluster>(first, last);
    // Counted by offset: a range that ends at the largest mass must not wrap around.
    for (unsigned i = 0; i <= last - first; ++i)
      if (!(in >> pattern->values[i])) return corrupted(kCorrupted);
    elemPattern[e] = std::move(pattern);
    auto st = std::make_unique<atomstates>();
    const char* message = nullptr;
    if (!st->read(in, &message)) return corrupted(message);
    states[e] = std::move(st);
  }
  return true;
}

bool atomtab::Load(const std::string& atomFile, const std::string& limitsFile) {
  auto file = std::make_unique<kernel::RegularFileIn>(atomFile);
  std::istringstream builtin;
  std::istream* in = file.get();
  if (!*file) {
    WriteWarning("no atomfile found - creating default atomfile");
    // An installed bin folder is usually read-only: then the built-in table serves from memory.
    const bool writable = !ms_paths.bin_dir.empty() && ::access(ms_paths.bin_dir.c_str(), W_OK) == 0;
    // The file is opened again below whether or not it was written, so a single test covers both a
    // folder without write access and a failed write.
    if (writable) WriteDefaultAtomsTab();
    file = std::make_unique<kernel::RegularFileIn>(atomFile);
    in = file.get();
    if (!*file) {
      // Only the bin folder's own atoms2.tab may be replaced by the built-in table; any other
      // missing path is an error and empties the table.
      if (ms_paths.bin_dir.empty() || atomFile != ms_paths.bin_dir + "atoms2.tab") {
        spectra_text::ErrorLine("still no atomfile found");
        Clear();
        return false;
      }
      WriteWarning("cannot write atomfile - using the built-in default atom table");
      builtin.str(DefaultAtomsTabText());
      in = &builtin;
    }
  }
  if (!Parse(*in)) return false;
  // The result is ignored on purpose of the defaults: without a limits file each element simply
  // keeps 0..255.
  read_limits(limitsFile);
  find_h_n();
  return true;
}

bool atomtab::read(const std::string& atomFile, const std::string& limitsFile) {
  const bool ok = Load(atomFile, limitsFile);
  // Done after loading and also when it failed, so no old restrictions survive a read.
  // read_default calls Load directly and therefore keeps them.
  restrictions = nullptr;
  restrictOn = false;
  derivIndex = derivCount = lossIndex = 1;
  return ok;
}

bool atomtab::read_default() { return Load(ms_paths.bin_dir + "atoms2.tab", ms_paths.bin_dir + "limits.tab"); }

bool atomtab::read_limits(const std::string& limitsFile) {
  // Resetting first means that elements the file does not name lose limits from an earlier read.
  for (unsigned e = 1; e <= count; ++e) {
    lower[e] = 0;
    upper[e] = 255;
  }
  kernel::RegularFileIn in(limitsFile);
  if (!in) return false;
  spectra_text::ClassicLocale classic(in);
  std::string sym;
  uint32_t lo = 0, hi = 0;
  // Reading ends at the first incomplete or malformed triple; those before it stay applied and the
  // result is still true. Unknown symbols are passed over, and a later triple for the same symbol
  // replaces an earlier one.
  while (spectra_text::ReadToken(in, sym) && sym.size() <= 99 && spectra_text::ReadU32(in, lo) &&
         spectra_text::ReadU32(in, hi)) {
    for (unsigned e = 1; e <= count; ++e) {
      if (symbol[e] == sym) {
        lower[e] = lo;
        upper[e] = hi;
        break;
      }
    }
  }
  return true;
}

void atomtab::find_h_n() {
  hIndex = nIndex = 0;
  // Walking downwards leaves the lowest index when a symbol occurs twice, the same element that
  // get_nu_by_sym finds. A missing H or N is only a warning and leaves the index 0.
  for (unsigned e = count; e >= 1; --e) {
    if (symbol[e] == "H") hIndex = e;
    if (symbol[e] == "N") nIndex = e;
  }
  if (hIndex == 0) WriteWarning("no hydrogen in atoms2.tab");
  if (nIndex == 0) WriteWarning("no nitrogen in atoms2.tab");
}

bool atomtab::atomsinit(ChElemSet& set, sfrestrictions* restr) {
  restrictions = restr;
  if (!set.IsValid()) {
    ms_paths.AppendWarning("Bad Element Set");
    return false;
  }
  // Everything goes into this local table, so the early return below cannot damage the current
  // one.
  atomtab built;
  built.Resize(set.count());
  unsigned e = 0;
  for (set.first(); !set.atEnd() && e < built.count;) {
    // A copy, because the scaling on the next lines must not change the abundances stored in the
    // set.
    ChElemInfo elem = *set.next();
    ++e;
    elem.NormAbundMax();
    const unsigned lo = elem.LightestMass(), hi = elem.HeaviestMass();
    // The pattern has one entry per mass unit, gaps included, so the span decides its size.
    // Isotopes at 34.97 and 36.97 with abundances 75 and 25 give the range 35..37 and the values
    // 100, 0 and 33.3.
    if (hi - lo >= kMaxPatternSpan) {
      spectra_text::ErrorLine(std::string("isotope masses of ") + elem.symbol.Text() + " lie too far apart");
      return false;
    }
    built.symbol[e] = elem.symbol.Text();
    built.valMinus2[e] = elem.ValenceMinus2();
    built.exactMass[e] = elem.MainExactMass();
    built.nominalMass[e] = elem.MainMass();
    auto pattern = std::make_unique<cluster>(lo, hi);
    if (pattern->values != nullptr)
      for (unsigned i = 0; i <= hi - lo; ++i) pattern->values[i] = static_cast<float>(elem.AbundanceAt(lo + i));
    built.elemPattern[e] = std::move(pattern);
    const int n = elem.StateCount();
    const int def = elem.DefaultState();
    auto st = std::make_unique<atomstates>(static_cast<unsigned>(n));
    unsigned k = 0;
    const auto put = [&](int i) {
      ++k;
      st->bonds[k] = elem.stateBonds(KPOS, i);
      st->lonePairs[k] = elem.stateLonePairs(KPOS, i);
      st->charge[k] = elem.stateCharge(KPOS, i);
      st->unpaired[k] = elem.stateUnpaired(KPOS, i);
    };
    // With three states of which the second is the default, the order becomes 2, 1, 3.
    if (def != 0) put(def);
    for (int i = 1; i <= n; ++i)
      if (i != def) put(i);
    built.states[e] = std::move(st);
    built.lower[e] = elem.minCount;
    built.upper[e] = elem.maxCount;
  }
  count = e;
  nominalMass = std::move(built.nominalMass);
  valMinus2 = std::move(built.valMinus2);
  lower = std::move(built.lower);
  upper = std::move(built.upper);
  symbol = std::move(built.symbol);
  elemPattern = std::move(built.elemPattern);
  states = std::move(built.states);
  exactMass = std::move(built.exactMass);
  // Must follow the moves, since it searches the new symbols; the H and N indices of the local
  // table were never set.
  find_h_n();
  return true;
}

// A miss returns kMiss, which must not be used as an index. Where absence is normal, ask has_sym
// first, which logs nothing.
unsigned atomtab::get_nu_by_sym(std::string_view sym) const {
  for (unsigned e = 1; e <= count; ++e)
    if (symbol[e] == sym) return e;
  spectra_text::ErrorLine("unknown elementsymbol (get_nu_by_sym)");
  return kMiss;
}

// When several elements share a nominal mass, the one with the lowest index is returned.
unsigned atomtab::get_nu_by_mass(unsigned mass) const {
  for (unsigned e = 1; e <= count; ++e)
    if (nominalMass[e] == mass) return e;
  spectra_text::ErrorLine("unknown atommass (get_nu_by_mass)");
  return kMiss;
}

bool atomtab::has_sym(std::string_view sym) const {
  for (unsigned e = 1; e <= count; ++e)
    if (symbol[e] == sym) return true;
  return false;
}
