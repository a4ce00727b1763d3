// Help > About: the viewer's picture and version, closed with OK, centred on the screen.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class AboutDialog : public QDialog {
  Q_OBJECT

 public:
  explicit AboutDialog(QWidget* owner);

  QLabel* versionLabel() const { return version_; }
  QLabel* pictureLabel() const { return picture_; }
  QPushButton* okButton() const { return ok_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLabel* picture_;
  QLabel* version_;
  QPushButton* ok_;
};
