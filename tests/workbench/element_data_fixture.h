// The program's element set loaded from the installation's element info file and the atom table built
// from it, as the workbench's start-up leaves them; field-by-field comparisons of atom tables and
// element records.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "spectra/chem_elem.h"
#include "spectra/program_tables.h"
#include "workbench/workbench_fixture.h"

namespace element_testing {

// Puts the program's global element set and atom table into their start-up state before each test
// and compares two tables, records or sets field by field. The fixture copies the installed
// element file to the path the paths record names, reads it into program_elements and builds
// program_atoms from that set, so a test that changes either global starts from fresh data. The
// comparisons return assertion results that name the first difference; sets are compared record by
// record.
inline std::string InstalledElementFile() { return std::string(KARVEN_SOURCE_DATA) + "/bin/organic11.cei"; }

// Reads a whole element info file into a fresh set.
inline ChElemSet ReadSet(const std::string& path) {
  // The set is emptied before the stream is opened, so a path that cannot be opened gives back
  // that cleared set and no error. Callers check IsValid() themselves.
  ChElemSet set;
  set.clear(false);
  std::ifstream in(path, std::ios::binary);
  if (in.is_open()) in >> set;
  return set;
}

inline testing::AssertionResult SameTables(const atomtab& a, const atomtab& b) {
  // Equal counts come first because the loop uses one index for both tables.
  if (a.count != b.count) return testing::AssertionFailure() << "counts " << a.count << " and " << b.count;
  // Elements are numbered from 1 to count inclusive. Numbers are compared exactly, with no
  // tolerance, so both tables must come from identical values.
  for (unsigned e = 1; e <= a.count; ++e) {
    const auto fail = [&](const char* what) {
      return testing::AssertionFailure() << what << " of element " << e << " (" << a.symbol[e] << ")";
    };
    if (a.symbol[e] != b.symbol[e]) return fail("symbol");
    if (a.nominalMass[e] != b.nominalMass[e]) return fail("nominal mass");
    if (a.exactMass[e] != b.exactMass[e]) return fail("exact mass");
    if (a.valMinus2[e] != b.valMinus2[e]) return fail("valence");
    if (a.lower[e] != b.lower[e] || a.upper[e] != b.upper[e]) return fail("limits");
    const atomstates& s = *a.states[e];
    const atomstates& t = *b.states[e];
    if (s.n != t.n || s.bonds != t.bonds || s.lonePairs != t.lonePairs || s.charge != t.charge ||
        s.unpaired != t.unpaired)
      return fail("states");
    const cluster& p = *a.elemPattern[e];
    const cluster& q = *b.elemPattern[e];
    if (p.first != q.first || p.last != q.last) return fail("pattern range");
    // The ranges were found equal above, so one mass index reads both patterns, last included.
    for (unsigned m = p.first; m <= p.last; ++m)
      if (p.value(m) != q.value(m)) return fail("pattern");
  }
  if (a.hIndex != b.hIndex || a.nIndex != b.nIndex) return testing::AssertionFailure() << "H or N index";
  return testing::AssertionSuccess();
}

// Every field an element info file holds.
inline testing::AssertionResult SameElement(const ChElemInfo& a, const ChElemInfo& b) {
  const std::string sym = a.symbol.Text();
  const auto fail = [&](const char* what) { return testing::AssertionFailure() << what << " of " << sym; };
  if (std::string(a.symbol.Text()) != b.symbol.Text() || std::string(a.name.Text()) != b.name.Text())
    return fail("symbol or name");
  if (a.number != b.number || a.group != b.group || a.valence != b.valence) return fail("number, group or valence");
  if (a.red != b.red || a.green != b.green || a.blue != b.blue) return fail("colour");
  if (a.minCount != b.minCount || a.maxCount != b.maxCount) return fail("limits");
  // List lengths must agree before the loops below, which index both records up to the length of
  // the first.
  if (a.IsotopeCount() != b.IsotopeCount() || a.StateCount() != b.StateCount()) return fail("list lengths");
  for (int i = 1; i <= a.IsotopeCount(); ++i)
    if (a.isoMass(KPOS, i) != b.isoMass(KPOS, i) || a.isoAbund(KPOS, i) != b.isoAbund(KPOS, i))
      return fail("isotopes");
  for (int i = 1; i <= a.StateCount(); ++i)
    if (a.stateBonds(KPOS, i) != b.stateBonds(KPOS, i) || a.stateLonePairs(KPOS, i) != b.stateLonePairs(KPOS, i) ||
        a.stateUnpaired(KPOS, i) != b.stateUnpaired(KPOS, i) || a.stateCharge(KPOS, i) != b.stateCharge(KPOS, i))
      return fail("states");
  return testing::AssertionSuccess();
}

// Order counts: the same elements in a different order are reported as different. The parameters
// are not const because first() and next() move the set's own position.
inline testing::AssertionResult SameSets(ChElemSet& a, ChElemSet& b) {
  if (a.count() != b.count()) return testing::AssertionFailure() << "counts " << a.count() << " and " << b.count();
  std::vector<const ChElemInfo*> left, right;
  for (a.first(); !a.atEnd();) left.push_back(a.next());
  for (b.first(); !b.atEnd();) right.push_back(b.next());
  for (std::size_t k = 0; k < left.size(); ++k) {
    // The inner result is passed on as it is, so the message names the field and the symbol that
    // differ.
    testing::AssertionResult same = SameElement(*left[k], *right[k]);
    if (!same) return same;
  }
  return testing::AssertionSuccess();
}

class ElementDataTest : public workbench_testing::WorkbenchTest {
 protected:
  void SetUp() override {
    WorkbenchTest::SetUp();
    program_restrictions.init();
    // The installation's file where the paths record looks for it, read as the start-up reads it.
    std::filesystem::copy_file(InstalledElementFile(), ms_paths.element_file,
                               std::filesystem::copy_options::overwrite_existing);
    // The set is global and may hold what an earlier test left.
    program_elements.clear(false);
    program_elements = ReadSet(ms_paths.element_file);
    // The table is built only from a valid set; a failed assertion here keeps the test body from
    // running.
    ASSERT_TRUE(program_elements.IsValid());
    ASSERT_TRUE(program_atoms.atomsinit(program_elements, &program_restrictions));
  }
  void TearDown() override {
    // Emptied before the base class takes down its part, so no elements outlive the test in the
    // global set.
    program_elements.clear(false);
    WorkbenchTest::TearDown();
  }
};

}  // namespace element_testing
