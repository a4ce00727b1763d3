/*
 * Builds and fills a sortable table of formulas and turns its selection back into formulas for the
 * context commands. Each row stores its formula's index in the list, so a column click may reorder
 * the rows without losing the link. The list handed to ChosenCandidates must therefore be the one
 * the table was last filled from.
 */
#include "app/candidate_table.h"

#include <QHeaderView>
#include <QMenu>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>

#include "gui/file_picker.h"
#include "gui/user_messages.h"
#include "kernel/foundation/ms_paths.h"
#include "workbench/formula_rows.h"

namespace {
// Rows sort by the numbers of their number columns.
class CandidateItem : public QTreeWidgetItem {
 public:
  using QTreeWidgetItem::QTreeWidgetItem;
  // Compares by the column currently sorted. Column 1 is compared as text and the others as
  // numbers, since as text "10" would come before "9". Text that isn't a number counts as 0.
  bool operator<(const QTreeWidgetItem& other) const override {
    const int c = treeWidget() != nullptr ? treeWidget()->sortColumn() : 0;
    if (c == 1) return text(c) < other.text(c);
    return text(c).toDouble() < other.text(c).toDouble();
  }
};
}  // namespace

QTreeWidget* MakeCandidateTable(QWidget* parent) {
  auto* table = new QTreeWidget(parent);
  table->setColumnCount(4);
  table->setHeaderLabels({QStringLiteral("No"), QStringLiteral("Candidate"), QStringLiteral("Mass"),
                          QStringLiteral("Deviation")});
  table->setRootIsDecorated(false);
  table->setSelectionMode(QAbstractItemView::ExtendedSelection);
  table->setSortingEnabled(true);
  table->sortByColumn(0, Qt::AscendingOrder);
  table->header()->setStretchLastSection(false);
  table->header()->setSectionResizeMode(1, QHeaderView::Stretch);
  return table;
}

void FillCandidateTable(QTreeWidget* table, const std::vector<EmpForm>& formulas) {
  // With sorting on, a row could move as soon as its cells are set. It goes back on after the
  // loop, and the sort on column 0 restores list order whatever column was clicked before.
  table->setSortingEnabled(false);
  table->clear();
  for (std::size_t r = 0; r < formulas.size(); ++r) {
    const std::vector<std::string> cells = FormulaRow(r, formulas[r]);
    auto* item = new CandidateItem(table);
    for (int c = 0; c < 4; ++c) {
      item->setText(c, QString::fromStdString(cells[static_cast<std::size_t>(c)]));
      if (c != 1) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
    item->setData(0, Qt::UserRole, static_cast<qulonglong>(r));
  }
  table->setSortingEnabled(true);
  table->sortByColumn(0, Qt::AscendingOrder);
  for (int c : {0, 2, 3}) table->resizeColumnToContents(c);
}

// Rows are visited in display order, so the chosen formulas are sorted again by their own
// comparison. Without a selection the list is returned in the order given. An index beyond the
// list is skipped.
std::vector<EmpForm> ChosenCandidates(const QTreeWidget* table, const std::vector<EmpForm>& formulas) {
  std::vector<EmpForm> chosen;
  for (int k = 0; k < table->topLevelItemCount(); ++k) {
    const QTreeWidgetItem* item = table->topLevelItem(k);
    const auto index = static_cast<std::size_t>(item->data(0, Qt::UserRole).toULongLong());
    if (item->isSelected() && index < formulas.size()) chosen.push_back(formulas[index]);
  }
  if (chosen.empty()) return formulas;
  std::stable_sort(chosen.begin(), chosen.end(), [](const EmpForm& a, const EmpForm& b) { return a < b; });
  return chosen;
}

// With no formulas the user isn't asked for a file at all. A failed save goes unreported when
// `messages` is null.
void SaveCandidates(FilePicker* picker, UserMessages* messages, const std::string& name,
                    const std::vector<EmpForm>& formulas) {
  if (picker == nullptr || formulas.empty()) return;
  std::optional<std::string> path = picker->Save("Save", ms_paths.tmp_dir + name + ".txt", "Text File (*.txt)");
  if (!path || path->empty()) return;
  // The default extension, for a name typed without one.
  if (std::filesystem::path(*path).extension().empty()) *path += ".txt";
  std::string error;
  if (!SaveFormulas(formulas, *path, &error) && messages != nullptr)
    messages->Message("The list cannot be saved: " + error);
}

std::unique_ptr<QMenu> CandidateMenu(QWidget* parent, const std::vector<std::string>& entries,
                                     const std::function<void(const std::string&)>& run) {
  if (entries.empty()) return nullptr;
  auto menu = std::make_unique<QMenu>(parent);
  // Each connection copies `run` and its entry, because the references end with this call. The
  // menu is the receiver, so the connections end with it.
  for (const std::string& entry : entries)
    QObject::connect(menu->addAction(QString::fromStdString(entry)), &QAction::triggered, menu.get(),
                     [run, entry] { run(entry); });
  return menu;
}

// Takes over the menu and destroys it on return; exec blocks until the user has chosen or
// dismissed it.
void ExecCandidateMenu(QTreeWidget* table, const QPoint& at, std::unique_ptr<QMenu> menu) {
  if (menu != nullptr) menu->exec(table->viewport()->mapToGlobal(at));
}
