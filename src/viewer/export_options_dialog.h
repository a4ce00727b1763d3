// The dialog "Export options": the scale in percent (1..10000) by which the PDB, Vantix and SD files
// multiply the coordinates they write.
#pragma once

#include <QDialog>

class QSpinBox;

class ExportOptionsDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ExportOptionsDialog(QWidget* parent);

  // Sets the field when 1 <= percent <= 10000; otherwise it keeps its value (100 at first).
  void SetScale(int percent);
  // The field as a factor (percent / 100).
  float GetScale() const;
  QSpinBox* scaleField() const { return field_; }

 private:
  QSpinBox* field_;
};
