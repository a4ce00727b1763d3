/*
 * Ranks structures on a worker and lists them in a table that can be sorted, viewed and inspected
 * row by row. Build has to make the widgets before Start can run; the first show starts the
 * ranking by itself. The worker reports finished rows by index, and the GUI thread turns them into
 * table items. Those items carry the index into ranking_, so that display order and ranking order
 * may differ. Three stop flags, shared with the worker, tell an abort, which is announced, from a
 * close, which is silent.
 */
#include "app/ranking_dialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <filesystem>
#include <utility>

#include "app/molecule_window.h"
#include "workbench/structure_rating.h"
#include "workbench/structure_handover.h"
#include "gui/file_picker.h"
#include "gui/launcher.h"
#include "gui/user_messages.h"
#include "kernel/foundation/ms_paths.h"

namespace {

// Data role under which column 0 of an item keeps its row index in ranking_; sorting moves the
// item but leaves this number alone.
constexpr int kRankingRowRole = Qt::UserRole + 1;
constexpr const char* kRankingFinished = "Computation finished successfully !";
constexpr const char* kRankingAborted = "Computation aborted !";

}  // namespace

RankingDialog::RankingDialog(StructureRanking& ranking, Services services, const char* title, QWidget* parent)
    : QDialog(parent),
      ranking_(ranking),
      services_(services),
      runner_({nullptr, nullptr, [this](const std::string& message) { Ended(message); }}) {
  setWindowTitle(QString::fromUtf8(title));
  setSizeGripEnabled(true);
}

RankingDialog::~RankingDialog() { StopWorker(); }

// Places the given side panel left of the table and buttons. EnableControls comes last because it
// touches buttons created here.
void RankingDialog::Build(QWidget* side) {
  table_ = new QTreeWidget(this);
  table_->setRootIsDecorated(false);
  table_->setUniformRowHeights(true);
  table_->setAllColumnsShowFocus(true);
  table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // The order of these titles has to match the order of the cells from ranking_.Cells, since
  // AddRow puts cell c into column c.
  table_->setHeaderLabels({QStringLiteral("Structure"), QStringLiteral("Composition"), QStringLiteral("Mass"),
                           QStringLiteral("Matchvalue"), QString::fromUtf8(DetailsTitle())});
  table_->header()->setSectionsClickable(true);
  table_->header()->setStretchLastSection(true);
  table_->setContextMenuPolicy(Qt::CustomContextMenu);
  table_->setMinimumWidth(520);
  // A header click sorts through ranking_, not through the tree widget's own sorting, which would
  // compare the cells in its own way.
  connect(table_->header(), &QHeaderView::sectionClicked, this, [this](int column) { SortByColumn(column); });
  connect(table_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // A click below the last row finds no item and opens nothing.
    if (QTreeWidgetItem* item = table_->itemAt(at)) ShowProperties(item->data(0, kRankingRowRole).toULongLong());
  });

  start_ = new QPushButton(QStringLiteral("Start"), this);
  abort_ = new QPushButton(QStringLiteral("Abort"), this);
  view_ = new QPushButton(QStringLiteral("View"), this);
  exit_ = new QPushButton(QStringLiteral("Exit"), this);
  exit_->setDefault(true);
  connect(start_, &QPushButton::clicked, this, [this] { Start(); });
  connect(abort_, &QPushButton::clicked, this, [this] { Abort(); });
  connect(view_, &QPushButton::clicked, this, [this] { View(); });
  connect(exit_, &QPushButton::clicked, this, [this] { close(); });

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(start_);
  buttons->addWidget(abort_);
  buttons->addWidget(view_);
  buttons->addStretch(1);
  buttons->addWidget(exit_);
  auto* right = new QVBoxLayout;
  right->addWidget(table_, 1);
  right->addLayout(buttons);
  auto* all = new QHBoxLayout(this);
  all->addWidget(side, 0);
  all->addLayout(right, 1);
  resize(900, 460);
  EnableControls(true);
}

// True stands for the idle state: Abort is enabled exactly when Start and Exit are not. The View
// button is left alone, and edit_ may be null.
void RankingDialog::EnableControls(bool on) {
  start_->setEnabled(on);
  exit_->setEnabled(on);
  if (edit_ != nullptr) edit_->setEnabled(on);
  abort_->setEnabled(!on);
}

// Returns the texts of the checked lines in list order and also takes the selection off those
// lines; unchecked ones keep theirs.
std::vector<std::string> RankingDialog::Ticked(QListWidget* list) {
  std::vector<std::string> out;
  for (int k = 0; k < list->count(); ++k) {
    QListWidgetItem* item = list->item(k);
    if (item->checkState() != Qt::Checked) continue;
    out.push_back(item->text().toStdString());
    item->setSelected(false);
  }
  return out;
}

void RankingDialog::FillChecked(QListWidget* list, const std::vector<std::string>& lines) {
  list->clear();
  for (const std::string& line : lines) {
    auto* item = new QListWidgetItem(QString::fromStdString(line), list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
  }
  // The order is that of text, not of numbers: "10" comes before "9".
  list->sortItems();
}

// Returns the folder with forward slashes and a closing slash, so that a file name can be appended
// directly: "C:\data\run" becomes "C:/data/run/". An empty string means that there is no picker or
// that nothing was chosen.
std::string RankingDialog::ChooseFolder(const char* title, const std::string& start) {
  if (services_.picker == nullptr) return {};
  // The dialog takes no input while the folder is being picked.
  setEnabled(false);
  const std::optional<std::string> chosen = services_.picker->Folder(title, start);
  setEnabled(true);
  if (!chosen || chosen->empty()) return {};
  std::string folder = *chosen;
  for (char& c : folder)
    if (c == '\\') c = '/';
  if (folder.back() != '/') folder += '/';
  return folder;
}

// Returns false when a run is under way, when the spectrum cannot be prepared or when the worker
// does not start. The old rows are gone in the last two cases, as the table is cleared first.
bool RankingDialog::Start() {
  if (runner_.Busy()) return false;
  table_->clear();
  std::string message;
  if (!ranking_.PrepareSpectrum(message)) {
    if (services_.messages != nullptr) services_.messages->Message(message);
    return false;
  }
  // The ticks are read here because widgets may be used on the GUI thread alone, not from the
  // worker.
  TakeTicks();
  // An earlier Abort or close leaves its flags at 1, so all three are cleared before the worker
  // can see them.
  abortRequest_ = 0;
  close_ = 0;
  fitStop_ = 0;
  EnableControls(false);
  const bool started = runner_.Start([this](const WorkerContext& context) -> std::string {
    const StructureRanking::Stop stop{&abortRequest_, &close_, &fitStop_};
    const StructureRanking::End end = RunRanking(stop, [&](std::size_t i) {
      if (rowHook_) rowHook_(i);
      // The row is added on the GUI thread, as the table is a widget. The index is captured by
      // value, so the call does not depend on the worker's variable.
      context.OnGuiThread([this, i] { AddRow(i); });
    });
    switch (end) {
      case StructureRanking::End::kFinished:
        return kRankingFinished;
      case StructureRanking::End::kAborted:
        return kRankingAborted;
      // A closed run gives an empty text, for which Ended shows no message.
      case StructureRanking::End::kClosed:
        break;
    }
    return {};
  });
  if (!started) EnableControls(true);
  return started;
}

// Asks the run to end and returns; the buttons change back in Ended, when the worker has reported.
// Raising fitStop_ as well lets a fit in progress break off instead of running to its end.
void RankingDialog::Abort() {
  abortRequest_ = 1;
  fitStop_ = 1;
  runner_.Abort();
}

// Raises close_ rather than abortRequest_, so that the run ends as closed, without the abort
// message. The flags are set before Close, which waits for the worker.
void RankingDialog::StopWorker() {
  if (!runner_.Busy()) return;
  close_ = 1;
  fitStop_ = 1;
  runner_.Close();
  // A closed worker sends no end message.
  if (start_ != nullptr) EnableControls(true);
}

void RankingDialog::Ended(const std::string& message) {
  EnableControls(true);
  if (!message.empty() && services_.messages != nullptr) services_.messages->Message(message);
}

void RankingDialog::AddRow(std::size_t i) {
  const std::vector<std::string> cells = ranking_.Cells(i);
  // Passing the table as parent appends the item at the bottom, so rows first appear in the order
  // in which they are reported.
  auto* item = new QTreeWidgetItem(table_);
  for (int c = 0; c < static_cast<int>(cells.size()); ++c) {
    item->setText(c, QString::fromStdString(cells[static_cast<std::size_t>(c)]));
    if (c == StructureRanking::kStructure || c == StructureRanking::kMass || c == StructureRanking::kMatchvalue)
      item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
  }
  // The index is stored as qulonglong, which QVariant can hold and toULongLong reads back.
  item->setData(0, kRankingRowRole, static_cast<qulonglong>(i));
}

// Gives the indices into ranking_ from the top of the table to the bottom, as currently sorted.
std::vector<std::size_t> RankingDialog::DisplayRows() const {
  std::vector<std::size_t> rows;
  for (int k = 0; k < table_->topLevelItemCount(); ++k)
    rows.push_back(table_->topLevelItem(k)->data(0, kRankingRowRole).toULongLong());
  return rows;
}

// Walking the table from the top keeps the selected rows in display order, whatever order they
// were clicked in.
std::vector<std::size_t> RankingDialog::SelectedRows() const {
  std::vector<std::size_t> rows;
  for (int k = 0; k < table_->topLevelItemCount(); ++k)
    if (table_->topLevelItem(k)->isSelected())
      rows.push_back(table_->topLevelItem(k)->data(0, kRankingRowRole).toULongLong());
  return rows;
}

// Sorts the indices, not the items, then rebuilds the table from them. With rows 0, 1, 2 on show
// and a sorted order of 2, 0, 1, the items are taken out, filed in byRow under their index and put
// back as 2, 0, 1.
void RankingDialog::SortByColumn(int column) {
  std::vector<std::size_t> rows = DisplayRows();
  ranking_.Sort(rows, column);
  std::vector<QTreeWidgetItem*> items;
  while (table_->topLevelItemCount() > 0) items.push_back(table_->takeTopLevelItem(0));
  // A slot for each row of the ranking; stored indices therefore have to be below Count().
  std::vector<QTreeWidgetItem*> byRow(ranking_.Count(), nullptr);
  for (QTreeWidgetItem* item : items) byRow[item->data(0, kRankingRowRole).toULongLong()] = item;
  // Items taken out belong to no table, so the sorted list has to name each of them exactly once
  // for all to return.
  for (std::size_t r : rows) table_->addTopLevelItem(byRow[r]);
  table_->scrollToTop();
}

// Hands over the selected rows or, with none selected, the whole table, in either case in display
// order.
void RankingDialog::View() {
  std::vector<std::size_t> rows = SelectedRows();
  if (rows.empty()) rows = DisplayRows();
  QtLauncher platform;
  // The local launcher stands in when the services bring none; it lives until the function
  // returns, so the reference stays valid during the call.
  Launcher& launcher = services_.launcher != nullptr ? *services_.launcher : platform;
  const std::string message = structure_handover::ViewFrom(ranking_.ViewSource(std::move(rows)), true, launcher);
  if (!message.empty() && services_.messages != nullptr) services_.messages->Message(message);
}

void RankingDialog::ShowProperties(std::size_t i) {
  const StructureRecords::Structure molecule = ranking_.Molecule(i);
  // A row without a molecule opens no dialog.
  if (molecule == nullptr) return;
  MolPropDialog dialog(services_.messages, this);
  dialog.SetText(Description(i));
  dialog.molWnd()->SetMolecule(*molecule);
  dialog.exec();
}

void RankingDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!started_) {
    // Set before Start, so that a later show, or one arriving during Start, does not begin a
    // second run. It stays set even if Start fails; the button can then try again.
    started_ = true;
    Start();
  }
}

void RankingDialog::closeEvent(QCloseEvent* event) {
  StopWorker();
  QDialog::closeEvent(event);
}

// Escape gets here without a close event, so the worker has to be stopped here too.
void RankingDialog::reject() {
  StopWorker();
  QDialog::reject();
}
