/*
 * Tests the conversion between a word of display flags and a set of dialog controls, then the
 * dialogs built on them. FromFlags spreads a word over one radio choice and seven boxes, and Flags
 * gathers them into a word again. Only one of the three radio bits survives, so a round trip can
 * change a word. The dialog cases repeat this on live widgets, where unchecking a box disables its
 * dependent box but keeps the mark. The molecule name dialog is checked for accepting an empty
 * name, and the last case saves pictures of both dialogs.
 */
#include "editor/representation.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

#include "editor/representation_dialog.h"
#include "gui/screenshot.h"
#include "support/gui_harness.h"

namespace {

using namespace representation;

TEST(Representation, FlagsThroughTheControlsForEveryWord) {
  // Independent of the mapping's code: the radio flag chosen by precedence, the seven box flags kept, every
  // other bit dropped.
  for (int flags = 0; flags < 1024; ++flags) {
    // 0x020 is also the result when none of the three radio bits is set: 0 becomes 0x020, while
    // 0x018 becomes 0x008.
    const int radio = (flags & 0x008) ? 0x008 : (flags & 0x010) ? 0x010 : 0x020;
    // The three radio bits and these seven fill all ten bits below 1024, so in this loop only
    // losing radio bits disappear.
    const int expected = radio | (flags & (0x001 | 0x002 | 0x004 | 0x040 | 0x080 | 0x100 | 0x200));
    EXPECT_EQ(Flags(FromFlags(flags)), expected) << flags;
  }
}

TEST(Representation, ControlsOfThePrintAndPreviewWords) {
  // 867 is 0x200 + 0x100 + 0x040 + 0x020 + 0x002 + 0x001. 0x020 is its only radio bit, and the
  // clear 0x080 and 0x004 leave two boxes unchecked.
  const Controls print = FromFlags(867);
  EXPECT_EQ(print.radio, kAllUnivalent);
  for (int id : {kAtomNames, kColour, kBalls, kName, kFormula}) EXPECT_TRUE(print.checked[id]) << id;
  for (int id : {kCarbonNames, kNumber}) EXPECT_FALSE(print.checked[id]) << id;
  EXPECT_TRUE(print.carbon_names_enabled);
  EXPECT_TRUE(print.colour_enabled);
  EXPECT_EQ(Flags(print), 867);

  const Controls preview = FromFlags(887);
  EXPECT_EQ(preview.radio, kNoHydrogens) << "0x010 wins over 0x020";
  // 887 is 867 + 0x010 + 0x004; dropping the losing 0x020 gives 887 - 32 = 855.
  EXPECT_EQ(Flags(preview), 855);
  // Without 0x008, 0x010 and 0x020 the dialog's copy takes 0x020.
  EXPECT_EQ(FromFlags(0x040).flags, 0x060);
  // 0x008 already makes the radio choice, so nothing is added.
  EXPECT_EQ(FromFlags(0x048).flags, 0x048);
  // Dependent boxes are disabled without the box they hang on, their marks kept.
  const Controls bare = FromFlags(0x080 | 0x200);
  // 0x080 hangs on 0x040 and 0x200 on 0x100; neither of those is set here.
  EXPECT_FALSE(bare.carbon_names_enabled);
  EXPECT_FALSE(bare.colour_enabled);
  EXPECT_TRUE(bare.checked[kCarbonNames]);
  EXPECT_TRUE(bare.checked[kColour]);
}

TEST(RepresentationDialog, PrintWordChecksItsControlsAndOkGivesItBack) {
  RepresentationDialog dialog(nullptr, 867, QPoint(40, 50));
  EXPECT_EQ(dialog.windowTitle().toStdString(), "Representation");
  EXPECT_EQ(dialog.pos(), QPoint(40, 50));
  EXPECT_TRUE(dialog.Control(kAllUnivalent)->isChecked());
  EXPECT_FALSE(dialog.Control(kNoHydrogens)->isChecked());
  for (int id : {kAtomNames, kColour, kBalls, kName, kFormula}) EXPECT_TRUE(dialog.Control(id)->isChecked()) << id;
  for (int id : {kCarbonNames, kNumber}) EXPECT_FALSE(dialog.Control(id)->isChecked()) << id;
  EXPECT_EQ(dialog.Control(kNoUnivalent)->text().toStdString(), "No &univalent atoms");
  // No control is touched before accepting, so the word must come back unchanged.
  testing_support::ModalAnswer ok([](QDialog* d) { d->accept(); });
  ASSERT_EQ(dialog.exec(), QDialog::Accepted);
  EXPECT_EQ(dialog.Flags(), 867);
}

TEST(RepresentationDialog, PreviewWordGivesItBackWithoutAllUnivalentAtoms) {
  RepresentationDialog dialog(nullptr, 887, QPoint());
  EXPECT_TRUE(dialog.Control(kNoHydrogens)->isChecked());
  EXPECT_EQ(dialog.Flags(), 855);
  dialog.Control(kNoUnivalent)->click();
  // The new radio choice swaps one bit and leaves the boxes alone: 855 - 16 + 8 = 847.
  EXPECT_EQ(dialog.Flags(), 855 - 0x010 + 0x008);
}

TEST(RepresentationDialog, ADisabledBoxKeepsCountingAndFollowsItsBox) {
  RepresentationDialog dialog(nullptr, 0x020 | 0x040 | 0x080 | 0x100 | 0x200, QPoint());
  QAbstractButton* names = dialog.Control(kAtomNames);
  QAbstractButton* carbon = dialog.Control(kCarbonNames);
  QAbstractButton* balls = dialog.Control(kBalls);
  QAbstractButton* colour = dialog.Control(kColour);
  EXPECT_TRUE(carbon->isEnabled());
  // click() toggles the box and emits its signals as a user's click would, so the dialog's own
  // handling has to disable the dependent box.
  names->click();
  EXPECT_FALSE(carbon->isEnabled());
  EXPECT_TRUE(carbon->isChecked());
  balls->click();
  EXPECT_FALSE(colour->isEnabled());
  EXPECT_TRUE(colour->isChecked());
  // The start word 0x3E0 loses 0x040 and 0x100 through the two clicks, which leaves 0x2A0.
  EXPECT_EQ(dialog.Flags(), 0x020 | 0x080 | 0x200) << "the disabled boxes' marks count";
  names->click();
  EXPECT_TRUE(carbon->isEnabled());
  // Set up disabled: "C-atom names" without atom names.
  RepresentationDialog bare(nullptr, 0x020 | 0x080, QPoint());
  EXPECT_FALSE(bare.Control(kCarbonNames)->isEnabled());
  EXPECT_TRUE(bare.Control(kCarbonNames)->isChecked());
  // The colour box is disabled although its own mark is clear too: only the balls box decides.
  EXPECT_FALSE(bare.Control(kColour)->isEnabled());
  EXPECT_EQ(bare.Flags(), 0x020 | 0x080);
}

TEST(MoleculeNameDialog, ShowsTheNameAndAnEmptyOkGivesAnEmptyName) {
  MoleculeNameDialog dialog(nullptr);
  EXPECT_EQ(dialog.windowTitle().toStdString(), "Molecule name");
  dialog.SetName("ethanol");
  EXPECT_EQ(dialog.field()->text().toStdString(), "ethanol");
  testing_support::ModalAnswer ok([](QDialog* d) {
    // The cast holds because the dialog run below is a MoleculeNameDialog; the callback itself
    // sees only a QDialog.
    static_cast<MoleculeNameDialog*>(d)->field()->clear();
    d->accept();
  });
  ASSERT_EQ(dialog.exec(), QDialog::Accepted);
  EXPECT_EQ(dialog.Name().toStdString(), "");
}

// The pictures of the dialogs; KARVEN_SCREENSHOT_DIR keeps them for a look.
TEST(RepresentationDialog, Screenshots) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const char* keep = std::getenv("KARVEN_SCREENSHOT_DIR");
  const QString folder = keep != nullptr && *keep != '\0' ? QString(keep) : dir.path();
  RepresentationDialog dialog(nullptr, 867, QPoint());
  ASSERT_TRUE(Screenshot(&dialog, folder + "/representation_dialog.png"));
  MoleculeNameDialog name(nullptr);
  name.SetName("2-methylpropan-1-ol");
  ASSERT_TRUE(Screenshot(&name, folder + "/molecule_name_dialog.png"));
  const QImage image(folder + "/representation_dialog.png");
  ASSERT_FALSE(image.isNull());
  // The bound comes from the widgets' own widths, so it follows the font and style in use.
  EXPECT_GE(image.width(), dialog.Control(kAllUnivalent)->width() + dialog.Control(kName)->width());
}

}  // namespace
