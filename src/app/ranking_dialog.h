// The window both rankings share: the result table with its five columns sorted by a header click, the
// buttons Start, Abort, View and Exit, and the worker that rates the structures. The first ranking starts
// when the window is shown; closing the window stops a running worker and waits for it.
#pragma once

#include <QDialog>

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "workbench/structure_ranking.h"
#include "gui/worker_runner.h"

class FilePicker;
class Launcher;
class QCheckBox;
class QListWidget;
class QPushButton;
class QTreeWidget;
class UserMessages;

class RankingDialog : public QDialog {
 public:
  // What a ranking window needs of the program: messages, the folder browser, and starting the viewer.
  struct Services {
    UserMessages* messages = nullptr;
    FilePicker* picker = nullptr;
    Launcher* launcher = nullptr;
  };

  ~RankingDialog() override;

  // Deletes the rows and starts a worker over the ticked lines; false when one runs already or the
  // spectrum cannot be rated against (the message then says so).
  bool Start();
  void Abort();
  bool Busy() const { return runner_.Busy(); }
  // The ranking's structure indices in display order.
  std::vector<std::size_t> DisplayRows() const;
  std::vector<std::size_t> SelectedRows() const;
  void SortByColumn(int column);
  // Hands the selected rows, or all rows when none is selected, in display order and named by their
  // match, to the viewer.
  void View();
  // Called on the worker thread after each rated structure, before its row is sent (tests pace the run).
  void SetRowHook(std::function<void(std::size_t)> hook) { rowHook_ = std::move(hook); }
  bool CloseRequested() const { return close_.load() != 0; }

  QTreeWidget* table() const { return table_; }
  QPushButton* startButton() const { return start_; }
  QPushButton* abortButton() const { return abort_; }

 protected:
  RankingDialog(StructureRanking& ranking, Services services, const char* title, QWidget* parent);
  // The left side (lists and their buttons) goes into `side` before the table is laid out.
  void Build(QWidget* side);
  virtual void EnableControls(bool on);
  // The worker's ranking over the lines ticked at Start.
  virtual StructureRanking::End RunRanking(const StructureRanking::Stop& stop,
                                           const std::function<void(std::size_t)>& row) = 0;
  // Takes the ticked lines from the controls, on the GUI thread, before the worker starts.
  virtual void TakeTicks() = 0;
  virtual std::string Description(std::size_t i) const = 0;
  virtual const char* DetailsTitle() const = 0;
  // Ticked lines of a check list in list order; each is also deselected.
  static std::vector<std::string> Ticked(QListWidget* list);
  static void FillChecked(QListWidget* list, const std::vector<std::string>& lines);
  // Asks for a folder under `title`; the chosen one, with '/' appended, or empty.
  std::string ChooseFolder(const char* title, const std::string& start);

  // Stops a running worker and waits for it; every derived window calls it first in its destructor, as
  // the worker reads what the derived part holds.
  void StopWorker();

  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

  StructureRanking& ranking_;
  Services services_;
  QPushButton* edit_ = nullptr;

 private:
  void AddRow(std::size_t i);
  void Ended(const std::string& message);
  void ShowProperties(std::size_t i);

  QTreeWidget* table_ = nullptr;
  QPushButton* start_ = nullptr;
  QPushButton* abort_ = nullptr;
  QPushButton* view_ = nullptr;
  QPushButton* exit_ = nullptr;
  std::atomic<int> abortRequest_{0};
  std::atomic<int> close_{0};
  std::atomic<int> fitStop_{0};
  std::function<void(std::size_t)> rowHook_;
  bool started_ = false;
  WorkerRunner runner_;
};
