/*
 * Puts a VedraModel on screen and carries the user's actions to it; the choice of classes itself
 * is made in the model. Most actions copy the controls into the model, call it, and copy back what
 * it may have changed. While the model's values are written to the controls, syncing_ keeps the
 * change handlers quiet. Open must run once before the contents mean anything, which exec sees to,
 * and the destructor hands the final settings back.
 */
#include "app/vedra_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "app/dialog_factory.h"

namespace {

QSpinBox* Spin(int lo, int hi) {
  auto* spin = new QSpinBox;
  spin->setRange(lo, hi);
  spin->setAlignment(Qt::AlignRight);
  return spin;
}

// Without autoDefault these buttons never become the default through focus, so Return stays with
// the Enter button.
QPushButton* Button(const char* text) {
  auto* b = new QPushButton(text);
  b->setAutoDefault(false);
  return b;
}

// A group of two labelled spins with a check box beside them.
QGroupBox* SpinPair(const char* title, const char* first, QSpinBox* a, const char* second, QSpinBox* b,
                    QCheckBox* check) {
  auto* box = new QGroupBox(title);
  auto* grid = new QGridLayout(box);
  grid->addWidget(new QLabel(first), 0, 0);
  grid->addWidget(a, 0, 1);
  grid->addWidget(new QLabel(second), 1, 0);
  grid->addWidget(b, 1, 1);
  grid->addWidget(check, 0, 2, 2, 1);
  return box;
}

}  // namespace

VedraDialog::VedraDialog(const ModuleServices& services, MS_PATHS& settings, QWidget* parent)
    : QDialog(parent), model_(settings, services.dialogs, services.messages), services_(services) {
  setWindowTitle("Vedra");
  setObjectName("VedraDialog");
  BuildWidgets();
}

// The controls are child widgets, deleted only by the base class destructor, so they can still be
// read here. A dialog that was never opened holds no loaded settings, and returning early keeps
// its blank controls from reaching the model.
VedraDialog::~VedraDialog() {
  popup_.Close();
  if (!opened_) return;
  FromControls();
  model_.Close();
}

void VedraDialog::BuildWidgets() {
  formula_ = new QComboBox;
  formula_->setEditable(true);
  // A typed formula is not added to the drop-down by Return; its entries come solely from the
  // model's formula_box in ToControls.
  formula_->setInsertPolicy(QComboBox::NoInsert);
  formula_->setMinimumContentsLength(16);
  check_ = new QCheckBox("Check consistency to molecular formula");
  auto* formula_box = new QGroupBox("Molecular Formula");
  auto* formula_layout = new QVBoxLayout(formula_box);
  formula_layout->addWidget(formula_);
  formula_layout->addWidget(check_);

  yes_ = Spin(VedraModel::kMinPrecision, VedraModel::kMaxPrecision);
  no_ = Spin(VedraModel::kMinPrecision, VedraModel::kMaxPrecision);
  lock_ = new QCheckBox("Lock");
  QGroupBox* precision_box = SpinPair("Precision", "Yes:", yes_, "No:", no_, lock_);

  entries_ = Spin(1, VedraModel::kMaxEntries);
  prec_ = Spin(VedraModel::kMinPrecision, VedraModel::kMaxGoodlistPrecision);
  disable_ = new QCheckBox("Disable");
  QGroupBox* goodlist_box = SpinPair("Additional Goodlist", "Entries:", entries_, "Prec.:", prec_, disable_);

  const char* titles[3] = {"Not selected:", "Prescribed (Yes):", "Forbidden (No):"};
  // The index doubles as a VedraModel::Box value, so the titles must stand in the order of that
  // enumeration.
  for (int b = 0; b < 3; ++b) {
    lists_[b] = new QListWidget;
    lists_[b]->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Lets eventFilter see when a list gets the focus, which closes the picture popup.
    lists_[b]->installEventFilter(this);
    QFont fixed("Monospace");
    fixed.setStyleHint(QFont::TypeWriter);
    lists_[b]->setFont(fixed);
    lists_[b]->setMinimumWidth(lists_[b]->fontMetrics().horizontalAdvance(QString(12, 'M')));
    counters_[b] = new QLabel("0");
    counters_[b]->setObjectName(titles[b]);
  }
  auto* add_yes = Button("Add -->");
  auto* remove_yes = Button("<-- Remove");
  auto* add_no = Button("Add -->");
  auto* remove_no = Button("<-- Remove");
  auto* substructures = new QGroupBox("Substructures");
  auto* grid = new QGridLayout(substructures);
  auto header = [&](int b) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(titles[b]));
    row->addWidget(counters_[b]);
    row->addStretch(1);
    return row;
  };
  grid->addLayout(header(VedraModel::kNotSelected), 0, 0);
  // The left list spans grid rows 1 to 3 and so stands beside both right lists, which take rows 1
  // and 3 with the forbidden header in row 2 between them.
  grid->addWidget(lists_[VedraModel::kNotSelected], 1, 0, 3, 1);
  grid->addLayout(header(VedraModel::kPrescribed), 0, 2);
  grid->addWidget(lists_[VedraModel::kPrescribed], 1, 2);
  grid->addLayout(header(VedraModel::kForbidden), 2, 2);
  grid->addWidget(lists_[VedraModel::kForbidden], 3, 2);
  auto* upper = new QVBoxLayout;
  upper->addStretch(1);
  upper->addWidget(add_yes);
  upper->addWidget(remove_yes);
  upper->addStretch(1);
  auto* lower = new QVBoxLayout;
  lower->addStretch(1);
  lower->addWidget(add_no);
  lower->addWidget(remove_no);
  lower->addStretch(1);
  grid->addLayout(upper, 1, 1);
  grid->addLayout(lower, 3, 1);

  enter_ = new QPushButton("Enter");
  enter_->setDefault(true);
  brisko_ = Button("Brisko...");
  karven_ = Button("KARVEN...");
  exit_ = Button("Exit");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(enter_);
  buttons->addStretch(1);
  buttons->addWidget(brisko_);
  buttons->addWidget(karven_);
  buttons->addStretch(1);
  buttons->addWidget(exit_);

  auto* settings_row = new QHBoxLayout;
  settings_row->addWidget(precision_box, 1);
  settings_row->addWidget(goodlist_box, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(formula_box);
  layout->addLayout(settings_row);
  layout->addWidget(substructures, 1);
  layout->addLayout(buttons);
  resize(480, 560);

  connect(enter_, &QPushButton::clicked, this, [this] { Enter(); });
  connect(karven_, &QPushButton::clicked, this, [this] { Generate(); });
  connect(brisko_, &QPushButton::clicked, this, [this] { Brisko(); });
  // Exit only ends the dialog; the settings are handed back when the object is destroyed, so they
  // are kept however the window is closed.
  connect(exit_, &QPushButton::clicked, this, &QDialog::accept);
  connect(add_yes, &QPushButton::clicked, this, [this] { Move(VedraModel::kNotSelected, VedraModel::kPrescribed); });
  connect(remove_yes, &QPushButton::clicked, this, [this] { Move(VedraModel::kPrescribed, VedraModel::kNotSelected); });
  connect(add_no, &QPushButton::clicked, this, [this] { Move(VedraModel::kNotSelected, VedraModel::kForbidden); });
  connect(remove_no, &QPushButton::clicked, this, [this] { Move(VedraModel::kForbidden, VedraModel::kNotSelected); });
  // ToControls rewrites every control, so the pending edits in the others are collected first or
  // they would be lost. Writing back then shows whatever the model adjusted in response to the new
  // value.
  connect(yes_, &QSpinBox::valueChanged, this, [this](int p) {
    if (syncing_) return;
    FromControls();
    model_.SetYes(p);
    ToControls();
  });
  connect(no_, &QSpinBox::valueChanged, this, [this](int p) {
    if (syncing_) return;
    FromControls();
    model_.SetNo(p);
    ToControls();
  });
  // Only the two goodlist spins depend on this box, so they are switched directly without a full
  // round trip through the model.
  connect(disable_, &QCheckBox::toggled, this, [this](bool on) {
    if (syncing_) return;
    model_.SetDisable(on);
    EnableGoodlist();
  });
  connect(check_, &QCheckBox::toggled, this, [this](bool on) {
    if (syncing_) return;
    model_.SetCheckConsistency(on);
    formula_->setEnabled(on);
  });
  // The list index is captured by value, since the loop variable is gone by the time a double
  // click arrives.
  for (int b = 0; b < 3; ++b)
    connect(lists_[b], &QListWidget::itemDoubleClicked, this, [this, b](QListWidgetItem* item) {
      ShowPicture(static_cast<VedraModel::Box>(b), lists_[b]->row(item), QCursor::pos());
    });
}

// Later calls do nothing, so a caller may open the dialog, work on its model and then call exec
// without the settings being loaded again over those changes. The model must be opened first,
// because both the controls and the lists are filled from it.
void VedraDialog::Open() {
  if (opened_) return;
  opened_ = true;
  model_.Open();
  ToControls();
  FillLists();
}

int VedraDialog::exec() {
  Open();
  return QDialog::exec();
}

// Setting a spin or check box emits its change signal. Without syncing_ the handler of yes_ would
// read the controls back while no_ and those after it still held old values, and overwrite the
// model with them.
void VedraDialog::ToControls() {
  syncing_ = true;
  formula_->clear();
  for (const std::string& f : model_.formula_box) formula_->addItem(QString::fromStdString(f));
  // Set after the items are added, because the first item put into an empty combo box becomes
  // current and would replace the text.
  formula_->setEditText(QString::fromStdString(model_.formula_text));
  formula_->setEnabled(model_.check_consistency);
  check_->setChecked(model_.check_consistency);
  yes_->setValue(model_.yes);
  no_->setValue(model_.no);
  lock_->setChecked(model_.lock);
  entries_->setValue(model_.entries);
  prec_->setValue(model_.goodlist_prec);
  disable_->setChecked(model_.disable);
  karven_->setEnabled(model_.generator_enabled);
  syncing_ = false;
  // Needed explicitly, since the handler of disable_ returned early while syncing_ was set.
  EnableGoodlist();
}

// Blanks around the formula are dropped here, so the model gets " C6H6 " as "C6H6". The lists are
// not read back: moves change them in the model directly.
void VedraDialog::FromControls() {
  model_.formula_text = formula_->currentText().trimmed().toStdString();
  model_.check_consistency = check_->isChecked();
  model_.yes = yes_->value();
  model_.no = no_->value();
  model_.lock = lock_->isChecked();
  model_.entries = entries_->value();
  model_.goodlist_prec = prec_->value();
  model_.disable = disable_->isChecked();
}

void VedraDialog::EnableGoodlist() {
  const bool on = !disable_->isChecked();
  entries_->setEnabled(on);
  prec_->setEnabled(on);
}

// Items keep the order of the model's lists, which lets Move pass row numbers as positions in
// them. Rebuilding the lists clears the selection.
void VedraDialog::FillLists() {
  for (int b = 0; b < 3; ++b) {
    lists_[b]->clear();
    for (const std::string& name : model_.lists[b]) lists_[b]->addItem(QString::fromStdString(name));
  }
  ShowCounters();
}

// Counts the items in the widgets, so it must run after they have been filled.
void VedraDialog::ShowCounters() {
  for (int b = 0; b < 3; ++b) counters_[b]->setText(QString::number(lists_[b]->count()));
}

// The popup goes first because the item it pictures may no longer be in its list after the new
// selection.
void VedraDialog::Enter() {
  popup_.Close();
  FromControls();
  model_.Enter();
  ToControls();
  FillLists();
}

// The row numbers are gathered before the model changes anything, as they are valid only for the
// lists now shown. The settings are left alone, so edits in the other controls stay as they are.
void VedraDialog::Move(VedraModel::Box from, VedraModel::Box to) {
  std::vector<int> selected;
  for (const QListWidgetItem* item : lists_[from]->selectedItems()) selected.push_back(lists_[from]->row(item));
  model_.Move(from, to, selected);
  FillLists();
}

// The model works on the settings as they stand in the controls, even if Enter was not pressed
// after the last edit. Nothing is copied back afterwards; Brisko does the same.
void VedraDialog::Generate() {
  popup_.Close();
  FromControls();
  model_.Generate();
}

void VedraDialog::Brisko() {
  popup_.Close();
  FromControls();
  model_.Brisko();
}

void VedraDialog::ShowPicture(VedraModel::Box box, int row, QPoint at) {
  const QListWidgetItem* item = lists_[box]->item(row);
  // A row outside the list, such as -1, has no item and shows nothing.
  if (item == nullptr) return;
  popup_.Show(this, item->text().toStdString(), at);
}

// The event is only observed and then passed on, so the list still handles its focus as usual.
bool VedraDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn && std::find(std::begin(lists_), std::end(lists_), watched) != std::end(lists_))
    popup_.Close();
  return QDialog::eventFilter(watched, event);
}
