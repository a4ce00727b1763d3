/*
 * Checks the isotope pattern window from the typed formula to the painted bars. Entering a formula
 * rewrites it in normal order, fills the mass and ion fields and lists each mass with its share of
 * the strongest. The picture is judged by rendering the bar widget and counting its black bars,
 * which are compared with the heights the pattern computes for the same widget size.
 */
#include "app/tessel_dialog.h"

#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "spectra/program_tables.h"
#include "tools_fixture.h"

namespace {

using app_testing::ToolsTest;

class TesselDialogTest : public ToolsTest {
 protected:
  // Columns of the picture holding black pixels, counted as runs (one per bar).
  static int BlackRuns(QWidget& w) {
    QImage image(w.size(), QImage::Format_RGB32);
    // Gray keeps places the widget does not paint from being taken for black bars.
    image.fill(Qt::gray);
    w.render(&image);
    int runs = 0;
    bool in_run = false;
    for (int x = 0; x < image.width(); ++x) {
      bool black = false;
      for (int y = 0; y < image.height() && !black; ++y) black = image.pixelColor(x, y) == QColor(Qt::black);
      // A run starts where a black column follows one without black. Two bars that touch would
      // count as one, so the result equals the number of bars only while a gap lies between them.
      if (black && !in_run) ++runs;
      in_run = black;
    }
    return runs;
  }
};

TEST_F(TesselDialogTest, EnterShowsTheNormalisedFormulaItsMassesAndThePattern) {
  TesselDialog dialog(program_atoms);
  dialog.show();
  dialog.formulaLine()->setText(QStringLiteral("Cl2C1H2"));
  QTest::keyClick(dialog.formulaLine(), Qt::Key_Return);  // the default button
  EXPECT_EQ(dialog.formulaLine()->text(), QStringLiteral("C1H2Cl2"));
  // The lightest isotopes count: 12 + 2 + 2 * 35 = 84. The exact mass is about 12 + 2 * 1.0078 + 2
  // * 34.9689 = 83.953.
  EXPECT_EQ(dialog.nominalLine()->text(), QStringLiteral("84"));
  EXPECT_EQ(dialog.ionLine()->text(), QStringLiteral("OEI"));
  EXPECT_TRUE(dialog.exactLine()->text().startsWith(QStringLiteral("83.95")));
  ASSERT_EQ(dialog.list()->count(), static_cast<int>(dialog.pattern().items().size()));
  EXPECT_EQ(dialog.list()->item(0)->text(), QStringLiteral("84:  100.00"));
  // One black bar for every mass whose share of the strongest is a pixel or more.
  int visible = 0;
  // Asks for the bars at the widget's own size, since weak masses come out with height 0 there and
  // leave no black pixel to count.
  for (const auto& bar : dialog.pattern().Bars(dialog.bars()->width(), dialog.bars()->height()))
    visible += bar.height > 0 ? 1 : 0;
  EXPECT_GE(visible, 3);  // 84, 86, 88 at least
  EXPECT_EQ(BlackRuns(*dialog.bars()), visible);
}

TEST_F(TesselDialogTest, AnUnreadableFormulaLeavesTheListAndPictureEmpty) {
  TesselDialog dialog(program_atoms);
  dialog.show();
  dialog.formulaLine()->setText(QStringLiteral("C6H6"));
  dialog.enterButton()->click();
  ASSERT_GT(dialog.list()->count(), 0);
  const QString exact = dialog.exactLine()->text();
  dialog.formulaLine()->setText(QStringLiteral("Qq"));
  dialog.enterButton()->click();
  EXPECT_EQ(dialog.list()->count(), 0);
  EXPECT_EQ(dialog.formulaLine()->text(), QString());
  EXPECT_EQ(dialog.nominalLine()->text(), QStringLiteral("0"));
  EXPECT_EQ(dialog.ionLine()->text(), QString());
  // The exact mass is the one field that keeps its former value, while the formula and ion fields
  // are emptied and the nominal mass shows 0.
  EXPECT_EQ(dialog.exactLine()->text(), exact);
  EXPECT_EQ(BlackRuns(*dialog.bars()), 0);
}

TEST_F(TesselDialogTest, OpensOnTheSharedSpectrumsFormula) {
  const auto spectrum = SharedSpectrum(1001);  // MCPB methyl ester, C12H15ClO3
  if (!spectrum) GTEST_SKIP() << "shared EI spectra not found";
  TesselDialog dialog(program_atoms);
  // Setting the spectrum fills the fields and the list at once, without the Enter button.
  dialog.SetSpectrum(*spectrum);
  EXPECT_EQ(dialog.formulaLine()->text(), QStringLiteral("C12H15Cl1O3"));
  EXPECT_EQ(dialog.nominalLine()->text(), QStringLiteral("242"));
  EXPECT_EQ(dialog.list()->item(0)->text(), QStringLiteral("242:  100.00"));
  Shot(dialog, "tessel.png");
}

}  // namespace
