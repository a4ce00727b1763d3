#include "kernel/generator/restr_manager.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "kernel/partial/actual_fill.h"
#include "kernel/partial/z_beschr.h"
#include "support/temp_dir_test.h"

namespace {

// A pass of heavy atoms with the given capacities (all carbons, hydrogens
// making up valence 4, so atoms of equal capacity are equal).
struct Pass {
  Z_BESCHR atoms;
  ACTUAL_FILL partial;
  RESTR_MANAGER manager;

  explicit Pass(const std::vector<int>& caps, int max_bond = 3, bool init = true) {
    const int n = static_cast<int>(caps.size());
    atoms.Init(n);
    int sum = 0;
    for (int a = 1; a <= n; ++a) {
      atoms.names(KPOS, a) = "C";
      atoms.charges(KPOS, a) = 0;
      atoms.capacities(KPOS, a) = static_cast<uint8_t>(caps[static_cast<std::size_t>(a - 1)]);
      atoms.hydrogens(KPOS, a) = static_cast<uint8_t>(4 - caps[static_cast<std::size_t>(a - 1)]);
      sum += caps[static_cast<std::size_t>(a - 1)];
    }
    atoms.radicals.Clear();
    manager.maxBond = static_cast<uint8_t>(max_bond);
    if (init) Start();
    partial.Init(n, sum / 2);
  }
  void Start() { manager.Init(&atoms, &partial, nullptr); }
  // Places a bond the way the core does.
  bool Place(int i, int j, int m) {
    if (!manager.TestBond(i, j, m)) return false;
    partial.PushBond(i, j, m, 1, 1);
    manager.AddBond(i, j, m, false);
    return true;
  }
  void Unplace(int i, int j, int m) {
    partial.RemoveBond(i, j);
    manager.RemoveBond(i, j, m);
  }
};

// A module that logs every call and answers as told.
struct FakeModule : RESTR_MODULE {
  FakeModule(std::string tag, std::vector<std::string>* log) : tag(std::move(tag)), log(log) {}
  void SetRefs(ACTUAL_FILL* p, BRUTTO_WEICH*, Z_BESCHR*) override { partial = p; }
  bool TesteInput() override { return true; }
  bool TestFormula() override { return true; }
  void Init(int n, bool) override { log->push_back(tag + ".Init(" + std::to_string(n) + ")"); }
  bool TestPartial(int i, int j, int m) override {
    // The candidate stands in the structure as its newest bond.
    const bool standing = partial != nullptr && partial->bondCount > 0 &&
                          partial->stackFirst(KPOS, partial->bondCount) == i &&
                          partial->stackSecond(KPOS, partial->bondCount) == j &&
                          partial->stackMultiplicity(KPOS, partial->bondCount) == m;
    log->push_back(tag + ".TestPartial" + (standing ? "" : "(no trial bond)"));
    return partial_answer;
  }
  int Priority() override { return priority; }
  int PreferredAtom() override { return preferred; }
  int ChooseAtom() override {
    chosenWeight = start_weight;
    return start_atom;
  }
  void AddBond(int, int, int) override { log->push_back(tag + ".AddBond"); }
  void RemoveBond(int, int, int) override { log->push_back(tag + ".RemoveBond"); }
  bool TestFinal(LABRA_TG*) override {
    log->push_back(tag + ".TestFinal");
    return final_answer;
  }

  std::string tag;
  std::vector<std::string>* log;
  ACTUAL_FILL* partial = nullptr;
  bool partial_answer = true;
  bool final_answer = true;
  int priority = 0;
  int preferred = -1;
  int start_weight = 0;
  int start_atom = 1;
};

struct FakeFixed : FIXED_SUBSTR_MODULE {
  FakeFixed(std::string tag, std::vector<std::string>* log) : tag(std::move(tag)), log(log) {}
  void Init(Z_BESCHR*, ACTUAL_FILL*, BRUTTO_WEICH*) override { log->push_back(tag + ".Init"); }
  bool TestBond(int, int, int) override {
    log->push_back(tag + ".TestBond");
    return bond_answer;
  }
  bool BothMapped(int, int) override { return both_mapped; }
  void MarkNotTested(int bond) override { not_tested.push_back(bond); }
  void AddBond(int, int, int) override {}
  void RemoveBond(int, int) override {}
  int TestFinal() override {
    log->push_back(tag + ".TestFinal");
    return final_answer;
  }
  std::string tag;
  std::vector<std::string>* log;
  bool bond_answer = true;
  bool both_mapped = false;
  int final_answer = 1;
  std::vector<int> not_tested;
};

TEST(RestrManager, TwoTerminalAtomsBondOnlyInATwoAtomStructure) {
  Pass two({1, 1});
  EXPECT_TRUE(two.manager.TestBond(1, 2, 1));
  Pass three({1, 1, 2});
  EXPECT_FALSE(three.manager.TestBond(1, 2, 1));
  EXPECT_TRUE(three.manager.TestBond(1, 3, 1));
}

TEST(RestrManager, CountersSwitchOnAboveTenTerminalAtoms) {
  // Neopentane-like skeletons: k terminal atoms on a chain of skeleton atoms.
  for (int terminals : {10, 11}) {
    std::vector<int> caps(static_cast<std::size_t>(terminals), 1);
    caps.insert(caps.end(), {4, 4, 3});
    Pass p(caps);
    EXPECT_EQ(p.manager.connectivityOn, terminals > 10) << terminals;
    EXPECT_EQ(p.manager.openTerminals, terminals);
    EXPECT_EQ(p.manager.terminalPlaces, 3 + 3 + 2);
  }
  Pass tiny({1, 1});  // one bond in all: never
  EXPECT_FALSE(tiny.manager.connectivityOn);
}

TEST(RestrManager, CountersFollowAddAndRemoveExactly) {
  // Neopentane's skeleton count with twelve terminal atoms: atoms 13..17 of
  // capacity 4, 16 bonds over 17 atoms, unsaturation 0.
  std::vector<int> caps(12, 1);
  caps.insert(caps.end(), {4, 4, 4, 4, 4});
  Pass p(caps);
  ASSERT_TRUE(p.manager.connectivityOn);
  const int places0 = p.manager.terminalPlaces;
  EXPECT_EQ(places0, 15);
  EXPECT_EQ(p.manager.unsaturation, 0);
  // The skeleton chain 13-14-15-16 and terminals.
  struct B {
    int i, j, m;
  };
  const std::vector<B> bonds = {{13, 14, 1}, {13, 1, 1}, {14, 15, 1}, {15, 2, 1}, {15, 16, 1}, {16, 3, 1}};
  std::vector<int> places;
  for (const B& b : bonds) {
    ASSERT_TRUE(p.Place(b.i, b.j, b.m));
    places.push_back(p.manager.terminalPlaces);
  }
  // Skeleton tree bonds reserve one place per skeleton atom: the first bond of
  // 13 and 14 costs nothing, every terminal costs one.
  EXPECT_EQ(places, (std::vector<int>{places0, places0 - 1, places0 - 2, places0 - 3, places0 - 4, places0 - 5}));
  EXPECT_EQ(p.manager.openTerminals, 12 - 3);
  EXPECT_EQ(p.manager.unsaturationUsed, 0);
  for (auto it = bonds.rbegin(); it != bonds.rend(); ++it) p.Unplace(it->i, it->j, it->m);
  EXPECT_EQ(p.manager.terminalPlaces, places0);
  EXPECT_EQ(p.manager.openTerminals, 12);
  for (int a = 1; a <= 17; ++a) EXPECT_EQ(p.manager.firstSkeletonBond(KPOS, a), 0);
}

TEST(RestrManager, RingClosureAndMultipleBondsUseUnsaturation) {
  std::vector<int> caps(12, 1);
  caps.insert(caps.end(), {4, 4, 4, 4, 4});  // a saturated, acyclic formula: unsaturation 0
  Pass p(caps);
  ASSERT_TRUE(p.manager.connectivityOn);
  EXPECT_EQ(p.manager.unsaturation, 0);
  ASSERT_TRUE(p.Place(13, 14, 2));  // a double bond uses one
  EXPECT_EQ(p.manager.unsaturationUsed, 1);
  // The counter is over its bound now: every further candidate is refused.
  EXPECT_FALSE(p.manager.TestBond(14, 15, 1));
  p.Unplace(13, 14, 2);
  EXPECT_EQ(p.manager.unsaturationUsed, 0);
  ASSERT_TRUE(p.Place(13, 14, 1));
  ASSERT_TRUE(p.Place(14, 15, 1));
  EXPECT_EQ(p.manager.unsaturationUsed, 0);
  ASSERT_TRUE(p.Place(15, 13, 1));  // closes a ring: uses one
  EXPECT_EQ(p.manager.unsaturationUsed, 1);
}

TEST(RestrManager, LookAheadRefusesAClosedFragmentCountingTheCandidate) {
  // Atoms 1, 2 of capacity 2; 3..8 of capacity 2 as well: 8 bonds in all.
  Pass p({2, 2, 2, 2, 2, 2, 2, 2});
  ASSERT_TRUE(p.Place(3, 4, 1));
  ASSERT_TRUE(p.Place(5, 6, 1));
  // The candidate is the third bond and leaves 16/2 - 4 = 4 ... orders: stack
  // capacity 8, placed 2 + 2 = 4 after it, so 8 - 6 >= 4 fails: no look-ahead.
  EXPECT_TRUE(p.manager.TestBond(1, 2, 2));
  // With a larger structure the same candidate is looked at and refused: 1=2 is closed.
  Pass q({2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2});  // 12 bonds
  ASSERT_TRUE(q.Place(3, 4, 1));
  ASSERT_TRUE(q.Place(5, 6, 1));
  EXPECT_FALSE(q.manager.TestBond(1, 2, 2));
  EXPECT_TRUE(q.manager.TestBond(1, 2, 1));
  EXPECT_EQ(q.partial.bondCount, 2);  // the trial bond is gone again
  // Not on a bond count that is no multiple of three.
  ASSERT_TRUE(q.Place(7, 8, 1));
  EXPECT_TRUE(q.manager.TestBond(1, 2, 2));
}

TEST(RestrManager, RingClosureRuleOnlyForEqualAtomsAndSingleBonds) {
  EXPECT_TRUE(Pass({3, 3, 3, 3}, 1).manager.ringClosureOn);
  EXPECT_FALSE(Pass({3, 3, 3, 3}, 2).manager.ringClosureOn);
  EXPECT_FALSE(Pass({3, 3, 3, 2}, 1).manager.ringClosureOn);
  Pass filtered({3, 3, 3, 3}, 1, false);
  filtered.manager.aromaticFilterOn = true;
  filtered.Start();
  EXPECT_FALSE(filtered.manager.ringClosureOn);
  Pass hybrid({3, 3, 3, 3}, 1, false);  // the hybridisation switch does not matter
  std::vector<std::string> log;
  FakeModule h("hybrid", &log);
  hybrid.manager.hybridOn = true;
  hybrid.manager.hybrid = &h;
  hybrid.Start();
  EXPECT_TRUE(hybrid.manager.ringClosureOn);
}

TEST(RestrManager, RingClosureAfterRingClosureMayNotCloseASmallerRing) {
  // Eight equal atoms of capacity 3; a 6-ring 1-2-3-4-5-6 closed after open bonds.
  Pass p({3, 3, 3, 3, 3, 3, 3, 3}, 1);
  ASSERT_TRUE(p.manager.ringClosureOn);
  for (int a = 1; a < 6; ++a) ASSERT_TRUE(p.Place(a, a + 1, 1));
  ASSERT_TRUE(p.Place(6, 1, 1));  // the walk from 2 passes 3 on the way to 1
  EXPECT_EQ(p.manager.ringClosure.ringSize, 6);
  // The next closure 2-5 would close a 4-ring (2-3-4-5): smaller, refused.
  EXPECT_FALSE(p.manager.TestBond(2, 5, 1));
  // 1-4 closes a ring of four as well; 3-6 too; none is allowed right after.
  EXPECT_FALSE(p.manager.TestBond(1, 4, 1));
  // A bond to a new atom is no closure: allowed.
  EXPECT_TRUE(p.manager.TestBond(1, 7, 1));
}

TEST(RestrManager, RingClosureMustRunThroughAtomThree) {
  Pass p({3, 3, 3, 3, 3, 3}, 1);
  ASSERT_TRUE(p.Place(1, 2, 1));
  ASSERT_TRUE(p.Place(2, 4, 1));
  ASSERT_TRUE(p.Place(4, 5, 1));
  // 5-1 closes 1-2-4-5 without atom 3: refused.
  EXPECT_FALSE(p.manager.TestBond(5, 1, 1));
  ASSERT_TRUE(p.Place(1, 3, 1));
  ASSERT_TRUE(p.Place(3, 6, 1));
  // 6-2 closes 1-3-6-2: the walk 2 -> 4 -> 5 dead-ends... the smallest neighbour of 2 other than 1 is 4.
  EXPECT_FALSE(p.manager.ringClosure.PathThroughThree(6, 2));
}

TEST(RestrManager, PathThroughThreeEndsOnARepeatedStep) {
  Pass p({3, 3, 3, 3, 3}, 1);
  // 2-4-5-2 is a triangle away from atom 1: the walk from 2 goes round it for ever.
  p.partial.AddBond(2, 4, 1);
  p.partial.AddBond(4, 5, 1);
  p.partial.AddBond(5, 2, 1);
  EXPECT_FALSE(p.manager.ringClosure.PathThroughThree(3, 1));
}

class RestrManagerModules : public ::testing::Test {
 protected:
  RestrManagerModules()
      : pass({2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}, 3, false),
        hybrid("hybrid", &log),
        sprune("sprune", &log),
        bond("bond", &log),
        list("list", &log),
        sub1("sub1", &log),
        sub2("sub2", &log),
        fix1("fix1", &log),
        fix2("fix2", &log),
        fix3("fix3", &log) {
    RESTR_MANAGER& m = pass.manager;
    m.hybrid = &hybrid;
    m.sprune = &sprune;
    m.bondRestr = &bond;
    m.substrList = &list;
    m.subformeln = {&sub1, &sub2};
    m.fixedSubstructures = {&fix1, &fix2, &fix3};
    for (FakeModule* f : {&hybrid, &sprune, &bond, &list, &sub1, &sub2}) f->SetRefs(&pass.partial, nullptr, nullptr);
  }
  void AllOn() {
    RESTR_MANAGER& m = pass.manager;
    m.hybridOn = m.spruneOn = m.bondRestrOn = m.substrListOn = m.subformelOn = m.fixedOn = true;
  }

  std::vector<std::string> log;
  Pass pass;
  FakeModule hybrid, sprune, bond, list, sub1, sub2;
  FakeFixed fix1, fix2, fix3;
};

TEST_F(RestrManagerModules, InitPreparesInOrderAndRegistersTheChecks) {
  AllOn();
  pass.Start();
  EXPECT_EQ(log, (std::vector<std::string>{"bond.Init(14)", "sprune.Init(14)", "list.Init(14)", "sub1.Init(14)",
                                           "sub2.Init(14)", "fix1.Init", "fix2.Init", "fix3.Init",
                                           "hybrid.Init(14)"}));
  RESTR_MANAGER& m = pass.manager;
  ASSERT_EQ(m.checkCount, 6);
  const RESTR_MANAGER::CheckEntry expected[] = {RESTR_MANAGER::CheckEntry::kHybrid,    RESTR_MANAGER::CheckEntry::kSubstrFix,
                                                RESTR_MANAGER::CheckEntry::kSprune,    RESTR_MANAGER::CheckEntry::kBondRestr,
                                                RESTR_MANAGER::CheckEntry::kSubstrList, RESTR_MANAGER::CheckEntry::kSubformel};
  for (int c = 0; c < 6; ++c) EXPECT_EQ(m.checks[c], expected[c]) << c;
  // Switches off again: the table is rebuilt empty.
  m.hybridOn = m.spruneOn = m.bondRestrOn = m.substrListOn = m.subformelOn = m.fixedOn = false;
  pass.Start();
  EXPECT_EQ(m.checkCount, 0);
}

TEST_F(RestrManagerModules, PartialTestAsksTheModulesInTableOrderOnATrialBond) {
  AllOn();
  pass.Start();
  log.clear();
  EXPECT_TRUE(pass.manager.TestBond(1, 2, 1));
  EXPECT_EQ(log, (std::vector<std::string>{"hybrid.TestPartial", "fix1.TestBond", "fix2.TestBond", "fix3.TestBond",
                                           "sprune.TestPartial", "bond.TestPartial", "list.TestPartial",
                                           "sub1.TestPartial", "sub2.TestPartial"}));
  EXPECT_EQ(pass.partial.bondCount, 0);
  // The first refusal ends the test and takes the trial bond away.
  log.clear();
  bond.partial_answer = false;
  EXPECT_FALSE(pass.manager.TestBond(1, 2, 1));
  EXPECT_EQ(log.back(), "bond.TestPartial");
  EXPECT_EQ(pass.partial.bondCount, 0);
}

TEST_F(RestrManagerModules, SubFormulaeAreTestedOnPartialStructuresAboveTwelveAtomsOnly) {
  Pass small({2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}, 3, false);
  sub1.SetRefs(&small.partial, nullptr, nullptr);
  sub1.partial_answer = false;
  small.manager.subformelOn = true;
  small.manager.subformeln = {&sub1};
  small.Start();
  EXPECT_TRUE(small.manager.TestBond(1, 2, 1));
  pass.manager.subformelOn = true;
  pass.manager.subformeln = {&sub1};
  sub1.SetRefs(&pass.partial, nullptr, nullptr);
  pass.Start();
  EXPECT_FALSE(pass.manager.TestBond(1, 2, 1));
}

TEST_F(RestrManagerModules, FailingFixedSubstructureMarksTheLaterOnesNotTested) {
  pass.manager.fixedOn = true;
  pass.Start();
  ASSERT_TRUE(pass.Place(1, 2, 1));
  fix2.bond_answer = false;
  fix2.reportConflicts = true;
  EXPECT_FALSE(pass.manager.TestBond(2, 3, 1));
  EXPECT_TRUE(pass.manager.fixedConflict);
  EXPECT_TRUE(fix1.not_tested.empty());
  EXPECT_TRUE(fix2.not_tested.empty());
  EXPECT_EQ(fix3.not_tested, (std::vector<int>{2}));  // the trial bond is bond 2
  // A passing substructure that maps both atoms ends the test as well.
  fix2.bond_answer = true;
  fix1.both_mapped = true;
  log.clear();
  EXPECT_TRUE(pass.manager.TestBond(2, 3, 1));
  EXPECT_FALSE(pass.manager.fixedConflict);
  EXPECT_EQ(log, (std::vector<std::string>{"fix1.TestBond"}));
  EXPECT_EQ(fix2.not_tested, (std::vector<int>{2}));
}

TEST_F(RestrManagerModules, StartAtomTiesKeepTheFirstProposal) {
  AllOn();
  pass.Start();
  EXPECT_EQ(pass.manager.ChooseStartAtom(), 1);  // no positive weight
  sprune.start_weight = 2000;
  sprune.start_atom = 5;
  list.start_weight = 2000;
  list.start_atom = 7;
  EXPECT_EQ(pass.manager.ChooseStartAtom(), 5);
  hybrid.start_weight = 5000;
  hybrid.start_atom = 9;
  EXPECT_EQ(pass.manager.ChooseStartAtom(), 9);
  // With the aromatic filter on, the symmetry classes propose nothing.
  hybrid.start_weight = 0;
  pass.manager.aromaticFilterOn = true;
  EXPECT_EQ(pass.manager.ChooseStartAtom(), 7);
}

TEST_F(RestrManagerModules, PrioritiesAreAskedOnlyWhenTheAtomIsSaturated) {
  pass.manager.bondRestrOn = pass.manager.spruneOn = true;
  pass.Start();
  bond.priority = 10;
  bond.preferred = 4;
  sprune.priority = 20;
  sprune.preferred = 6;
  // Atom 1 (capacity 2) keeps an open valence after 1-2: it stays the atom to fill.
  ASSERT_TRUE(pass.manager.TestBond(1, 2, 1));
  pass.partial.PushBond(1, 2, 1, 1, 1);
  pass.partial.openAtoms.X2Used(KPOS, 2) = 0;
  pass.manager.AddBond(1, 2, 1, true);
  EXPECT_EQ(pass.manager.proposedAtom, 1);
  EXPECT_EQ(pass.manager.proposedWeight, 1);
  // Saturated by 1-3: the largest weight wins.
  pass.partial.PushBond(1, 3, 1, 1, 2);
  pass.partial.openAtoms(KPOS, 2, 1) = 2;
  pass.partial.openAtoms.X2Used(KPOS, 2) = 1;
  pass.manager.AddBond(1, 3, 1, true);
  EXPECT_EQ(pass.manager.proposedAtom, 6);
  EXPECT_EQ(pass.manager.proposedWeight, 20);
  // Without choose the open-atom row is not consulted.
  pass.manager.RemoveBond(1, 3, 1);
  pass.partial.RemoveBond(1, 3);
  bond.priority = sprune.priority = 0;
  pass.partial.PushBond(1, 3, 1, 1, 2);
  pass.manager.AddBond(1, 3, 1, true);
  EXPECT_EQ(pass.manager.proposedAtom, 2);  // first atom of the next open-atom row
}

TEST_F(RestrManagerModules, FinalTestInOrderFirstRefusalDecides) {
  AllOn();
  pass.Start();
  log.clear();
  EXPECT_TRUE(pass.manager.TestFinal(nullptr));
  EXPECT_EQ(log, (std::vector<std::string>{"fix1.TestFinal", "fix2.TestFinal", "fix3.TestFinal", "sprune.TestFinal",
                                           "bond.TestFinal", "list.TestFinal", "sub1.TestFinal", "sub2.TestFinal"}));
  log.clear();
  fix2.final_answer = 2;  // only exactly 1 passes
  EXPECT_FALSE(pass.manager.TestFinal(nullptr));
  EXPECT_EQ(log.back(), "fix2.TestFinal");
}

TEST_F(RestrManagerModules, BondCountingModulesFollowAddAndRemove) {
  pass.manager.bondRestrOn = pass.manager.hybridOn = true;
  pass.Start();
  log.clear();
  ASSERT_TRUE(pass.Place(1, 2, 1));
  pass.Unplace(1, 2, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"hybrid.TestPartial", "bond.TestPartial", "bond.AddBond", "hybrid.AddBond",
                                           "bond.RemoveBond", "hybrid.RemoveBond"}));
}

}  // namespace

namespace {

// Benzene's ring as six CH atoms (capacity 3) with alternating bonds; the
// last bond 6-1 is left to the caller.
void BenzeneButOne(Pass& p) {
  for (int a = 1; a < 6; ++a) {
    const int m = (a % 2 == 1) ? 2 : 1;
    p.partial.PushBond(a, a + 1, m, 1, 1);
    p.manager.AddBond(a, a + 1, m, false);
  }
}

TEST(RestrManagerAromatic, FinalCountAgainstBothBounds) {
  struct Case {
    int min, max;
    bool accepted;
  };
  for (const Case c : {Case{6, 6, true}, Case{0, 5, false}, Case{7, 10, false}, Case{0, 999, true}}) {
    Pass p({3, 3, 3, 3, 3, 3}, 3, false);
    p.manager.aromaticBondsOn = true;
    p.manager.aromaticBondsMin = c.min;
    p.manager.aromaticBondsMax = c.max;
    p.Start();
    BenzeneButOne(p);
    p.partial.PushBond(6, 1, 1, 1, 1);
    EXPECT_EQ(p.manager.TestFinal(nullptr), c.accepted) << c.min << ".." << c.max;
  }
}

TEST(RestrManagerAromatic, PartialCountOnlyEverySixthBondAndBelowTheOpenBound) {
  Pass p({3, 3, 3, 3, 3, 3, 3, 3}, 3, false);  // two more CH atoms keep the look-ahead out of the way
  p.manager.aromaticBondsOn = true;
  p.manager.aromaticBondsMax = 5;
  p.Start();
  ASSERT_EQ(p.manager.checkCount, 1);
  BenzeneButOne(p);
  // The sixth bond closes the aromatic ring: six aromatic bonds exceed 5.
  EXPECT_FALSE(p.manager.TestBond(6, 1, 1));
  EXPECT_EQ(p.partial.bondCount, 5);
  // A bound of 999 or more never marks during construction.
  p.manager.aromaticBondsMax = 999;
  p.manager.aromaticMolecule = MOLECULE();
  EXPECT_TRUE(p.manager.TestBond(6, 1, 1));
  EXPECT_EQ(p.manager.aromaticMolecule.atom_anz, 0);
}

}  // namespace
