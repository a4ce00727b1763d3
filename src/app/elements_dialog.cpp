/*
 * Lets the user set the atom limits per element, choose a derivatization and a primary loss, and
 * tick restriction rules, all through a model built on the caller's atom table and restrictions.
 * Each handler passes the widgets' state to the model and then redraws the parts that may depend
 * on it, as limits, combo choices and rules are all read back from there. Rows and list indexes
 * serve directly as model indexes, so the widgets must keep the model's order. Redraws block the
 * signals of the widgets they fill, so a refresh is not taken for user input.
 */
#include "app/elements_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

ElementsDialog::ElementsDialog(atomtab& atoms, sfrestrictions& restrictions, UserMessages* messages,
                               bool workerRunning, QWidget* parent)
    : QDialog(parent), model_(atoms, restrictions, messages, workerRunning) {
  setWindowTitle(QStringLiteral("Elements & Intervals"));

  auto* manipBox = new QGroupBox(QStringLiteral("Manipulations"), this);
  count_ = new QComboBox(manipBox);
  group_ = new QComboBox(manipBox);
  loss_ = new QComboBox(manipBox);
  // The names go in unsorted because the combo index itself is the choice: ManipulationChosen
  // sends it to the model and ShowManipulation sets it from there.
  for (const std::string& s : model_.CountNames()) count_->addItem(QString::fromStdString(s));
  for (const std::string& s : model_.GroupNames()) group_->addItem(QString::fromStdString(s));
  for (const std::string& s : model_.LossNames()) loss_->addItem(QString::fromStdString(s));
  auto* manipGrid = new QGridLayout(manipBox);
  manipGrid->addWidget(new QLabel(QStringLiteral("Derivatization:"), manipBox), 0, 0);
  manipGrid->addWidget(count_, 0, 1);
  manipGrid->addWidget(new QLabel(QStringLiteral("X"), manipBox), 0, 2);
  manipGrid->addWidget(group_, 0, 3);
  manipGrid->addWidget(new QLabel(QStringLiteral("Primary Loss:"), manipBox), 1, 0);
  manipGrid->addWidget(loss_, 1, 1, 1, 3);

  auto* elementBox = new QGroupBox(QStringLiteral("Elements"), this);
  elements_ = new QTreeWidget(elementBox);
  elements_->setRootIsDecorated(false);
  elements_->setUniformRowHeights(true);
  elements_->setAllColumnsShowFocus(true);
  elements_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  elements_->setSelectionBehavior(QAbstractItemView::SelectRows);
  elements_->setHeaderLabels({QStringLiteral("Element"), QStringLiteral("Min"), QStringLiteral("Max")});
  elements_->header()->setSectionsClickable(false);
  elements_->header()->setStretchLastSection(false);
  elements_->setColumnWidth(0, 70);
  elements_->setColumnWidth(1, 55);
  elements_->setColumnWidth(2, 55);
  elements_->setContextMenuPolicy(Qt::CustomContextMenu);
  selection_ = new QLineEdit(elementBox);
  selection_->setReadOnly(true);
  min_ = new QSpinBox(elementBox);
  max_ = new QSpinBox(elementBox);
  for (QSpinBox* s : {min_, max_}) {
    s->setRange(0, 999);
    s->setKeyboardTracking(false);
  }
  auto* elementGrid = new QGridLayout(elementBox);
  elementGrid->addWidget(elements_, 0, 0, 1, 4);
  elementGrid->addWidget(new QLabel(QStringLiteral("Selection:"), elementBox), 1, 0);
  elementGrid->addWidget(selection_, 1, 1, 1, 3);
  elementGrid->addWidget(new QLabel(QStringLiteral("Limits:"), elementBox), 2, 0);
  elementGrid->addWidget(min_, 2, 1);
  elementGrid->addWidget(new QLabel(QStringLiteral("_"), elementBox), 2, 2);
  elementGrid->addWidget(max_, 2, 3);

  rules_ = new QListWidget(this);
  rules_->setMaximumHeight(70);

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  auto* apply = new QPushButton(QStringLiteral("Apply"), this);
  auto* reset = new QPushButton(QStringLiteral("Reset"), this);
  auto* chno = new QPushButton(QStringLiteral("C,H,N,O only"), this);
  auto* zero = new QPushButton(QStringLiteral("Set All 0"), this);
  ok->setDefault(true);

  auto* right = new QVBoxLayout;
  right->addWidget(manipBox);
  right->addWidget(new QLabel(QStringLiteral("Restrictions:"), this));
  right->addWidget(rules_);
  right->addStretch(1);
  for (QPushButton* b : {reset, chno, zero}) right->addWidget(b);
  auto* top = new QHBoxLayout;
  top->addWidget(elementBox, 1);
  top->addLayout(right, 0);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(apply);
  auto* all = new QVBoxLayout(this);
  all->addLayout(top, 1);
  all->addLayout(buttons);
  resize(560, 440);

  // The first fill comes before the connections below, so building the window does not call back
  // into the model through the handlers.
  ShowManipulation();
  ShowRules();
  FillRows();
  // The boxes show 0 and 255 while nothing has been selected yet; ShowSelection leaves them alone
  // as long as the selection is empty.
  min_->setValue(0);
  max_->setValue(255);

  connect(elements_, &QTreeWidget::itemSelectionChanged, this, [this] { ShowSelection(); });
  connect(min_, &QSpinBox::editingFinished, this, [this] { LimitsEdited(); });
  connect(max_, &QSpinBox::editingFinished, this, [this] { LimitsEdited(); });
  // activated is emitted only for a choice made by the user, even if the same entry is picked
  // again, so setting the index in ShowManipulation does not start ManipulationChosen.
  for (QComboBox* c : {count_, group_, loss_})
    connect(c, &QComboBox::activated, this, [this] { ManipulationChosen(); });
  // itemChanged reports any change to an item, not just a tick by the user, which is why ShowRules
  // has to block it while it builds the list. The item's row is the rule's index in the model.
  connect(rules_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    model_.SetRuleCheck(static_cast<std::size_t>(rules_->row(item)), item->checkState() == Qt::Checked);
  });
  connect(ok, &QPushButton::clicked, this, [this] { accept(); });
  // This button and the two after it follow one pattern: the model changes first, then AfterButton
  // shows the result.
  connect(reset, &QPushButton::clicked, this, [this] {
    model_.Reset();
    AfterButton();
  });
  connect(chno, &QPushButton::clicked, this, [this] {
    model_.ChnoOnly();
    AfterButton();
  });
  connect(zero, &QPushButton::clicked, this, [this] {
    model_.SetAllZero();
    AfterButton();
  });
  // The item under the pointer only decides whether a menu appears. Disable and Enable get no row
  // and work on the selection that ShowSelection last gave the model.
  connect(elements_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    if (elements_->itemAt(at) == nullptr) return;
    QMenu menu(this);
    connect(menu.addAction(QStringLiteral("Disable")), &QAction::triggered, this, [this] {
      model_.Disable();
      AfterButton();
    });
    connect(menu.addAction(QStringLiteral("Enable")), &QAction::triggered, this, [this] {
      model_.Enable();
      AfterButton();
    });
    menu.exec(elements_->viewport()->mapToGlobal(at));
  });
}

// Runs whichever way the window was closed, but only when the dialog is destroyed and not when it
// is hidden. model_ is still alive here, since members are destroyed after the destructor's body.
ElementsDialog::~ElementsDialog() { model_.Close(); }

// Saves the selection as one flag per row before clear() deletes the items: with rows 0 and 2 of 3
// selected, the flags are true, false, true, and the new rows 0 and 2 are selected again. On the
// first call the tree is empty, so no row gets selected. The blocked signal spares the model a
// series of partial selections.
void ElementsDialog::FillRows() {
  const QSignalBlocker block(elements_);
  std::vector<bool> selected;
  for (int k = 0; k < elements_->topLevelItemCount(); ++k) selected.push_back(elements_->topLevelItem(k)->isSelected());
  elements_->clear();
  for (unsigned r = 0; r < model_.ElementCount(); ++r) {
    auto* item = new QTreeWidgetItem(elements_);
    item->setText(0, QString::fromStdString(model_.Symbol(r)));
    item->setText(1, QString::number(model_.Lower(r)));
    item->setText(2, QString::number(model_.Upper(r)));
    for (int c = 1; c < 3; ++c) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    if (r < selected.size() && selected[r]) item->setSelected(true);
  }
}

// The model is told about an empty selection too, and the selection text follows it. The limit
// boxes are then left as they are, so the last numbers stay visible.
void ElementsDialog::ShowSelection() {
  std::vector<unsigned> rows;
  for (int k = 0; k < elements_->topLevelItemCount(); ++k)
    if (elements_->topLevelItem(k)->isSelected()) rows.push_back(static_cast<unsigned>(k));
  model_.Select(rows);
  selection_->setText(QString::fromStdString(model_.SelectionText()));
  if (rows.empty()) return;
  const QSignalBlocker a(min_), b(max_);
  min_->setValue(static_cast<int>(model_.ShownMin()));
  max_->setValue(static_cast<int>(model_.ShownMax()));
}

// If the model refuses the pair, both boxes go back to the limits it reports; an accepted pair
// stays as typed. The rows and the combos are read back in either case, as the model may answer
// with other choices after a limit edit.
void ElementsDialog::LimitsEdited() {
  const bool applied = model_.ApplyLimits(static_cast<unsigned>(min_->value()), static_cast<unsigned>(max_->value()));
  if (!applied) {
    const QSignalBlocker a(min_), b(max_);
    min_->setValue(static_cast<int>(model_.ShownMin()));
    max_->setValue(static_cast<int>(model_.ShownMax()));
  }
  FillRows();
  ShowManipulation();
}

// Sends all three choices whichever combo was used. The argument order is group, count, loss,
// while the window shows the count before the group. ShowSelection comes last to bring the limit
// boxes up to date with the refilled rows.
void ElementsDialog::ManipulationChosen() {
  model_.ChooseManipulation(group_->currentIndex(), count_->currentIndex(), loss_->currentIndex());
  FillRows();
  ShowRules();
  ShowSelection();
}

void ElementsDialog::ShowManipulation() {
  const QSignalBlocker a(group_), b(count_), c(loss_);
  group_->setCurrentIndex(model_.GroupChoice());
  count_->setCurrentIndex(model_.CountChoice());
  loss_->setCurrentIndex(model_.LossChoice());
}

// Each item belongs to the list from its construction, so setting its flags and check state would
// emit itemChanged and write the half-built state back through SetRuleCheck.
void ElementsDialog::ShowRules() {
  const QSignalBlocker block(rules_);
  rules_->clear();
  const std::vector<std::string> texts = model_.RuleTexts();
  for (std::size_t i = 0; i < texts.size(); ++i) {
    auto* item = new QListWidgetItem(QString::fromStdString(texts[i]), rules_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // A rule without a stored check is shown unticked: with 3 texts and 2 checks, the third index
    // is past the end and is not read.
    item->setCheckState(i < model_.RuleChecks().size() && model_.RuleChecks()[i] ? Qt::Checked : Qt::Unchecked);
  }
}

// Takes the selection text and the limits from the model without calling ShowSelection, which
// would first send the tree's selection to the model and, with nothing selected, skip the limits.
// Here the boxes are updated in every case.
void ElementsDialog::AfterButton() {
  FillRows();
  ShowManipulation();
  selection_->setText(QString::fromStdString(model_.SelectionText()));
  const QSignalBlocker a(min_), b(max_);
  min_->setValue(static_cast<int>(model_.ShownMin()));
  max_->setValue(static_cast<int>(model_.ShownMax()));
}
