// The Vedra logic: the formula and the generator button, the precisions and their lock, moves by hand and
// the selection read back from the lists, the hand-over to the generator and to the composition, and the
// settings carried from one dialog to the next within a run.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include <sys/stat.h>

#include "workbench/module_opener.h"
#include "workbench/sortavo_model.h"
#include "workbench/vedra_model.h"
#include "classify_fixture.h"
#include "platform/user_messages.h"
#include "support/temp_dir_test.h"

namespace workbench_testing {
namespace {

// Drives a Vedra model without a window: tests set fields or call setters, call Enter to have the
// formula judged and the class lists rebuilt, then call Generate or Brisko and look at what was
// handed over. The two recorders below stand in for the dialogs and the message boxes, so an
// opened generator or a message shows up as an entry to compare. The substructure part of the
// generator input is parsed back into groups and compared with groups built separately from the
// class information file. Paths and settings live in the shared ms_paths record, which the model
// writes back on Close and the next model starts from; a test that changes a path does so before
// building its model.
class VedraModelTest : public ClassifyTest {
 protected:
  // A Vedra model as the Sortavo dialog opens it: every answer of the fixture classifiers on the ketone
  // spectrum, the spectrum, no formula.
  std::unique_ptr<VedraModel> FromSortavo() {
    SortavoModel sortavo(KetoneSpectrum(), ms_paths);
    sortavo.Open();
    auto vedra = std::make_unique<VedraModel>(ms_paths, &dialogs_, &messages_);
    vedra->SetClassResults(sortavo.results());
    vedra->SetSpectrum(sortavo.spectrum());
    // Open comes last, since the lists the tests read straight afterwards are made from the class
    // results and the spectrum set above.
    vedra->Open();
    return vedra;
  }

  // Reduces the recorded entries to their texts in order of arrival, so one comparison checks both
  // the wording and that nothing else was reported.
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const auto& e : messages_.entries) out.push_back(e.text);
    return out;
  }

  RecordingModuleOpener dialogs_;
  RecordingUserMessages messages_;
};

TEST_F(VedraModelTest, TheGeneratorWaitsForAnOddElectronFormula) {
  const auto v = FromSortavo();
  EXPECT_EQ(v->formula_text, "");
  EXPECT_TRUE(v->formula_box.empty());
  EXPECT_FALSE(v->generator_enabled);
  // The answers arrive in name order.
  for (std::size_t i = 1; i < v->results().size(); ++i) EXPECT_LT(v->results()[i - 1].name, v->results()[i].name);

  // Each text entered, and the text afterwards: an accepted formula in its own writing, else the last one.
  struct Case {
    // The cases run on one model and build on each other: C2H5 first falls back to the empty text,
    // but after C7H12O2 was accepted the same C2H5 falls back to C7H12O2. Reordering the rows
    // changes the expected texts.
    const char* text;
    const char* shown;
  } cases[] = {
      {"C2H5", ""}, {"C7H12O2", "C7H12O2"}, {"C2H5", "C7H12O2"}, {"H2", "H2"},
      {"C7H13O2", "H2"}, {"xyz", "H2"}, {"O2H12C7", "C7H12O2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const bool before = v->generator_enabled;
    v->formula_text = c.text;
    EXPECT_EQ(v->generator_enabled, before);  // nothing happens before Enter
    v->Enter();
    EXPECT_EQ(v->formula_text, c.shown);
    // A refused text does not switch the generator off while an earlier formula still stands:
    // after C7H12O2 and then C2H5 it stays enabled for C7H12O2.
    EXPECT_EQ(v->generator_enabled, std::string(c.shown) != "");
  }
  // The same formula entered twice stands once in the box.
  EXPECT_EQ(v->formula_box, (std::vector<std::string>{"C7H12O2", "H2"}));
  // Without consistency checking nobody is told about the refused texts.
  EXPECT_TRUE(messages_.entries.empty());
  // The last case left C7H12O2 standing, so the refusal below must both report the message and
  // bring that formula back.
  v->check_consistency = true;
  v->formula_text = "C2H5";
  v->Enter();
  EXPECT_EQ(Messages(), std::vector<std::string>{"No valid molecular formula!"});
  EXPECT_EQ(v->formula_text, "C7H12O2");
}

TEST_F(VedraModelTest, AnEvenElectronFormulaNeverEnablesTheGenerator) {
  const auto v = FromSortavo();
  // Each of these has an odd number of hydrogens, with only carbon and oxygen besides. No valid
  // formula comes before them, so there is none to fall back to and the generator has to stay off
  // throughout.
  for (const char* text : {"C2H5", "CH3", "C6H5", "C7H11O2", "C2H5"}) {
    v->formula_text = text;
    v->Enter();
    EXPECT_FALSE(v->generator_enabled) << text;
    // Called although the generator is disabled: Generate itself must hold back, not just the
    // button.
    v->Generate();
  }
  EXPECT_TRUE(dialogs_.generator_calls.empty());
}

TEST_F(VedraModelTest, TheClassesAreSelectedByThePrecisions) {
  const auto v = FromSortavo();
  using L = std::vector<std::string>;
  // CH3-CO answers yes at 99 and ph no at 96; C4 H9 yes at 75 and Cl no at 65 miss 95.
  EXPECT_EQ(v->lists[VedraModel::kPrescribed], L{"CH3-CO    "});
  // Class names are padded with blanks to ten characters, and the lists hold them that way, so the
  // expected strings need the exact padding.
  EXPECT_EQ(v->lists[VedraModel::kForbidden], L{"ph        "});
  EXPECT_EQ(v->lists[VedraModel::kNotSelected], (L{"C4 H9     ", "C5 H11 *  ", "Cl        "}));
  // At 70 the yes of C4 H9 at 75 is enough, while the no of Cl at 65 still falls short. The lists
  // are compared only after Enter, which applies the new precisions.
  v->SetYes(70);  // locked: no follows
  EXPECT_EQ(v->no, 70);
  v->Enter();
  EXPECT_EQ(v->lists[VedraModel::kPrescribed], (L{"C4 H9     ", "CH3-CO    "}));
  EXPECT_EQ(v->lists[VedraModel::kForbidden], (L{"ph        "}));
  // The lock takes yes down to 60 as well. Now the no of Cl at 65 passes, and C5 H11 * is the one
  // class that stays unselected even at 60.
  v->SetNo(60);
  v->Enter();
  EXPECT_EQ(v->lists[VedraModel::kForbidden], (L{"Cl        ", "ph        "}));
  EXPECT_EQ(v->lists[VedraModel::kNotSelected], (L{"C5 H11 *  "}));
}

TEST_F(VedraModelTest, ConsistencyCheckingLeavesOutClassesTheFormulaContradicts) {
  const auto v = FromSortavo();
  // The lock brings no to 60 too, which puts Cl among the forbidden classes; that is why it is
  // absent from the not selected list at the end.
  v->SetYes(60);
  v->formula_text = "C3H6O1";  // acetone: three carbons, no room for a butyl group
  v->Enter();
  ASSERT_TRUE(v->generator_enabled);
  // With checking off the precisions alone decide, so C4 H9 is prescribed although it needs four
  // carbons and the formula has three.
  EXPECT_EQ(v->lists[VedraModel::kPrescribed], (std::vector<std::string>{"C4 H9     ", "CH3-CO    "}));
  v->SetCheckConsistency(true);
  v->Enter();
  EXPECT_EQ(v->lists[VedraModel::kPrescribed], (std::vector<std::string>{"CH3-CO    "}));
  // A contradicted class is not dropped but goes back to the not selected list, in its place by
  // name.
  EXPECT_EQ(v->lists[VedraModel::kNotSelected], (std::vector<std::string>{"C4 H9     ", "C5 H11 *  "}));
}

TEST_F(VedraModelTest, LockKeepsThePrecisionsTogetherBelow100) {
  const auto v = FromSortavo();
  ASSERT_TRUE(v->lock);  // 95 and 95
  struct Case {
    bool yes_spin;
    // The other precision follows but stops at 99, so yes and no are not both 100: setting yes to
    // 100 gives 100 and 99. Values outside 50 to 100 are clamped, not refused: 101 arrives when
    // both stand at 50 and gives 100 and 99, then 49 gives 50 and 50.
    int p, yes, no;
  } cases[] = {{true, 100, 100, 99}, {true, 80, 80, 80}, {false, 100, 99, 100}, {false, 50, 50, 50},
               {true, 101, 100, 99}, {false, 49, 50, 50}};
  for (const Case& c : cases) {
    c.yes_spin ? v->SetYes(c.p) : v->SetNo(c.p);
    EXPECT_EQ(v->yes, c.yes) << c.p;
    EXPECT_EQ(v->no, c.no) << c.p;
  }
  v->lock = false;
  v->SetYes(90);
  EXPECT_EQ(v->yes, 90);
  // Without the lock, no keeps the 50 left by the last case while yes goes to 90.
  EXPECT_EQ(v->no, 50);
}

TEST_F(VedraModelTest, MovesByHandAreLostOnEnter) {
  const auto v = FromSortavo();
  // Copies, not references, because the moves below change the lists themselves.
  const std::vector<std::string> before[3] = {v->lists[0], v->lists[1], v->lists[2]};
  // Entries are appended in the order of the given indices: 2 is Cl and 0 is C4 H9, so Cl lands
  // first. CH3-CO was there before and keeps index 0, which the next move relies on.
  v->Move(VedraModel::kNotSelected, VedraModel::kPrescribed, {2, 0});
  v->Move(VedraModel::kPrescribed, VedraModel::kNotSelected, {0});
  EXPECT_EQ(v->lists[VedraModel::kPrescribed], (std::vector<std::string>{"Cl        ", "C4 H9     "}));
  EXPECT_EQ(v->lists[VedraModel::kNotSelected], (std::vector<std::string>{"C5 H11 *  ", "CH3-CO    "}));
  v->Enter();
  for (int b = 0; b < 3; ++b) EXPECT_EQ(v->lists[b], before[b]) << b;
}

TEST_F(VedraModelTest, TheSelectionIsReadBackByPrefixWithoutCase) {
  const auto v = FromSortavo();
  // The lists are overwritten directly to try odd entries. Case is ignored, and text after the
  // full padded name does no harm, so the long cl entry still finds Cl. CH3 is shorter than the
  // padded CH3-CO name and selects nothing.
  v->lists[VedraModel::kPrescribed] = {"c4 h9     ", "PH        "};
  v->lists[VedraModel::kForbidden] = {"ph        ", "cl        and more", "CH3"};
  v->lists[VedraModel::kNotSelected] = {"CH3-CO    "};
  v->Brisko();
  ASSERT_EQ(dialogs_.brisko_calls.size(), 1u);
  EXPECT_EQ(dialogs_.brisko_calls[0].ident, 77u);
  struct Want {
    const char* name;
    // The ph class stands in both lists, and the prescribed one wins: yes is set and no is not.
    bool yes, no;
  } wants[] = {{"C4 H9     ", true, false}, {"C5 H11 *  ", false, false}, {"CH3-CO    ", false, false},
               {"Cl        ", false, true},  {"ph        ", true, false}};
  const std::vector<ClassInfo>& handed = dialogs_.brisko_calls[0].classes;
  // Stops the test on a differing count, as the loop below indexes wants by the position in the
  // handed list.
  ASSERT_EQ(handed.size(), std::size(wants));
  for (std::size_t i = 0; i < handed.size(); ++i) {
    SCOPED_TRACE(wants[i].name);
    EXPECT_EQ(handed[i].FirstName(), wants[i].name);
    // A prescribed class switches on the first sum and substructure parts, a forbidden one the
    // second parts; an unselected class has all four off.
    EXPECT_EQ(handed[i].use_sum1, wants[i].yes);
    EXPECT_EQ(handed[i].use_sub1, wants[i].yes);
    EXPECT_EQ(handed[i].use_sum2, wants[i].no);
    EXPECT_EQ(handed[i].use_sub2, wants[i].no);
  }
}

// One group of the generator input's substructure list: the files with their bounds, then the group's.
struct Group {
  std::vector<std::string> files;
  // Runs parallel to files: bounds[i] is the minimum and maximum for files[i].
  std::vector<std::pair<long, long>> bounds;
  long min = 0, max = 0;
  bool operator==(const Group& o) const {
    return files == o.files && bounds == o.bounds && min == o.min && max == o.max;
  }
};

std::vector<Group> GroupsOfInput(const std::string& text) {
  std::vector<Group> groups;
  // The leading newline ties the keyword to the start of a line; at + 1 below skips it again.
  // Without the section the result is empty.
  const std::size_t at = text.find("\nSUBSTR_LIST");
  if (at == std::string::npos) return groups;
  std::istringstream in(text.substr(at + 1));
  std::string line;
  std::getline(in, line);
  // The first number on the keyword's line is the count of groups, and each group takes one line
  // after it. If the text ends early, fewer groups come back and the comparison fails.
  const int n = std::stoi(line.substr(line.find_first_of("0123456789")));
  // A member is a quoted file, the letter S, its two bounds and one more number that is matched
  // but not kept. The last two numbers of the line are the group's own bounds: "a.sub" S 1 3 0 1 2
  // gives a.sub with 1 and 3, and a group of 1 to 2.
  const std::regex member("\"([^\"]*)\"\\s+S\\s+(-?\\d+)\\s+(-?\\d+)\\s+\\d+");
  const std::regex tail("(-?\\d+)\\s+(-?\\d+)\\s*$");
  for (int g = 0; g < n && std::getline(in, line); ++g) {
    Group group;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), member); it != std::sregex_iterator(); ++it) {
      group.files.push_back((*it)[1]);
      group.bounds.emplace_back(std::stol((*it)[2]), std::stol((*it)[3]));
    }
    std::smatch m;
    if (std::regex_search(line, m, tail)) {
      group.min = std::stol(m[1]);
      group.max = std::stol(m[2]);
    }
    groups.push_back(group);
  }
  return groups;
}

// The groups the class information file gives for the classes that are prescribed (their yes part) and
// forbidden (their no part), read here on their own.
std::vector<Group> GroupsOfClasses(const std::string& mci, const std::vector<std::string>& prescribed,
                                   const std::vector<std::string>& forbidden) {
  std::vector<ClassInfo> classes;
  // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot be
  // used in a function that returns one.
  EXPECT_TRUE(ReadClassInfoFile(mci, classes));
  std::vector<Group> groups;
  // Groups come out in the order of the class file, not of the arguments. The vector comparison
  // depends on order, so the generator input has to list its groups in the same sequence.
  for (const ClassInfo& c : classes) {
    // Compares whole names, so callers must pass them with their padding.
    const bool yes = std::count(prescribed.begin(), prescribed.end(), c.FirstName()) > 0;
    const bool no = std::count(forbidden.begin(), forbidden.end(), c.FirstName()) > 0;
    if (!yes && !no) continue;
    const ClassInfo::SubGroups& sub = yes ? c.sub1 : c.sub2;
    for (std::size_t g = 0; g < sub.names.size(); ++g) {
      Group group;
      for (std::size_t j = 0; j < sub.names[g].size(); ++j) {
        group.files.push_back(ms_paths.vedra_sub_dir + sub.names[g][j] + ".sub");
        group.bounds.emplace_back(sub.min[g][j], sub.max[g][j]);
      }
      group.min = sub.group_min[g];
      // The group maximum is capped at 32767, so a stored 40000 is expected as 32767 in the input;
      // the members' own bounds are taken unchanged.
      group.max = std::min<long>(sub.group_max[g], 32767);
      groups.push_back(group);
    }
  }
  return groups;
}

TEST_F(VedraModelTest, KarvenHandsTheRestrictionsAndTheFormulaOver) {
  const auto v = FromSortavo();
  v->formula_text = "C7H12O2";
  v->Enter();
  ASSERT_TRUE(v->generator_enabled);
  v->Generate();
  ASSERT_EQ(dialogs_.generator_calls.size(), 1u);
  const OpenedGenerator& call = dialogs_.generator_calls[0];
  EXPECT_EQ(call.formulas, std::vector<std::string>{"C7H12O2"});
  EXPECT_EQ(call.ident, 77u);
  const std::vector<Group> groups = GroupsOfInput(call.input);
  // Fixes the count on its own, since two empty vectors would also compare equal in the next
  // check.
  EXPECT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups, GroupsOfClasses(Data("classes.mci"), {"CH3-CO    "}, {"ph        "}));
  EXPECT_TRUE(messages_.entries.empty());
  // A class moved by hand counts: its substructures join the record.
  v->Move(VedraModel::kNotSelected, VedraModel::kPrescribed, {0});  // C4 H9
  v->Generate();
  ASSERT_EQ(dialogs_.generator_calls.size(), 2u);
  EXPECT_EQ(GroupsOfInput(dialogs_.generator_calls[1].input),
            GroupsOfClasses(Data("classes.mci"), {"CH3-CO    ", "C4 H9     "}, {"ph        "}));
}

TEST_F(VedraModelTest, ABrokenRecordNamesTheErrorLog) {
  // Removed before the model is built. The missing file belongs to a class selected at the default
  // precisions, so making the generator input has to fail on it.
  std::filesystem::remove(ms_paths.vedra_sub_dir + "ketone.sub");
  const auto v = FromSortavo();
  v->formula_text = "C7H12O2";
  v->Enter();
  v->Generate();
  EXPECT_TRUE(dialogs_.generator_calls.empty());
  EXPECT_EQ(Messages(), std::vector<std::string>{"KARVEN Input Error !\nSee " + ms_paths.error_log + " for details"});
  const std::string log = ErrorLog();
  // The message only points to the log, so the log must carry both the step that failed and the
  // full path of the missing file.
  EXPECT_NE(log.find("vedra: cannot init Substr"), std::string::npos) << log;
  EXPECT_NE(log.find("Missing Substructure:" + ms_paths.vedra_sub_dir + "ketone.sub"), std::string::npos) << log;
}

TEST_F(VedraModelTest, AClassifiedSpectrumOpensWithItsFormulaAndItsClasses) {
  TranSpec s = KetoneSpectrum();
  s.formulaSymbols.ReAlloc(KPOS, 3);
  s.formulaCounts.ReAlloc(KPOS, 3);
  const char* symbols[] = {"C", "H", "O"};
  const uint32_t counts[] = {7, 12, 2};
  // The spectrum's arrays count from 1 while the C arrays count from 0, hence i - 1: position 1
  // takes C and 7.
  for (int i = 1; i <= 3; ++i) {
    s.formulaSymbols(KPOS, i) = STRING_TG(symbols[i - 1]);
    s.formulaCounts(KPOS, i) = counts[i - 1];
  }
  // The used lengths are set by hand, as the peak arrays of the workbench fixture also do after
  // ReAlloc.
  s.formulaSymbols.x1_used = 3;
  s.formulaCounts.x1_used = 3;
  VedraModel v(ms_paths, &dialogs_, &messages_);
  // Takes the place of handing over results and spectrum from Sortavo. The formula stored in the
  // spectrum then enables the generator on Open, without an Enter.
  EXPECT_TRUE(v.ClassifySpectrum(s));
  v.Open();
  EXPECT_EQ(v.formula_text, "C7H12O2");
  EXPECT_TRUE(v.generator_enabled);
  EXPECT_EQ(v.results().size(), 6u);
  EXPECT_EQ(v.lists[VedraModel::kPrescribed], std::vector<std::string>{"CH3-CO    "});
}

TEST_F(VedraModelTest, WithoutClassInformationEveryListIsEmpty) {
  const std::string pipe = (dir() / "pipe.mci").string();
  // Opening a named pipe for reading normally blocks until a writer appears, so a model that
  // opened it like a plain file would hang here instead of failing.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  for (const std::string& path : {(dir() / "none.mci").string(), pipe}) {
    ms_paths.classinfo_file = path;
    const auto v = FromSortavo();  // returns: nobody writes to the pipe
    for (const auto& list : v->lists) EXPECT_TRUE(list.empty());
    EXPECT_NE(ErrorLog().find("No Classifier Info"), std::string::npos);
  }
}

TEST_F(VedraModelTest, SettingsCarryWithinARunAndStartFresh) {
  // The fixture gives every test the paths record a program starts with.
  {
    SortavoModel s(KetoneSpectrum(), ms_paths);
    s.Open();
    EXPECT_EQ(s.precision, 95);
    const auto v = FromSortavo();
    EXPECT_EQ(v->yes, 95);
    EXPECT_EQ(v->no, 95);
    EXPECT_EQ(v->goodlist_prec, 90);
    EXPECT_TRUE(v->disable);
    EXPECT_EQ(v->entries, 1);
    EXPECT_TRUE(v->lock);
    // Must come before the setters: with the lock on, setting no to 97 would pull yes from 80 to
    // 97.
    v->lock = false;
    v->SetYes(80);
    v->SetNo(97);
    v->goodlist_prec = 75;
    v->disable = false;
    v->entries = 4;
    v->Close();
  }
  // One number carries two settings: the entry count while disable is off, and 0 when it is on.
  EXPECT_EQ(ms_paths.goodlist_entries, 4);
  {
    const auto v = FromSortavo();
    EXPECT_EQ(v->yes, 80);
    EXPECT_EQ(v->no, 97);
    EXPECT_FALSE(v->lock);
    EXPECT_EQ(v->goodlist_prec, 75);
    EXPECT_FALSE(v->disable);
    EXPECT_EQ(v->entries, 4);
    v->disable = true;
    v->Close();
  }
  // The 4 entries are not kept once disable is set: 0 is stored, and the next model shows disable
  // with entries back at 1.
  EXPECT_EQ(ms_paths.goodlist_entries, 0);
  const auto v = FromSortavo();
  EXPECT_TRUE(v->disable);
  EXPECT_EQ(v->entries, 1);
  // A new run starts from a new record.
  MS_PATHS fresh;
  // Reads a newly constructed record, not ms_paths, which still holds the 80, 97 and 75 written by
  // Close.
  EXPECT_EQ(fresh.sortavo_prec, 95.0f);
  EXPECT_EQ(fresh.vedra_prec_yes, 95.0f);
  EXPECT_EQ(fresh.vedra_prec_no, 95.0f);
  EXPECT_EQ(fresh.goodlist_prec, 90.0f);
  EXPECT_EQ(fresh.goodlist_entries, 0);
}

}  // namespace
}  // namespace workbench_testing
