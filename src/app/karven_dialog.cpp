/*
 * Shows the formula list, goodlist and badlist of a KarvenSession, whose buttons edit them, run
 * the generator and hand on its structures. An edit goes to the session first, and its reply
 * passes through Answer, which shows the message and refills the list, so the widgets mirror the
 * session. Start runs generator_job::Run on that same session in a worker thread, while
 * EnableControls locks the editing buttons. Progress texts and the end message come back through
 * the handlers given to runner_. The run token is held until Finished or StopWorker releases it;
 * done, closeEvent and the destructor all call StopWorker.
 */
#include "app/karven_dialog.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>

#include "app/edit_formula_dialog.h"
#include "app/fragment_rank_dialog.h"
#include "app/generator_worker.h"
#include "workbench/structure_handover.h"
#include "gui/file_picker.h"
#include "gui/launcher.h"
#include "gui/user_messages.h"
#include "app/fragment_rank_dialog.h"
#include "kernel/foundation/ms_paths.h"
#include "kernel/foundation/run_folder.h"
#include "kernel/input/inputfile40.h"
#include "spectra/program_tables.h"

namespace {

constexpr const char* kSubstructureFilter = "KARVEN substructure files (*)";
constexpr const char* kSdFilter = "SD File (*.sdf)";
constexpr const char* kNotAvailable = "Not available yet";
constexpr const char* kInvalidSpectrum = "Invalid spectrum !";

// The structures stored so far, newest first, read one at a time from a copy of their records.
structure_handover::StructureSource Stored(const KarvenSession& session) {
  return structure_handover::NewestFirst(std::make_shared<const StructureRecords>(session.Records()));
}

}  // namespace

KarvenDialog::KarvenDialog(const KarvenServices& services, QWidget* parent)
    : QDialog(parent),
      services_(services),
      runner_(WorkerRunner::Handlers{
          [this](int field, const std::string& text) {
            // A field that is neither the count nor the time lands in the status label. The labels
            // are created in Build, so no run may start before the constructor has finished.
            QLabel* label = field == generator_job::kMoleculeCount ? count_
                            : field == generator_job::kTime        ? time_
                                                                   : status_;
            label->setText(QString::fromStdString(text));
            if (on_text) on_text(field, text);
          },
          nullptr, [this](const std::string& message) { Finished(message); }}) {
  setWindowTitle(QStringLiteral("KARVEN"));
  Build();
}

// The worker holds a plain pointer to session_ and the handlers capture this, so the run has to
// end before the members are destroyed.
KarvenDialog::~KarvenDialog() { StopWorker(); }

// Only the session is filled here. The lists take over its lines on the first show, so a call
// after that does not appear in them by itself.
void KarvenDialog::SetInput(INPUTFILE40& input, const std::vector<EmpForm>& formulas) {
  const std::string message = session_.SetInput(input, formulas);
  if (!message.empty()) Say(message);
}

void KarvenDialog::Build() {
  // Creates a button, ties it to a member function and records it in buttons_, which the width
  // pass, the naming, button() and EnableControls all walk. Auto-default is switched off so that
  // Enter does not press whichever button has the focus; Exit is made the default explicitly
  // below.
  auto add_button = [this](QLayout* layout, const char* text, void (KarvenDialog::*handler)()) {
    auto* b = new QPushButton(QString::fromUtf8(text), this);
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    layout->addWidget(b);
    buttons_.push_back(b);
    return b;
  };
  auto group = [this, &add_button](const char* title, QListWidget** list,
                                   std::vector<std::pair<const char*, void (KarvenDialog::*)()>> actions) {
    auto* box = new QGroupBox(QString::fromUtf8(title), this);
    auto* layout = new QHBoxLayout(box);
    *list = new QListWidget(box);
    (*list)->setMinimumWidth(220);
    layout->addWidget(*list, 1);
    auto* column = new QVBoxLayout;
    for (const auto& [text, handler] : actions) add_button(column, text, handler);
    column->addStretch(1);
    // The buttons were created as children of the dialog. Adding their column to the box's layout
    // moves them under the box, which is what lets findChildren on the badlist's box find them at
    // the end of Build.
    layout->addLayout(column);
    return box;
  };
  auto* top = new QVBoxLayout(this);
  top->addWidget(group("Molecular Formulae", &formula_list_,
                       {{"Add", &KarvenDialog::AddFormula}, {"Delete", &KarvenDialog::DeleteFormula},
                        {"Edit...", &KarvenDialog::EditFormula}}));
  top->addWidget(group("Goodlist", &good_list_,
                       {{"Add...", &KarvenDialog::AddGood}, {"Delete", &KarvenDialog::DeleteGood},
                        {"Alternative...", &KarvenDialog::Alternative}, {"DRAFO", &KarvenDialog::StartEditor}}));
  // The badlist's buttons share their texts with the goodlist's; they are told apart by their object names.
  QGroupBox* bad = group("Badlist", &bad_list_,
                         {{"Add...", &KarvenDialog::AddBad}, {"Delete", &KarvenDialog::DeleteBad},
                          {"Permbad", &KarvenDialog::Permbad}});
  top->addWidget(bad);
  connect(good_list_, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { services_.messages->Message(item->text().toStdString()); });

  auto* results = new QHBoxLayout;
  add_button(results, "View", &KarvenDialog::View);
  add_button(results, "Rank...", &KarvenDialog::Rank);
  add_button(results, "Export...", &KarvenDialog::Export);
  results->addSpacing(16);
  auto* figures = new QGridLayout;
  figures->addWidget(new QLabel(QStringLiteral("Molecules:"), this), 0, 0);
  figures->addWidget(new QLabel(QStringLiteral("Time:"), this), 1, 0);
  count_ = new QLabel(QStringLiteral("0"), this);
  time_ = new QLabel(QStringLiteral("0.0 s"), this);
  count_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  time_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  count_->setMinimumWidth(90);
  figures->addWidget(count_, 0, 1);
  figures->addWidget(time_, 1, 1);
  results->addLayout(figures);
  results->addStretch(1);
  top->addLayout(results);
  status_ = new QLabel(this);
  top->addWidget(status_);

  auto* run = new QHBoxLayout;
  add_button(run, "Start", &KarvenDialog::Start);
  // No run exists yet, so Abort starts disabled; from then on EnableControls keeps it opposite to
  // the other buttons.
  add_button(run, "Abort", &KarvenDialog::Abort)->setEnabled(false);
  run->addStretch(1);
  QPushButton* exit = add_button(run, "Exit", &KarvenDialog::accept);
  exit->setDefault(true);
  top->addLayout(run);
  // One width for every button, so that the three lists line up.
  int width = 0;
  for (QPushButton* b : buttons_) width = std::max(width, b->sizeHint().width());
  for (QPushButton* b : buttons_) b->setMinimumWidth(width);
  // Object names: the texts, with the group for the buttons that occur twice.
  for (QPushButton* b : buttons_) b->setObjectName(b->text());
  // Renames the badlist's buttons after the general pass, for example "Add..." to "Bad Add...".
  // EnableControls picks out View, DRAFO and Abort by these names, so changing one of those texts
  // changes which buttons a run locks.
  for (QPushButton* b : bad->findChildren<QPushButton*>()) b->setObjectName("Bad " + b->text());
  resize(520, 620);
}

// Returns the first match in the order of creation, or null. "Delete" therefore gives the formula
// list's button and "Bad Delete" the badlist's.
QPushButton* KarvenDialog::button(const std::string& text) const {
  for (QPushButton* b : buttons_)
    if (b->objectName().toStdString() == text) return b;
  return nullptr;
}

void KarvenDialog::showEvent(QShowEvent* event) {
  // Show events can come again, for instance after the window was hidden. The flag keeps a later
  // one from opening the session a second time and refilling the lists.
  if (!opened_) {
    opened_ = true;
    session_.Open();
    Fill();
  }
  QDialog::showEvent(event);
}

void KarvenDialog::Fill() {
  FillList(formula_list_, session_.formulas(), -1);
  FillList(good_list_, session_.goodlist(), -1);
  FillList(bad_list_, session_.badlist(), -1);
}

// A selected value of -1 leaves no line chosen. Selected reads the selection and not the current
// row, hence the explicit clearSelection.
void KarvenDialog::FillList(QListWidget* list, const std::vector<std::string>& lines, int selected) {
  list->clear();
  for (const std::string& line : lines) list->addItem(QString::fromStdString(line));
  list->setCurrentRow(selected);
  if (selected < 0) list->clearSelection();
}

// Refills the list when the session changed something or names a line to select. Otherwise the
// list stays untouched and the user's selection survives, as after a refused edit that only
// carries a message.
void KarvenDialog::Answer(const KarvenSession::Answer& answer, QListWidget* list,
                          const std::vector<std::string>& lines) {
  if (!answer.message.empty()) Say(answer.message);
  if (answer.changed || answer.selected >= 0) FillList(list, lines, answer.selected);
}

// Gives the row of the first selected item, or -1 for none. The row doubles as the index into the
// session's vector, which holds because FillList adds one item per line in the same order.
int KarvenDialog::Selected(QListWidget* list) const {
  const QList<QListWidgetItem*> items = list->selectedItems();
  return items.isEmpty() ? -1 : list->row(items.first());
}

// Without a message service the text is dropped silently.
void KarvenDialog::Say(const std::string& text) {
  if (services_.messages != nullptr) services_.messages->Message(text);
}

// Uses the edit_formula service if one is set, otherwise the modal editor window. An empty text
// means a new formula and leaves the editor as constructed; nullopt means cancelled, and the
// callers then change nothing.
std::optional<std::string> KarvenDialog::AskFormula(const std::string& text) {
  if (services_.edit_formula) return services_.edit_formula(text);
  EditFormulaDialog editor(program_atoms, services_.messages, this);
  if (!text.empty()) editor.SetFormulaText(text);
  if (editor.exec() != QDialog::Accepted) return std::nullopt;
  return editor.text();
}

// A missing file picker counts as a cancelled choice.
std::optional<std::string> KarvenDialog::AskSubstructure() {
  if (services_.files == nullptr) return std::nullopt;
  return services_.files->Open("Substructure", ms_paths.vedra_sub_dir, kSubstructureFilter);
}

void KarvenDialog::AddFormula() {
  const std::optional<std::string> text = AskFormula({});
  if (text) Answer(session_.AddFormula(*text), formula_list_, session_.formulas());
}

void KarvenDialog::EditFormula() {
  const int line = Selected(formula_list_);
  // Checked before the editor opens, both to spare the user a useless edit and because -1 cast to
  // std::size_t would index far past the end of the formulas.
  if (line < 0) return Say(KarvenSession::kNoSelection);
  const std::optional<std::string> text = AskFormula(session_.formulas()[static_cast<std::size_t>(line)]);
  if (text) Answer(session_.ReplaceFormula(line, *text), formula_list_, session_.formulas());
}

void KarvenDialog::DeleteFormula() {
  // With nothing selected, -1 goes on to the session, which supplies the answer for that case.
  Answer(session_.DeleteFormula(Selected(formula_list_)), formula_list_, session_.formulas());
}

void KarvenDialog::AddGood() {
  if (const std::optional<std::string> path = AskSubstructure())
    Answer(session_.AddGroup(true, *path), good_list_, session_.goodlist());
}

void KarvenDialog::DeleteGood() { Answer(session_.DeleteGroup(true, Selected(good_list_)), good_list_, session_.goodlist()); }

void KarvenDialog::Alternative() {
  const int line = Selected(good_list_);
  if (line < 0) return Say(KarvenSession::kNoSelection);
  if (const std::optional<std::string> path = AskSubstructure())
    Answer(session_.AddAlternative(line, *path), good_list_, session_.goodlist());
}

void KarvenDialog::AddBad() {
  if (const std::optional<std::string> path = AskSubstructure())
    Answer(session_.AddGroup(false, *path), bad_list_, session_.badlist());
}

void KarvenDialog::DeleteBad() { Answer(session_.DeleteGroup(false, Selected(bad_list_)), bad_list_, session_.badlist()); }

void KarvenDialog::Permbad() { Answer(session_.Permbad(), bad_list_, session_.badlist()); }

// With on false, as at the start of a run, Start, Exit, Rank..., Export... and the editing buttons
// are disabled and Abort is enabled; true reverses this. View and DRAFO are skipped and keep their
// state.
void KarvenDialog::EnableControls(bool on) {
  for (QPushButton* b : buttons_) {
    const std::string name = b->objectName().toStdString();
    if (name == "View" || name == "DRAFO") continue;
    b->setEnabled(name == "Abort" ? !on : on);
  }
}

void KarvenDialog::Start() {
  if (runner_.Busy()) return;
  if (session_.formulas().empty()) return Say(generator_job::kNoFormula);
  // The token is kept in a local first, so a refused start leaves run_token_ empty and the buttons
  // as they were.
  auto token = std::make_unique<GeneratorRunToken>();
  if (!token->Held()) return Say(GeneratorRunToken::kRunRefused);
  generator_job::Settings settings;
  settings.formulas = session_.formulas();
  settings.store = !ms_paths.no_store_fl;
  settings.write_input = ms_paths.write_input_fl;
  settings.run_folder = kernel::RunFolder();
  settings.on_progress = on_worker_progress;
  // The token and the locked buttons are in place before the thread starts, so Finished and
  // StopWorker find a complete state to undo.
  run_token_ = std::move(token);
  EnableControls(false);
  status_->clear();
  // The session is shared with the worker, not copied, so it must outlive the run. The settings,
  // with their own copy of the formulas, move into the job.
  KarvenSession* session = &session_;
  const bool started = runner_.Start([session, settings = std::move(settings)](const WorkerContext& context) {
    return generator_job::Run(*session, settings, context);
  });
  if (!started) {
    run_token_.reset();
    EnableControls(true);
    Say("The generator could not be started.");
  }
}

void KarvenDialog::Finished(const std::string& message) {
  // The token is released before the message and the buttons return after it, so another run in
  // the program need not wait for the message, while this dialog's Start stays locked until then.
  run_token_.reset();
  Say(message);
  EnableControls(true);
}

// This only asks for the end. generator_job::Run looks for the request at each structure or
// interim event, then cancels, reports the figures so far and returns its abort message.
void KarvenDialog::Abort() { runner_.Abort(); }

// Can be called repeatedly: once the token is gone, only the Close remains. If the run ended
// without Finished, the token is still held here and is released, and the buttons are enabled for
// a later show.
void KarvenDialog::StopWorker() {
  runner_.Close();
  if (run_token_) {
    run_token_.reset();
    EnableControls(true);
  }
}

// Exit and Escape reach this through accept and reject, so they wait for the worker as closing the
// window does.
void KarvenDialog::done(int result) {
  StopWorker();
  QDialog::done(result);
}

void KarvenDialog::closeEvent(QCloseEvent* event) {
  StopWorker();
  QDialog::closeEvent(event);
}

std::string KarvenDialog::CountText() const { return count_->text().toStdString(); }
std::string KarvenDialog::TimeText() const { return time_->text().toStdString(); }
std::string KarvenDialog::StatusText() const { return status_->text().toStdString(); }

void KarvenDialog::View() {
  if (services_.launcher == nullptr) return Say(kNotAvailable);
  // Works on a copy of the records, so the run may go on adding structures meanwhile.
  const std::string message = structure_handover::ViewFrom(Stored(session_), false, *services_.launcher);
  if (!message.empty()) Say(message);
}

void KarvenDialog::Export() {
  if (services_.files == nullptr) return;
  const std::optional<std::string> path = services_.files->Save("Export", ms_paths.tmp_dir + "KARVEN.sdf", kSdFilter);
  if (!path) return;
  const std::string message =
      structure_handover::ExportMessage(structure_handover::ExportSdFrom(Stored(session_), *path), *path);
  if (!message.empty()) Say(message);
}

void KarvenDialog::Rank() {
  // The spectrum is checked first: without peaks there is nothing to rate against, whatever
  // structures are stored.
  if (spectrum_.PeakCount() == 0) return Say(kInvalidSpectrum);
  // The structures stored so far, as their records, for as long as the ranking window is open.
  StructureRecords structures = session_.Records();
  if (structures.Empty()) return Say(structure_handover::kNoMolecules);
  FragmentRankDialog dialog(std::move(structures), spectrum_, {services_.messages, services_.files, services_.launcher},
                            this);
  dialog.exec();
}

void KarvenDialog::StartEditor() {
  if (services_.launcher == nullptr) return Say(kNotAvailable);
  const std::string message = structure_handover::StartEditor(*services_.launcher);
  if (!message.empty()) Say(message);
}
