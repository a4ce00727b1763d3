// The Elements & Intervals window: the element rows with their limits, the selection's limits to edit,
// the derivatisation lists and the rule check list over ElementsModel. There is no Cancel: every change is
// in force at once, and the rules take their check marks when the window goes.
#pragma once

#include <QDialog>

#include <memory>

#include "workbench/elements_model.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTreeWidget;

class ElementsDialog : public QDialog {
 public:
  ElementsDialog(atomtab& atoms, sfrestrictions& restrictions, UserMessages* messages, bool workerRunning,
                 QWidget* parent);
  ~ElementsDialog() override;

  ElementsModel& model() { return model_; }
  QTreeWidget* elementList() const { return elements_; }
  QListWidget* ruleList() const { return rules_; }
  QComboBox* groupList() const { return group_; }
  QComboBox* countList() const { return count_; }
  QComboBox* lossList() const { return loss_; }
  QLineEdit* selectionText() const { return selection_; }
  QSpinBox* minEdit() const { return min_; }
  QSpinBox* maxEdit() const { return max_; }
  // The limit edits left: what the window does when the focus leaves either of them.
  void LimitsEdited();
  void ManipulationChosen();

 private:
  void FillRows();
  void ShowSelection();
  void ShowManipulation();
  void ShowRules();
  void AfterButton();

  ElementsModel model_;
  QTreeWidget* elements_ = nullptr;
  QListWidget* rules_ = nullptr;
  QComboBox* group_ = nullptr;
  QComboBox* count_ = nullptr;
  QComboBox* loss_ = nullptr;
  QLineEdit* selection_ = nullptr;
  QSpinBox* min_ = nullptr;
  QSpinBox* max_ = nullptr;
};
