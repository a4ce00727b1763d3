/*
 * Takes generated structures out of the program in three ways and checks what arrives: an SD file,
 * a KBF file handed to a viewer, and the start of a structure editor. The tests make real
 * structures from a formula with the generator, pass them to structure_handover directly or
 * through the dialog, and then read the written files back. Program starts go to a recording
 * launcher, so the checks look at the program, arguments and working folder it was given.
 */
#include "workbench/structure_handover.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "workbench/formula_editor.h"
#include "workbench/karven_session.h"
#include "app_fixture.h"
#include "gui/launcher.h"
#include "gui/user_messages.h"
#include "kbf/kbf.h"
#include "kbf/kbf_molecule.h"
#include "kernel/files/molfile.h"
#include "kernel/foundation/ms_paths.h"
#include "kernel/foundation/run_folder.h"
#include "kernel/generator/gen_driver.h"
#include "kernel/molecule/molecule.h"
#include "spectra/empform.h"
#include "spectra/program_tables.h"

#include <QCoreApplication>

#include "app/karven_dialog.h"
#include "gui/file_picker.h"

namespace {

using app_testing::AppTest;

class HandoverTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    run_ = (dir() / "run").string();
    std::filesystem::create_directories(run_);
    std::filesystem::create_directories(ms_paths.vedra_sub_dir);
  }
  // Every structure of `formula` in the order the generator gives them.
  std::vector<MOLECULE> Generate(const std::string& formula) {
    KarvenSession session;
    EmpForm f(program_atoms);
    FormulaEditor(program_atoms).Parse(formula, f);
    EXPECT_TRUE(session.SetFormula(f, nullptr));
    auto driver = std::make_unique<GEN_DRIVER>();
    std::vector<MOLECULE> out;
    EXPECT_TRUE(driver->Init(session.input(), true, nullptr, run_));
    // Interim steps are passed over. Each other result is put into the list before the next step,
    // because the driver offers its current structure through one and the same member.
    while (driver->Next())
      if (!driver->interim) out.push_back(driver->core.molecule);
    return out;
  }
  // The export test compares this text with records that still carry their "$$$$" line, so it has
  // to end with that line as well.
  static std::string Record(const MOLECULE& m) {
    STRING_TG text;
    EXPECT_TRUE(WriteMolfile(m, nullptr, text, false));
    return text.Text();
  }
  // Splits the file after each "$$$$" line and keeps that line in the record: with the mark at
  // offset 100, the record has 105 characters and the next begins at 105. Text after the last mark
  // is dropped, and a file that cannot be opened gives an empty list. Binary mode keeps the line
  // ends as written.
  static std::vector<std::string> SdRecords(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    std::vector<std::string> records;
    std::string text = all.str();
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find("$$$$\n", at);
      if (end == std::string::npos) break;
      records.push_back(text.substr(at, end + 5 - at));
      at = end + 5;
    }
    return records;
  }
  // The loop asks fail() before each record, so a store that cannot be read gives a short or empty
  // list, and the comparison of names in the test then fails.
  static std::vector<std::string> KbfNames(const std::string& path) {
    KBF store;
    store.open(path, KBF::kRead | KBF::kNoPositions);
    std::vector<std::string> names;
    for (unsigned long i = 0; store.fail() == 0 && i < store.molC(); ++i) {
      Molecule m;
      store.getMolecule(i, m);
      names.push_back(m.molName());
    }
    return names;
  }

  std::string run_;
  RecordingLauncher launcher_;
};

// Through the dialog: the results of a run go out newest first, the newest being the generator's last.
TEST_F(HandoverTest, ExportWritesTheResultsNewestFirst) {
  // Declared before the dialog and therefore destroyed after it, so the scope covers the dialog's
  // whole life.
  const kernel::RunFolderScope scope(run_);
  RecordingUserMessages messages;
  RecordingFilePicker files;
  // The function at the end answers C8H18 whatever it is asked, which lets AddFormula run without
  // a user.
  KarvenServices services{&messages, &files, &launcher_, [](const std::string&) { return std::string("C8H18"); }};
  KarvenDialog dialog(services);
  dialog.show();
  dialog.AddFormula();
  // The run may still be going when Start returns. The loop below handles events, sleeping between
  // them, until the dialog says it has ended; Export before that could miss results.
  dialog.Start();
  while (dialog.Running()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  const std::string path = (dir() / "octanes.sdf").string();
  files.answers.push_back(path);
  // Cleared so that the check after Export sees only messages that the export itself caused.
  messages.entries.clear();
  dialog.Export();
  EXPECT_TRUE(messages.entries.empty());
  ASSERT_EQ(files.requests.size(), 1u);
  EXPECT_EQ(files.requests[0].kind, "save");
  EXPECT_EQ(files.requests[0].start, ms_paths.tmp_dir + "KARVEN.sdf");

  const std::vector<MOLECULE> generated = Generate("C8H18");
  ASSERT_EQ(generated.size(), 18u);
  const std::vector<std::string> records = SdRecords(path);
  ASSERT_EQ(records.size(), 18u);
  // Octane has 18 isomers, so record 0 must equal generated[17], the last one made, and record 17
  // must equal generated[0].
  for (std::size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i], Record(generated[17 - i])) << i;
  for (const std::string& r : records) EXPECT_NE(r.find("M  END\n"), std::string::npos);
}

TEST_F(HandoverTest, AnEmptyListGivesAnEmptyFileAndReplacesAnOldOne) {
  const std::string path = (dir() / "empty.sdf").string();
  // The temporary stream closes at the end of this statement, so the old text is on disk before
  // the export begins.
  std::ofstream(path) << "old contents\n";
  const structure_handover::SdResult r = structure_handover::ExportSd({}, path);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
  EXPECT_EQ(structure_handover::ExportMessage(r, path), "");
}

TEST_F(HandoverTest, AnExportIntoAMissingFolderSaysWhy) {
  const std::vector<MOLECULE> ethanes = Generate("C2H6");
  const std::string path = (dir() / "missing" / "x.sdf").string();
  const structure_handover::SdResult r = structure_handover::ExportSd({&ethanes[0]}, path);
  EXPECT_FALSE(r.ok);
  // The folder "missing" is never created, so the message must carry the system's own text for
  // ENOENT.
  EXPECT_NE(structure_handover::ExportMessage(r, path).find(std::strerror(ENOENT)), std::string::npos);
}

// A structure with a quadruple bond cannot become a KBF record: it is left out and counted, the rest is
// shown; rated structures are named by 100 minus their rating; the viewer starts in the temporary folder
// with the bare file name, and the working folder stays.
TEST_F(HandoverTest, ViewSkipsWhatCannotBeConvertedAndNamesRatedStructures) {
  std::vector<MOLECULE> ethyne = Generate("C2H2");
  ASSERT_EQ(ethyne.size(), 1u);
  // The change is made to a copy, because the unchanged ethyne is also passed to View as the third
  // structure.
  MOLECULE quadruple = ethyne[0];
  bool changed = false;
  // Rows may be empty, so this looks for the first one that has an entry and raises just that bond
  // to 4.
  for (int i = 1; i <= quadruple.mult.X1Used() && !changed; ++i)
    if (quadruple.mult.X2Used(KPOS, i) > 0) {
      quadruple.mult(KPOS, i, 1) = 4;
      changed = true;
    }
  ASSERT_TRUE(changed);
  const std::vector<MOLECULE> ethanes = Generate("C2H6");
  const auto before = std::filesystem::current_path();
  const std::string message = structure_handover::View(
      {{&ethanes[0], 1.25f}, {&quadruple, 3.0f}, {&ethyne[0], 10.0f}}, true, launcher_);
  EXPECT_EQ(message, "1 structure could not be shown and was left out.");
  // 100 - 1.25 gives "98.750" and 100 - 10 gives "90.000"; the skipped structure would have been
  // "97.000".
  EXPECT_EQ(KbfNames(ms_paths.tmp_kbf_file), (std::vector<std::string>{"98.750", "90.000"}));
  ASSERT_EQ(launcher_.calls.size(), 1u);
  EXPECT_EQ(launcher_.calls[0].program, root() + "bin/kbfview");
  EXPECT_EQ(launcher_.calls[0].arguments, std::vector<std::string>{ms_paths.tmp_kbf_name});
  EXPECT_EQ(launcher_.calls[0].working_folder, ms_paths.tmp_dir);
  EXPECT_EQ(std::filesystem::current_path(), before);
  // Unnamed, the records keep no rating.
  EXPECT_EQ(structure_handover::View({{&ethanes[0], 1.25f}}, false, launcher_), "");
  // A single name also shows that the second call replaced the two earlier records instead of
  // adding to them.
  EXPECT_EQ(KbfNames(ms_paths.tmp_kbf_file), std::vector<std::string>{""});
}

TEST_F(HandoverTest, EditorStartsInTheSubstructureFolder) {
  const auto before = std::filesystem::current_path();
  EXPECT_EQ(structure_handover::StartEditor(launcher_), "");
  ASSERT_EQ(launcher_.calls.size(), 1u);
  EXPECT_EQ(launcher_.calls[0].program, root() + "bin/drafo");
  EXPECT_TRUE(launcher_.calls[0].arguments.empty());
  EXPECT_EQ(launcher_.calls[0].working_folder, root() + "sub/vedra/");
  EXPECT_EQ(std::filesystem::current_path(), before);
  // From here the launcher reports failure, and the message must name the program with its full
  // path.
  launcher_.result = false;
  EXPECT_EQ(structure_handover::StartEditor(launcher_), "Cannot start " + root() + "bin/drafo");
}

TEST_F(HandoverTest, AnUnwritableKbfFileIsReportedWithTheReason) {
  const std::vector<MOLECULE> ethanes = Generate("C2H6");
  // A file left at this path would keep the folder from being created. The inner folder keeps the
  // outer one from being empty, so a plain remove cannot clear it away.
  std::filesystem::remove(ms_paths.tmp_kbf_file);
  std::filesystem::create_directories(ms_paths.tmp_kbf_file + "/inside");  // a folder where the file belongs
  const std::string message = structure_handover::View({{&ethanes[0], 0.0f}}, false, launcher_);
  // Searching backwards from position 0 can match only at the start, so this tests that the
  // message begins with the fixed text and the reason follows.
  EXPECT_EQ(message.rfind(structure_handover::kKbfNotWritten, 0), 0u) << message;
  EXPECT_NE(message.find(std::strerror(EISDIR)), std::string::npos) << message;
  EXPECT_TRUE(launcher_.calls.empty());
  // The folder still blocks the path, yet the answer is about the empty list: that case is settled
  // before any file is written.
  EXPECT_EQ(structure_handover::View({}, false, launcher_), "No Molecules !");
}

}  // namespace
