// The modal dialog "DRAFO Preferences": grid points in x and y, atoms as balls.
#pragma once

#include <QDialog>

#include <functional>

#include "editor/preferences.h"

class QCheckBox;
class QSpinBox;
class QPushButton;

class PreferencesDialog : public QDialog {
 public:
  explicit PreferencesDialog(QWidget* parent);

  void SetGridSize(QSize size);
  QSize GetGridSize() const { return form_.GetGridSize(); }
  void SetDrawBalls(bool balls);
  bool IsDrawBalls() const { return form_.IsDrawBalls(); }
  // The values in force after the dialog ran: the fields after OK, the given values after Cancel.
  EditorPreferences Result() const { return form_.Result(result() == QDialog::Accepted); }

  // What the Help button does; without one the button is hidden.
  void SetHelp(std::function<void()> help);

  QSpinBox* grid_x() const { return grid_x_; }
  QSpinBox* grid_y() const { return grid_y_; }
  QCheckBox* balls() const { return balls_; }

 private:
  void ShowForm();

  PreferencesForm form_;
  QSpinBox* grid_x_;
  QSpinBox* grid_y_;
  QCheckBox* balls_;
  QPushButton* help_;
  std::function<void()> help_call_;
};
