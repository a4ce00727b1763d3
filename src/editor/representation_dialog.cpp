/*
 * Builds two modal dialogs whose values the caller reads after exec has returned; neither changes
 * a molecule or a drawing itself. The representation dialog keeps its buttons in maps keyed by
 * control id, sets them through representation::FromFlags and turns them back into a word through
 * representation::Flags. In between, two toggled signals keep the dependent check boxes enabled or
 * disabled in step with the boxes they depend on.
 */
#include "editor/representation_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "gui/mnemonics.h"
#include "gui/window_placement.h"

namespace {

QDialogButtonBox* OkCancel(QDialog* dialog, Qt::Orientation orientation) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, orientation, dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

}  // namespace

RepresentationDialog::RepresentationDialog(QWidget* parent, int flags, QPoint position) : QDialog(parent) {
  using namespace representation;
  setWindowTitle("Representation");
  setModal(true);

  auto* univalent = new QGroupBox(this);
  SetControlText(univalent, "Univalente atoms");
  auto* univalent_layout = new QVBoxLayout(univalent);
  // The three buttons share one parent, and Qt makes radio buttons with the same parent exclusive,
  // so no button group is needed.
  const std::pair<int, const char*> radios[] = {
      {kNoUnivalent, "No ~univalent atoms"}, {kNoHydrogens, "No h~ydrogens"}, {kAllUnivalent, "A~ll univalent atoms"}};
  for (const auto& [id, text] : radios) {
    auto* radio = new QRadioButton(univalent);
    SetControlText(radio, text);
    univalent_layout->addWidget(radio);
    radios_[id] = radio;
  }

  // Creates a check box and files it under its id. The group box owns the widget; the map only
  // holds a plain pointer to it.
  auto box = [this](QGroupBox* group, QVBoxLayout* layout, int id, const char* text) {
    auto* check = new QCheckBox(group);
    SetControlText(check, text);
    layout->addWidget(check);
    boxes_[id] = check;
  };
  auto* names = new QGroupBox(this);
  SetControlText(names, "Atom names");
  auto* names_layout = new QVBoxLayout(names);
  box(names, names_layout, kAtomNames, "Show atom ~name");
  box(names, names_layout, kCarbonNames, "~Show C-atom name");

  auto* misc = new QGroupBox(this);
  SetControlText(misc, "Miscellaneous");
  auto* misc_layout = new QVBoxLayout(misc);
  box(misc, misc_layout, kName, "~Molec. name");
  box(misc, misc_layout, kNumber, "M~olec. number");
  box(misc, misc_layout, kFormula, "~Formula");
  misc_layout->addSpacing(8);
  box(misc, misc_layout, kBalls, "~Balls");
  box(misc, misc_layout, kColour, "Colou~r");
  misc_layout->addStretch(1);

  auto* left = new QVBoxLayout;
  left->addWidget(univalent);
  left->addWidget(names);
  auto* groups = new QHBoxLayout;
  groups->addLayout(left);
  groups->addWidget(misc);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(groups);
  layout->addWidget(OkCancel(this, Qt::Horizontal));
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // Must come after the box calls above, since operator[] on the map would otherwise give a null
  // button to connect.
  connect(boxes_[kAtomNames], &QCheckBox::toggled, this, [this] { OnAtomNames(); });
  connect(boxes_[kBalls], &QCheckBox::toggled, this, [this] { OnBalls(); });

  const Controls controls = FromFlags(flags);
  radios_[controls.radio]->setChecked(true);
  for (int id : kBoxes) boxes_[id]->setChecked(controls.checked[id]);
  // Set explicitly because toggled fires only on a change: a new check box is unchecked, so
  // setting it to unchecked emits nothing, and the dependent box would stay enabled.
  boxes_[kCarbonNames]->setEnabled(controls.carbon_names_enabled);
  boxes_[kColour]->setEnabled(controls.colour_enabled);

  CenterOnScreen(this);
  // A null position, (0, 0), leaves the dialog centred.
  if (!position.isNull()) move(position);
}

// Only the enabled state follows. The tick of the dependent box is kept, so switching atom names
// off and on again brings the earlier choice back.
void RepresentationDialog::OnAtomNames() {
  boxes_[representation::kCarbonNames]->setEnabled(boxes_[representation::kAtomNames]->isChecked());
}

void RepresentationDialog::OnBalls() {
  boxes_[representation::kColour]->setEnabled(boxes_[representation::kBalls]->isChecked());
}

// Reads the live controls, disabled boxes included. The flags given to the constructor are not
// merged in, so only bits that have a control can come back.
int RepresentationDialog::Flags() const {
  representation::Controls controls;
  controls.radio = representation::kAllUnivalent;
  for (const auto& [id, radio] : radios_) {
    if (radio->isChecked()) controls.radio = id;
  }
  for (const auto& [id, check] : boxes_) controls.checked[id] = check->isChecked();
  return representation::Flags(controls);
}

// Looks among the radio buttons first, then the check boxes; the two id ranges do not overlap.
// Null for an unknown id.
QAbstractButton* RepresentationDialog::Control(int id) const {
  if (auto r = radios_.find(id); r != radios_.end()) return r->second;
  if (auto b = boxes_.find(id); b != boxes_.end()) return b->second;
  return nullptr;
}

MoleculeNameDialog::MoleculeNameDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Molecule name");
  setModal(true);
  auto* frame = new QGroupBox(this);
  field_ = new QLineEdit(frame);
  // Also applies to SetName: QLineEdit cuts a longer text to this length.
  field_->setMaxLength(511);
  field_->setMinimumWidth(220);
  auto* label = new QLabel(frame);
  SetControlText(label, "New name of molecule:", field_);
  auto* frame_layout = new QVBoxLayout(frame);
  frame_layout->addWidget(label);
  frame_layout->addWidget(field_);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(frame, 1);
  layout->addWidget(OkCancel(this, Qt::Vertical));
  layout->setSizeConstraint(QLayout::SetFixedSize);
  CenterOnScreen(this);
}

void MoleculeNameDialog::SetName(const QString& name) { field_->setText(name); }

QString MoleculeNameDialog::Name() const { return field_->text(); }
