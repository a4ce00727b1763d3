// The hybridisation restriction against RDKit's per-atom histograms of bond
// orders (hydrogens as single bonds): restricted generation keeps exactly
// the isomers whose record counts lie within the bounds, and the passes of
// the distributions hold every structure once.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kernel/input/inputfile40.h"
#include "oracle_support.h"
#include "run_support.h"
#include "support/temp_dir_test.h"

namespace {

// One record restricts how many atoms of an element carry a given set of bond orders. {"C", "211",
// -1, 1, 2} asks for one or two carbons with one double and two single bonds, whatever their
// hydrogens; with 1 in place of -1 only the CH atoms among them count.
struct Rec {
  std::string element;
  std::string pattern;  // multiplicities, e.g. "211"
  int hydrogens = -1;   // -1: any
  int min = 0, max = 0;
};

// Entry i of each of the parallel arrays describes record i, counted from 1, while `recs` counts
// from 0. Allocating does not stand for filling here: the used length of each array is set next to
// its ReAlloc, and a new array needs both.
void AddRecords(INPUTFILE40& r, const std::vector<Rec>& recs) {
  const int n = static_cast<int>(recs.size());
  r.with_hybrid = true;
  r.hybrid_namen.ReAlloc(KPOS, n);
  r.hybrid_namen.x1_used = n;
  r.hybrid.ReAlloc(KPOS, n);
  r.hybrid.X1Used() = n;
  r.hybrid_h_anz.ReAlloc(KPOS, n);
  r.hybrid_h_anz.x1_used = n;
  r.hybrid_min.ReAlloc(KPOS, n);
  r.hybrid_max.ReAlloc(KPOS, n);
  r.hybrid_min.x1_used = r.hybrid_max.x1_used = n;
  for (int i = 1; i <= n; ++i) {
    const Rec& rec = recs[static_cast<std::size_t>(i - 1)];
    r.hybrid_namen(KPOS, i) = rec.element.c_str();
    const int len = static_cast<int>(rec.pattern.size());
    // Rows differ in length, one entry per bond: "1111" takes four, "22" two and "2" one.
    r.hybrid.ReAlloc(KPOS, i, len);
    r.hybrid.X2Used(KPOS, i) = len;
    // The digits go in as they are written, unsorted, so "121" arrives as 1, 2, 1 and the run
    // itself has to treat it like 2, 1, 1.
    for (int k = 1; k <= len; ++k) r.hybrid(KPOS, i, k) = static_cast<int8_t>(rec.pattern[static_cast<std::size_t>(k - 1)] - '0');
    r.hybrid_h_anz(KPOS, i) = static_cast<int8_t>(rec.hydrogens);
    r.hybrid_min(KPOS, i) = rec.min;
    r.hybrid_max(KPOS, i) = rec.max;
  }
}

// The oracle keeps its patterns in descending order, so the record's pattern is sorted the same
// way before the strings are compared: "121" becomes "211". Without this a record written in
// another order would count no atom at all.
int Realising(const oracle::Isomer& iso, const Rec& rec) {
  std::string sorted = rec.pattern;
  std::sort(sorted.rbegin(), sorted.rend());
  int c = 0;
  for (const oracle::Atom& a : iso.atoms)
    if (a.element == rec.element && a.pattern == sorted && (rec.hydrogens < 0 || a.hydrogens == rec.hydrogens)) ++c;
  return c;
}

// Each record is counted on its own and both bounds are inclusive, so one atom can count for
// several records. With the records "211" any 1..2 and "211" one hydrogen 1..1, CH3-CH=CH2 stays
// (two such carbons, one of them CH), while CH3-CH=CH-CH3 goes, as its second record counts 2.
bool OracleKeeps(const oracle::Isomer& iso, const std::vector<Rec>& recs) {
  for (const Rec& r : recs) {
    const int c = Realising(iso, r);
    if (c < r.min || c > r.max) return false;
  }
  return true;
}

struct HybridCase {
  const char* name;
  std::vector<Rec> recs;
};

std::vector<HybridCase> HybridCases() {
  return {
      {"one or two sp2 carbons", {{"C", "211", -1, 1, 2}}},
      {"no sp2 carbon", {{"C", "121", -1, 0, 0}}},
      {"carbonyl oxygen", {{"O", "2", -1, 1, 1}}},
      {"sp3 carbons 3..5", {{"C", "1111", -1, 3, 5}}},
      {"sp2 carbon without hydrogen", {{"C", "211", 0, 1, 1}}},
      {"any sp2 carbons 1..2 and exactly one CH", {{"C", "211", -1, 1, 2}, {"C", "211", 1, 1, 1}}},
      {"CH2 and CH3 of sp3 carbons", {{"C", "1111", 2, 1, 3}, {"C", "1111", 3, 2, 3}}},
      {"amine nitrogen and no C=N", {{"N", "111", -1, 1, 1}, {"C", "22", -1, 0, 0}}},
      {"ether or alcohol oxygens, CH3 at most 1", {{"O", "11", -1, 1, 2}, {"C", "1111", 3, 0, 1}}},
  };
}

// A plain substring search, enough for the one-letter elements used here; "C" would also be found
// in "Cl".
bool Applies(const std::vector<Rec>& recs, const std::string& formula) {
  for (const Rec& r : recs)
    if (formula.find(r.element) == std::string::npos) return false;
  return true;
}

class HybridOracle : public testing_support::TempDirTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(HybridOracle, GenerationKeepsExactlyTheOracleSet) {
  const std::string formula = GetParam();
  const std::vector<oracle::Isomer> isomers = oracle::Load(formula);
  ASSERT_FALSE(isomers.empty());
  int tried = 0;
  for (const HybridCase& c : HybridCases()) {
    if (!Applies(c.recs, formula)) continue;
    ++tried;
    auto record = run_support::Record(formula);
    AddRecords(*record, c.recs);
    bool init = false;
    const auto keep = [&](const oracle::Isomer& i) { return OracleKeeps(i, c.recs); };
    // Both sides are multisets, so a structure generated twice fails the comparison just as a
    // missing or surplus one does.
    EXPECT_EQ(oracle::RunKeys(*record, &init), oracle::Keys(isomers, keep)) << formula << ": " << c.name;
    // Checked apart from the keys, because a run that never got going yields no keys and would
    // match a case whose oracle set is empty.
    EXPECT_TRUE(init) << c.name;
  }
  // Six of the cases name carbon alone, so C7H14 tries six and the other formulas more. The bound
  // keeps the test from passing with hardly any case compared.
  EXPECT_GE(tried, 5);
}

// Bounds that every structure meets: the distributions partition the
// structures, each exactly once.
TEST_P(HybridOracle, DistributionsPartitionTheStructures) {
  const std::string formula = GetParam();
  const std::vector<oracle::Isomer> isomers = oracle::Load(formula);
  const auto all = oracle::Keys(isomers, [](const oracle::Isomer&) { return true; });
  // An upper bound of 20 lies above the atom count of every formula below, so no structure is
  // excluded. The records of the third set overlap: a CH2 carbon counts for the first and the
  // last. A structure that turned up in two distributions would put its key into the multiset
  // twice.
  const std::vector<Rec> recs[] = {
      {{"C", "1111", -1, 0, 20}},
      {{"C", "211", -1, 0, 20}, {"C", "1111", 3, 0, 20}},
      {{"C", "1111", 2, 0, 20}, {"C", "1111", 3, 0, 20}, {"C", "1111", -1, 0, 20}},
  };
  for (const std::vector<Rec>& r : recs) {
    auto record = run_support::Record(formula);
    AddRecords(*record, r);
    EXPECT_EQ(oracle::RunKeys(*record), all) << formula << " with " << r.size() << " records";
  }
}

INSTANTIATE_TEST_SUITE_P(Formulas, HybridOracle,
                         ::testing::Values("C6H14O", "C6H12O", "C6H13N", "C4H9NO", "C4H8O2", "C7H14"));

class HybridRun : public testing_support::TempDirTest {};

// Ranges of formulas of which one has the atoms the records ask for.
TEST_F(HybridRun, FormulaRangesKeepOnlyTheFormulaThatMeetsTheRecords) {
  // Oxygen runs from `least_oxygens` up to its count in `meeting`: 0..1 for C6H12O, 1..2 for
  // C4H8O2. Each record's minimum equals that upper count, so a formula with fewer oxygens cannot
  // meet it.
  struct Range {
    const char* meeting;
    int least_oxygens;
    const char* name;
    std::vector<Rec> recs;
  };
  const std::vector<Range> ranges = {
      {"C6H12O", 0, "carbonyl oxygen", {{"O", "2", -1, 1, 1}}},
      {"C6H14O", 0, "hydroxyl oxygen", {{"O", "11", 1, 1, 1}}},
      {"C4H8O2", 1, "two oxygens with single bonds", {{"O", "11", -1, 2, 2}}},
  };
  // The same records feed the run and the oracle's predicate, so both sides apply one restriction.
  for (const Range& r : ranges)
    oracle::ExpectOnlyTheMeetingFormula(
        r.meeting, "O", r.least_oxygens, [&](INPUTFILE40& record) { AddRecords(record, r.recs); },
        [&](const oracle::Isomer& i) { return OracleKeeps(i, r.recs); }, r.name);
}

TEST_F(HybridRun, KnownCountsOnButene) {
  const auto count = [](int min, int max) {
    auto record = run_support::Record("C4H8");
    AddRecords(*record, {{"C", "211", -1, min, max}});
    return run_support::RunJob(*record).accepted;
  };
  // C4H8 has five isomers when stereoisomers are not told apart: 1-butene, 2-butene and isobutene
  // have two carbons of pattern 211, cyclobutane and methylcyclopropane have none.
  EXPECT_EQ(count(2, 2), 3);
  EXPECT_EQ(count(0, 0), 2);
}

}  // namespace
