// The sub-formula restriction against RDKit: the occurrences of a
// composition are the connected sets of heavy atoms of exactly that
// composition, each weighted by the ways to pick the sub-formula's hydrogens.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "kernel/input/inputfile40.h"
#include "oracle_support.h"
#include "run_support.h"
#include "support/temp_dir_test.h"

namespace {

// Turns small sub-formula specifications into input records and checks that the restriction keeps
// the isomers whose occurrence counts lie within the bounds. Each specification describes its
// composition twice: the key looks up the expected count in the oracle's data, the atom list goes
// into the record, and the two must agree or the comparison is meaningless. The oracle tests then
// send fresh records through two routes, filtering the oracle's structure file and generating from
// the formula, and compare both with the same predicate. The later tests run jobs without oracle
// data and pin accepted counts or a refusal.
struct Spec {
  std::string key;                                  // the oracle's name, e.g. "C1H3"
  std::vector<std::pair<std::string, int>> atoms;  // names and counts, hydrogen as "H"
  int min = 0, max = 0;
};

// Whatever is not C, N or O gets 1, which suits the hydrogen entries; a specification with another
// polyvalent element needs its own branch here.
int SubformelValence(const std::string& e) { return e == "C" ? 4 : e == "N" ? 3 : e == "O" ? 2 : 1; }

// Fills either the type tables or the name tables, one row per specification, and overwrites from
// row 1 instead of appending. Call it once on a fresh record with the whole list.
void AddSubformulae(INPUTFILE40& r, const std::vector<Spec>& specs, bool byTypes) {
  const int n = static_cast<int>(specs.size());
  if (byTypes) {
    r.with_subformel_types = true;
    r.subf_types.ReAlloc(KPOS, n);
    r.subf_types.X1Used() = n;
    r.subf_types_anz.ReAlloc(KPOS, n);
    r.subf_types_anz.X1Used() = n;
  } else {
    r.with_subformel_names = true;
    r.subf_names.ReAlloc(KPOS, n);
    r.subf_names.X1Used() = n;
    r.subf_names_anz.ReAlloc(KPOS, n);
    r.subf_names_anz.X1Used() = n;
  }
  VEK_1D<int16_t>& lo = byTypes ? r.subf_types_min : r.subf_names_min;
  VEK_1D<int16_t>& hi = byTypes ? r.subf_types_max : r.subf_names_max;
  lo.ReAlloc(KPOS, n);
  hi.ReAlloc(KPOS, n);
  lo.x1_used = hi.x1_used = n;
  // Rows are sized one by one because specifications differ in length: C1H3 needs two entries (C
  // and H), C2 only one. The tables count from 1, the vectors from 0.
  for (int b = 1; b <= n; ++b) {
    const Spec& s = specs[static_cast<std::size_t>(b - 1)];
    const int len = static_cast<int>(s.atoms.size());
    VEK_2D<int16_t>& counts = byTypes ? r.subf_types_anz : r.subf_names_anz;
    counts.ReAlloc(KPOS, b, len);
    counts.X2Used(KPOS, b) = len;
    if (byTypes) {
      r.subf_types.ReAlloc(KPOS, b, len);
      r.subf_types.X2Used(KPOS, b) = len;
    } else {
      r.subf_names.ReAlloc(KPOS, b, len);
      r.subf_names.X2Used(KPOS, b) = len;
    }
    for (int k = 1; k <= len; ++k) {
      const auto& [name, count] = s.atoms[static_cast<std::size_t>(k - 1)];
      if (byTypes) {
        ATOMTYP t;
        t.name = name.c_str();
        t.valence = static_cast<int8_t>(SubformelValence(name));
        r.subf_types(KPOS, b, k) = t;
      } else {
        r.subf_names(KPOS, b, k) = name.c_str();
      }
      counts(KPOS, b, k) = static_cast<int16_t>(count);
    }
    lo(KPOS, b) = static_cast<int16_t>(s.min);
    hi(KPOS, b) = static_cast<int16_t>(s.max);
  }
}

// An isomer must satisfy every specification. A key absent from the oracle's data is reported as a
// test failure, not read as zero, so a mistyped key cannot pass for "no occurrence"; the early
// return also keeps the end iterator from being dereferenced.
bool OracleKeeps(const oracle::Isomer& iso, const std::vector<Spec>& specs) {
  for (const Spec& s : specs) {
    const auto it = iso.subf.find(s.key);
    EXPECT_NE(it, iso.subf.end()) << s.key;
    if (it == iso.subf.end()) return false;
    if (it->second < s.min || it->second > s.max) return false;
  }
  return true;
}

struct SubformelCase {
  const char* name;
  std::vector<Spec> specs;
};

std::vector<SubformelCase> SubformelCases() {
  // The largest int16_t, the type the bounds are cast to in AddSubformulae. A greater value would
  // not survive that cast, while OracleKeeps would still compare with the full int.
  const int kMany = 32767;
  return {
      {"two or more methyls", {{"C1H3", {{"C", 1}, {"H", 3}}, 2, kMany}}},
      {"exactly one methyl", {{"C1H3", {{"C", 1}, {"H", 3}}, 1, 1}}},
      {"no methyl", {{"C1H3", {{"C", 1}, {"H", 3}}, 0, 0}}},
      {"CH2 weight 3 to 7", {{"C1H2", {{"C", 1}, {"H", 2}}, 3, 7}}},
      {"ethyl at least one", {{"C2H5", {{"C", 2}, {"H", 5}}, 1, kMany}}},
      {"C-C pairs at most 4", {{"C2", {{"C", 2}}, 0, 4}}},
      {"hydroxyl and no methyl",
       {{"O1H1", {{"O", 1}, {"H", 1}}, 1, kMany}, {"C1H3", {{"C", 1}, {"H", 3}}, 0, 0}}},
      {"amino group", {{"N1H2", {{"N", 1}, {"H", 2}}, 1, 1}}},
      {"C-O pairs exactly two", {{"C1O1", {{"C", 1}, {"O", 1}}, 2, 2}}},
      {"methoxy-like C-O with 3 H", {{"C1O1H3", {{"O", 1}, {"C", 1}, {"H", 3}}, 1, kMany}}},
      {"C-N pairs two or more", {{"C1N1", {{"N", 1}, {"C", 1}}, 2, kMany}}},
      {"C2O at most one", {{"C2O1", {{"C", 2}, {"O", 1}}, 0, 1}}},
  };
}

// Hydrogen is skipped because each tested formula contains it. The test is a plain substring
// search, enough for formulas of C, H, N and O; a formula with Cl would also count as containing
// C.
bool Applies(const Spec& s, const std::string& formula) {
  for (const auto& [name, count] : s.atoms)
    if (name != "H" && formula.find(name) == std::string::npos) return false;
  return true;
}

class SubformelOracle : public testing_support::TempDirTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SubformelOracle, FilterAndGenerationKeepExactlyTheOracleSet) {
  const std::string formula = GetParam();
  const std::vector<oracle::Isomer> isomers = oracle::Load(formula);
  ASSERT_FALSE(isomers.empty());
  int tried = 0;
  for (const SubformelCase& c : SubformelCases()) {
    bool applies = true;
    for (const Spec& s : c.specs) applies = applies && Applies(s, formula);
    if (!applies) continue;
    ++tried;
    const auto keep = [&](const oracle::Isomer& i) { return OracleKeeps(i, c.specs); };
    for (const bool byTypes : {false, true}) {
      // Each route gets its own record, and each case runs once by names and once by types against
      // the same expectation, so the two input forms must agree as well.
      auto filter = run_support::Record(formula);
      AddSubformulae(*filter, c.specs, byTypes);
      EXPECT_EQ(oracle::FilterRecords(*filter, oracle::Path(formula)), oracle::Records(isomers, keep))
          << formula << ": " << c.name << (byTypes ? " by types" : " by names");
      auto record = run_support::Record(formula);
      AddSubformulae(*record, c.specs, byTypes);
      bool init = false;
      EXPECT_EQ(oracle::RunKeys(*record, &init), oracle::Keys(isomers, keep))
          << formula << ": " << c.name << (byTypes ? " by types" : " by names");
      EXPECT_TRUE(init);
    }
  }
  // Guards against a loop that skips its cases and passes without testing. C8H18 sets the figure:
  // the six cases made of carbon and hydrogen alone apply to it, the others need O or N.
  EXPECT_GE(tried, 6);
}

INSTANTIATE_TEST_SUITE_P(Formulas, SubformelOracle,
                         ::testing::Values("C6H14O", "C6H12O", "C6H13N", "C4H9NO", "C4H8O2", "C8H18"));

// A type entry with count 0 keeps atoms of that type out of the occurrence:
// two carbons and no nitrogen are the connected carbon pairs, whichever
// place the zero entry takes in the list.
class SubformelZeroEntry : public testing_support::TempDirTest, public ::testing::WithParamInterface<const char*> {};

// The oracle is asked for the plain composition, without the zero entry, since its sets have
// exactly that composition anyway. A zero entry that changed the count, in whichever position,
// would break the match.
TEST_P(SubformelZeroEntry, CountZeroEntryKeepsItsTypeOut) {
  const std::string formula = GetParam();
  const std::vector<oracle::Isomer> isomers = oracle::Load(formula);
  ASSERT_FALSE(isomers.empty());
  const int kMany = 32767;
  const std::vector<SubformelCase> cases = {
      {"C2, no N, exactly 3", {{"C2", {{"C", 2}, {"N", 0}}, 3, 3}}},
      {"no N, C2, exactly 3", {{"C2", {{"N", 0}, {"C", 2}}, 3, 3}}},
      {"C2, no N, at most 2", {{"C2", {{"C", 2}, {"N", 0}}, 0, 2}}},
      {"no O, C2, at least 4", {{"C2", {{"O", 0}, {"C", 2}}, 4, kMany}}},
      {"no N, C1 with 3 H, exactly 2", {{"C1H3", {{"N", 0}, {"C", 1}, {"H", 3}}, 2, 2}}},
      {"C1N1, no O, at least 2", {{"C1N1", {{"C", 1}, {"N", 1}, {"O", 0}}, 2, kMany}}},
  };
  int tried = 0;
  for (const SubformelCase& c : cases) {
    // An element wanted zero times need not occur in the formula, so "no N" is also tried on
    // C6H14O. There the C1N1 case alone drops out, leaving five.
    bool applies = true;
    for (const Spec& s : c.specs)
      for (const auto& [name, count] : s.atoms)
        if (count > 0 && name != "H" && formula.find(name) == std::string::npos) applies = false;
    if (!applies) continue;
    ++tried;
    const auto keep = [&](const oracle::Isomer& i) { return OracleKeeps(i, c.specs); };
    auto filter = run_support::Record(formula);
    AddSubformulae(*filter, c.specs, true);
    EXPECT_EQ(oracle::FilterRecords(*filter, oracle::Path(formula)), oracle::Records(isomers, keep))
        << formula << ": " << c.name;
    auto record = run_support::Record(formula);
    AddSubformulae(*record, c.specs, true);
    bool init = false;
    EXPECT_EQ(oracle::RunKeys(*record, &init), oracle::Keys(isomers, keep)) << formula << ": " << c.name;
    EXPECT_TRUE(init) << formula << ": " << c.name;
  }
  EXPECT_GE(tried, 4);
}

INSTANTIATE_TEST_SUITE_P(Formulas, SubformelZeroEntry, ::testing::Values("C4H11N", "C6H13N", "C4H9NO", "C6H14O"));

class SubformelRun : public testing_support::TempDirTest {};

// Butylamines: the four primary ones have three C-C bonds, the other four
// fewer; an entry "no nitrogen" beside the two carbons changes nothing.
TEST_F(SubformelRun, ButylaminesWithThreeCarbonPairs) {
  // The key "C2" is not read on this path; the atom list alone decides the restriction.
  const auto count = [](const std::vector<std::pair<std::string, int>>& atoms) {
    auto record = run_support::Record("C4H11N");
    AddSubformulae(*record, {{"C2", atoms, 3, 3}}, true);
    return run_support::RunJob(*record).accepted;
  };
  EXPECT_EQ(run_support::RunJob(*run_support::Record("C4H11N")).accepted, 8);
  EXPECT_EQ(count({{"C", 2}}), 4);
  EXPECT_EQ(count({{"C", 2}, {"N", 0}}), 4);
  EXPECT_EQ(count({{"N", 0}, {"C", 2}}), 4);
}

// A list whose only heavy entries have count 0 asks for nothing: refused.
TEST_F(SubformelRun, OnlyZeroCountEntriesAreRefused) {
  auto record = run_support::Record("C4H11N");
  // Hydrogen has a positive count here, yet that does not rescue the list: the job must fail at
  // initialisation and write the message checked below.
  AddSubformulae(*record, {{"C2", {{"C", 0}, {"N", 0}, {"H", 2}}, 1, 1}}, true);
  EXPECT_FALSE(run_support::RunJob(*record).init);
  EXPECT_NE(WrnFile().find("SUBF_INP::TesteInput(): Es wurde kein Heteroatom eingegeben !\n"), std::string::npos)
      << WrnFile();
}

TEST_F(SubformelRun, KnownMethylCountsOnHexane) {
  const auto count = [](int lo, int hi) {
    auto record = run_support::Record("C6H14");
    AddSubformulae(*record, {{"C1H3", {{"C", 1}, {"H", 3}}, lo, hi}}, false);
    return run_support::RunJob(*record).accepted;
  };
  // The five hexanes split completely: 2,2- and 2,3-dimethylbutane have four methyls, 2- and
  // 3-methylpentane three, n-hexane two, giving 2 + 2 + 1.
  EXPECT_EQ(count(4, 32767), 2);
  EXPECT_EQ(count(3, 3), 2);
  EXPECT_EQ(count(2, 2), 1);
}

TEST_F(SubformelRun, VacuousBoundsLeaveEveryCountUnchanged) {
  for (const char* formula : {"C6H12O", "C8H18", "C4H9NO"}) {
    const int32_t plain = run_support::RunJob(*run_support::Record(formula)).accepted;
    auto record = run_support::Record(formula);
    // Bounds of 0 to 32767 exclude nothing, so a changed count means that merely switching the
    // restriction on loses or adds structures.
    AddSubformulae(*record, {{"C1H3", {{"C", 1}, {"H", 3}}, 0, 32767}, {"C2", {{"C", 2}}, 0, 32767}}, false);
    EXPECT_EQ(run_support::RunJob(*record).accepted, plain) << formula;
  }
}

}  // namespace
