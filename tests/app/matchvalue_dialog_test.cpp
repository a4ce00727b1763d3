/*
 * Enters formulas in the matchvalue dialog and follows each fit to the status line, the report and
 * the overlay drawn on the spectrum. The spectrum is built from a fixture file whose expected
 * residual comes with it. A fit runs beside the GUI thread and hands over its end through the
 * event loop, so a test enters a formula, lets events run until the dialog is idle, and only then
 * reads results. The dialog writes the formula and the fit into the spectrum it was given, which
 * therefore has to outlive it.
 */
#include "app/matchvalue_dialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/workbench_dialogs.h"
#include "gui/recording_canvas.h"
#include "kernel/foundation/ms_paths.h"
#include "gui/user_messages.h"
#include "spectra/peak_spectrum.h"
#include "tools_fixture.h"

namespace {

using app_testing::ToolsTest;

// The benzene spectrum of the committed lsq_linear fixture: its peak groups and the summed residual of the
// formula C6H6 over them.
struct FitFixture {
  // One entry per peak group: its first mass and the intensities at that mass and the ones
  // following.
  std::vector<std::pair<int, std::vector<float>>> groups;
  double total = 0;
};

// Reads one group per line: its first mass, then intensities up to a "|", with the rest of the
// line ignored. A line beginning with "total" gives the residual instead. A file that cannot be
// opened gives no groups, which the check for four groups in the first test would notice.
FitFixture ReadFitFixture() {
  FitFixture f;
  std::ifstream in(KARVEN_TEST_DATA "/matchvalue_c6h6.txt");
  std::string line;
  std::getline(in, line);  // the formula
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first == "total") {
      words >> f.total;
      continue;
    }
    std::vector<float> values;
    std::string w;
    while (words >> w && w != "|") values.push_back(std::stof(w));
    // With "50 3 7 |" the group starts at 50 and has the values 3 and 7, that is, peaks at masses
    // 50 and 51.
    f.groups.emplace_back(std::stoi(first), values);
  }
  return f;
}

class MatchvalueDialogTest : public ToolsTest {
 protected:
  static TranSpecWin SpectrumOf(const FitFixture& f) {
    TranSpecWin t;
    VEK_1D<int32_t> m;
    VEK_1D<float> in;
    int n = 0;
    // The number of peaks is needed first, since the arrays get their size before they are filled.
    for (const auto& g : f.groups) n += static_cast<int>(g.second.size());
    m.ReAlloc(KPOS, n);
    in.ReAlloc(KPOS, n);
    m.x1_used = in.x1_used = n;
    int i = 0;
    for (const auto& [first, values] : f.groups)
      for (std::size_t k = 0; k < values.size(); ++k) {
        // Counts through all the groups without restarting, from 1 as the arrays do.
        ++i;
        m(KPOS, i) = first + static_cast<int>(k);
        in(KPOS, i) = values[k];
      }
    t.SetPeaks(5, m, in, 1, static_cast<uint32_t>(n));
    return t;
  }
  // The dialog works on t itself, so tests declare the spectrum before the dialog and it is
  // destroyed after it.
  std::unique_ptr<MatchvalueDialog> Open(TranSpecWin& t) {
    auto d = std::make_unique<MatchvalueDialog>(t, &messages, [this] { ++repaints; });
    d->show();
    return d;
  }
  // Goes through the box and the button as a user would. It returns while the fit may still be
  // running.
  static void Type(MatchvalueDialog& d, const char* text) {
    d.formulaBox()->setEditText(QString::fromUtf8(text));
    d.enterButton()->click();
  }
  // Sleeps until an event arrives instead of spinning. Events have to run here, because the end of
  // a fit is handed over through them; a plain wait would never see it.
  static void WaitForEnd(MatchvalueDialog& d) {
    while (d.Busy()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  // Draws the spectrum on a recording canvas and looks for a text operation equal to the whole
  // text. The overlay's switch is static and is turned on first.
  static bool Drawn(TranSpecWin& t, const QString& text) {
    RecordingCanvas canvas;
    TranSpecWin::showMatchvalue = 1;
    t.Draw(canvas);
    for (const auto& op : canvas.ops)
      if (op.kind == RecordingCanvas::Op::kText && op.text == text) return true;
    return false;
  }

  RecordingUserMessages messages;
  int repaints = 0;
};

TEST_F(MatchvalueDialogTest, TheValueIsTheRootOfTheLeastSquaresResidualOverTheClusterNorm) {
  const FitFixture f = ReadFitFixture();
  ASSERT_EQ(f.groups.size(), 4u);
  TranSpecWin t = SpectrumOf(f);
  auto d = Open(t);
  // The spectrum is grouped as the fixture is.
  const spectrum& s = d->model().peaks();
  // The expected value holds only if the dialog forms the same groups as the fixture, so this is
  // settled before any fit.
  ASSERT_EQ(s.groupCount, f.groups.size());
  for (uint32_t g = 1; g <= s.groupCount; ++g) {
    EXPECT_EQ(s.group(g).first, static_cast<unsigned>(f.groups[g - 1].first));
    EXPECT_EQ(s.group(g).last, f.groups[g - 1].first + f.groups[g - 1].second.size() - 1);
  }
  EXPECT_EQ(d->statusLabel()->text(), QStringLiteral("Enter molecular formula"));
  Type(*d, "C6H6");
  // No event has run since the click, so the end of the fit cannot have replaced this text yet.
  EXPECT_EQ(d->statusLabel()->text(), QStringLiteral("Computation started..."));
  WaitForEnd(*d);
  // The residual is a sum of squares; its root is divided by the spectrum's norm and given in
  // percent, so 0 is a perfect fit.
  const double v = 100.0 * std::sqrt(f.total) / s.cluster_norm();
  // Allows a thousandth of the value, plus a small fixed part for values near 0.
  EXPECT_NEAR(d->model().formula().value, v, 1e-3 * v + 1e-4);
  char status[64];
  std::snprintf(status, sizeof status, "Matchvalue: %.2f", v);
  EXPECT_EQ(d->statusLabel()->text().toStdString(), status);
  const QString report = d->reportEdit()->toPlainText();
  EXPECT_EQ(report.count(QStringLiteral("Peakgroup:")), 4);
  EXPECT_FALSE(report.contains(QChar('\r')));
  // The view has the formula with its value and the fit, and draws them.
  EXPECT_EQ(t.optFormula.ToString(), "C6H6");
  EXPECT_NEAR(t.optFormula.value, v, 1e-3 * v + 1e-4);
  // The fit is indexed by mass. C6H6 has mass 6 * 12 + 6 * 1 = 78, where the highest peak of about
  // 100 is expected, and the array has to reach at least the isotope peak at 79.
  EXPECT_GE(t.fitSpectrum.x1_used, 79);
  EXPECT_NEAR(t.fitSpectrum(KPOS, 78), 100.0f, 2.0f);
  EXPECT_GE(repaints, 1);
  EXPECT_TRUE(Drawn(t, QStringLiteral("optimized: C6H6")));
  char shown[64];
  // The overlay counts the other way from the status line: a value of 3.20 there is drawn as 96.80
  // here.
  std::snprintf(shown, sizeof shown, "matchvalue: %.2f", 100.0 - static_cast<double>(t.optFormula.value));
  EXPECT_TRUE(Drawn(t, QString::fromUtf8(shown)));
}

TEST_F(MatchvalueDialogTest, AnInvalidFormulaIsRefusedAndEmptiesTheOverlay) {
  TranSpecWin t = SpectrumOf(ReadFitFixture());
  auto d = Open(t);
  Type(*d, "C6H6");
  WaitForEnd(*d);
  // There has to be a fit first, or finding it emptied below would prove nothing.
  ASSERT_GT(t.fitSpectrum.x1_used, 0);
  // Even-electron, negative double-bond equivalent, no element.
  for (const char* text : {"C6H5", "C1H6", "Xx2"}) {
    // The double-bond equivalent is C - H/2 + 1: C6H5 gives 6 - 2.5 + 1 = 4.5, not a whole number,
    // and C1H6 gives 1 - 3 + 1 = -1.
    SCOPED_TRACE(text);
    messages.entries.clear();
    const int before = repaints;
    Type(*d, text);
    EXPECT_FALSE(d->Busy());
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].text, "No valid molecular formula!");
    // The box goes back to the last accepted formula. The spectrum keeps that formula too but
    // loses its fit, and without a fit the overlay text is not drawn.
    EXPECT_EQ(d->formulaBox()->currentText(), QStringLiteral("C6H6"));
    EXPECT_EQ(t.optFormula.ToString(), "C6H6");
    EXPECT_EQ(t.fitSpectrum.x1_used, 0);
    EXPECT_GT(repaints, before);
    EXPECT_FALSE(Drawn(t, QStringLiteral("optimized: C6H6")));
  }
}

TEST_F(MatchvalueDialogTest, AFormulaEnteredTwiceIsListedOnce) {
  TranSpecWin t = SpectrumOf(ReadFitFixture());
  auto d = Open(t);
  for (const char* text : {"C6H6", "C6H6", "C5H2", "C6H6"}) {
    Type(*d, text);
    WaitForEnd(*d);
  }
  // Repeating C6H6, directly or after another formula, neither adds an entry nor moves the
  // existing one.
  ASSERT_EQ(d->formulaBox()->count(), 2);
  EXPECT_EQ(d->formulaBox()->itemText(0), QStringLiteral("C6H6"));
  EXPECT_EQ(d->formulaBox()->itemText(1), QStringLiteral("C5H2"));
}

TEST_F(MatchvalueDialogTest, ANewFormulaReplacesTheRunningFit) {
  TranSpecWin t = SpectrumOf(ReadFitFixture());
  auto d = Open(t);
  Type(*d, "C5H2");
  Type(*d, "C6H6");  // stops the first fit, whatever it had done, and starts the second
  WaitForEnd(*d);
  EXPECT_EQ(t.optFormula.ToString(), "C6H6");
  EXPECT_EQ(d->model().formula().ToString(), "C6H6");
  // A formula without a result carries kNoValue, which is above any value a fit gives.
  EXPECT_LT(t.optFormula.value, EmpForm::kNoValue);
}

TEST_F(MatchvalueDialogTest, ClosingDuringAFitJoinsAndKeepsNothingOfIt) {
  TranSpecWin t = SpectrumOf(ReadFitFixture());
  auto d = Open(t);
  Type(*d, "C6H6");
  // Makes sure that the close below really meets a running fit.
  ASSERT_TRUE(d->Busy());
  d->close();  // no event has run: the end cannot have been handed over
  EXPECT_FALSE(d->Busy());
  EXPECT_EQ(t.fitSpectrum.x1_used, 0);
  EXPECT_EQ(t.optFormula.value, EmpForm::kNoValue);
  d.reset();
  // Destroying the dialog after the close must not bring a late result into the spectrum either.
  EXPECT_EQ(t.fitSpectrum.x1_used, 0);
}

TEST_F(MatchvalueDialogTest, TheWorkbenchShowsTheWindowOverTheViewAndClosesIt) {
  TranSpecWin t = SpectrumOf(ReadFitFixture());
  WorkbenchDialogs workbench(&messages, ms_paths);
  auto window = std::make_unique<QMainWindow>();
  workbench.SetWindow(window.get());
  workbench.SetRepaint([this] { ++repaints; });
  ASSERT_TRUE(workbench.OpenMatchvalue(&t));
  // The dialog is found as a child of the window, which is how the test reaches it without the
  // workbench handing it out.
  auto* d = window->findChild<MatchvalueDialog*>();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->isVisible());
  EXPECT_FALSE(d->isModal());
  Type(*d, "C6H6");
  WaitForEnd(*d);
  EXPECT_GT(repaints, 0);
  EXPECT_GT(t.fitSpectrum.x1_used, 0);
  workbench.CloseMatchvalue();
  // The dialog is gone as soon as the call returns, with no event run in between.
  EXPECT_EQ(window->findChild<MatchvalueDialog*>(), nullptr);
  // Opened again, then the window goes first (it takes its child along): closing afterwards is harmless.
  ASSERT_TRUE(workbench.OpenMatchvalue(&t));
  Type(*window->findChild<MatchvalueDialog*>(), "C6H6");
  // A fit may still be running when the window takes the dialog down. The workbench then has to
  // know that its dialog no longer exists.
  window.reset();
  workbench.CloseMatchvalue();
}

TEST_F(MatchvalueDialogTest, OpensWithTheSharedSpectrumsFormula) {
  auto shared = SharedSpectrum(1001);  // MCPB methyl ester, C12H15ClO3
  if (!shared) GTEST_SKIP() << "shared EI spectra not found";
  auto d = Open(*shared);
  // The box is filled from the spectrum's own formula, with the single chlorine written as Cl1.
  EXPECT_EQ(d->formulaBox()->currentText(), QStringLiteral("C12H15Cl1O3"));
  // Clicked without typing, so the formula offered is the one fitted.
  d->enterButton()->click();
  WaitForEnd(*d);
  EXPECT_EQ(shared->optFormula.ToString(), "C12H15Cl1O3");
  EXPECT_GT(shared->fitSpectrum.x1_used, 0);
  EXPECT_TRUE(d->statusLabel()->text().startsWith(QStringLiteral("Matchvalue: ")));
  Shot(*d, "matchvalue.png");
}

}  // namespace
