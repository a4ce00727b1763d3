// The Graphics menu's options dialog: atom names, hydrogens, balls and the projection, switched in the view
// at once, and the rotation step and the repeat speed of the main window's buttons, changed at once.
#pragma once

#include <QDialog>

class QCheckBox;
class QRadioButton;
class SpinField;
class UserMessages;
class ViewerMainWindow;

class GraphicsOptionsDialog : public QDialog {
  Q_OBJECT

 public:
  // The window and `messages` (the beep at the ends of the speed) must outlive the dialog.
  GraphicsOptionsDialog(ViewerMainWindow& window, UserMessages& messages);

  // The boxes and buttons from the window's display flags.
  void Init();

  QCheckBox* namesBox() const { return names_; }
  QCheckBox* hydrogensBox() const { return hydrogens_; }
  QCheckBox* ballsBox() const { return balls_; }
  QRadioButton* centralButton() const { return central_; }
  QRadioButton* parallelButton() const { return parallel_; }
  SpinField* angleField() const { return angle_; }
  SpinField* speedField() const { return speed_; }

 public Q_SLOTS:
  void AngleUp();
  void AngleDown();
  void AngleFirst();
  void AngleLast();
  void SpeedUp();
  void SpeedDown();
  void SpeedFirst();
  void SpeedLast();

 private:
  void SetAngle(int degrees);
  void SetInterval(int milliseconds);
  void ShowAngle();
  void ShowSpeed();
  void Repaint();

  ViewerMainWindow& window_;
  UserMessages& messages_;
  QCheckBox* names_;
  QCheckBox* hydrogens_;
  QCheckBox* balls_;
  QRadioButton* central_;
  QRadioButton* parallel_;
  SpinField* angle_;
  SpinField* speed_;
};
