// The substructure list over whole runs and over scripted bond sequences:
// final verdicts on every isomer of a formula against a direct look at the
// bonds, and the per-depth verdicts of a member while a structure grows.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel/generator/gen_driver.h"
#include "kernel/generator/oracle_support.h"
#include "kernel/generator/run_support.h"
#include "kernel/substructure/substr_list.h"
#include "support/structure_bed.h"
#include "support/temp_dir_test.h"

namespace {

using run_support::Record;
using testing_support::StructureBed;

class SubstrListTest : public testing_support::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    std::ofstream("carbonyl.sub") << "carbonyl\nATOMANZ 2\nATOMLIST\n1 C no NO 4\n1 O no NO 2\nADJLIST\n1 2\n"
                                     "TYPE_RESTR 0\nEDGE_RESTR 0\nINTERN_DISTANCES 0\nRING_RESTR 0\nSUB_SETS 0\n"
                                     "WITH_2D_COORDINATES NO\nCLOSED NO\n";
    std::ofstream("hydroxyl.sub") << "hydroxyl\nATOMANZ 2\nATOMLIST\n1 O no NO 2\n1 H no NO 1\nADJLIST\n1 1\n"
                                     "TYPE_RESTR 0\nEDGE_RESTR 0\nINTERN_DISTANCES 0\nRING_RESTR 0\nSUB_SETS 0\n"
                                     "WITH_2D_COORDINATES NO\nCLOSED NO\n";
    std::ofstream("peroxide.sub") << "peroxide\nATOMANZ 2\nATOMLIST\n1 O no NO 2\n1 O no NO 2\nADJLIST\n1 1\n"
                                     "TYPE_RESTR 0\nEDGE_RESTR 0\nINTERN_DISTANCES 0\nRING_RESTR 0\nSUB_SETS 0\n"
                                     "WITH_2D_COORDINATES NO\nCLOSED NO\n";
  }
  static std::unique_ptr<SUBSTR> Member(const char* file, int lo, int hi) {
    auto s = std::make_unique<SUBSTR>();
    int8_t kind = kSubstrFileSubstr;
    EXPECT_TRUE(Lese_SUBSTR(*s, STRING_TG(file), kind, 1, -1));
    s->substr_min = lo;
    s->substr_max = hi;
    s->substr_test_abst = 3;
    s->possible = true;
    return s;
  }
  // One group per entry: its members and bounds.
  struct Group {
    std::vector<std::unique_ptr<SUBSTR>> members;
    int lo, hi;
  };
  static void Fill(SUBSTR_LIST& list, std::vector<Group> groups) {
    list.Resize(static_cast<int>(groups.size()));
    for (std::size_t g = 0; g < groups.size(); ++g) {
      list.group_min(KPOS, static_cast<int>(g) + 1) = static_cast<int16_t>(groups[g].lo);
      list.group_max(KPOS, static_cast<int>(g) + 1) = static_cast<int16_t>(groups[g].hi);
      for (auto& m : groups[g].members) list.members[g].push_back(std::move(m));
    }
  }
};

// Whether the structure in `fill` holds a carbon doubly bonded to an oxygen.
bool HasCarbonyl(const ACTUAL_FILL& fill, const Z_BESCHR& atoms) {
  for (int i = 1; i <= atoms.atomCount; ++i)
    for (int j = 1; j <= atoms.atomCount; ++j)
      if (atoms.names(KPOS, i) == "C" && atoms.names(KPOS, j) == "O" && fill.multiplicity(KPOS, i, j) == 2)
        return true;
  return false;
}

TEST_F(SubstrListTest, FinalVerdictsOnEveryIsomerOfC4H8O) {
  GEN_DRIVER driver;
  SUBSTR_LIST required, forbidden, either, empty;
  {
    std::vector<Group> g;
    g.push_back({});
    g[0].members.push_back(Member("carbonyl.sub", 1, SUBSTR::kUnbounded));
    g[0].lo = g[0].hi = 1;
    Fill(required, std::move(g));
  }
  {
    std::vector<Group> g;
    g.push_back({});
    g[0].members.push_back(Member("carbonyl.sub", 0, 0));
    g[0].lo = g[0].hi = 1;
    Fill(forbidden, std::move(g));
  }
  {
    std::vector<Group> g;
    g.push_back({});
    g[0].members.push_back(Member("carbonyl.sub", 1, SUBSTR::kUnbounded));
    g[0].members.push_back(Member("hydroxyl.sub", 1, SUBSTR::kUnbounded));
    g[0].lo = 1;
    g[0].hi = 2;
    Fill(either, std::move(g));
  }
  Fill(empty, {});
  int isomers = 0, carbonyls = 0, passed_required = 0, second_asked_after_first_held = 0;
  run_support::RunJob(driver, *Record("C4H8O"), [&](GEN_DRIVER& d) {
    ++isomers;
    const bool carbonyl = HasCarbonyl(d.actual_fill, d.z_beschr);
    carbonyls += carbonyl ? 1 : 0;
    for (SUBSTR_LIST* l : {&required, &forbidden, &either, &empty}) l->SetRefs(&d.actual_fill, &d.brutto, &d.z_beschr);
    const bool r = required.TestFinal();
    passed_required += r ? 1 : 0;
    EXPECT_EQ(r, carbonyl);
    EXPECT_EQ(forbidden.TestFinal(), !carbonyl);
    EXPECT_TRUE(empty.TestFinal());
    // The group of two is met by either member; once the first holds, the
    // second is not asked (its search row stays untouched).
    either.Member(1, 2).weight_row = -7;
    const bool e = either.TestFinal();
    if (carbonyl) {
      EXPECT_TRUE(e);
      if (either.Member(1, 2).weight_row != -7) ++second_asked_after_first_held;
    }
  });
  EXPECT_GT(isomers, carbonyls);
  // Butanal, 2-methylpropanal and butanone.
  EXPECT_EQ(carbonyls, 3);
  EXPECT_EQ(passed_required, 3);
  EXPECT_EQ(second_asked_after_first_held, 0);
}

TEST_F(SubstrListTest, PerDepthVerdictsWhileAStructureGrows) {
  // Octan-2-one (9 heavy atoms), the carbonyl bond entered first: searches
  // at depths 3 and 6 (multiples of the interval, below 70 % of 9 bonds).
  StructureBed bed;
  std::vector<molecule_test::BondSpec> bonds = {{2, 9, 2}, {1, 2, 1}, {2, 3, 1}, {3, 4, 1},
                                                {4, 5, 1}, {5, 6, 1}, {6, 7, 1}, {7, 8, 1}};
  bed.Build("octan-2-one",
            {{"C", 3}, {"C", 0}, {"C", 2}, {"C", 2}, {"C", 2}, {"C", 2}, {"C", 2}, {"C", 3}, {"O", 0}}, bonds);
  struct Case {
    const char* what;
    int lo, hi;
    bool carbonyl_first;
    std::vector<int> states;  // per depth 1..8
  };
  const std::vector<Case> cases = {
      {"required, present from the start", 1, SUBSTR::kUnbounded, true, {254, 254, 1, 1, 1, 1, 1, 1}},
      {"forbidden, present from the start", 0, 0, true, {254, 254, 0, 0, 0, 0, 0, 0}},
      {"required, still missing", 1, SUBSTR::kUnbounded, false, {254, 254, 2, 254, 254, 2, 254, 254}},
      {"forbidden, not yet there", 0, 0, false, {254, 254, 2, 254, 254, 2, 254, 254}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<molecule_test::BondSpec> order = bonds;
    if (!c.carbonyl_first) std::rotate(order.begin(), order.begin() + 1, order.end());
    bed.Build("octan-2-one",
              {{"C", 3}, {"C", 0}, {"C", 2}, {"C", 2}, {"C", 2}, {"C", 2}, {"C", 2}, {"C", 3}, {"O", 0}}, order);
    auto s = Member("carbonyl.sub", c.lo, c.hi);
    s->AttachGenerator(&bed.fill, nullptr, &bed.atoms);
    s->Init();
    std::vector<int> got;
    while (bed.EnterNext()) {
      const uint8_t v = s->TestPartial();
      got.push_back(s->state(KPOS, bed.Entered()));
      // Not searched counts as undecided.
      EXPECT_EQ(static_cast<int>(v), got.back() == 254 ? 2 : got.back());
    }
    EXPECT_EQ(got, c.states);
    // The final test searches the complete structure.
    EXPECT_EQ(s->TestFinal(), c.lo > 0);
  }
}

bool HasBond(const oracle::Isomer& iso, const std::string& a, const std::string& b, int order) {
  for (const oracle::Bond& bond : iso.bonds)
    if (bond.first == a && bond.second == b && bond.order == order) return true;
  return false;
}

// Ranges of formulas of which one can hold a required substructure: the
// others are skipped before any structure is built, and the structures of
// the one that can are RDKit's.
TEST_F(SubstrListTest, FormulaRangesKeepOnlyTheFormulaThatHostsTheSubstructure) {
  struct Range {
    const char* meeting;
    int least_oxygens;
    const char* file;
    std::function<bool(const oracle::Isomer&)> keep;
  };
  const std::vector<Range> ranges = {
      {"C4H8O2", 0, "peroxide.sub", [](const oracle::Isomer& i) { return HasBond(i, "O", "O", 1); }},
      {"C6H12O", 0, "carbonyl.sub", [](const oracle::Isomer& i) { return HasBond(i, "C", "O", 2); }},
      {"C6H14O", 0, "hydroxyl.sub", [](const oracle::Isomer& i) { return i.subf.at("O1H1") > 0; }},
  };
  for (const Range& r : ranges)
    oracle::ExpectOnlyTheMeetingFormula(
        r.meeting, "O", r.least_oxygens, [&](INPUTFILE40& record) { run_support::ListFiles(record, {r.file}); },
        r.keep, r.file);
}

// No formula of the range has the two oxygens: the run is refused, and the
// warning says which atom cannot occur how often.
TEST_F(SubstrListTest, RangeThatCannotHostARequiredSubstructureIsRefused) {
  auto record = Record("C4H8O");
  oracle::FromLeast(*record, "O", 0);
  run_support::ListFiles(*record, {"peroxide.sub"});
  EXPECT_FALSE(run_support::RunJob(*record).init);
  EXPECT_NE(WrnFile().find("SUBSTR(peroxide): type of atoms(1) can't occur 2-times !\n"), std::string::npos)
      << WrnFile();
}

// A lone member in a group whose minimum is 0 is not required of the
// formula: every hexane is kept although none can hold a hydroxyl, and a
// member that does occur changes nothing either.
TEST_F(SubstrListTest, GroupWithMinimumZeroAsksNothingOfTheFormula) {
  const std::vector<oracle::Isomer> hexanes = oracle::Load("C6H14");
  const auto all = [](const oracle::Isomer&) { return true; };
  for (const char* file : {"hydroxyl.sub", "carbonyl.sub"}) {
    auto record = Record("C6H14");
    run_support::ListFiles(*record, {file}, 1, 10000000, 0, 1);
    bool init = false;
    EXPECT_EQ(oracle::RunKeys(*record, &init), oracle::Keys(hexanes, all)) << file << "\n" << WrnFile();
    EXPECT_TRUE(init) << file;
  }
  const std::vector<oracle::Isomer> hexanols = oracle::Load("C6H14O");
  auto record = Record("C6H14O");
  run_support::ListFiles(*record, {"hydroxyl.sub"}, 1, 10000000, 0, 1);
  EXPECT_EQ(oracle::RunKeys(*record), oracle::Keys(hexanols, all));
}

TEST_F(SubstrListTest, SmallStructuresAreSearchedOnlyWhenComplete) {
  // Heptan-2-one: 8 heavy atoms, no partial search at any depth.
  StructureBed bed;
  bed.Build("heptan-2-one", {{"C", 3}, {"C", 0}, {"C", 2}, {"C", 2}, {"C", 2}, {"C", 2}, {"C", 3}, {"O", 0}},
            {{2, 8, 2}, {1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}, {5, 6, 1}, {6, 7, 1}});
  for (int hi : {0, SUBSTR::kUnbounded}) {
    auto s = Member("carbonyl.sub", hi == 0 ? 0 : 1, hi);
    s->AttachGenerator(&bed.fill, nullptr, &bed.atoms);
    s->Init();
    bed.EnterPrefix(0);
    while (bed.EnterNext()) {
      EXPECT_EQ(s->TestPartial(), 2);
      EXPECT_EQ(s->state(KPOS, bed.Entered()), SUBSTR::kNotSearched);
    }
    EXPECT_EQ(s->TestFinal(), hi != 0);
  }
}

}  // namespace
