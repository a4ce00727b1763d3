// The Sortavo window: classifies the spectrum it was given with every classifier of the default
// classifier file and lists the answers that reach the chosen precision. Save writes the listed answers
// as text, Vedra hands every answer on, a right click on a row shows the picture of its substructure.
#pragma once

#include <QDialog>

#include "workbench/sortavo_model.h"
#include "app/substructure_popup.h"

class DialogFactory;
class FilePicker;
class MS_PATHS;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QTreeWidget;
class UserMessages;

struct ModuleServices {
  DialogFactory* dialogs = nullptr;
  UserMessages* messages = nullptr;
  FilePicker* files = nullptr;
  QStatusBar* status = nullptr;  // the main window's; may be null
};

class SortavoDialog : public QDialog {
 public:
  // Loads the classifiers and lists the answers at once.
  SortavoDialog(const TranSpec& spectrum, const ModuleServices& services, MS_PATHS& settings, QWidget* parent);
  // The precision goes back to the settings.
  ~SortavoDialog() override;

  SortavoModel& model() { return model_; }
  QTreeWidget* list() const { return list_; }
  QSpinBox* precision() const { return precision_; }
  SubstructurePopup* popup() const { return popup_.get(); }

  // The buttons' actions.
  void Enter();
  void Save();
  void OpenVedra();
  // The picture of the classifier of a row (as shown) at a place on the screen.
  void ShowPicture(int row, QPoint at);
  // Sorts the rows as a click on the header of `column` does.
  void SortBy(int column);
  // The counts and the file name as shown: Filename, Number, Found, Yes, No.
  QStringList Fields() const;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildWidgets();
  void ShowCounts();
  void FillRows();
  void SetColumnWidths();
  void SetBusy(bool busy);

  SortavoModel model_;
  ModuleServices services_;
  MS_PATHS& settings_;
  QLineEdit* file_name_;
  QLineEdit* number_;
  QSpinBox* precision_;
  QLineEdit* found_;
  QLineEdit* yes_;
  QLineEdit* no_;
  QTreeWidget* list_;
  QPushButton* exit_;
  QPushButton* save_;
  QPushButton* enter_;
  QPushButton* vedra_;
  bool widths_set_ = false;
  PopupSlot popup_;
};
