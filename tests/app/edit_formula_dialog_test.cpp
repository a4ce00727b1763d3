/*
 * Types formulas into the edit dialog key by key and checks what the line keeps, how the formula
 * is drawn and what OK does with it. The dialog passes its text through a FormulaEditor, which the
 * last test calls directly with the same atom table. Acceptance has two stages: while typing, a
 * text may stand if it can still be read as a formula, and only OK demands a valid molecule.
 */
#include "app/edit_formula_dialog.h"

#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "workbench/formula_editor.h"
#include "app_fixture.h"
#include "gui/user_messages.h"
#include "spectra/program_tables.h"

namespace {

using app_testing::AppTest;

class EditFormulaTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // The chlorine tests rest on this symbol; a fatal failure in SetUp keeps the test body from
    // running.
    ASSERT_TRUE(program_atoms.has_sym("Cl"));
    dialog_ = std::make_unique<EditFormulaDialog>(program_atoms, &messages_);
    dialog_->show();
    dialog_->line()->setFocus();
  }
  // Types one key after the other; the text after each.
  std::vector<std::string> Type(const std::string& keys) {
    // A refused key shows as a repeated text, or as an empty one at the start.
    std::vector<std::string> texts;
    for (char c : keys) {
      QTest::keyClicks(dialog_->line(), QString(QChar(c)));
      texts.push_back(dialog_->line()->text().toStdString());
    }
    return texts;
  }
  // The ink of the drawn formula: "black" or "red" when glyph pixels of that colour are drawn and none of
  // the other, else "none".
  std::string Ink() {
    QImage image(dialog_->picture()->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    dialog_->picture()->render(&image);
    int black = 0, red = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        // The limits leave out the white ground and the pale edge pixels of smoothed glyphs, so
        // only full black or full red is counted.
        if (c.red() < 60 && c.green() < 60 && c.blue() < 60) ++black;
        if (c.red() > 200 && c.green() < 60 && c.blue() < 60) ++red;
      }
    if (black > 0 && red == 0) return "black";
    if (red > 0 && black == 0) return "red";
    return "none";
  }

  RecordingUserMessages messages_;
  std::unique_ptr<EditFormulaDialog> dialog_;
};

TEST_F(EditFormulaTest, ALowerCaseFirstLetterIsRefused) {
  EXPECT_EQ(Type("c"), std::vector<std::string>{""});
  EXPECT_EQ(Type("1"), std::vector<std::string>{""});
}

TEST_F(EditFormulaTest, ChlorineIsTypedLetterByLetter) {
  EXPECT_EQ(Type("Cl2"), (std::vector<std::string>{"C", "Cl", "Cl2"}));
  // The l turns the C already typed into chlorine: one element with count 2, not carbon followed
  // by something else.
  EXPECT_EQ(dialog_->editor().formula().NumElements(), 1u);
  EXPECT_EQ(dialog_->editor().formula().Count(program_atoms.get_nu_by_sym("Cl") - 1), 2u);
}

TEST_F(EditFormulaTest, AFourthDigitIsRefused) {
  EXPECT_EQ(Type("C1234"), (std::vector<std::string>{"C", "C1", "C12", "C123", "C123"}));
}

TEST_F(EditFormulaTest, OkNormalisesTheFormula) {
  Type("OH2");
  // OH2 is already drawn as valid in the order typed; only accept() rearranges it to H2O.
  EXPECT_EQ(Ink(), "black");
  dialog_->accept();
  EXPECT_TRUE(messages_.entries.empty());
  EXPECT_EQ(dialog_->result(), QDialog::Accepted);
  EXPECT_EQ(dialog_->text(), "H2O");
}

// An ethyl radical is no molecule: red, and OK refuses it and stays open.
TEST_F(EditFormulaTest, AnEvenElectronFormulaIsRedAndRefused) {
  Type("C2H5");
  EXPECT_EQ(Ink(), "red");
  dialog_->accept();
  ASSERT_EQ(messages_.entries.size(), 1u);
  EXPECT_EQ(messages_.entries[0].text, "No valid Molecular Formula");
  EXPECT_TRUE(dialog_->isVisible());
  EXPECT_EQ(dialog_->line()->text().toStdString(), "C2H5");
}

// The rules on their own: a table of texts, how far they read, and whether they may stand.
using FormulaEditorRules = AppTest;
TEST_F(FormulaEditorRules, ParseAndAcceptance) {
  FormulaEditor editor(program_atoms);
  struct Case {
    const char* text;
    std::size_t read;
    bool acceptable;
  } cases[] = {{"C6H6", 4, true}, {"Cl", 2, true}, {"C", 1, true}, {"CH3CH2OH", 8, true}, {"C1234", 4, false},
               {"Xx", 0, false},  {"c", 0, false}, {"H2O ", 2, false}, {"CB", 1, true}};
  // An unread rest does not settle the matter alone: CB is read for 1 character and may stand,
  // while C1234 is read for 4 of 5 and may not.
  for (const Case& c : cases) {
    EmpForm f(program_atoms);
    const std::size_t read = editor.Parse(c.text, f);
    EXPECT_EQ(read, c.read) << c.text;
    EXPECT_EQ(editor.IsAcceptable(c.text, read), c.acceptable) << c.text;
  }
  EmpForm ethanol(program_atoms);
  // Repeated elements are added up: C 1 + 1 = 2, H 3 + 2 + 1 = 6, O 1.
  editor.Parse("CH3CH2OH", ethanol);
  EXPECT_EQ(FormulaEditor::Normalised(ethanol), "C2H6O");
}

}  // namespace
