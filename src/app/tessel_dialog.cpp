/*
 * Shows a formula's isotope pattern in a modal window whose text fields, list and bars all draw on
 * one IsotopePattern owned by the dialog. Data runs in a circle: Enter hands the formula line to
 * the pattern, lets it compute, and Show writes the results back, the formula text included. The
 * bar widget holds only a reference to that pattern, so a repaint is enough to bring it up to
 * date.
 */
#include "app/tessel_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

IsotopeBars::IsotopeBars(const IsotopePattern& pattern, QWidget* parent) : QWidget(parent), pattern_(pattern) {
  setMinimumSize(160, 140);
}

// The bars are laid out for the full widget size and shifted by half of kMargin, which keeps them
// in step with the white field, inset by the same amount.
void IsotopeBars::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int m = IsotopePattern::kMargin / 2;
  painter.fillRect(m, m, width() - IsotopePattern::kMargin, height() - IsotopePattern::kMargin, Qt::white);
  for (const IsotopePattern::Bar& bar : pattern_.Bars(width(), height()))
    painter.fillRect(m + bar.x, m + bar.y, bar.width, bar.height, Qt::black);
}

namespace {
QLineEdit* ReadOnlyLine(QWidget* parent) {
  auto* line = new QLineEdit(parent);
  line->setReadOnly(true);
  return line;
}
}  // namespace

TesselDialog::TesselDialog(atomtab& table, QWidget* parent) : QDialog(parent), pattern_(table) {
  setWindowTitle(QStringLiteral("Tessel"));
  formula_ = new QLineEdit(this);
  nominal_ = ReadOnlyLine(this);
  exact_ = ReadOnlyLine(this);
  ion_ = ReadOnlyLine(this);
  list_ = new QListWidget(this);
  list_->setFont(QFont(QStringLiteral("Monospace")));
  list_->setMinimumWidth(120);
  bars_ = new IsotopeBars(pattern_, this);
  enter_ = new QPushButton(QStringLiteral("Enter"), this);
  // Return recomputes instead of closing the window; OK gives up autoDefault so that it does not
  // take over this role when it gets the focus.
  enter_->setDefault(true);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setAutoDefault(false);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Molecular Formula:"), formula_);
  form->addRow(QStringLiteral("Nominal Molmass:"), nominal_);
  form->addRow(QStringLiteral("Exact Molmass:"), exact_);
  form->addRow(QStringLiteral("Ion Type:"), ion_);
  auto* picture = new QHBoxLayout;
  picture->addWidget(list_, 2);
  picture->addWidget(bars_, 3);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(enter_);
  buttons->addWidget(ok);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(picture, 1);
  layout->addLayout(buttons);
  connect(enter_, &QPushButton::clicked, this, &TesselDialog::Enter);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  resize(440, 400);
  // Runs last because Show writes to every result widget, so all of them must exist by now.
  Enter();
}

// The pattern's text has to reach the formula line before Enter, which reads that line back and
// would otherwise replace the spectrum's formula with the old entry.
void TesselDialog::SetSpectrum(const TranSpec& spectrum) {
  pattern_.SetSpectrum(spectrum);
  formula_->setText(QString::fromStdString(pattern_.text()));
  Enter();
}

void TesselDialog::Enter() {
  pattern_.SetText(formula_->text().toStdString());
  pattern_.Enter();
  Show();
}

void TesselDialog::Show() {
  formula_->setText(QString::fromStdString(pattern_.text()));
  nominal_->setText(QString::number(pattern_.nominal_mass()));
  // Six decimals in fixed notation: 18.0105647 appears as 18.010565.
  exact_->setText(QString::number(pattern_.exact_mass(), 'f', 6));
  ion_->setText(QString::fromStdString(pattern_.ion_type()));
  list_->clear();
  for (const std::string& item : pattern_.items()) list_->addItem(QString::fromStdString(item));
  bars_->repaint();
}
