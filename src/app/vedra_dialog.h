// The Vedra window: three lists of classes (not selected, prescribed, forbidden) chosen from the answers
// of the classifiers by the yes and no precisions and the additional goodlist; classes can be moved
// between them by hand. With a molecular formula entered, "KARVEN..." opens the structure generator with
// the restrictions of the chosen classes.
#pragma once

#include <QDialog>

#include "app/sortavo_dialog.h"
#include "app/substructure_popup.h"
#include "workbench/vedra_model.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;

class VedraDialog : public QDialog {
 public:
  VedraDialog(const ModuleServices& services, MS_PATHS& settings, QWidget* parent);
  // The settings go back to the record.
  ~VedraDialog() override;

  // The answers and the spectrum are handed to the model before the dialog opens.
  VedraModel& model() { return model_; }
  // Sets the dialog up from the model (as exec does first): class information, settings, selection.
  void Open();
  int exec() override;

  // The controls' actions.
  void Enter();
  void Move(VedraModel::Box from, VedraModel::Box to);
  void Generate();
  void Brisko();
  // The picture of a list's item at a place on the screen.
  void ShowPicture(VedraModel::Box box, int row, QPoint at);

  QComboBox* formula() const { return formula_; }
  QCheckBox* check_consistency() const { return check_; }
  QSpinBox* yes() const { return yes_; }
  QSpinBox* no() const { return no_; }
  QCheckBox* lock() const { return lock_; }
  QSpinBox* entries() const { return entries_; }
  QSpinBox* goodlist_precision() const { return prec_; }
  QCheckBox* disable() const { return disable_; }
  QListWidget* list(VedraModel::Box box) const { return lists_[box]; }
  QLabel* counter(VedraModel::Box box) const { return counters_[box]; }
  QPushButton* generator_button() const { return karven_; }
  QPushButton* brisko_button() const { return brisko_; }
  QPushButton* enter_button() const { return enter_; }
  SubstructurePopup* popup() const { return popup_.get(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildWidgets();
  // The model's values to the controls and back.
  void ToControls();
  void FromControls();
  void FillLists();
  void ShowCounters();
  void EnableGoodlist();

  VedraModel model_;
  ModuleServices services_;
  bool opened_ = false;
  bool syncing_ = false;
  QComboBox* formula_;
  QCheckBox* check_;
  QSpinBox* yes_;
  QSpinBox* no_;
  QCheckBox* lock_;
  QSpinBox* entries_;
  QSpinBox* prec_;
  QCheckBox* disable_;
  QListWidget* lists_[3];
  QLabel* counters_[3];
  QPushButton* enter_;
  QPushButton* brisko_;
  QPushButton* karven_;
  QPushButton* exit_;
  PopupSlot popup_;
};
