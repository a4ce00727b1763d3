// The window of the molecular formula editor: a line for the text, below it the formula drawn with
// lowered counts (black when valid, red otherwise), OK and Cancel. The rules are FormulaEditor's.
#pragma once

#include <QDialog>
#include <QWidget>

#include <string>

#include "workbench/formula_editor.h"

class QLineEdit;
class UserMessages;
class atomtab;

// The drawn formula.
class FormulaPicture : public QWidget {
 public:
  explicit FormulaPicture(QWidget* parent = nullptr);
  void SetFormula(const EmpForm& formula, bool valid);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  EmpForm formula_;
  bool valid_ = false;
};

class EditFormulaDialog : public QDialog {
 public:
  EditFormulaDialog(atomtab& table, UserMessages* messages, QWidget* parent = nullptr);

  // The text shown when the dialog opens.
  void SetFormulaText(const std::string& text);
  // After an accepted run: the normalised formula text.
  const std::string& text() const { return editor_.text(); }
  const FormulaEditor& editor() const { return editor_; }
  QLineEdit* line() const { return line_; }
  FormulaPicture* picture() const { return picture_; }

  // OK: closes with the normalised text when the formula is valid, otherwise says why and stays.
  void accept() override;

 private:
  void Edited(const QString& text);
  void Show();

  FormulaEditor editor_;
  UserMessages* messages_;
  QLineEdit* line_;
  FormulaPicture* picture_;
};
