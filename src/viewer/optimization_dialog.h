// The progress window of a 3D placement run: step, energy and the coordinate the driver moved last, and the
// Abort button that asks the driver to stop.
#pragma once

#include <QDialog>

#include <string>

class QLabel;
class QPushButton;
class ZUGRIFF;

class OptimizationDialog : public QDialog {
  Q_OBJECT

 public:
  // Modeless, over `parent`; `title` names the molecule. The driver must outlive the dialog.
  OptimizationDialog(QWidget* parent, ZUGRIFF& driver, const std::string& title);

  // One report of the driver: the 0-based step and coordinate are shown 1-based, the energy with two
  // decimals.
  void ShowProgress(int step, double energy, int coordinate);
  // ORs the driver's abort bit into its status word; the driver stops at its next report.
  void OnAbort();

  QPushButton* abortButton() const { return abort_; }
  QString stepText() const;
  QString energyText() const;
  QString coordinateText() const;

 protected:
  // Escape and the window's close button abort, as the Abort button does.
  void reject() override;

 private:
  ZUGRIFF& driver_;
  QLabel* step_;
  QLabel* energy_;
  QLabel* coordinate_;
  QPushButton* abort_;
};
