/*
 * Shows the model's paths in two groups of read-only fields and lets some be chosen through a
 * picker. One row number indexes the model's rows, the edits and the buttons alike. Browse, Apply
 * and Reset change the model only, and ShowTexts then copies its texts back into the fields, so
 * the widgets hold no state of their own.
 */
#include "app/files_folders_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "app/apply_buttons.h"
#include "gui/file_picker.h"

namespace {

// The picker's title: the row's label without its colon.
std::string PickerTitle(const FilesFoldersModel::Row& row) {
  // A label such as "Name:" gives the title "Name"; a label without a colon is used unchanged.
  std::string title = row.label;
  if (!title.empty() && title.back() == ':') title.pop_back();
  return title;
}

}  // namespace

FilesFoldersDialog::FilesFoldersDialog(MS_PATHS& paths, ChElemSet& elements, atomtab& atoms,
                                       sfrestrictions& restrictions, UserMessages* messages, FilePicker* files,
                                       bool workerRunning, QWidget* parent)
    : QDialog(parent), model_(paths, elements, atoms, restrictions, messages, workerRunning), files_(files) {
  setWindowTitle(QStringLiteral("Files & Folders"));
  const std::vector<FilesFoldersModel::Row>& rows = FilesFoldersModel::Rows();
  // The slots are filled by row number when the groups are built. ShowTexts dereferences each of
  // them, so a row added to the model must also appear in FileRows or FolderRows.
  edits_.assign(rows.size(), nullptr);
  buttons_.assign(rows.size(), nullptr);

  auto* all = new QVBoxLayout(this);
  // The labels of both groups take one width, so that the paths line up.
  int labelWidth = 0;
  for (const FilesFoldersModel::Row& row : rows)
    labelWidth = std::max(labelWidth, fontMetrics().horizontalAdvance(QString::fromLatin1(row.label)));
  const auto group = [&](const char* title, const std::vector<int>& members) {
    auto* box = new QGroupBox(QString::fromLatin1(title), this);
    auto* grid = new QGridLayout(box);
    int line = 0;
    for (int r : members) {
      const FilesFoldersModel::Row& row = rows[static_cast<std::size_t>(r)];
      auto* edit = new QLineEdit(box);
      // Typing is blocked, so a path changes only through the picker and the model.
      edit->setReadOnly(true);
      edit->setMinimumWidth(360);
      auto* browse = new QPushButton(QStringLiteral("..."), box);
      browse->setFixedWidth(32);
      // Rows that are only shown keep a disabled button, so the three columns stay aligned.
      browse->setEnabled(row.kind != FilesFoldersModel::Kind::kShown);
      browse->setToolTip(row.kind == FilesFoldersModel::Kind::kFolder ? QStringLiteral("Choose a folder")
                         : row.kind == FilesFoldersModel::Kind::kFile ? QStringLiteral("Choose a file")
                                                                      : QString());
      grid->addWidget(new QLabel(QString::fromLatin1(row.label), box), line, 0);
      grid->addWidget(edit, line, 1);
      grid->addWidget(browse, line, 2);
      edits_[static_cast<std::size_t>(r)] = edit;
      buttons_[static_cast<std::size_t>(r)] = browse;
      // The row number is captured by value because the loop variable is gone when the button is
      // clicked.
      connect(browse, &QPushButton::clicked, this, [this, r] { Browse(r); });
      ++line;
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(0, labelWidth + 8);
    all->addWidget(box);
  };
  group("Files", FilesFoldersModel::FileRows());
  group("Folders", FilesFoldersModel::FolderRows());

  all->addStretch(1);
  all->addLayout(ApplyButtonRow(this, [this] { return Apply(); }, [this] { Reset(); }, true));
  ShowTexts();
}

void FilesFoldersDialog::ShowTexts() {
  for (std::size_t r = 0; r < edits_.size(); ++r) {
    const QString text = QString::fromStdString(model_.Text(static_cast<int>(r)));
    edits_[r]->setText(text);
    edits_[r]->setToolTip(text);
    // A path longer than the field would otherwise show its end; the tooltip holds the full text.
    edits_[r]->setCursorPosition(0);
  }
}

// A missing picker or a row out of range is ignored. Files start at the model's PickerStart and
// use the row's filter, folders start at the current text. A cancelled picker leaves the model
// unchanged.
void FilesFoldersDialog::Browse(int row) {
  if (files_ == nullptr || row < 0 || row >= FilesFoldersModel::kRowCount) return;
  const FilesFoldersModel::Row& r = FilesFoldersModel::Rows()[static_cast<std::size_t>(row)];
  if (r.kind == FilesFoldersModel::Kind::kFile) {
    const std::optional<std::string> chosen = files_->Open(PickerTitle(r), model_.PickerStart(row), r.filter);
    if (chosen) model_.ChooseFile(row, *chosen);
  } else if (r.kind == FilesFoldersModel::Kind::kFolder) {
    const std::optional<std::string> chosen = files_->Folder(PickerTitle(r), model_.Text(row));
    if (chosen) model_.ChooseFolder(row, *chosen);
  }
  ShowTexts();
}

bool FilesFoldersDialog::Apply() {
  const bool ok = model_.Apply();
  // The texts are refreshed whether or not the model accepted the changes, so the fields match
  // what it now holds.
  ShowTexts();
  return ok;
}

void FilesFoldersDialog::Reset() {
  model_.Reset();
  ShowTexts();
}
