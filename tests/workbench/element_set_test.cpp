// The element set as the Element Intervals window edits it, and the paths and element info file that the
// Files & Folders window puts in force.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "element_data_fixture.h"
#include "kernel/foundation/ms_paths.h"
#include "platform/user_messages.h"
#include "spectra/empform.h"
#include "workbench/element_intervals.h"
#include "workbench/files_folders.h"

namespace {

namespace fs = std::filesystem;
using element_testing::ElementDataTest;
using element_testing::ReadSet;
using element_testing::SameSets;
using element_testing::SameTables;

// Runs the models behind two windows against the program's global paths, element set and atom
// table, and checks when their changes reach those globals. Each model works on its own choices
// until Apply; a test makes one, edits it, and then compares the globals with what they were at
// the start. The table built in SetUp is the reference for "nothing changed", and small element
// files written into the test's folder serve as good and bad input. Messages are collected over
// the whole test unless it clears them.
class ElementSetTest : public ElementDataTest {
 protected:
  void SetUp() override {
    ElementDataTest::SetUp();
    // Built from the same set in its own right, so later changes to program_atoms cannot show up
    // in the reference.
    ASSERT_TRUE(startAtoms.atomsinit(program_elements, &program_restrictions));
  }
  std::vector<std::string> Said() const {
    std::vector<std::string> out;
    for (const auto& e : messages.entries) out.push_back(e.text);
    return out;
  }
  ElementIntervalsModel Intervals() {
    return ElementIntervalsModel(program_elements, program_atoms, program_restrictions, &messages, false);
  }
  FilesFoldersModel Folders() {
    return FilesFoldersModel(ms_paths, program_elements, program_atoms, program_restrictions, &messages, false);
  }
  // An element that is missing gives RowCount(), one past the last row, so callers must ask for
  // symbols that are there.
  std::size_t RowOf(const ElementIntervalsModel& m, const char* symbol) const {
    for (std::size_t r = 0; r < m.RowCount(); ++r)
      if (std::string(m.Row(r).symbol.Text()) == symbol) return r;
    return m.RowCount();
  }
  // The first `n` records of the installation's file, in its order.
  std::string FirstRecords(int n) const {
    // A record ends with a line that starts with "/E_END", and only those lines count down n.
    // getline drops the line end, so it is put back. If the file has fewer records, the whole text
    // is returned.
    std::ifstream in(element_testing::InstalledElementFile());
    std::string line, out;
    while (n > 0 && std::getline(in, line)) {
      out += line + "\n";
      if (line.rfind("/E_END", 0) == 0) --n;
    }
    return out;
  }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = (dir() / name).string();
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before its path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  static unsigned Mass(const char* formula) {
    // The formula is read with the table in force at the moment of the call, so the mass also
    // shows whether program_atoms is still usable. C6H5Cl gives 6*12 + 5*1 + 35 = 112.
    EmpForm f(program_atoms, formula);
    f.CalcMass();
    return static_cast<unsigned>(f.mass);
  }

  atomtab startAtoms;
  RecordingUserMessages messages;
};

TEST_F(ElementSetTest, RowsInHillOrderAndTheSelectionsLimits) {
  ElementIntervalsModel m = Intervals();
  ASSERT_EQ(m.RowCount(), 11u);
  std::vector<std::string> symbols;
  for (std::size_t r = 0; r < m.RowCount(); ++r) symbols.push_back(m.Row(r).symbol.Text());
  // Carbon and hydrogen lead and the others follow by symbol, which puts Br before Cl and S before
  // Si.
  EXPECT_EQ(symbols, (std::vector<std::string>{"C", "H", "Br", "Cl", "F", "I", "N", "O", "P", "S", "Si"}));
  m.Select({0});
  ASSERT_TRUE(m.ApplyLimits(0, 10));
  m.Select({1});
  ASSERT_TRUE(m.ApplyLimits(2, 255));
  m.Select({1, 0});
  // The text follows the rows and not the order of selection: rows 1 and 0 give "C,H". The limits
  // shown span both elements: the smaller minimum of 0 and 2, and the larger maximum of 10 and
  // 255.
  EXPECT_EQ(m.SelectionText(), "C,H");
  EXPECT_EQ(m.ShownMin(), 0u);
  EXPECT_EQ(m.ShownMax(), 255u);
  // A minimum above the maximum is refused for the whole selection, so carbon keeps its 10.
  EXPECT_FALSE(m.ApplyLimits(7, 5));
  EXPECT_EQ(m.Row(0).maxCount, 10u);
  m.Disable();
  EXPECT_EQ(m.Row(1).maxCount, 0u);
  // Enable opens the full interval from 0 to 255; the 10 that carbon had before Disable does not
  // come back.
  m.Enable();
  EXPECT_EQ(m.Row(0).minCount, 0u);
  EXPECT_EQ(m.Row(0).maxCount, 255u);
  m.Select({});
  EXPECT_EQ(m.SelectionText(), "");
  EXPECT_EQ(m.ShownMax(), 255u);  // the limits shown stay
}

// Without Apply nothing reaches the program; Apply puts the working copy in force, and what follows it
// without another Apply is dropped.
TEST_F(ElementSetTest, OnlyApplyChangesTheSetAndTheTable) {
  {
    // The block ends the model's life without Apply, as closing the window would.
    ElementIntervalsModel m = Intervals();
    m.Select({RowOf(m, "N")});
    m.ApplyLimits(1, 3);
    m.Delete(RowOf(m, "Br"));
  }
  EXPECT_TRUE(SameTables(program_atoms, startAtoms));
  EXPECT_EQ(program_elements.count(), 11u);
  {
    ElementIntervalsModel m = Intervals();
    m.Select({RowOf(m, "N")});
    m.ApplyLimits(1, 3);
    ASSERT_TRUE(m.Apply());
    // Oxygen is changed after the Apply, so its limits stay in the working copy and go with the
    // model. The table must show 1 to 3 for nitrogen and still 0 to 255 for oxygen.
    m.Select({RowOf(m, "O")});
    m.ApplyLimits(4, 4);
  }
  const unsigned n = program_atoms.get_nu_by_sym("N"), o = program_atoms.get_nu_by_sym("O");
  EXPECT_EQ(program_atoms.lower[n], 1u);
  EXPECT_EQ(program_atoms.upper[n], 3u);
  EXPECT_EQ(program_atoms.lower[o], 0u);
  EXPECT_EQ(program_atoms.upper[o], 255u);
  EXPECT_EQ(program_elements.find("N")->maxCount, 3u);
  EXPECT_EQ(program_elements.find("O")->maxCount, 255u);
}

TEST_F(ElementSetTest, DeletedElementIsGoneFromTheTable) {
  ElementIntervalsModel m = Intervals();
  m.Select({RowOf(m, "Cl"), RowOf(m, "I")});
  // Deleting Cl moves iodine up from row 5 to row 4. The selection must follow the element and not
  // the row number, or it would name another one.
  m.Delete(RowOf(m, "Cl"));
  EXPECT_EQ(m.RowCount(), 10u);
  EXPECT_EQ(m.SelectionText(), "I");
  ASSERT_TRUE(m.Apply());
  EXPECT_EQ(program_atoms.count, 10u);
  // kMiss is the answer for a symbol the table does not hold. Br, the row before the deleted one,
  // must still be found.
  EXPECT_EQ(program_atoms.get_nu_by_sym("Cl"), atomtab::kMiss);
  EXPECT_NE(program_atoms.get_nu_by_sym("Br"), atomtab::kMiss);
  EXPECT_FALSE(program_elements.contains("Cl"));
  // Hydrogen keeps its index for the composition code.
  EXPECT_EQ(program_atoms.hIndex, program_atoms.get_nu_by_sym("H"));
}

TEST_F(ElementSetTest, AnEmptySetIsNotApplied) {
  ElementIntervalsModel m = Intervals();
  while (m.RowCount() > 0) m.Delete(0);
  // Apply refuses before it touches either global, so both the set and the table are as they were
  // at the start.
  EXPECT_FALSE(m.Apply());
  EXPECT_EQ(Said(), std::vector<std::string>{ElementIntervalsModel::kNoElements});
  EXPECT_TRUE(SameTables(program_atoms, startAtoms));
  EXPECT_EQ(program_elements.count(), 11u);
}

TEST_F(ElementSetTest, EditedAndAddedElementsTakeTheirPlace) {
  ElementIntervalsModel m = Intervals();
  ChElemInfo carbon = m.Row(0);
  carbon.red = 1;
  // Replace gets no row, so the record itself has to tell which element it stands for.
  m.Replace(carbon);
  EXPECT_EQ(m.Row(0).red, 1);
  // Boron starts as a copy of the carbon record, which supplies the isotopes and states; only what
  // must differ is changed.
  ChElemInfo boron = carbon;
  boron.symbol = "B";
  boron.name = "Boron";
  boron.number = 5;
  boron.valence = 3;
  ASSERT_EQ(boron.StateCount(), 4);
  boron.stateBonds(KPOS, 1) = 3;  // the uncharged state without radicals has the valency
  // The record has to be valid by itself, so that a refusal by Add can only mean that the symbol
  // is taken.
  ASSERT_TRUE(boron.CheckValid());
  EXPECT_TRUE(m.Add(boron));
  EXPECT_FALSE(m.Add(boron));  // taken
  EXPECT_EQ(m.RowCount(), 12u);
  // The new element goes to its place in the order and not to the end: B sorts before Br.
  EXPECT_EQ(std::string(m.Row(2).symbol.Text()), "B");  // after C and H
  ASSERT_TRUE(m.Apply());
  EXPECT_EQ(program_atoms.count, 12u);
  EXPECT_NE(program_atoms.get_nu_by_sym("B"), atomtab::kMiss);
  EXPECT_EQ(program_elements.find("C")->red, 1);
}

// The file holds the working copy, changes not applied included, and loads as a valid set equal to it.
TEST_F(ElementSetTest, SaveAsWritesTheWorkingCopy) {
  ElementIntervalsModel m = Intervals();
  m.Select({RowOf(m, "S")});
  m.ApplyLimits(0, 2);
  m.Delete(RowOf(m, "Si"));
  const std::string path = (dir() / "mine").string();
  // The path has no extension, and the file is then found under the name with ".cei" added.
  ASSERT_TRUE(m.SaveAs(path));
  EXPECT_TRUE(Said().empty());
  ChElemSet back = ReadSet(path + ".cei");
  ASSERT_TRUE(back.IsValid());
  // A copy is needed because SameSets steps through the sets it is given.
  ChElemSet working = m.working();
  EXPECT_TRUE(SameSets(back, working));
  EXPECT_EQ(back.find("S")->maxCount, 2u);
  EXPECT_FALSE(back.contains("Si"));
  // A separate table shows that the saved file can be used like the installation's, without
  // touching program_atoms. Eleven elements less Si make ten.
  atomtab table;
  EXPECT_TRUE(table.atomsinit(back, &program_restrictions));
  EXPECT_EQ(table.count, 10u);
  EXPECT_EQ(program_elements.count(), 11u);  // not applied

  const std::string bad = (dir() / "missing" / "x.cei").string();
  // The folder does not exist. The failure is reported with the full path, so the user can see
  // which file was meant.
  EXPECT_FALSE(m.SaveAs(bad));
  ASSERT_EQ(Said().size(), 1u);
  EXPECT_NE(Said()[0].find(bad), std::string::npos);

  // A file without write permission gets a message of its own. Its old line must still be there
  // afterwards, which shows that it was not emptied before the refusal.
  const std::string locked = Write("locked.cei", "old\n");
  fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_FALSE(m.SaveAs(locked));
  ASSERT_EQ(Said().size(), 2u);
  EXPECT_NE(Said()[1].find("read-only"), std::string::npos);
  std::ifstream in(locked);
  std::string kept;
  std::getline(in, kept);
  EXPECT_EQ(kept, "old");
}

TEST_F(ElementSetTest, InvalidElementFileKeepsSetAndTable) {
  // Taken before any failed Apply and compared again after each one, as proof that the table still
  // works for formulas.
  const unsigned mass = Mass("C6H5Cl1");
  ASSERT_EQ(mass, 112u);
  const std::string missing = (dir() / "none.cei").string();
  // Three ways to fail: a record that ends without the needed data, a file with nothing in it, and
  // a path with no file.
  for (const std::string& path :
       {Write("broken.cei", "/E_SYM 1 1\n Q\n/E_END 0 0\n"), Write("empty.cei", ""), missing}) {
    messages.entries.clear();
    const std::string before = ms_paths.element_file;
    // A missing file cannot be chosen; the record may still name it, as after a start-up without it.
    if (path == missing) ms_paths.element_file = path;
    // The model is made after the record is changed, since for the missing file the path has to
    // come from the record and not from a choice.
    FilesFoldersModel m = Folders();
    if (path != missing) ASSERT_TRUE(m.ChooseFile(FilesFoldersModel::kElementFile, path));
    m.ChooseFolder(FilesFoldersModel::kReactionFolder, "/data");
    // Apply reports failure because of the element file, yet it is not all or nothing: the
    // reaction folder chosen above takes effect.
    EXPECT_FALSE(m.Apply());
    EXPECT_EQ(Said(), std::vector<std::string>{FilesFoldersModel::InvalidElementFileMessage(path)});
    EXPECT_NE(Said()[0].find(path), std::string::npos);
    EXPECT_EQ(program_elements.count(), 11u) << path;
    EXPECT_TRUE(SameTables(program_atoms, startAtoms)) << path;
    EXPECT_EQ(Mass("C6H5Cl1"), mass) << path;
    EXPECT_EQ(ms_paths.rxn_dir, "/data/");  // the other paths are applied
    // A chosen bad file does not reach the record, which keeps the old path. In the missing case
    // the record named that path already and goes on naming it.
    EXPECT_EQ(ms_paths.element_file, path == missing ? path : before);
    // The window's text falls back to the record, so it does not go on showing the refused choice.
    EXPECT_EQ(m.Text(FilesFoldersModel::kElementFile), ms_paths.element_file);
    // The record is global, and the next round must start from the good path again.
    ms_paths.element_file = before;
  }
}

TEST_F(ElementSetTest, ElementFileOfTwoElementsGivesATableOfTwo) {
  const std::string path = Write("ch.cei", FirstRecords(2));
  FilesFoldersModel m = Folders();
  ASSERT_TRUE(m.ChooseFile(FilesFoldersModel::kElementFile, path));
  EXPECT_TRUE(ms_paths.element_file != path);  // not before Apply
  ASSERT_TRUE(m.Apply());
  EXPECT_TRUE(Said().empty());
  EXPECT_EQ(ms_paths.element_file, path);
  EXPECT_EQ(program_elements.count(), 2u);
  // The count must be certain before symbols 1 and 2 are read.
  ASSERT_EQ(program_atoms.count, 2u);
  EXPECT_EQ(program_atoms.symbol[1], "C");
  EXPECT_EQ(program_atoms.symbol[2], "H");
  EXPECT_EQ(program_atoms.get_nu_by_sym("N"), atomtab::kMiss);
  // 6*12 + 6*1 = 78, so compositions can be computed with just these two elements.
  EXPECT_EQ(Mass("C6H6"), 78u);
}

TEST_F(ElementSetTest, FoldersEndWithASlash) {
  FilesFoldersModel m = Folders();
  // A missing slash is added, an existing one is not doubled, the root stays a single slash, and
  // backslashes are turned into slashes.
  const struct {
    const char* chosen;
    const char* shown;
  } cases[] = {{"/data", "/data/"}, {"/data/", "/data/"}, {"/", "/"}, {"\\data\\sub", "/data/sub/"}};
  for (const auto& c : cases) {
    EXPECT_TRUE(m.ChooseFolder(FilesFoldersModel::kVedraFolder, c.chosen));
    EXPECT_EQ(m.Text(FilesFoldersModel::kVedraFolder), c.shown) << c.chosen;
  }
  // An empty choice is refused and the last accepted folder stays.
  EXPECT_FALSE(m.ChooseFolder(FilesFoldersModel::kVedraFolder, ""));
  EXPECT_EQ(m.Text(FilesFoldersModel::kVedraFolder), "/data/sub/");
  // Rows that are only shown take nothing.
  EXPECT_FALSE(m.ChooseFolder(FilesFoldersModel::kTmpFolder, "/data"));
  // The file given exists and was read by the set-up, so the refusal comes from the kind of row
  // and not from the file.
  EXPECT_FALSE(m.ChooseFile(FilesFoldersModel::kSpectraFile, element_testing::InstalledElementFile()));
  EXPECT_EQ(m.Text(FilesFoldersModel::kTmpFolder), ms_paths.tmp_dir);
}

TEST_F(ElementSetTest, UnreadableFilesAreRefusedByTheirPicker) {
  FilesFoldersModel m = Folders();
  const std::string before = m.Text(FilesFoldersModel::kClassifierFile);
  // A file that does not exist, a folder and an empty path are each refused, and the row keeps its
  // text.
  for (const std::string& path : {(dir() / "none.mcb").string(), dir().string(), std::string()})
    EXPECT_FALSE(m.ChooseFile(FilesFoldersModel::kClassifierFile, path)) << path;
  EXPECT_EQ(m.Text(FilesFoldersModel::kClassifierFile), before);
  // One letter is enough: the picker asks only whether the file can be read, not whether its
  // contents make sense.
  const std::string readable = Write("mine.mcb", "x");
  EXPECT_TRUE(m.ChooseFile(FilesFoldersModel::kClassifierFile, readable));
  EXPECT_EQ(m.Text(FilesFoldersModel::kClassifierFile), readable);
  // The next picker opens in the folder of the file chosen last, with the closing slash.
  EXPECT_EQ(m.PickerStart(FilesFoldersModel::kClassifierFile), dir().string() + "/");
}

// Cancel (the model goes without Apply) and Reset leave the record and drop the choices.
TEST_F(ElementSetTest, ChoicesReachTheRecordOnlyThroughApply) {
  const MS_PATHS before = ms_paths;
  const std::string mcb = Write("c.mcb", "x");
  {
    FilesFoldersModel m = Folders();
    m.ChooseFile(FilesFoldersModel::kClassifierFile, mcb);
    m.ChooseFolder(FilesFoldersModel::kPermbadFolder, "/bad");
    m.Reset();
    EXPECT_EQ(m.Text(FilesFoldersModel::kClassifierFile), before.classifier_file);
    // Chosen again after Reset, so the model also goes out of scope with a choice pending; that
    // one must be lost as well.
    m.ChooseFolder(FilesFoldersModel::kPermbadFolder, "/bad");
  }
  // Each row holds a pointer to its member of the paths record, so this loop compares every path
  // the window lists without naming them.
  for (const FilesFoldersModel::Row& row : FilesFoldersModel::Rows()) EXPECT_EQ(ms_paths.*row.path, before.*row.path);
  EXPECT_TRUE(SameTables(program_atoms, startAtoms));

  FilesFoldersModel m = Folders();
  m.ChooseFile(FilesFoldersModel::kClassifierFile, mcb);
  m.ChooseFolder(FilesFoldersModel::kPermbadFolder, "/bad");
  // The element file was not changed here, so the table must come out equal to the one at the
  // start.
  ASSERT_TRUE(m.Apply());
  EXPECT_EQ(ms_paths.classifier_file, mcb);
  EXPECT_EQ(ms_paths.permbad_dir, "/bad/");
  // The derived paths stay.
  EXPECT_EQ(ms_paths.error_log, before.error_log);
  EXPECT_EQ(ms_paths.tmp_kbf_file, before.tmp_kbf_file);
  EXPECT_TRUE(SameTables(program_atoms, startAtoms));
}

}  // namespace
