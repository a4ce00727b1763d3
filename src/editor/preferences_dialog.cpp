/*
 * Puts widgets around a PreferencesForm, which holds the values that count. A user's change
 * travels from the widget's signal into the form, while values set by the caller go into the form
 * first and reach the widgets through ShowForm. The getters and Result read the form, so the two
 * sides must stay in step.
 */
#include "editor/preferences_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "gui/mnemonics.h"
#include "gui/window_placement.h"

namespace {

QSpinBox* GridField(QWidget* parent) {
  auto* field = new QSpinBox(parent);
  // The same limits as the form's clamping, so a spin box can show whatever grid the form holds
  // without altering it.
  field->setRange(PreferencesForm::kMinGrid, PreferencesForm::kMaxGrid);
  field->setSingleStep(1);
  field->setAlignment(Qt::AlignRight);
  return field;
}

}  // namespace

PreferencesDialog::PreferencesDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle("DRAFO Preferences");
  setModal(true);

  auto* grid = new QGroupBox(this);
  SetControlText(grid, "Grid");
  grid_x_ = GridField(grid);
  grid_y_ = GridField(grid);
  auto* x_label = new QLabel(grid);
  auto* y_label = new QLabel(grid);
  SetControlText(x_label, "X:", grid_x_);
  SetControlText(y_label, "Y:", grid_y_);
  auto* grid_layout = new QGridLayout(grid);
  grid_layout->addWidget(x_label, 0, 0);
  grid_layout->addWidget(grid_x_, 0, 1);
  grid_layout->addWidget(y_label, 1, 0);
  grid_layout->addWidget(grid_y_, 1, 1);
  grid_layout->setColumnStretch(1, 1);

  auto* misc = new QGroupBox(this);
  SetControlText(misc, "Miscellaneous");
  balls_ = new QCheckBox(misc);
  SetControlText(balls_, "~Draw balls");
  auto* misc_layout = new QVBoxLayout(misc);
  misc_layout->addWidget(balls_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help,
                                       Qt::Vertical, this);
  help_ = buttons->button(QDialogButtonBox::Help);
  help_->setVisible(false);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // The callback is looked up at each click, so SetHelp may replace it at any time; asking for
  // help leaves the dialog open.
  connect(buttons, &QDialogButtonBox::helpRequested, this, [this] {
    if (help_call_) help_call_();
  });

  auto* boxes = new QVBoxLayout;
  boxes->addWidget(grid);
  boxes->addWidget(misc);
  boxes->addStretch(1);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(boxes, 1);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(grid_x_, &QSpinBox::valueChanged, this, [this](int v) { form_.EditGridX(v); });
  connect(grid_y_, &QSpinBox::valueChanged, this, [this](int v) { form_.EditGridY(v); });
  connect(balls_, &QCheckBox::toggled, this, [this](bool on) { form_.EditDrawBalls(on); });

  // Needed even before any value is set: the spin boxes start at their minimum of 1, while the
  // form starts at 20 x 20.
  ShowForm();
  CenterOnScreen(this);
}

void PreferencesDialog::SetGridSize(QSize size) {
  form_.SetGridSize(size);
  ShowForm();
}

void PreferencesDialog::SetDrawBalls(bool balls) {
  form_.SetDrawBalls(balls);
  ShowForm();
}

void PreferencesDialog::SetHelp(std::function<void()> help) {
  help_call_ = std::move(help);
  help_->setVisible(static_cast<bool>(help_call_));
}

void PreferencesDialog::ShowForm() {
  // Both values are copied before a widget changes, because a changed widget signals straight back
  // into the form. With the form at 30 x 40, setting x to 30 calls EditGridX(30), which stores the
  // same number again and leaves the given values alone.
  const QSize grid = form_.GetGridSize();
  const bool balls = form_.IsDrawBalls();
  grid_x_->setValue(grid.width());
  grid_y_->setValue(grid.height());
  balls_->setChecked(balls);
}
