/*
 * Shows the figures of a running 3D placement and passes a request to stop back to it. Figures
 * come in through ShowProgress, which only rewrites three labels; the request goes out as one bit
 * in the driver's status word. The button and reject() both end in OnAbort, and neither hides the
 * window.
 */
#include "viewer/optimization_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "moldriver/zugriff.h"

OptimizationDialog::OptimizationDialog(QWidget* parent, ZUGRIFF& driver, const std::string& title)
    : QDialog(parent), driver_(driver) {
  setWindowTitle(QString::fromStdString(title));
  setModal(false);
  auto* group = new QGroupBox;
  auto* grid = new QGridLayout(group);
  step_ = new QLabel("---");
  energy_ = new QLabel("---");
  coordinate_ = new QLabel("---");
  const char* names[] = {"Step:", "Energy value:", "Coordinate:"};
  QLabel* values[] = {step_, energy_, coordinate_};
  for (int row = 0; row < 3; ++row) {
    grid->addWidget(new QLabel(names[row]), row, 0);
    // Room for a sign, eight digits and two decimals, so the column keeps its width while the
    // numbers grow and shrink.
    values[row]->setMinimumWidth(values[row]->fontMetrics().horizontalAdvance("-00000000.00"));
    values[row]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(values[row], row, 1);
  }
  abort_ = new QPushButton("Abort");
  connect(abort_, &QPushButton::clicked, this, &OptimizationDialog::OnAbort);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(abort_, 0, Qt::AlignHCenter);
  move(20, 20);
}

void OptimizationDialog::ShowProgress(int step, double energy, int coordinate) {
  step_->setText(QString::number(step + 1));
  energy_->setText(QString::number(energy, 'f', 2));
  coordinate_->setText(QString::number(coordinate + 1));
}

// OR leaves the other bits of the status word as they are.
void OptimizationDialog::OnAbort() { driver_.GetFLAG() |= ZUGRIFF::kAbort3D; }

// QDialog::reject() is not called, because it would hide the window while the driver may still be
// running.
void OptimizationDialog::reject() { OnAbort(); }

QString OptimizationDialog::stepText() const { return step_->text(); }
QString OptimizationDialog::energyText() const { return energy_->text(); }
QString OptimizationDialog::coordinateText() const { return coordinate_->text(); }
