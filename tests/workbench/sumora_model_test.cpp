/*
 * Checks the enumeration of element formulas in a mass interval: the counts, the ranking and
 * trimming of the kept list, the peak group, the saved file and the undoing of a derivatisation. A
 * test writes element bounds into the program-wide atom table, builds a model on it, fills in its
 * settings and calls PrepareRun, which answers with an empty text or the reason for a refusal. Run
 * then does the counting, and counts() and Results() are read afterwards. As the atom table is
 * shared by the whole program, the fixture saves the parts it changes and puts them back. Expected
 * values come from outside the model, such as nested loops or benzene's isotope pattern.
 */
#include "workbench/sumora_model.h"

#include "workbench/formula_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "spectra/atomtab.h"
#include "spectra/cluster.h"
#include "spectra/program_tables.h"
#include "workbench_fixture.h"

namespace {

// One element's interval of atom counts, both ends included.
struct Limit {
  const char* symbol;
  unsigned lower, upper;
};

class SumoraModelTest : public workbench_testing::WorkbenchTest {
 protected:
  void SetUp() override {
    WorkbenchTest::SetUp();
    // These are copies of the whole vectors, taken before a test changes single entries through
    // Limits or directly.
    saved_lower_ = program_atoms.lower;
    saved_upper_ = program_atoms.upper;
    saved_restrict_ = program_atoms.restrictOn;
    // Rules between elements would remove formulas that the nested loops in BruteForce count, so
    // they are off unless a test turns them on.
    program_atoms.restrictOn = false;
    // TearDown reads these back by position: index, count, loss. A change of the order here needs
    // the same change there.
    saved_deriv_ = {program_atoms.derivIndex, program_atoms.derivCount, program_atoms.lossIndex};
  }
  void TearDown() override {
    // The table is restored before the base class tears down, and also after a failed ASSERT,
    // since googletest still calls TearDown then.
    program_atoms.lower = saved_lower_;
    program_atoms.upper = saved_upper_;
    program_atoms.restrictOn = saved_restrict_;
    program_atoms.derivIndex = saved_deriv_[0];
    program_atoms.derivCount = saved_deriv_[1];
    program_atoms.lossIndex = saved_deriv_[2];
    WorkbenchTest::TearDown();
  }
  // Only the given elements, each within its interval.
  static void Limits(std::initializer_list<Limit> limits) {
    // Elements are numbered from 1 in the table. Zeroing both bounds shuts an element out, so one
    // not named in the list cannot occur in a formula.
    for (unsigned i = 1; i <= program_atoms.count; ++i) program_atoms.lower[i] = program_atoms.upper[i] = 0;
    for (const Limit& l : limits) {
      const unsigned i = program_atoms.get_nu_by_sym(l.symbol);
      program_atoms.lower[i] = l.lower;
      program_atoms.upper[i] = l.upper;
    }
  }
  // With View on, the formulas of mass 44 over C, H, N and O, by their distance to 44.
  static void KeepFormulasOf44(SumoraModel& m) {
    Limits({{"C", 0, 8}, {"H", 0, 20}, {"N", 0, 3}, {"O", 0, 4}});
    m.settings.view = true;
    // Lower, upper and ranking mass are the same, so each formula found lies at distance 0.
    m.settings.lower = m.settings.upper = m.settings.rank_mass = 44;
    RunCounts(m);
  }
  static SumoraModel::Counts RunCounts(SumoraModel& m) {
    // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
    // returns the counts. The empty callback and the null stop flag give an uninterrupted run.
    EXPECT_EQ(m.PrepareRun(), "");
    EXPECT_EQ(m.Run(nullptr, {}), SumoraModel::End::kFinished);
    return m.counts();
  }

  std::vector<unsigned> saved_lower_, saved_upper_;
  bool saved_restrict_ = false;
  // Holds derivIndex, derivCount and lossIndex, in this order.
  std::vector<unsigned> saved_deriv_;
};

std::vector<std::string> Texts(const std::vector<EmpForm>& formulas) {
  std::vector<std::string> out;
  for (const EmpForm& f : formulas) out.push_back(f.ToString());
  return out;
}

// Counts by nested loops: valences C 4, H 1, N 3, O 2, S 2; twice the double-bond equivalent is
// 2 + 2C - H + N; a formula is a possible ion when that is not negative and the valences add up to at
// least twice the largest valence present; odd-electron when it is even.
SumoraModel::Counts BruteForce(int mass, unsigned c_max, unsigned h_max, unsigned n_max, unsigned o_max,
                               unsigned s_max) {
  SumoraModel::Counts k;
  for (unsigned c = 0; c <= c_max; ++c)
    for (unsigned h = 0; h <= h_max; ++h)
      for (unsigned n = 0; n <= n_max; ++n)
        for (unsigned o = 0; o <= o_max; ++o)
          for (unsigned s = 0; s <= s_max; ++s) {
            // Whole-number masses: C1O1 gives 12 + 16 = 28, and C3H8 gives 36 + 8 = 44.
            if (static_cast<int>(12 * c + h + 14 * n + 16 * o + 32 * s) != mass) continue;
            ++k.total;
            // The casts keep the sum signed; in unsigned arithmetic too many hydrogens would wrap
            // to a huge value and pass the test for negatives. At mass 44, C3H8 gives 2 + 6 - 8 =
            // 0, odd-electron, and C2H6N1 gives 2 + 4 - 6 + 1 = 1, even-electron.
            const int dbe2 = 2 + 2 * static_cast<int>(c) - static_cast<int>(h) + static_cast<int>(n);
            int largest = 0;
            for (auto [count, valence] : {std::pair{c, 4}, {h, 1}, {n, 3}, {o, 2}, {s, 2}})
              if (count > 0) largest = std::max(largest, valence);
            const int sum = static_cast<int>(4 * c + h + 3 * n + 2 * o + 2 * s);
            // C1O1 at mass 28 shows the second condition: its valences add up to 4 + 2 = 6, below
            // 2 * 4, so it stays in the total but is no ion. N2 has 6 against 2 * 3 and is one.
            if (dbe2 < 0 || sum < 2 * largest) continue;
            ++k.ions;
            if (dbe2 % 2 == 0)
              ++k.oei;
            else
              ++k.eei;
          }
  return k;
}

TEST_F(SumoraModelTest, CountsEqualABruteForceEnumeration) {
  struct Case {
    int mass;
    unsigned s_max;
  };
  // The masses with sulfur allowed repeat two without it, so the extra element must change the
  // counts just as it does in the loops; CH2S at 46 is one such formula.
  for (const Case& c : {Case{28, 0}, Case{44, 0}, Case{45, 0}, Case{46, 0}, Case{100, 0}, Case{46, 2},
                        Case{100, 2}}) {
    SCOPED_TRACE(std::to_string(c.mass) + " S<=" + std::to_string(c.s_max));
    // These bounds must stay the same as the arguments given to BruteForce below, or the two would
    // count different sets.
    Limits({{"C", 0, 8}, {"H", 0, 20}, {"N", 0, 3}, {"O", 0, 4}, {"S", 0, c.s_max}});
    SumoraModel m(program_atoms);
    m.settings.lower = m.settings.upper = c.mass;
    const SumoraModel::Counts got = RunCounts(m);
    const SumoraModel::Counts want = BruteForce(c.mass, 8, 20, 3, 4, c.s_max);
    // Guards against an agreement of two empty enumerations.
    EXPECT_GT(want.total, 0);
    EXPECT_EQ(got.total, want.total);
    EXPECT_EQ(got.ions, want.ions);
    EXPECT_EQ(got.oei, want.oei);
    EXPECT_EQ(got.eei, want.eei);
    EXPECT_TRUE(m.Results().empty());  // View off keeps none
  }
}

TEST_F(SumoraModelTest, TheExactWindowAroundTwentySixHoldsAcetyleneAlone) {
  Limits({{"C", 0, 8}, {"H", 0, 20}, {"N", 0, 3}, {"O", 0, 4}});
  SumoraModel m(program_atoms);
  m.settings.high_resolution = true;
  m.settings.view = true;
  m.settings.lower = 26.0;
  m.settings.upper = 26.1;
  m.settings.rank_mass = 26.05;
  RunCounts(m);
  const std::vector<EmpForm> r = m.Results();
  // C1N1, at about 26.003, lies in the window too, but its valences add up to 4 + 3 = 7, below 2 *
  // 4, so by the rule in BruteForce it is no possible ion.
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].ToString(), "C2H2");
  // The built-in table's masses carry four decimals.
  EXPECT_NEAR(r[0].value, 26.05 - 26.01565, 2e-4);
  // The row takes an index from 0 and shows it as a number from 1. The mass column shows the
  // whole-number mass even in a high-resolution run.
  const std::vector<std::string> row = FormulaRow(0, r[0]);
  ASSERT_EQ(row.size(), 4u);
  EXPECT_EQ(row[0] + " " + row[1] + " " + row[2], "1 C2H2 26");
  EXPECT_EQ(row[3].substr(0, 5), "0.034");
  EXPECT_EQ(row[3].size(), 7u);  // five decimals
}

TEST_F(SumoraModelTest, DistanceRankingKeepsTheNearestOfTheChosenKind) {
  Limits({{"C", 0, 8}, {"H", 0, 20}, {"N", 0, 3}, {"O", 0, 4}});
  SumoraModel m(program_atoms);
  m.settings.view = true;
  // More than three odd-electron formulas weigh 44, among them CO2, N2O, C3H8 and C2H4O, so the
  // three places must go to distance 0 although the interval runs from 40 to 50.
  m.settings.display_count = 3;
  m.settings.lower = 40;
  m.settings.upper = 50;
  m.settings.rank_mass = 44;
  RunCounts(m);
  const std::vector<EmpForm> r = m.Results();
  ASSERT_EQ(r.size(), 3u);
  for (const EmpForm& f : r) {
    EXPECT_EQ(f.value, 0.0f);
    EXPECT_EQ(f.mass, 44);
    // The kind was left at its default, which keeps odd-electron ions only; C2H6N1 also weighs 44
    // but must not appear.
    EXPECT_EQ(f.ionType, EmpForm::kOEI);
  }
}

TEST_F(SumoraModelTest, RefreshesFallOnTheDecades) {
  Limits({{"C", 0, 12}, {"H", 0, 30}, {"N", 0, 4}, {"O", 0, 6}, {"S", 0, 2}});
  SumoraModel m(program_atoms);
  m.settings.lower = 100;
  m.settings.upper = 220;
  ASSERT_EQ(m.PrepareRun(), "");
  std::vector<long> seen;
  ASSERT_EQ(m.Run(nullptr, [&](const SumoraModel::Counts& k) { seen.push_back(k.total); }),
            SumoraModel::End::kFinished);
  const long total = m.counts().total;
  // Beyond 3000 the step has stayed at 1000 for several refreshes, which shows that it stops
  // growing there.
  ASSERT_GT(total, 3000);
  std::vector<long> want;
  // Gives 1, 2, ... 10, then 20, 30, ... 100, then 200, ... 1000, then 2000, 3000 and so on. The
  // step grows tenfold when t reaches ten steps, up to a step of 1000.
  for (long step = 1, t = 1; t <= total; t += step) {
    want.push_back(t);
    if (t == 10 * step && step < 1000) step *= 10;
  }
  // Added without a condition: a total that falls on a refresh point is expected twice, once from
  // the count and once from the end of the run.
  want.push_back(total);  // the last word
  EXPECT_EQ(seen, want);
}

TEST_F(SumoraModelTest, AStopEndsTheRunKeepingWhatWasFound) {
  Limits({{"C", 0, 12}, {"H", 0, 30}, {"N", 0, 4}, {"O", 0, 6}});
  SumoraModel m(program_atoms);
  m.settings.view = true;
  // With this kind the even-electron ions and the formulas that are no ions may be kept too, so
  // the kept list fills up well before the stop.
  m.settings.kind = SumoraModel::kTotal;
  m.settings.lower = 100;
  m.settings.upper = 200;
  ASSERT_EQ(m.PrepareRun(), "");
  std::atomic<int> stop{0};
  // The stop comes from the refresh at 200 formulas.
  EXPECT_EQ(m.Run(&stop, [&](const SumoraModel::Counts& k) { if (k.total == 200) stop = 1; }),
            SumoraModel::End::kStopped);
  // Exactly 200 shows that the flag is looked at before another formula is counted.
  EXPECT_EQ(m.counts().total, 200);
  // The list holds 100 of the 200 counted formulas, the display count having been left at its
  // default.
  EXPECT_EQ(m.Results().size(), 100u);
}

TEST_F(SumoraModelTest, BadIntervalsAndPeakGroupsAreRefused) {
  SumoraModel m(program_atoms);
  m.settings.lower = 0;
  m.settings.upper = 50;
  EXPECT_EQ(m.PrepareRun(), "Bad mass interval");
  // Now the lower end, 60, lies above the upper, 50; the case before had a lower end of 0.
  m.settings.lower = 60;
  EXPECT_EQ(m.PrepareRun(), "Bad mass interval");
  EXPECT_FALSE(m.MiddleOfInterval());
  m.settings.lower = 40;
  m.settings.upper = 60;
  EXPECT_TRUE(m.MiddleOfInterval());
  EXPECT_EQ(m.settings.rank_mass, 50.0);
  m.settings.view = true;
  m.settings.ranking = SumoraModel::kSimilarity;
  EXPECT_EQ(m.PrepareRun(), "Bad peak group!");  // no peaks
  // The peak group is needed only for ranking kept formulas, so with View off the same settings
  // are accepted without peaks.
  m.settings.view = false;
  EXPECT_EQ(m.PrepareRun(), "");
}

TEST_F(SumoraModelTest, ThePeakListHoldsTenMassesAndReplacesARepeatedOne) {
  SumoraModel m(program_atoms);
  // Fills the ten places with 70 to 79 and makes 78 the strongest, so that it is the mass of A.
  for (unsigned mass = 70; mass < 80; ++mass) EXPECT_TRUE(m.AddPeak(mass, mass == 78 ? 100.0 : 5.0));
  EXPECT_FALSE(m.AddPeak(80, 1.0));  // an eleventh
  ASSERT_EQ(m.peaks().size(), 10u);
  EXPECT_EQ(m.mass_of_a(), 78u);
  EXPECT_TRUE(m.AddPeak(72, 100.0));  // the same mass again: a new intensity, no new peak
  ASSERT_EQ(m.peaks().size(), 10u);
  // Index 2 is mass 72: the repeated mass changed its entry in place and did not move to the end.
  EXPECT_EQ(m.peaks()[2].intensity, 100.0);
  EXPECT_EQ(m.mass_of_a(), 72u);  // the first of equal maxima
  EXPECT_EQ(SumoraModel::PeakItem(m.peaks()[2]), " 72:100.000");
  // One value outside each limit: masses run from 1 to 999, and intensities lie above 0 and at
  // most 100. Mass 75 is already in the full list, so only its intensity can be the cause of the
  // refusal.
  for (auto [mass, intensity] : {std::pair{0u, 5.0}, {1000u, 5.0}, {75u, 0.0}, {75u, 100.5}})
    EXPECT_FALSE(m.AddPeak(mass, intensity)) << mass << " " << intensity;
  // The argument is a position, not a mass. It removes 72, and the mass of A falls back to 78, the
  // strongest peak left.
  m.DeletePeak(2);
  EXPECT_EQ(m.peaks().size(), 9u);
  EXPECT_EQ(m.mass_of_a(), 78u);
}

TEST_F(SumoraModelTest, CombinedRankingGivesAMillionWhereTheStrongestIsotopeIsNotA) {
  Limits({{"C", 0, 8}, {"H", 0, 20}, {"N", 0, 3}, {"O", 0, 4}});
  SumoraModel m(program_atoms);
  // The strongest peak makes 79 the mass of A. The interval also lets in formulas of mass 78,
  // whose strongest isotope cannot match it.
  ASSERT_TRUE(m.AddPeak(79, 100.0));
  ASSERT_TRUE(m.AddPeak(80, 6.0));
  m.settings.view = true;
  m.settings.kind = SumoraModel::kTotal;
  m.settings.ranking = SumoraModel::kCombined;
  m.settings.lower = 78;
  m.settings.upper = 79;
  m.settings.rank_mass = 79;
  RunCounts(m);
  const std::vector<EmpForm> r = m.Results();
  ASSERT_FALSE(r.empty());
  // Set at the first formula of mass 78; a formula of mass 79 after that would mean the list is
  // not in rising order of value.
  bool in_tail = false;
  int at78 = 0;
  for (const EmpForm& f : r) {
    // CalcMass changes the formula, so it works on a copy; the mass is thus computed from the atom
    // counts rather than taken from the kept entry.
    EmpForm g = f;
    g.CalcMass();
    if (g.mass == 78) {
      ++at78;
      EXPECT_EQ(f.value, 1000000.0f) << f.ToString();
      in_tail = true;
    } else {
      EXPECT_FALSE(in_tail) << f.ToString();
      EXPECT_LT(f.value, 1000.0f);
    }
  }
  // Without a formula of mass 78 the checks for the million and for the tail would never have run.
  EXPECT_GT(at78, 0);
}

TEST_F(SumoraModelTest, SimilarityPutsTheFormulaOfTheObservedPatternFirst) {
  Limits({{"C", 0, 8}, {"H", 0, 20}, {"N", 0, 3}, {"O", 0, 4}, {"S", 0, 1}});
  const cluster benzene(EmpForm(program_atoms, "C6H6"));
  SumoraModel m(program_atoms);
  // The observed peaks are benzene's own computed pattern in percent. Isotopes of at most 0.1
  // percent are left out, which also spares AddPeak the zero intensities it refuses.
  for (unsigned mass = benzene.first; mass <= benzene.last; ++mass)
    if (benzene.value(mass) > 0.001f) ASSERT_TRUE(m.AddPeak(mass, 100.0 * benzene.value(mass)));
  m.settings.view = true;
  m.settings.ranking = SumoraModel::kSimilarity;
  m.settings.lower = m.settings.upper = 78;
  RunCounts(m);
  const std::vector<EmpForm> r = m.Results();
  ASSERT_GE(r.size(), 2u);
  EXPECT_EQ(r[0].ToString(), "C6H6");
  EXPECT_LT(r[0].value, 0.1f);
  // The strict comparison rules out a tie, in which C6H6 might stand first by chance.
  EXPECT_GT(r[1].value, r[0].value);
}

TEST_F(SumoraModelTest, TheSaveWritesEveryKeptFormula) {
  SumoraModel m(program_atoms);
  KeepFormulasOf44(m);
  const std::string path = root() + "tmp/Sumora.txt";
  // The folder is made beforehand because Save does not create one, as the failing save into a
  // missing folder shows further down.
  std::filesystem::create_directories(root() + "tmp");
  std::string error;
  ASSERT_TRUE(m.Save(path, &error)) << error;
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  for (const EmpForm& f : m.Results()) EXPECT_NE(text.str().find(f.ToString()), std::string::npos) << f.ToString();
  EXPECT_FALSE(m.Save(root() + "no/such/folder/Sumora.txt", &error));
  EXPECT_FALSE(error.empty());
}

// The [M - C4H9]+ ion of a TBS ether (OSi(CH3)2C(CH3)3, C6H15Si) at m/z 103 over formulas that hold the
// whole group: Undo adds the butyl back and takes the TBS group off, C -2, H -6, Si -1, mass 103 - 58;
// the ion of ethanol's ether, C4H11OSi, becomes its ethoxy part C2H5O. Redo gives the list back. (The
// formulas write every count, 1 as well.)
TEST_F(SumoraModelTest, UndoTurnsTheTbsLossIonsBackAndRedoGivesTheListAgain) {
  program_atoms.derivIndex = 2;  // TBS
  program_atoms.derivCount = 1;
  program_atoms.lossIndex = 2;  // butyl
  // The lower bounds are just the atoms that Undo takes away, two C, six H and one Si, so no count
  // can fall below zero.
  Limits({{"C", 2, 8}, {"H", 6, 30}, {"N", 0, 1}, {"O", 0, 2}, {"Si", 1, 1}});
  SumoraModel m(program_atoms);
  m.settings.view = true;
  m.settings.kind = SumoraModel::kTotal;
  // Large enough to keep the complete list, so that the formula of ethanol's ether cannot drop out
  // by its rank.
  m.settings.display_count = 1000;
  m.settings.lower = m.settings.upper = m.settings.rank_mass = 103;
  EXPECT_TRUE(m.MenuEntries(true).empty());  // nothing found yet
  EXPECT_FALSE(m.Undo());
  RunCounts(m);
  // A list of its own, needed for the comparison after Undo has changed the model's formulas.
  const std::vector<EmpForm> before = m.Results();
  const std::vector<std::string> before_texts = Texts(before);
  ASSERT_GE(before.size(), 3u);
  EXPECT_NE(std::find(before_texts.begin(), before_texts.end(), "C4H11O1Si1"), before_texts.end());
  const std::vector<std::string> plain{"Save", "Vedra", "KARVEN"};
  auto with = [&](const char* entry) {
    std::vector<std::string> v = plain;
    v.push_back(entry);
    return v;
  };
  EXPECT_EQ(m.MenuEntries(true), with("Undo Manipulation"));
  EXPECT_TRUE(m.MenuEntries(false).empty());  // a run going on
  // Redo has nothing to give back until an Undo has been made.
  EXPECT_FALSE(m.Redo());

  ASSERT_TRUE(m.Undo());
  const std::vector<EmpForm>& after = m.Results();
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t k = 0; k < after.size(); ++k) {
    SCOPED_TRACE(before_texts[k]);
    // Count numbers the elements from 0 and the symbol table from 1, hence the i + 1 below.
    for (unsigned i = 0; i < program_atoms.count; ++i) {
      const std::string& symbol = program_atoms.symbol[i + 1];
      // Adding C4H9 and removing C6H15Si gives C 4 - 6 = -2, H 9 - 15 = -6 and Si -1. In mass that
      // is 57 - 115 = -58, which takes 103 to 45.
      const int change = symbol == "C" ? -2 : symbol == "H" ? -6 : symbol == "Si" ? -1 : 0;
      EXPECT_EQ(static_cast<int>(after[k].Count(i)), static_cast<int>(before[k].Count(i)) + change) << symbol;
    }
    EXPECT_EQ(after[k].mass, 45);
    // The value stays as ranked at mass 103, and the order of the list with it, so the formulas
    // can be compared index by index.
    EXPECT_EQ(after[k].value, before[k].value);
  }
  const std::vector<std::string> after_texts = Texts(after);
  EXPECT_NE(std::find(after_texts.begin(), after_texts.end(), "C2H5O1"), after_texts.end());
  EXPECT_EQ(m.MenuEntries(true), with("Redo Manipulation"));
  // Only one step can be undone: a second Undo is refused and must not take the group off again.
  EXPECT_FALSE(m.Undo());

  ASSERT_TRUE(m.Redo());
  EXPECT_EQ(Texts(m.Results()), before_texts);
  for (const EmpForm& f : m.Results()) EXPECT_EQ(f.mass, 103);
  EXPECT_EQ(m.MenuEntries(true), with("Undo Manipulation"));

  // After an undo a new run starts from the derivative's formulas again.
  ASSERT_TRUE(m.Undo());
  // The bounds and the mass of 103 still describe the derivative's ion, so the run finds the first
  // list again and the menu returns from Redo to Undo.
  RunCounts(m);
  EXPECT_EQ(Texts(m.Results()), before_texts);
  EXPECT_EQ(m.MenuEntries(true), with("Undo Manipulation"));
}

TEST_F(SumoraModelTest, WithoutADerivatisationTheMenuOffersNoUndo) {
  SumoraModel m(program_atoms);
  KeepFormulasOf44(m);
  const std::vector<std::string> texts = Texts(m.Results());
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(m.MenuEntries(true), (std::vector<std::string>{"Save", "Vedra", "KARVEN"}));
  EXPECT_FALSE(m.Undo());
  EXPECT_FALSE(m.Redo());
  // The refused calls must leave the kept formulas as they were.
  EXPECT_EQ(Texts(m.Results()), texts);
}

// Written by hand from the format "%-2s  [%3d;%3d]": symbol left in two columns, two blanks, limits right
// in three.
TEST_F(SumoraModelTest, TheBoundsTextNamesTheLimitedElementsAndTheRulesInForce) {
  // An interval from 0 to 255 counts as no limit, which is why the text is empty until a bound is
  // changed.
  for (unsigned i = 1; i <= program_atoms.count; ++i) {
    program_atoms.lower[i] = 0;
    program_atoms.upper[i] = 255;
  }
  SumoraModel m(program_atoms);
  EXPECT_EQ(m.BoundsText(), "");
  EXPECT_TRUE(m.BoundsConsistent());
  program_atoms.lower[program_atoms.get_nu_by_sym("C")] = 1;
  program_atoms.upper[program_atoms.get_nu_by_sym("C")] = 6;
  // One changed end is enough for an element to be listed: Br keeps its lower bound of 0 and
  // appears as [  0;  0].
  program_atoms.upper[program_atoms.get_nu_by_sym("Br")] = 0;
  program_restrictions.init();
  program_restrictions.activate("#O+#N+#S>=#Si");
  // The table reaches the rules through this pointer, and the switch on the next line puts them in
  // force.
  program_atoms.restrictions = &program_restrictions;
  program_atoms.restrictOn = true;
  const std::string text = m.BoundsText();
  // The fixture's TearDown restores the switch but neither the pointer nor the activated rule, so
  // the test clears both itself, once the text has been taken.
  program_atoms.restrictions = nullptr;
  program_restrictions.init();
  EXPECT_EQ(text,
            "Elements:\n"
            "C   [  1;  6]\n"
            "Br  [  0;  0]\n"
            "\nRestrictions:\n"
            "#O+#N+#S>=#Si\n");
  EXPECT_TRUE(m.BoundsConsistent());
  // Lower 7 against upper 6 leaves carbon no possible count. TearDown puts the bounds back.
  program_atoms.lower[program_atoms.get_nu_by_sym("C")] = 7;
  EXPECT_FALSE(m.BoundsConsistent());
}

}  // namespace
