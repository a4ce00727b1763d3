/*
 * Builds the colour dialog on top of a ColorSelection, which holds the edited colours while the
 * widgets display them. A click or a row change goes to a slot that passes it to the selection and
 * then repaints the previews. RunColorSelection drives a whole session: the background first, then
 * the list from the settings, then the modal loop, and a write to the settings only after OK.
 */
#include "viewer/color_selection_dialog.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/ini_file.h"
#include "gui/user_messages.h"
#include "gui/window_placement.h"

namespace {

QFrame* Preview(QWidget* parent) {
  auto* frame = new QFrame(parent);
  frame->setFrameShape(QFrame::Box);
  frame->setMinimumSize(48, 32);
  // Without this a plain frame would not paint its palette's Window colour, which is what Fill
  // changes.
  frame->setAutoFillBackground(true);
  return frame;
}

void Fill(QFrame* frame, const QColor& color) {
  QPalette palette = frame->palette();
  palette.setColor(QPalette::Window, color);
  frame->setPalette(palette);
  frame->update();
}

}  // namespace

ColorSelectionDialog::ColorSelectionDialog(QWidget* parent, ColorChooser chooser, UserMessages& messages)
    : QDialog(parent), chooser_(std::move(chooser)), messages_(messages) {
  setWindowTitle("Color selection");
  auto* atoms = new QGroupBox("Atom colors", this);
  list_ = new QListWidget(atoms);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  atom_edit_ = new QPushButton("&Edit...", atoms);
  atom_preview_ = Preview(atoms);
  auto* atom_side = new QVBoxLayout;
  atom_side->addWidget(atom_preview_);
  atom_side->addWidget(atom_edit_);
  atom_side->addStretch();
  auto* atom_layout = new QHBoxLayout(atoms);
  atom_layout->addWidget(list_);
  atom_layout->addLayout(atom_side);

  auto* background = new QGroupBox("Background color", this);
  background_preview_ = Preview(background);
  background_edit_ = new QPushButton("&Edit...", background);
  auto* background_layout = new QHBoxLayout(background);
  background_layout->addWidget(background_preview_);
  background_layout->addWidget(background_edit_);
  background_layout->addStretch();

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(atoms);
  layout->addWidget(background);
  layout->addWidget(buttons);

  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(atom_edit_, &QPushButton::clicked, this, &ColorSelectionDialog::EditAtomColor);
  // A double click does the same as the button; the slot takes no argument, so the clicked item is
  // dropped and the current row counts.
  connect(list_, &QListWidget::itemDoubleClicked, this, &ColorSelectionDialog::EditAtomColor);
  connect(background_edit_, &QPushButton::clicked, this, &ColorSelectionDialog::EditBackground);
  connect(list_, &QListWidget::currentRowChanged, this, &ColorSelectionDialog::OnSelect);
  CenterOnScreen(this);
}

void ColorSelectionDialog::SetBackground(const QColor& color) {
  selection_.SetBackground(color);
  PaintPreviews();
}

void ColorSelectionDialog::LoadColors(IniFile& ini) {
  // The selection is loaded before the list is rebuilt: row changes signalled during the rebuild
  // run OnSelect, which works on the new names and ignores row -1.
  selection_.LoadColors(ini);
  list_->clear();
  for (const std::string& name : selection_.names()) list_->addItem(QString::fromStdString(name));
  list_->setCurrentRow(0);
  PaintPreviews();
}

void ColorSelectionDialog::EditAtomColor() {
  // Without a current row this passes -1, which the selection answers with a beep.
  selection_.EditAtomColor(list_->currentRow(), chooser_, messages_, this);
  PaintPreviews();
}

void ColorSelectionDialog::EditBackground() {
  selection_.EditBackground(chooser_, this);
  PaintPreviews();
}

void ColorSelectionDialog::OnSelect() {
  selection_.OnSelect(list_->currentRow());
  PaintPreviews();
}

void ColorSelectionDialog::PaintPreviews() {
  Fill(background_preview_, selection_.background());
  // No colours exist before LoadColors, and previewColor would then index an empty vector.
  // RunColorSelection reaches this case, as it sets the background first.
  if (!selection_.colors().empty()) Fill(atom_preview_, selection_.previewColor());
}

std::optional<QColor> RunColorSelection(QWidget* parent, IniFile& ini, const QColor& background,
                                        ColorChooser chooser, UserMessages& messages) {
  ColorSelectionDialog dialog(parent, std::move(chooser), messages);
  dialog.SetBackground(background);
  dialog.LoadColors(ini);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  if (!dialog.StoreColors(ini)) {
    // The view keeps the colours it has: those of the dialog would be gone with the next start.
    messages.Message("The colours cannot be saved in " + ini.path() + "!");
    return std::nullopt;
  }
  // The caller gets just the background; the atom colours leave the dialog through the settings.
  return dialog.selection().background();
}
