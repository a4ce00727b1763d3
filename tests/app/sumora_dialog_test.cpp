#include "app/sumora_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "app/dialog_factory.h"
#include "gui/user_messages.h"
#include "spectra/atomtab.h"
#include "spectra/program_tables.h"
#include "tools_fixture.h"

namespace {

using app_testing::ToolsTest;

class SumoraDialogTest : public ToolsTest {
 protected:
  static void WaitForEnd(SumoraDialog& d) {
    while (d.Busy()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  std::string LastMessage() const { return messages.entries.empty() ? "" : messages.entries.back().text; }

  RecordingUserMessages messages;
  RecordingDialogFactory dialogs;
};

TEST_F(SumoraDialogTest, OpensOnTheLastPeakGroupAndCountsTheNominalWindow) {
  const TranSpecWin t = app_testing::Spectrum(3, {{39, 12.0f}, {51, 20.0f}, {52, 18.0f}, {77, 15.0f},
                                                   {78, 100.0f}, {79, 6.6f}, {80, 0.2f}});
  SumoraDialog d(t, {&messages, nullptr, &dialogs});
  d.show();
  EXPECT_EQ(d.lowerEdit()->value(), 78.0);
  EXPECT_EQ(d.upperEdit()->value(), 78.0);
  ASSERT_EQ(d.peakList()->count(), 4);
  EXPECT_EQ(d.peakList()->item(1)->text(), QStringLiteral(" 78:100.000"));
  EXPECT_EQ(d.kindGroup()->checkedId(), SumoraModel::kOEI);
  EXPECT_FALSE(d.viewBox()->isChecked());
  EXPECT_FALSE(d.rankMassEdit()->isEnabled());  // View off
  ASSERT_TRUE(d.Start());
  EXPECT_FALSE(d.startButton()->isEnabled());
  EXPECT_TRUE(d.abortButton()->isEnabled());
  WaitForEnd(d);
  EXPECT_EQ(LastMessage(), "Computation finished successfully !");
  EXPECT_EQ(d.countLabel(0)->text().toLong(), d.model().counts().total);
  EXPECT_EQ(d.countLabel(2)->text().toLong(), d.model().counts().oei);
  EXPECT_GT(d.model().counts().total, 0);
  EXPECT_EQ(d.results()->topLevelItemCount(), 0);  // View off: no rows
  EXPECT_TRUE(d.startButton()->isEnabled());

  d.viewBox()->setChecked(true);
  EXPECT_TRUE(d.rankMassEdit()->isEnabled());
  ASSERT_TRUE(d.Start());
  WaitForEnd(d);
  const int rows = d.results()->topLevelItemCount();
  EXPECT_EQ(rows, static_cast<int>(std::min<long>(100, d.model().counts().oei)));
  ASSERT_GT(rows, 0);
  EXPECT_EQ(d.results()->topLevelItem(0)->text(2), QStringLiteral("78"));
  Shot(d, "sumora_c6h6.png");
}

TEST_F(SumoraDialogTest, RefusesABadIntervalAndAnEleventhPeak) {
  const TranSpecWin t = app_testing::Spectrum(3, {{78, 100.0f}});
  SumoraDialog d(t, {&messages, nullptr, &dialogs});
  d.lowerEdit()->setValue(0.0);
  EXPECT_FALSE(d.Start());
  EXPECT_EQ(LastMessage(), "Bad mass interval");
  d.viewBox()->setChecked(true);
  d.rankingGroup()->button(SumoraModel::kSimilarity)->setChecked(true);
  for (int mass = 70; mass < 80; ++mass) {  // 78 is there already: replaced
    d.peakMassEdit()->setValue(mass);
    d.intensityEdit()->setValue(5.0);
    d.AddPeak();
  }
  EXPECT_EQ(d.peakList()->count(), 10);
  messages.entries.clear();
  d.peakMassEdit()->setValue(90);
  d.AddPeak();
  EXPECT_EQ(LastMessage(), "Mass range: 1-999\nIntensity range: 0.0001-100\nNumber of peaks: 1-10");
  EXPECT_EQ(d.peakList()->count(), 10);
}

TEST_F(SumoraDialogTest, TheGeneratorGetsTheWholeListOrTheSelectedRows) {
  const TranSpecWin t = app_testing::Spectrum(3, {{44, 100.0f}});
  SumoraDialog d(t, {&messages, nullptr, &dialogs});
  d.Generator();
  EXPECT_EQ(LastMessage(), "Molecular formula needed");
  EXPECT_TRUE(dialogs.generator_calls.empty());
  d.viewBox()->setChecked(true);
  ASSERT_TRUE(d.Start());
  WaitForEnd(d);
  const int rows = d.results()->topLevelItemCount();
  ASSERT_GE(rows, 2);
  d.Generator();
  ASSERT_EQ(dialogs.generator_calls.size(), 1u);
  EXPECT_EQ(dialogs.generator_calls[0].formulas.size(), static_cast<std::size_t>(rows));
  d.results()->topLevelItem(1)->setSelected(true);
  d.Generator();
  ASSERT_EQ(dialogs.generator_calls.size(), 2u);
  ASSERT_EQ(dialogs.generator_calls[1].formulas.size(), 1u);
  EXPECT_EQ(dialogs.generator_calls[1].formulas[0], d.results()->topLevelItem(1)->text(1).toStdString());
  EXPECT_EQ(dialogs.generator_calls[1].ident, 3u);
}

TEST_F(SumoraDialogTest, OnTheSharedSpectrum) {
  const auto shared = SharedSpectrum(1001);  // MCPB methyl ester, C12H15ClO3, M 242
  if (!shared) GTEST_SKIP() << "shared EI spectra not found";
  SumoraDialog d(*shared, {&messages, nullptr, &dialogs});
  d.show();
  d.viewBox()->setChecked(true);
  d.rankingGroup()->button(SumoraModel::kCombined)->setChecked(true);
  d.upperEdit()->setValue(d.lowerEdit()->value());
  ASSERT_TRUE(d.Start());
  WaitForEnd(d);
  EXPECT_GT(d.results()->topLevelItemCount(), 0);
  Shot(d, "sumora.png");
}

}  // namespace
