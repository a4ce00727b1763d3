/*
 * Checks the grid size and ball-drawing preferences first on the plain form that keeps the values,
 * then on the Qt dialog that shows and edits them. Both remember the values they were given apart
 * from the edited fields, so a cancelled run returns the former and an accepted run the latter.
 * The modal cases prepare their answer before exec(), which blocks until the dialog closes. The
 * last case saves a picture of the dialog and compares its size with the widget's.
 */
#include "editor/preferences.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

#include "editor/preferences_dialog.h"
#include "gui/screenshot.h"
#include "support/gui_harness.h"

namespace {

TEST(PreferencesForm, FieldsStayWithinOneToFifty) {
  struct Case {
    QSize given, shown;
  } cases[] = {{{20, 20}, {20, 20}}, {{0, 51}, {1, 50}}, {{-3, 1}, {1, 1}}, {{50, 7}, {50, 7}}};
  // Each side is clamped on its own, so {0, 51} becomes {1, 50}.
  for (const Case& c : cases) {
    PreferencesForm form;
    form.SetGridSize(c.given);
    EXPECT_EQ(form.GetGridSize(), c.shown);
  }
  PreferencesForm form;
  EXPECT_EQ(form.GetGridSize(), QSize(20, 20)) << "the preset";
  form.EditGridX(0);
  form.EditGridY(99);
  EXPECT_EQ(form.GetGridSize(), QSize(1, 50));
  // Editing one field leaves the other at its clamped 50.
  form.EditGridX(33);
  EXPECT_EQ(form.GetGridSize(), QSize(33, 50));
}

TEST(PreferencesForm, CancelReturnsTheGivenValuesAndOkTheFields) {
  PreferencesForm form;
  form.SetGridSize(QSize(12, 80));
  form.SetDrawBalls(true);
  form.EditGridX(5);
  form.EditGridY(6);
  form.EditDrawBalls(false);
  const EditorPreferences cancelled = form.Result(false);
  EXPECT_EQ(cancelled.grid, QSize(12, 80)) << "as given, even beyond the fields' range";
  EXPECT_TRUE(cancelled.draw_balls);
  const EditorPreferences ok = form.Result(true);
  EXPECT_EQ(ok.grid, QSize(5, 6));
  EXPECT_FALSE(ok.draw_balls);
}

TEST(PreferencesDialog, ControlsShowAndEditTheForm) {
  PreferencesDialog dialog(nullptr);
  EXPECT_EQ(dialog.windowTitle().toStdString(), "DRAFO Preferences");
  EXPECT_EQ(dialog.GetGridSize(), QSize(20, 20));
  EXPECT_EQ(dialog.grid_x()->minimum(), 1);
  EXPECT_EQ(dialog.grid_x()->maximum(), 50);
  EXPECT_EQ(dialog.balls()->text().toStdString(), "&Draw balls");

  // The height field stops at 50, yet the given 70 is kept and comes back on Cancel below.
  dialog.SetGridSize(QSize(8, 70));
  dialog.SetDrawBalls(true);
  EXPECT_EQ(dialog.grid_y()->value(), 50);
  EXPECT_TRUE(dialog.balls()->isChecked());
  dialog.grid_x()->setValue(9);
  dialog.balls()->setChecked(false);
  EXPECT_EQ(dialog.GetGridSize(), QSize(9, 50));
  EXPECT_FALSE(dialog.IsDrawBalls());

  // Run modally: Cancel gives back what it was run with, OK the fields.
  {
    testing_support::ModalAnswer cancel([](QDialog* d) { d->reject(); });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(dialog.Result().grid, QSize(8, 70));
    EXPECT_TRUE(dialog.Result().draw_balls);
  }
  {
    testing_support::ModalAnswer ok([](QDialog* d) {
      // Clicking the real button also tests its connection to the dialog, which a direct accept()
      // would bypass.
      d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    // Cancel did not reset the fields: they still hold the 9 and 50 from before the first run.
    EXPECT_EQ(dialog.Result().grid, QSize(9, 50));
    EXPECT_FALSE(dialog.Result().draw_balls);
  }
}

TEST(PreferencesDialog, HelpButtonOnlyWithSomethingToShow) {
  PreferencesDialog dialog(nullptr);
  QPushButton* help = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Help);
  // The dialog is never shown here, so isVisible() would be false either way; isHidden() tells
  // whether the button itself was hidden.
  EXPECT_TRUE(help->isHidden());
  int asked = 0;
  dialog.SetHelp([&asked] { ++asked; });
  EXPECT_FALSE(help->isHidden());
  help->click();
  EXPECT_EQ(asked, 1);
}

// The picture of the dialog; KARVEN_SCREENSHOT_DIR keeps it for a look.
TEST(PreferencesDialog, Screenshot) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const char* keep = std::getenv("KARVEN_SCREENSHOT_DIR");
  // An unset or empty variable falls back to the temporary folder, which is removed when dir goes
  // out of scope.
  const QString folder = keep != nullptr && *keep != '\0' ? QString(keep) : dir.path();
  PreferencesDialog dialog(nullptr);
  dialog.SetGridSize(QSize(25, 15));
  dialog.SetDrawBalls(true);
  const QString path = folder + "/preferences_dialog.png";
  ASSERT_TRUE(Screenshot(&dialog, path));
  const QImage image(path);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), dialog.size());
  EXPECT_GE(image.width(), dialog.grid_x()->width() + 40);
}

}  // namespace
