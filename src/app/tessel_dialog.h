// The isotope pattern window: the formula line, its masses and ion type, the pattern as a list and as
// bars. Enter recomputes.
#pragma once

#include <QDialog>
#include <QWidget>

#include "workbench/isotope_pattern.h"

class QLineEdit;
class QListWidget;
class QPushButton;
class TranSpec;
class atomtab;

// The bar picture of a pattern, white with black bars.
class IsotopeBars : public QWidget {
 public:
  IsotopeBars(const IsotopePattern& pattern, QWidget* parent);
  QSize sizeHint() const override { return {200, 180}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const IsotopePattern& pattern_;
};

class TesselDialog : public QDialog {
 public:
  explicit TesselDialog(atomtab& table, QWidget* parent = nullptr);

  // The formula of the spectrum, computed at once.
  void SetSpectrum(const TranSpec& spectrum);
  // Reads the formula line and recomputes.
  void Enter();

  const IsotopePattern& pattern() const { return pattern_; }
  QLineEdit* formulaLine() const { return formula_; }
  QLineEdit* nominalLine() const { return nominal_; }
  QLineEdit* exactLine() const { return exact_; }
  QLineEdit* ionLine() const { return ion_; }
  QListWidget* list() const { return list_; }
  IsotopeBars* bars() const { return bars_; }
  QPushButton* enterButton() const { return enter_; }

 private:
  void Show();

  IsotopePattern pattern_;
  QLineEdit* formula_;
  QLineEdit* nominal_;
  QLineEdit* exact_;
  QLineEdit* ion_;
  QListWidget* list_;
  IsotopeBars* bars_;
  QPushButton* enter_;
};
