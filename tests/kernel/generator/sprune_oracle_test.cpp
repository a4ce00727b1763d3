// The signal-count restriction against RDKit: signal classes are the distinct
// CanonicalRankAtoms(breakTies=False) values of an element, the group order
// the number of self-matches of the hydrogen-free molecule.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kernel/input/inputfile40.h"
#include "oracle_support.h"
#include "run_support.h"
#include "support/temp_dir_test.h"

namespace {

struct SpruneEntry {
  std::string element;
  int min = 0, max = 0;
};

struct SpruneCase {
  const char* name;
  std::vector<SpruneEntry> names;  // name entries
  std::vector<SpruneEntry> types;  // type entries (standard valence)
  int autMin = 0, autMax = 0;  // 0: no group-order bounds
};

int SpruneValence(const std::string& e) { return e == "C" ? 4 : e == "N" ? 3 : e == "O" ? 2 : 1; }

void AddEntries(INPUTFILE40& r, const SpruneCase& c) {
  const int nn = static_cast<int>(c.names.size());
  if (nn > 0) {
    r.with_sprune_names = true;
    r.sprune_names.ReAlloc(KPOS, nn);
    r.sprune_names.x1_used = nn;
    for (VEK_1D<int16_t>* v : {&r.sprune_names_bahn_min, &r.sprune_names_bahn_max, &r.sprune_names_test_abst}) {
      v->ReAlloc(KPOS, nn);
      v->x1_used = nn;
    }
    for (int i = 1; i <= nn; ++i) {
      const SpruneEntry& e = c.names[static_cast<std::size_t>(i - 1)];
      r.sprune_names(KPOS, i) = e.element.c_str();
      r.sprune_names_bahn_min(KPOS, i) = static_cast<int16_t>(e.min);
      r.sprune_names_bahn_max(KPOS, i) = static_cast<int16_t>(e.max);
      r.sprune_names_test_abst(KPOS, i) = 1;
    }
  }
  const int nt = static_cast<int>(c.types.size());
  if (nt > 0) {
    r.with_sprune_types = true;
    r.sprune_types.ReAlloc(KPOS, nt);
    r.sprune_types.x1_used = nt;
    for (VEK_1D<int16_t>* v : {&r.sprune_types_bahn_min, &r.sprune_types_bahn_max, &r.sprune_types_test_abst}) {
      v->ReAlloc(KPOS, nt);
      v->x1_used = nt;
    }
    for (int i = 1; i <= nt; ++i) {
      const SpruneEntry& e = c.types[static_cast<std::size_t>(i - 1)];
      ATOMTYP t;
      t.name = e.element.c_str();
      t.valence = static_cast<int8_t>(SpruneValence(e.element));
      r.sprune_types(KPOS, i) = t;
      r.sprune_types_bahn_min(KPOS, i) = static_cast<int16_t>(e.min);
      r.sprune_types_bahn_max(KPOS, i) = static_cast<int16_t>(e.max);
      r.sprune_types_test_abst(KPOS, i) = 1;
    }
  }
  if (c.autMin > 0) {
    r.with_aut_order = true;
    r.aut_order_min = c.autMin;
    r.aut_order_max = c.autMax;
  }
}

bool OracleKeeps(const oracle::Isomer& iso, const SpruneCase& c) {
  const auto within = [&](const SpruneEntry& e) {
    const auto it = iso.signals.find(e.element);
    const int k = it == iso.signals.end() ? 0 : it->second;
    return k >= e.min && k <= e.max;
  };
  for (const SpruneEntry& e : c.names)
    if (!within(e)) return false;
  for (const SpruneEntry& e : c.types)
    if (!within(e)) return false;
  if (c.autMin > 0 && (iso.autOrder < static_cast<uint64_t>(c.autMin) || iso.autOrder > static_cast<uint64_t>(c.autMax)))
    return false;
  return true;
}

std::vector<SpruneCase> SpruneCases() {
  return {
      {"C at most 3 signals", {{"C", 0, 3}}, {}},
      {"C at least 5 signals", {{"C", 5, 100}}, {}},
      {"C exactly 4 signals", {{"C", 4, 4}}, {}},
      {"C 2..4 by type", {{"C", 0, 100}}, {{"C", 2, 4}}},
      {"C at most 5, O or N one signal", {{"C", 0, 5}, {"O", 1, 1}}, {{"N", 1, 1}}},
      {"group order at least 2", {{"C", 0, 100}}, {}, 2, 1000000},
      {"group order 1, C at least 4", {{"C", 4, 100}}, {}, 1, 1},
      {"group order 4..12", {}, {}, 4, 12},
  };
}

SpruneCase ForFormula(SpruneCase c, const std::string& formula) {
  const auto present = [&](std::vector<SpruneEntry>& list) {
    std::vector<SpruneEntry> kept;
    for (const SpruneEntry& e : list)
      if (formula.find(e.element) != std::string::npos) kept.push_back(e);
    list = kept;
  };
  present(c.names);
  present(c.types);
  return c;
}

class SpruneOracle : public testing_support::TempDirTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SpruneOracle, FilterAndGenerationKeepExactlyTheOracleSet) {
  const std::string formula = GetParam();
  const std::vector<oracle::Isomer> isomers = oracle::Load(formula);
  ASSERT_FALSE(isomers.empty());
  const int carbons = std::stoi(formula.substr(1));
  for (SpruneCase c : SpruneCases()) {
    c = ForFormula(c, formula);
    // More signals than atoms are refused by the input check (tested apart).
    if (!c.names.empty() && c.names[0].element == "C" && c.names[0].min > carbons) continue;
    const auto keep = [&](const oracle::Isomer& i) { return OracleKeeps(i, c); };
    auto filter = run_support::Record(formula);
    AddEntries(*filter, c);
    EXPECT_EQ(oracle::FilterRecords(*filter, oracle::Path(formula)), oracle::Records(isomers, keep))
        << formula << ": " << c.name;
    auto record = run_support::Record(formula);
    AddEntries(*record, c);
    bool init = false;
    EXPECT_EQ(oracle::RunKeys(*record, &init), oracle::Keys(isomers, keep)) << formula << ": " << c.name;
    EXPECT_TRUE(init) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Formulas, SpruneOracle,
                         ::testing::Values("C6H14O", "C6H12O", "C6H13N", "C4H9NO", "C4H8O2", "C8H18", "C7H14"));

class SpruneRun : public testing_support::TempDirTest {};

int Count(const std::string& formula, const SpruneCase& c) {
  auto record = run_support::Record(formula);
  AddEntries(*record, c);
  return run_support::RunJob(*record).accepted;
}

// With the aromatic-duplicate filter a class is judged by its aromatic form:
// RDKit finds 346 classes of C7H8 whose aromatic form has a group of order 2,
// toluene among them (its Kekule forms have order 1), and 221 with at most
// five carbon orbits (toluene five, its Kekule forms seven).
TEST_F(SpruneRun, AromaticFilterJudgesTheAromaticForm) {
  const auto count = [](const SpruneCase& c, int method) {
    auto record = run_support::Record("C7H8");
    record->filter_aromatic_doublettes = true;
    record->gen_method = static_cast<uint8_t>(method);
    AddEntries(*record, c);
    return run_support::RunJob(*record).accepted;
  };
  for (const int method : {1, 2}) {
    EXPECT_EQ(count({"", {}, {}, 2, 2}, method), 346) << method;
    EXPECT_EQ(count({"", {{"C", 0, 5}}, {}}, method), 221) << method;
  }
}

TEST_F(SpruneRun, KnownCounts) {
  EXPECT_EQ(Count("C6H14", {"", {{"C", 0, 3}}, {}}), 2);
  EXPECT_EQ(Count("C6H14", {"", {{"C", 0, 4}}, {}}), 4);
  EXPECT_EQ(Count("C6H14", {"", {{"C", 5, 100}}, {}}), 1);
  EXPECT_EQ(Count("C5H12", {"", {}, {}, 24, 1000000}), 1);
}

int Occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// Type entries alone leave the signal counts off, even an impossible one
// (seven signals among the six carbons of hexane); the run says which
// lines it leaves out, and says nothing once a switch puts them in force.
TEST_F(SpruneRun, TypeEntriesWithoutTheirSwitchAreReportedAndLeftOut) {
  const SpruneCase alone{"", {}, {{"C", 7, 7}, {"C", 1, 2}}};
  EXPECT_EQ(Count("C6H14", alone), 5);  // the five hexanes
  const std::string first = WrnFile();
  EXPECT_EQ(Occurrences(first, "SPRUNE_TYPES line 1 (C, valence 4, 7 to 7 signals) is ignored"), 1) << first;
  EXPECT_EQ(Occurrences(first, "SPRUNE_TYPES line 2 (C, valence 4, 1 to 2 signals) is ignored"), 1) << first;
  EXPECT_EQ(Occurrences(first, "SPRUNE_TYPES line"), 2) << first;
  // In force beside name entries or group-order bounds: seven signals are
  // out of reach, and no warning of this kind.
  const SpruneCase inForce[] = {{"", {{"C", 0, 100}}, {{"C", 7, 7}}}, {"", {}, {{"C", 7, 7}}, 1, 1000000}};
  for (const SpruneCase& c : inForce) {
    std::filesystem::remove(dir() / "karven.wrn");
    EXPECT_EQ(Count("C6H14", c), 0);
    EXPECT_EQ(Occurrences(WrnFile(), "SPRUNE_TYPES"), 0) << WrnFile();
  }
  std::filesystem::remove(dir() / "karven.wrn");
  EXPECT_EQ(Count("C6H14", {"", {}, {{"C", 0, 3}}, 1, 1000000}), 2);
  EXPECT_EQ(Occurrences(WrnFile(), "SPRUNE_TYPES"), 0) << WrnFile();
}

// The partial estimate prunes only what cannot complete: the counts are the
// same with the estimate on (nine atoms or more) as the final test alone
// gives them on the unrestricted list.
TEST_F(SpruneRun, EstimateOnAndOffGiveTheSameCounts) {
  struct Load {
    const char* formula;
    SpruneCase c;
  };
  const Load loads[] = {
      {"C8H18", {"", {{"C", 0, 3}}, {}}},
      {"C10H22", {"", {{"C", 0, 4}}, {}}},
      {"C12H26", {"", {{"C", 0, 3}}, {}}},
      {"C9H20", {"", {{"C", 0, 9}}, {{"C", 1, 4}}}},
      {"C8H18O", {"", {{"C", 0, 3}, {"O", 1, 1}}, {}}},
      {"C8H17N", {"", {{"C", 0, 3}}, {}}},
  };
  for (const Load& l : loads) {
    auto record = run_support::Record(l.formula);
    AddEntries(*record, l.c);
    auto driver = std::make_unique<GEN_DRIVER>();
    ASSERT_TRUE(driver->Init(*record, true, nullptr));
    int32_t estimates = 0;
    int32_t with = 0;
    while (driver->Next()) {
      if (!driver->interim) ++with;
      estimates = driver->restr.symmetryClasses.estimates;
    }
    // The same restriction with the aromatic-duplicate filter's switch
    // would change the classes; instead the estimate is left out by
    // running the final test over the unrestricted structures.
    auto all = run_support::Record(l.formula);
    all->save_max = 10000000;
    run_support::RunJob(*all);
    std::filesystem::copy_file("karven.out", "all.sdf", std::filesystem::copy_options::overwrite_existing);
    auto filter = run_support::Record(l.formula);
    AddEntries(*filter, l.c);
    const int32_t without = static_cast<int32_t>(oracle::FilterRecords(*filter, "all.sdf").size());
    EXPECT_EQ(with, without) << l.formula;
    if (std::string(l.formula) != "C12H26") {
      EXPECT_GT(without, 0) << l.formula;  // (no dodecane has three carbon signals or fewer)
    }
    if (std::string(l.formula) != "C8H18" && std::string(l.formula) != "C10H22") {
      EXPECT_GT(estimates, 0) << l.formula << ": the estimate never ran";
    }
  }
}

}  // namespace
