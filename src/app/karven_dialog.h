// The structure generator dialog: the formula list, the goodlist and badlist of substructures, Start and
// Abort of the generator run on a worker thread with the molecule count, the time and the status, and the
// hand-over of the results (View, Export..., DRAFO). The logic is KarvenSession's and generator_job's.
//
// While a run goes on the editing buttons, Start and Exit are disabled and Abort is enabled; View stays
// usable and shows the structures stored so far. Closing the window during a run waits until the worker
// has ended. One generator run at a time in the program: a Start while another runs is refused.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "workbench/generator_run_token.h"
#include "workbench/karven_session.h"
#include "spectra/transpec.h"
#include "gui/worker_runner.h"

class FilePicker;
class Launcher;
class QLabel;
class QListWidget;
class QPushButton;
class UserMessages;

struct KarvenServices {
  UserMessages* messages = nullptr;
  FilePicker* files = nullptr;
  Launcher* launcher = nullptr;
  // Runs the formula editor on a text; the normalised formula, or nullopt when cancelled. Unset: the
  // editor window, modal.
  std::function<std::optional<std::string>(const std::string& text)> edit_formula;
};

class KarvenDialog : public QDialog {
 public:
  KarvenDialog(const KarvenServices& services, QWidget* parent = nullptr);
  ~KarvenDialog() override;

  // Before the window opens: the spectrum handed to the rankings, and the record and formulas of the
  // opener (a record that does not read back is reported, and the dialog opens with what was read).
  void SetSpectrum(const TranSpec& spectrum) { spectrum_ = spectrum; }
  void SetInput(INPUTFILE40& input, const std::vector<EmpForm>& formulas);
  void SetFormulas(const std::vector<EmpForm>& formulas) { session_.SetFormulas(formulas); }

  KarvenSession& session() { return session_; }
  bool Running() const { return runner_.Busy(); }
  // The texts beside "Molecules:" and "Time:", and the status.
  std::string CountText() const;
  std::string TimeText() const;
  std::string StatusText() const;

  // The buttons' operations, as the buttons run them.
  void AddFormula();
  void EditFormula();
  void DeleteFormula();
  void AddGood();
  void DeleteGood();
  void Alternative();
  void AddBad();
  void DeleteBad();
  void Permbad();
  void Start();
  void Abort();
  void View();
  void Export();
  void Rank();
  void StartEditor();

  QListWidget* formulaList() const { return formula_list_; }
  QListWidget* goodList() const { return good_list_; }
  QListWidget* badList() const { return bad_list_; }
  QPushButton* button(const std::string& text) const;

  // Called on the GUI thread for every text the worker reports (after it is shown); for tests and tools.
  std::function<void(int field, const std::string& text)> on_text;
  // Called on the worker thread after each report of the figures; for tests.
  std::function<void(const WorkerContext&)> on_worker_progress;

  // Closing waits for a running worker.
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void Build();
  void Fill();
  void FillList(QListWidget* list, const std::vector<std::string>& lines, int selected);
  void Answer(const KarvenSession::Answer& answer, QListWidget* list, const std::vector<std::string>& lines);
  void EnableControls(bool on);
  void Say(const std::string& text);
  std::optional<std::string> AskFormula(const std::string& text);
  std::optional<std::string> AskSubstructure();
  int Selected(QListWidget* list) const;
  void Finished(const std::string& message);
  void StopWorker();

  KarvenServices services_;
  KarvenSession session_;
  TranSpec spectrum_;
  bool opened_ = false;
  std::unique_ptr<GeneratorRunToken> run_token_;
  QListWidget* formula_list_ = nullptr;
  QListWidget* good_list_ = nullptr;
  QListWidget* bad_list_ = nullptr;
  QLabel* count_ = nullptr;
  QLabel* time_ = nullptr;
  QLabel* status_ = nullptr;
  std::vector<QPushButton*> buttons_;
  WorkerRunner runner_;
};
