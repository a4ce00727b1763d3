/*
 * Shows the rows of an ElementIntervalsModel in a tree and turns selection, limit edits, buttons
 * and menu choices into calls on that model. Most handlers follow one path: read the widgets,
 * change the model, then let FillRows and ShowLimits read the model back, so the model holds the
 * state and the widgets mirror it. Tree rows and model rows must keep the same numbering, because
 * selections, Delete and Edit pass bare positions. Changes made to the list by code run with its
 * signals blocked, so that the selection handler does not start in the middle of a refill.
 */
#include "app/element_intervals_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/apply_buttons.h"
#include "app/element_properties_dialog.h"
#include "gui/file_picker.h"

// model_ is declared before services_, so services.messages is read before the struct is moved
// from; keep the members in that order.
ElementIntervalsDialog::ElementIntervalsDialog(ChElemSet& elements, atomtab& atoms, sfrestrictions& restrictions,
                                               Services services, bool workerRunning, QWidget* parent)
    : QDialog(parent),
      model_(elements, atoms, restrictions, services.messages, workerRunning),
      services_(std::move(services)) {
  setWindowTitle(QStringLiteral("Element Intervals"));

  list_ = new QTreeWidget(this);
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->setAllColumnsShowFocus(true);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setHeaderLabels({QStringLiteral("Element"), QStringLiteral("Min"), QStringLiteral("Max")});
  list_->header()->setSectionsClickable(false);
  list_->header()->setStretchLastSection(false);
  list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  list_->header()->setSectionResizeMode(1, QHeaderView::Fixed);
  list_->header()->setSectionResizeMode(2, QHeaderView::Fixed);
  list_->setColumnWidth(1, 55);
  list_->setColumnWidth(2, 55);
  list_->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
  list_->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  list_->setMinimumWidth(210);

  auto* limits = new QGroupBox(QStringLiteral("Limits"), this);
  selection_ = new QLineEdit(limits);
  selection_->setReadOnly(true);
  min_ = new QSpinBox(limits);
  max_ = new QSpinBox(limits);
  for (QSpinBox* s : {min_, max_}) {
    s->setRange(0, 999);
    // Typing 120 gives one change to 120 instead of 1, 12 and 120. LimitsEdited takes the numbers
    // when Return is pressed or the focus leaves the box.
    s->setKeyboardTracking(false);
    s->setAlignment(Qt::AlignRight);
  }
  auto* grid = new QGridLayout(limits);
  grid->addWidget(new QLabel(QStringLiteral("Elements:"), limits), 0, 0);
  grid->addWidget(selection_, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Min Atoms:"), limits), 1, 0);
  grid->addWidget(min_, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("Max Atoms:"), limits), 2, 0);
  grid->addWidget(max_, 2, 1);

  auto* add = new QPushButton(QStringLiteral("Add..."), this);
  auto* save = new QPushButton(QStringLiteral("Save as..."), this);

  auto* right = new QVBoxLayout;
  right->addWidget(limits);
  auto* fileButtons = new QHBoxLayout;
  fileButtons->addWidget(add);
  fileButtons->addWidget(save);
  right->addLayout(fileButtons);
  right->addStretch(1);
  auto* top = new QHBoxLayout;
  top->addWidget(list_, 1);
  top->addLayout(right, 0);
  auto* all = new QVBoxLayout(this);
  all->addLayout(top, 1);
  all->addLayout(ApplyButtonRow(this, [this] { return Apply(); }, [this] { Reset(); }, false));
  resize(480, 360);

  FillRows();
  ShowLimits();

  connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { ShowSelection(); });
  connect(list_, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item) { Edit(list_->indexOfTopLevelItem(item)); });
  connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { ContextMenu(at); });
  connect(min_, &QSpinBox::editingFinished, this, [this] { LimitsEdited(); });
  connect(max_, &QSpinBox::editingFinished, this, [this] { LimitsEdited(); });
  connect(add, &QPushButton::clicked, this, [this] { Add(); });
  connect(save, &QPushButton::clicked, this, [this] { SaveAs(); });
}

// Rebuilds the tree from the model and carries the selection over by position, since clear()
// destroys the items that held it. With 5 rows and rows 1 and 3 selected, a refill to 6 rows
// selects 1 and 3 again, and row 5, beyond the saved flags, stays unselected. A caller whose
// change may move rows must clear the selection first.
void ElementIntervalsDialog::FillRows() {
  const QSignalBlocker block(list_);
  std::vector<bool> selected;
  for (int k = 0; k < list_->topLevelItemCount(); ++k) selected.push_back(list_->topLevelItem(k)->isSelected());
  list_->clear();
  for (std::size_t r = 0; r < model_.RowCount(); ++r) {
    const ChElemInfo& e = model_.Row(r);
    auto* item = new QTreeWidgetItem(list_);
    item->setText(0, QString::fromUtf8(e.symbol.Text()));
    item->setToolTip(0, QString::fromUtf8(e.name.Text()));
    item->setText(1, QString::number(e.minCount));
    item->setText(2, QString::number(e.maxCount));
    for (int c = 1; c < 3; ++c) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    if (r < selected.size() && selected[r]) item->setSelected(true);
  }
}

// Hands the model the selected positions in ascending order, an empty list included, before
// ShowLimits asks it for the text and limits of that selection.
void ElementIntervalsDialog::ShowSelection() {
  std::vector<std::size_t> rows;
  for (int k = 0; k < list_->topLevelItemCount(); ++k)
    if (list_->topLevelItem(k)->isSelected()) rows.push_back(static_cast<std::size_t>(k));
  model_.Select(rows);
  ShowLimits();
}

void ElementIntervalsDialog::ShowLimits() {
  selection_->setText(QString::fromStdString(model_.SelectionText()));
  const QSignalBlocker a(min_), b(max_);
  min_->setValue(static_cast<int>(model_.ShownMin()));
  max_->setValue(static_cast<int>(model_.ShownMax()));
}

// Both limits go to the model together, whichever box was left. Reading them back afterwards makes
// the window show what the model holds, even if it did not take the numbers as typed.
void ElementIntervalsDialog::LimitsEdited() {
  model_.ApplyLimits(static_cast<unsigned>(min_->value()), static_cast<unsigned>(max_->value()));
  FillRows();
  ShowLimits();
}

void ElementIntervalsDialog::Disable() {
  model_.Disable();
  FillRows();
  ShowLimits();
}

void ElementIntervalsDialog::Enable() {
  model_.Enable();
  FillRows();
  ShowLimits();
}

// Takes out the single item instead of calling FillRows, which restores the selection by position:
// with row 4 selected and row 2 deleted, a refill would select the element that used to be row 5.
// The model goes first, so both sides have the same rows when ShowSelection sends the new
// positions.
void ElementIntervalsDialog::Delete(int row) {
  if (row < 0) return;
  model_.Delete(static_cast<std::size_t>(row));
  const QSignalBlocker block(list_);
  // takeTopLevelItem hands over ownership, so the item has to be deleted here.
  delete list_->takeTopLevelItem(row);
  ShowSelection();
}

// exec() blocks until the window closes, and its return code is not consulted: the validity of the
// dialog's element alone decides whether the caller gets one.
std::optional<ChElemInfo> ElementIntervalsDialog::RunElementProperties(ElementPropertiesModel::Mode mode,
                                                                        const ChElemInfo& element, const ChElemSet& set,
                                                                        UserMessages* messages,
                                                                        const ColorChooser& chooser, QWidget* parent) {
  ElementPropertiesDialog dialog(mode, element, set, messages, chooser, parent);
  dialog.exec();
  if (!dialog.model().element().IsValid()) return std::nullopt;
  return dialog.model().element();
}

// The element and the set are copied because the editor runs its own event loop; it works on a
// snapshot, and the model changes only through Replace once an element has come back. An editor
// passed in the services takes the place of the built-in window.
void ElementIntervalsDialog::Edit(int row) {
  if (row < 0 || static_cast<std::size_t>(row) >= model_.RowCount()) return;
  const ChElemInfo element = model_.Row(static_cast<std::size_t>(row));
  const ChElemSet set = model_.working();
  const std::optional<ChElemInfo> edited =
      services_.editor ? services_.editor(ElementPropertiesModel::Mode::kEdit, element, set, this)
                       : RunElementProperties(ElementPropertiesModel::Mode::kEdit, element, set, services_.messages,
                                              services_.chooser, this);
  if (edited) model_.Replace(*edited);
}

// Starts the editor with a default-constructed element. If no element comes back or the model
// refuses it, the list and its selection stay as they were.
void ElementIntervalsDialog::Add() {
  const ChElemInfo none;
  const ChElemSet set = model_.working();
  const std::optional<ChElemInfo> added =
      services_.editor ? services_.editor(ElementPropertiesModel::Mode::kNew, none, set, this)
                       : RunElementProperties(ElementPropertiesModel::Mode::kNew, none, set, services_.messages,
                                              services_.chooser, this);
  if (!added || !model_.Add(*added)) return;
  {
    // FillRows would otherwise put the old selection back by position. The blocked signal keeps
    // ShowSelection from sending an empty selection to the model, so ShowLimits shows the one the
    // model has after Add.
    const QSignalBlocker block(list_);
    list_->clearSelection();
  }
  FillRows();
  ShowLimits();
}

// Does nothing without a file picker, and an empty result from the picker means no file is
// written.
void ElementIntervalsDialog::SaveAs() {
  if (services_.files == nullptr) return;
  const std::optional<std::string> chosen =
      services_.files->Save("Save as", ElementIntervalsModel::SaveStart(), ElementIntervalsModel::kSaveFilter);
  if (chosen) model_.SaveAs(*chosen);
}

// The result goes back to the button row. On failure the widgets are left untouched, so the user's
// rows and selection remain for correction.
bool ElementIntervalsDialog::Apply() {
  if (!model_.Apply()) return false;
  FillRows();
  ShowLimits();
  return true;
}

// The selection is cleared before the refill, because positions saved from the old rows need not
// name the same elements once the model has been reset.
void ElementIntervalsDialog::Reset() {
  model_.Reset();
  {
    const QSignalBlocker block(list_);
    list_->clearSelection();
  }
  FillRows();
  ShowLimits();
}

// Sends the selection to the model first, since Disable and Enable work on the model's selection,
// while Delete and Edit get the row under the pointer. The position is in viewport coordinates,
// which itemAt expects and mapToGlobal must start from. exec() returns only after the menu closes,
// so the menu can live on the stack.
void ElementIntervalsDialog::ContextMenu(const QPoint& at) {
  ShowSelection();
  QTreeWidgetItem* item = list_->itemAt(at);
  if (item == nullptr) return;
  const int row = list_->indexOfTopLevelItem(item);
  QMenu menu(this);
  connect(menu.addAction(QStringLiteral("Disable")), &QAction::triggered, this, [this] { Disable(); });
  connect(menu.addAction(QStringLiteral("Enable")), &QAction::triggered, this, [this] { Enable(); });
  menu.addSeparator();
  connect(menu.addAction(QStringLiteral("Delete")), &QAction::triggered, this, [this, row] { Delete(row); });
  connect(menu.addAction(QStringLiteral("Edit...")), &QAction::triggered, this, [this, row] { Edit(row); });
  menu.exec(list_->viewport()->mapToGlobal(at));
}
