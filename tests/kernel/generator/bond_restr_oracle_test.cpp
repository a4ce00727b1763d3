// The bond-count restriction against RDKit's bonds (Kekule form, IsInRing):
// filtering the full isomer list and restricted generation both keep
// exactly the isomers whose counts lie within the bounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/input/inputfile40.h"
#include "oracle_support.h"
#include "run_support.h"
#include "support/temp_dir_test.h"

namespace {

struct SetSpec {
  std::vector<std::string> x, y;
  int min = 0, max = 0;
  int mult = 0;  // 0 multiplicity sum, 1..3 bonds of that order, 4 no group
  int type = 3;  // 1 cyclic, 2 acyclic, 3 any
};

int Valence(const std::string& e) { return e == "C" ? 4 : e == "N" ? 3 : e == "O" ? 2 : 1; }

ATOMTYP Type(const std::string& e) {
  ATOMTYP t;
  t.name = e.c_str();
  t.valence = static_cast<int8_t>(Valence(e));
  return t;
}

void AddSets(INPUTFILE40& r, const std::vector<SetSpec>& sets, int abst, float factor) {
  const int n = static_cast<int>(sets.size());
  r.with_bond_anz = true;
  r.bondtest_abst = abst;
  r.bondtest_faktor = factor;
  r.bond_sets_x.ReAlloc(KPOS, n);
  r.bond_sets_y.ReAlloc(KPOS, n);
  r.bond_sets_x.X1Used() = n;
  r.bond_sets_y.X1Used() = n;
  for (auto* v : {&r.b_min, &r.b_max}) {
    v->ReAlloc(KPOS, n);
    v->x1_used = n;
  }
  for (auto* v : {&r.b_mult, &r.b_type}) {
    v->ReAlloc(KPOS, n);
    v->x1_used = n;
  }
  for (int s = 1; s <= n; ++s) {
    const SetSpec& spec = sets[static_cast<std::size_t>(s - 1)];
    const auto fill = [&](MATRIX<ATOMTYP>& m, const std::vector<std::string>& names) {
      m.ReAlloc(KPOS, s, static_cast<int32_t>(names.size()));
      m.X2Used(KPOS, s) = static_cast<int32_t>(names.size());
      for (std::size_t k = 0; k < names.size(); ++k) m(KPOS, s, static_cast<int32_t>(k) + 1) = Type(names[k]);
    };
    fill(r.bond_sets_x, spec.x);
    fill(r.bond_sets_y, spec.y);
    r.b_min(KPOS, s) = spec.min;
    r.b_max(KPOS, s) = spec.max;
    r.b_mult(KPOS, s) = static_cast<int8_t>(spec.mult);
    r.b_type(KPOS, s) = static_cast<int8_t>(spec.type);
  }
}

bool In(const std::vector<std::string>& list, const std::string& e) {
  for (const std::string& s : list)
    if (s == e) return true;
  return false;
}

// RDKit's count of the set's quantity.
int64_t OracleCount(const oracle::Isomer& iso, const SetSpec& s) {
  int64_t c = 0;
  for (const oracle::Bond& b : iso.bonds) {
    const bool match = (In(s.x, b.first) && In(s.y, b.second)) || (In(s.y, b.first) && In(s.x, b.second));
    if (!match) continue;
    if (s.type == 1 && !b.ring) continue;
    if (s.type == 2 && b.ring) continue;
    if (s.mult == 0) c += b.order;
    if (s.mult == b.order) c += 1;
  }
  return c;
}

bool OracleKeeps(const oracle::Isomer& iso, const std::vector<SetSpec>& sets) {
  for (const SetSpec& s : sets) {
    if (s.mult == 4) continue;
    const int64_t c = OracleCount(iso, s);
    if (c < s.min || c > s.max) return false;
  }
  return true;
}

struct Case {
  const char* name;
  std::vector<SetSpec> sets;
};

// The input check refuses an X type the formula lacks, and a Y name the
// formula lacks when bonds to it are prescribed: those lists keep the
// elements of the formula only. A Y type the formula lacks in a set with
// minimum 0 stays in: it passes the check and never matches a bond.
std::vector<SetSpec> ForFormula(std::vector<SetSpec> sets, const std::string& formula) {
  for (SetSpec& s : sets)
    for (std::vector<std::string>* list : {&s.x, &s.y}) {
      if (list == &s.y && s.min == 0) continue;
      std::vector<std::string> kept;
      for (const std::string& e : *list)
        if (formula.find(e) != std::string::npos) kept.push_back(e);
      *list = kept;
    }
  return sets;
}

std::vector<Case> Cases() {
  return {
      {"one C=O", {{{"C"}, {"O"}, 1, 1, 2, 3}}},
      {"no C=C", {{{"C"}, {"C"}, 0, 0, 2, 3}}},
      {"two or more ring C-C", {{{"C"}, {"C"}, 2, 100, 1, 1}}},
      {"chain C-C sum 3..4", {{{"C"}, {"C"}, 3, 4, 0, 2}}},
      {"ring bonds of C to O or N at least one", {{{"C"}, {"O", "N"}, 1, 100, 0, 1}}},
      {"chain C-X exactly 2, ring C-C at most 3",
       {{{"C"}, {"O", "N"}, 2, 2, 0, 2}, {{"C"}, {"C"}, 0, 3, 1, 1}}},
      {"C-H-like: single C-C 4..5 any, b_mult 4 ignored",
       {{{"C"}, {"C"}, 4, 5, 1, 3}, {{"C"}, {"C"}, 50, 60, 4, 3}}},
      {"acyclic double bonds at least one", {{{"C", "N", "O"}, {"C", "N", "O"}, 1, 10, 2, 2}}},
      {"cyclic double bond C=C exactly one", {{{"C"}, {"C"}, 1, 1, 2, 1}}},
      {"no C-S or C-Cl bond", {{{"C"}, {"S", "Cl"}, 0, 0, 0, 3}}},
      {"C-O or C-S sum 1..2", {{{"C"}, {"S", "O"}, 1, 2, 0, 3}}},
  };
}

class BondRestrOracle : public testing_support::TempDirTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(BondRestrOracle, FilterAndGenerationKeepExactlyTheOracleSet) {
  const std::string formula = GetParam();
  const std::vector<oracle::Isomer> isomers = oracle::Load(formula);
  ASSERT_FALSE(isomers.empty());
  // The unrestricted run yields the oracle's list.
  EXPECT_EQ(oracle::RunKeys(*run_support::Record(formula)), oracle::Keys(isomers, [](const oracle::Isomer&) { return true; }));
  for (Case c : Cases()) {
    c.sets = ForFormula(c.sets, formula);
    const auto keep = [&](const oracle::Isomer& i) { return OracleKeeps(i, c.sets); };
    {
      auto record = run_support::Record(formula);
      AddSets(*record, c.sets, 1, 0.0f);
      EXPECT_EQ(oracle::FilterRecords(*record, oracle::Path(formula)), oracle::Records(isomers, keep))
          << formula << ": " << c.name;
    }
    // Feasibility tested on every bond, on every third bond in the first
    // half, and never before the structure is complete.
    const std::pair<int, float> schedules[] = {{1, 1.0f}, {3, 0.5f}, {2, 0.0f}};
    for (const auto& [abst, factor] : schedules) {
      auto record = run_support::Record(formula);
      AddSets(*record, c.sets, abst, factor);
      bool init = false;
      EXPECT_EQ(oracle::RunKeys(*record, &init), oracle::Keys(isomers, keep))
          << formula << ": " << c.name << " interval " << abst << " factor " << factor;
      EXPECT_TRUE(init) << formula << ": " << c.name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Formulas, BondRestrOracle,
                         ::testing::Values("C6H14O", "C6H12O", "C6H13N", "C4H9NO", "C4H8O2", "C7H14"));

class BondRestrRun : public testing_support::TempDirTest {};

// Ranges of formulas of which one can hold the sets: a carbonyl needs the
// oxygen's two bond units for a double bond, an ether two bonds at oxygen.
TEST_F(BondRestrRun, FormulaRangesKeepOnlyTheFormulaThatMeetsTheSets) {
  struct Range {
    const char* meeting;
    int least_oxygens;
    const char* name;
    std::vector<SetSpec> sets;
  };
  const std::vector<Range> ranges = {
      {"C6H12O", 0, "one C=O", {{{"C"}, {"O"}, 1, 1, 2, 3}}},
      {"C6H14O", 0, "two bonds at O", {{{"O"}, {"C"}, 2, 100, 0, 3}}},
      {"C4H8O2", 0, "C=O and three C-O units", {{{"O"}, {"C"}, 1, 1, 2, 3}, {{"O"}, {"C"}, 3, 100, 0, 3}}},
  };
  for (const Range& r : ranges)
    oracle::ExpectOnlyTheMeetingFormula(
        r.meeting, "O", r.least_oxygens, [&](INPUTFILE40& record) { AddSets(record, r.sets, 1, 1.0f); },
        [&](const oracle::Isomer& i) { return OracleKeeps(i, r.sets); }, r.name);
}

TEST_F(BondRestrRun, KnownCountsOnButene) {
  const auto count = [](const std::vector<SetSpec>& sets) {
    auto record = run_support::Record("C4H8");
    AddSets(*record, sets, 1, 1.0f);
    return run_support::RunJob(*record).accepted;
  };
  EXPECT_EQ(count({{{"C"}, {"C"}, 1, 1, 2, 3}}), 3);    // exactly one C=C
  EXPECT_EQ(count({{{"C"}, {"C"}, 1, 100, 1, 1}}), 2);  // a ring C-C
  EXPECT_EQ(count({{{"C"}, {"C"}, 0, 0, 2, 3}}), 2);    // no C=C: the two rings
}

TEST_F(BondRestrRun, VacuousBoundsLeaveEveryCountUnchanged) {
  for (const char* formula : {"C6H12O", "C7H14", "C8H18", "C4H9NO"}) {
    const int32_t plain = run_support::RunJob(*run_support::Record(formula)).accepted;
    for (int type = 1; type <= 3; ++type)
      for (int mult = 0; mult <= 3; ++mult) {
        auto record = run_support::Record(formula);
        AddSets(*record, ForFormula({{{"C", "N", "O"}, {"C", "N", "O"}, 0, 1000, mult, type}}, formula), 1, 1.0f);
        EXPECT_EQ(run_support::RunJob(*record).accepted, plain) << formula << " type " << type << " mult " << mult;
      }
  }
}

}  // namespace
