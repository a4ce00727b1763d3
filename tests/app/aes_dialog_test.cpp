/*
 * Drives the AES dialog and its model with a small made-up spectrum and checks the ratio lines,
 * the mass list, the pie and the candidate list. Each test builds its spectrum with WithAes and
 * hands the dialog recorders in place of message boxes, file picker and other dialogs, so what
 * would open on screen can be read back as data. Candidates exist only after Enter, and the last
 * two tests check the dialog both before and after that step.
 */
#include "app/aes_dialog.h"

#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/dialog_factory.h"
#include "gui/file_picker.h"
#include "gui/recording_canvas.h"
#include "gui/user_messages.h"
#include "spectra/program_tables.h"
#include "tools_fixture.h"

namespace {

using app_testing::ToolsTest;

// One element's ratio relative to carbon, which counts as 1, with its error; carbon itself is
// never listed.
struct AesEntry {
  const char* symbol;
  float ratio, error;
};

class AesDialogTest : public ToolsTest {
 protected:
  // Peaks of benzoic acid (M 122) with the given AES entries.
  static TranSpecWin WithAes(std::initializer_list<AesEntry> entries) {
    // The ident 12 and the seven peaks come back in the checks on the recorded Vedra calls, so a
    // change here must be made there too.
    TranSpecWin t = app_testing::Spectrum(12, {{51, 20.0f}, {77, 80.0f}, {105, 100.0f}, {106, 8.0f},
                                               {122, 75.0f}, {123, 6.0f}, {124, 0.6f}});
    const int n = static_cast<int>(entries.size());
    t.aesSymbols.ReAlloc(KPOS, n);
    t.aesAverages.ReAlloc(KPOS, n);
    t.aesDeviations.ReAlloc(KPOS, n);
    int i = 0;
    for (const AesEntry& e : entries) {
      // Raised before use because the arrays count from 1.
      ++i;
      t.aesSymbols(KPOS, i) = e.symbol;
      t.aesAverages(KPOS, i) = e.ratio;
      t.aesDeviations(KPOS, i) = e.error;
    }
    // The number of entries in use is kept apart from the allocated size, and all three arrays
    // must agree.
    t.aesSymbols.x1_used = t.aesAverages.x1_used = t.aesDeviations.x1_used = n;
    return t;
  }
  static std::vector<std::string> Items(QListWidget* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->text().toStdString());
    return out;
  }

  // The dialogs keep pointers to these recorders; as fixture members they outlive the dialogs,
  // which are local to each test.
  RecordingUserMessages messages;
  RecordingDialogFactory dialogs;
};

TEST_F(AesDialogTest, TheRatioLinesStartWithCarbon) {
  AesDialog d(WithAes({{"H", 0.86f, 0.1f}, {"O", 0.29f, 0.05f}}), {&messages, nullptr, &dialogs});
  // The carbon line comes first although the spectrum has no entry for it, with the fixed ratio
  // 1.00 and no error.
  EXPECT_EQ(Items(d.ratioList()),
            (std::vector<std::string>{"C :  1.00 +/- 0.00", "H :  0.86 +/- 0.10", "O :  0.29 +/- 0.05"}));
}

TEST_F(AesDialogTest, TheMassListFollowsThePrecision) {
  AesDialog d(WithAes({{"H", 0.86f, 0.1f}, {"O", 0.29f, 0.05f}}), {&messages, nullptr, &dialogs});
  const aes& e = d.model().evaluation();
  // The case numbers in the table below are shares of exactly 4000 trials, so another total would
  // make them meaningless.
  ASSERT_EQ(e.freqTotal, 4000);
  EXPECT_EQ(e.lastPeak, 122u);
  // The masses whose distance was seen at least `cases` times of 4000.
  auto masses_seen = [&](int cases) {
    std::vector<std::string> out;
    // A distance counts upwards from the last peak, so distance 0 is mass 122 itself.
    for (unsigned dist = 0; dist <= aes::kMaxTolerance; ++dist)
      if (e.freq[dist] >= cases) out.push_back(std::to_string(122 + dist));
    return out;
  };
  struct Case {
    int position;
    const char* shown;
    int cases;
  };
  // Positions are tenths of a percent, and a mass is listed when its distance was seen in at least
  // the remaining share of the trials: 950 leaves 5 %, which is 200 of 4000. The spin holds
  // positions within 900..999, so 1000 acts as 999 (4 cases) and 899 as 900 (400 cases).
  for (const Case& c : {Case{1000, "99.9", 4}, Case{999, "99.9", 4}, Case{899, "90.0", 400}, Case{900, "90.0", 400},
                        Case{990, "99.0", 40}, Case{950, "95.0", 200}}) {
    SCOPED_TRACE(c.position);
    d.SpinTo(c.position);
    EXPECT_EQ(d.precisionSpin()->text().toStdString(), c.shown);
    const std::vector<std::string> want = masses_seen(c.cases);
    // Guards against a comparison of two empty lists, which would pass without showing anything.
    EXPECT_FALSE(want.empty());
    EXPECT_EQ(Items(d.massList()), want);
  }
  // The higher precision must list strictly more masses; otherwise the cases above could all pass
  // with one unchanging list.
  EXPECT_GT(masses_seen(4).size(), masses_seen(400).size());
}

TEST_F(AesDialogTest, ThePieSectorsAreTheSharesOfTheRatiosInTheElementColours) {
  struct Case {
    std::vector<AesEntry> entries;
    std::vector<QColor> colours;
  };
  // The first colour belongs to carbon, the others follow the order of the entries. The second
  // case puts hydrogen last, so a colour tied to the position instead of the element would be
  // noticed.
  const std::vector<Case> cases = {
      {{{"H", 0.86f, 0.1f}, {"O", 0.29f, 0.05f}}, {Qt::black, Qt::white, QColor(255, 0, 0)}},
      {{{"N", 0.5f, 0.1f}, {"S", 0.25f, 0.1f}, {"Cl", 0.125f, 0.1f}, {"H", 2.0f, 0.2f}},
       {Qt::black, QColor(0, 0, 255), QColor(255, 255, 0), QColor(127, 127, 127), Qt::white}},
  };
  for (const Case& c : cases) {
    // WithAes takes an initializer list, which cannot be made from a vector at run time, so the
    // two lengths in use are written out.
    TranSpecWin t = c.entries.size() == 2 ? WithAes({c.entries[0], c.entries[1]})
                                          : WithAes({c.entries[0], c.entries[1], c.entries[2], c.entries[3]});
    AesModel model(program_atoms);
    model.SetSpectrum(t);
    RecordingCanvas canvas;
    DrawRatioPie(canvas, model.Pie(), 200, 150);
    // The pointers into canvas.ops hold because nothing more is drawn once they are collected.
    std::vector<const RecordingCanvas::Op*> pies;
    for (const auto& op : canvas.ops)
      if (op.kind == RecordingCanvas::Op::kPie) pies.push_back(&op);
    // One sector more than there are entries, for carbon. The loop below indexes entries and
    // colours by sector, so a wrong number must end the test here.
    ASSERT_EQ(pies.size(), c.entries.size() + 1);
    // Starts at carbon's share of 1. For H 0.86 and O 0.29 the total is 2.15, so carbon spans 360
    // / 2.15, about 167.4 degrees.
    double total = 1.0;
    for (const AesEntry& e : c.entries) total += e.ratio;
    double start = 90.0;  // the top, turning counter-clockwise
    for (std::size_t k = 0; k < pies.size(); ++k) {
      SCOPED_TRACE(k);
      const double ratio = k == 0 ? 1.0 : c.entries[k - 1].ratio;
      EXPECT_NEAR(pies[k]->span_degrees, 360.0 * ratio / total, 0.5);
      EXPECT_NEAR(pies[k]->start_degrees, start, 0.5);
      start += 360.0 * ratio / total;
      EXPECT_EQ(pies[k]->brush.color, c.colours[k]);
      EXPECT_TRUE(pies[k]->brush.filled);
      EXPECT_EQ(pies[k]->pen.color, QColor(Qt::black));
      // The circle of radius 150 / 2 - 4 centred in the area.
      EXPECT_EQ(pies[k]->points[0], QPointF(100 - 71, 75 - 71));
      EXPECT_EQ(pies[k]->points[1], QPointF(100 + 71, 75 + 71));
    }
    // The expected spans make one full turn from the top: 90 + 360.
    EXPECT_NEAR(start, 450.0, 0.5);
  }
}

TEST_F(AesDialogTest, EnterListsTheCandidatesAndTheyGoToTheFileAndTheGenerator) {
  AesDialog d(WithAes({{"H", 0.86f, 0.1f}, {"O", 0.29f, 0.05f}}), {&messages, nullptr, &dialogs});
  // Before Enter there are no candidates, so the generator is refused with a message. The single
  // recorded call checked further down also proves that this attempt opened nothing.
  d.Generator();
  ASSERT_FALSE(messages.entries.empty());
  EXPECT_EQ(messages.entries.back().text, "Molecular formula needed");
  d.Enter();
  const std::vector<EmpForm>& list = d.model().Candidates();
  ASSERT_FALSE(list.empty());
  // Must hold before the loop, which fetches a row for every candidate.
  ASSERT_EQ(d.candidates()->topLevelItemCount(), static_cast<int>(list.size()));
  for (std::size_t r = 0; r < list.size(); ++r) {
    EXPECT_EQ(d.candidates()->topLevelItem(static_cast<int>(r))->text(1).toStdString(), list[r].ToString());
    // The list runs from the smallest value up; equal neighbours are allowed.
    if (r > 0) EXPECT_LE(list[r - 1].value, list[r].value);
  }
  d.Generator();
  ASSERT_EQ(dialogs.generator_calls.size(), 1u);
  EXPECT_EQ(dialogs.generator_calls[0].formulas.size(), list.size());
  std::filesystem::create_directories(root() + "tmp");
  std::string error;
  ASSERT_TRUE(d.model().Save(root() + "tmp/aes.txt", &error)) << error;
  std::ifstream in(root() + "tmp/aes.txt");
  std::stringstream text;
  text << in.rdbuf();
  // Each formula may stand anywhere in the file, so its order and layout are left open.
  for (const EmpForm& f : list) EXPECT_NE(text.str().find(f.ToString()), std::string::npos);
  Shot(d, "aes_ms.png");
}

TEST_F(AesDialogTest, VedraAndTheContextMenuHandOnEveryCandidate) {
  RecordingFilePicker picker;
  std::filesystem::create_directories(root() + "tmp");
  // The answer is queued in advance for the save at the end of the test, which expects the file
  // under this path.
  picker.answers.push_back(root() + "tmp/aes-menu.txt");
  AesDialog d(WithAes({{"H", 0.86f, 0.1f}, {"O", 0.29f, 0.05f}}), {&messages, &picker, &dialogs});
  d.show();
  EXPECT_EQ(d.ContextMenu(), nullptr);  // no candidates yet
  d.Enter();
  std::vector<std::string> all;
  for (const EmpForm& f : d.model().Candidates()) all.push_back(f.ToString());
  // Row 1 is selected below, so at least two candidates are needed.
  ASSERT_GE(all.size(), 2u);
  std::unique_ptr<QMenu> menu = d.ContextMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Texts(menu.get()), (std::vector<std::string>{"Save", "Vedra", "KARVEN"}));
  ShotWithMenu(d, *menu, *d.candidates(), "aes_ms_menu.png");

  // A selection changes nothing: Vedra and the generator get the whole list.
  d.candidates()->topLevelItem(1)->setSelected(true);
  // The menu entry and the button are two ways to the same action; each must leave one recorded
  // call with the same content.
  Trigger(menu.get(), "Vedra");
  d.vedraButton()->click();
  ASSERT_EQ(dialogs.vedra_calls.size(), 2u);
  for (const auto& call : dialogs.vedra_calls) {
    EXPECT_EQ(call.formulas, all);
    EXPECT_EQ(call.ident, 12u);
    EXPECT_EQ(call.peaks, 7);
  }
  ExpectKarvenAndSave(menu.get(), dialogs, picker, root() + "tmp/aes-menu.txt", all);
}

}  // namespace
