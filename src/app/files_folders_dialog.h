// The Files & Folders window: twelve of the installation's paths in the groups "Files" and "Folders" over
// FilesFoldersModel, each with a "..." button; four files and three folders may be chosen anew. OK and
// Apply put them in force for the run, Cancel drops what was not applied.
#pragma once

#include <QDialog>

#include <vector>

#include "workbench/files_folders.h"

class FilePicker;
class QLineEdit;
class QPushButton;

class FilesFoldersDialog : public QDialog {
 public:
  FilesFoldersDialog(MS_PATHS& paths, ChElemSet& elements, atomtab& atoms, sfrestrictions& restrictions,
                     UserMessages* messages, FilePicker* files, bool workerRunning, QWidget* parent);

  FilesFoldersModel& model() { return model_; }
  QLineEdit* pathEdit(int row) const { return edits_.at(static_cast<std::size_t>(row)); }
  QPushButton* browseButton(int row) const { return buttons_.at(static_cast<std::size_t>(row)); }

  // What a row's "..." button and the dialog's buttons do.
  void Browse(int row);
  bool Apply();
  void Reset();

 private:
  void ShowTexts();

  FilesFoldersModel model_;
  FilePicker* files_;
  std::vector<QLineEdit*> edits_;
  std::vector<QPushButton*> buttons_;
};
