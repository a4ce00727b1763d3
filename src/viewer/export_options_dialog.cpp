/*
 * Asks for an export scale in whole percent and hands it out as a factor, so 250 in the field
 * gives 2.5.
 */
#include "viewer/export_options_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include "gui/window_placement.h"

ExportOptionsDialog::ExportOptionsDialog(QWidget* parent) : QDialog(parent), field_(new QSpinBox) {
  setWindowTitle("Export options");
  // The range is set before the value: a spin box starts with a maximum of 99 and would cut 100
  // down to it.
  field_->setRange(1, 10000);
  field_->setValue(100);
  field_->setAlignment(Qt::AlignRight);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel("Scale:"));
  row->addWidget(field_, 1);
  row->addWidget(new QLabel("%"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(buttons);
  CenterOnScreen(this);
}

void ExportOptionsDialog::SetScale(int percent) {
  // The spin box alone would clamp 20000 to 10000; the check leaves the field unchanged instead.
  if (percent >= 1 && percent <= 10000) field_->setValue(percent);
}

float ExportOptionsDialog::GetScale() const { return static_cast<float>(field_->value()) / 100.0f; }
