/*
 * Builds a window that runs a pipeline on a worker thread and shows its settings, counts and
 * results in labels looked up by field number. Start takes the settings once, shows them and hands
 * a job to the runner, which brings texts and the final message back through the callbacks given
 * in the constructor. The stop flag is shared between the window and the running pipeline.
 * Viewing, exporting and ranking read the pipeline's records afterwards. Closing, rejecting and
 * destroying the window each stop the worker first, because the job works on members of this
 * object.
 */
#include "app/expert_mode_dialog.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>
#include <utility>

#include "app/fragment_rank_dialog.h"
#include "workbench/structure_handover.h"
#include "workbench/structure_rating.h"
#include "app/substructure_rank_dialog.h"
#include "gui/file_picker.h"
#include "gui/launcher.h"
#include "gui/user_messages.h"
#include "kernel/foundation/ms_paths.h"
#include "spectra/program_tables.h"

namespace {

constexpr const char* kExpertSdFilter = "SD File (*.sdf)";

struct Row {
  int field;
  const char* label;
};

}  // namespace

ExpertModeDialog::ExpertModeDialog(RankingDialog::Services services, QWidget* parent)
    : QDialog(parent),
      services_(services),
      pipeline_(program_atoms),
      runner_({[this](int field, const std::string& text) { ShowTexts({{field, text}}); }, nullptr,
               [this](const std::string& message) {
                 // The controls return to idle before the message is shown, so the window is
                 // already usable behind it. An empty message means the run has nothing to report.
                 EnableControls(true);
                 if (!message.empty()) Say(message);
               }}) {
  setWindowTitle(QStringLiteral("Expert Mode"));
  auto group = [this](const char* title, std::initializer_list<Row> rows) {
    auto* box = new QGroupBox(QString::fromUtf8(title), this);
    auto* form = new QFormLayout(box);
    form->setLabelAlignment(Qt::AlignLeft);
    for (const Row& r : rows) {
      auto* value = new QLabel(box);
      value->setMinimumWidth(70);
      value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      value->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      form->addRow(QString::fromUtf8(r.label), value);
      // The field number is the only link between a text and its label, so a row added to a group
      // is filled without further wiring.
      values_[r.field] = value;
    }
    return box;
  };
  using E = ExpertMode;
  QGroupBox* vedra = group("Sortavo/Vedra", {{E::kPrecisionYes, "Precision YES:"}, {E::kPrecisionNo, "Precision NO:"},
                                             {E::kPrecisionAdd, "Precision ADD:"}, {E::kNumberAdd, "Number ADD:"},
                                             {E::kClassifiersYes, "Classifiers YES:"}, {E::kClassifiersNo, "Classifiers NO:"},
                                             {E::kSubstructuresYes, "Substr. YES:"}, {E::kSubstructuresNo, "Substr. NO:"}});
  QGroupBox* brisko = group("Brisko", {{E::kPrecisionMasses, "Prec. Masses:"}, {E::kPrecisionBrisko, "Prec. Brisko:"},
                                       {E::kCandidatesBrisko, "Cand. Brisko:"}, {E::kMasses, "Masses:"},
                                       {E::kPrecisionResult, "Prec. Result:"}, {E::kCandidatesResult, "Cand. Result:"}});
  // This group is kept in a member because contextMenuEvent needs its rectangle; the others are
  // only laid out.
  karven_ = group("KARVEN", {{E::kMolecules, "Molecules:"}, {E::kTime, "Time:"}});
  QGroupBox* valdox = group("Valdox", {{E::kAnalyzed, "Analyzed:"}, {E::kBestMatch, "Best Match:"}});

  start_ = new QPushButton(QStringLiteral("Start"), this);
  abort_ = new QPushButton(QStringLiteral("Abort"), this);
  view_ = new QPushButton(QStringLiteral("View"), this);
  rank_ = new QPushButton(QStringLiteral("Rank..."), this);
  exit_ = new QPushButton(QStringLiteral("Exit"), this);
  connect(start_, &QPushButton::clicked, this, [this] { Start(); });
  connect(abort_, &QPushButton::clicked, this, [this] { Abort(); });
  connect(view_, &QPushButton::clicked, this, [this] { View(); });
  connect(rank_, &QPushButton::clicked, this, [this] { RankByFragmentation(); });
  connect(exit_, &QPushButton::clicked, this, [this] { close(); });

  auto* right = new QVBoxLayout;
  right->addWidget(karven_);
  right->addWidget(valdox);
  right->addStretch(1);
  auto* grid = new QGridLayout;
  grid->addWidget(vedra, 0, 0, 2, 1);
  grid->addWidget(brisko, 0, 1);
  grid->addLayout(right, 0, 2, 2, 1);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {start_, abort_, view_, rank_}) buttons->addWidget(b);
  buttons->addStretch(1);
  buttons->addWidget(exit_);
  auto* all = new QVBoxLayout(this);
  all->addLayout(grid);
  all->addLayout(buttons);
  // The settings are visible before the first run; Start reads them again, since the paths may
  // have changed by then.
  ShowTexts(ExpertMode::ParameterTexts(ExpertMode::Settings::FromPaths()));
  EnableControls(true);
}

// The job uses pipeline_, abortRequest_ and textHook_, so it has to end before the members are
// destroyed.
ExpertModeDialog::~ExpertModeDialog() { StopWorker(); }

bool ExpertModeDialog::SetSpectrum(const TranSpec& spectrum) { return pipeline_.SetSpectrum(spectrum); }

// Fields without a label are skipped by the lookup, so the pipeline may report more than the
// window displays.
void ExpertModeDialog::ShowTexts(const std::map<int, std::string>& texts) {
  for (const auto& [field, text] : texts) {
    const auto v = values_.find(field);
    if (v != values_.end()) v->second->setText(QString::fromStdString(text));
  }
}

std::string ExpertModeDialog::Text(int field) const {
  const auto v = values_.find(field);
  return v == values_.end() ? std::string() : v->second->text().toStdString();
}

QPushButton* ExpertModeDialog::button(const std::string& text) const {
  for (QPushButton* b : {start_, abort_, view_, rank_, exit_})
    if (b->text().toStdString() == text) return b;
  return nullptr;
}

// Abort is the exact opposite of Start, Exit and Rank. View is left out and stays clickable during
// a run.
void ExpertModeDialog::EnableControls(bool on) {
  start_->setEnabled(on);
  exit_->setEnabled(on);
  rank_->setEnabled(on);
  abort_->setEnabled(!on);
}

void ExpertModeDialog::Say(const std::string& text) {
  if (services_.messages != nullptr) services_.messages->Message(text);
}

// Returns false without touching anything while a run is busy. The settings are copied into the
// job, so the run uses the values that were shown even if the paths change meanwhile.
bool ExpertModeDialog::Start() {
  if (runner_.Busy()) return false;
  // The flag still holds 1 after an earlier abort; without this reset the next run would see a
  // stop request from its beginning.
  abortRequest_ = 0;
  const ExpertMode::Settings settings = ExpertMode::Settings::FromPaths();
  ShowTexts(ExpertMode::ParameterTexts(settings));
  EnableControls(false);
  // The job runs on the worker thread and must not touch widgets: texts go through context.Text
  // and message boxes through OnGuiThread.
  const bool started = runner_.Start([this, settings](const WorkerContext& context) -> std::string {
    const ExpertMode::Outcome outcome = pipeline_.Run(settings, {&abortRequest_, nullptr, &abortRequest_}, [&](int field, const std::string& text) {
      if (textHook_) textHook_(field, text);
      context.Text(field, text);
    });
    // The empty case leaves first because back() needs an element. With messages A, B and C the
    // loop posts A and B and returns C for the end callback; with a single message the loop does
    // nothing.
    if (outcome.messages.empty()) return {};
    // Every message but the last before the end: each is a box of its own, in order.
    for (std::size_t k = 0; k + 1 < outcome.messages.size(); ++k)
      context.OnGuiThread([this, m = outcome.messages[k]] { Say(m); });
    return outcome.messages.back();
  });
  // The controls were switched to the running state before the attempt, so a refused start has to
  // switch them back here.
  if (!started) EnableControls(true);
  return started;
}

// Only asks for the stop and leaves the buttons alone; the end callback enables them once the run
// is over.
void ExpertModeDialog::Abort() {
  abortRequest_ = 1;
  runner_.Abort();
}

// Does nothing when idle, so the close, reject and destructor paths may call it one after another.
void ExpertModeDialog::StopWorker() {
  if (!runner_.Busy()) return;
  abortRequest_ = 1;
  runner_.Close();
  EnableControls(true);
}

// The local launcher stands in when the services bring none; it is declared at function level so
// that it outlives the ViewFrom call.
void ExpertModeDialog::View() {
  bool named = false;
  const structure_handover::StructureSource list = pipeline_.ViewSource(named);
  QtLauncher platform;
  Launcher& launcher = services_.launcher != nullptr ? *services_.launcher : platform;
  const std::string message = structure_handover::ViewFrom(list, named, launcher);
  if (!message.empty()) Say(message);
}

// A missing picker or a cancelled choice ends quietly. The records are fetched only after a path
// is chosen, and shared ownership keeps them alive for the list built on them.
void ExpertModeDialog::Export() {
  if (services_.picker == nullptr) return;
  const std::optional<std::string> path =
      services_.picker->Save("Export", ms_paths.tmp_dir + "KARVEN.sdf", kExpertSdFilter);
  if (!path) return;
  const structure_handover::StructureSource list =
      structure_handover::NewestFirst(std::make_shared<const StructureRecords>(pipeline_.Records()));
  const std::string message = structure_handover::ExportMessage(structure_handover::ExportSdFrom(list, *path), *path);
  if (!message.empty()) Say(message);
}

// Shared by both rankings. Emptiness is tested before the records are moved into the dialog, and
// the hook runs before exec because exec blocks until the dialog closes.
template <class Dialog>
void ExpertModeDialog::OpenRanking() {
  StructureRecords results = pipeline_.Records();
  if (results.Empty()) return Say(structure_handover::kNoMolecules);
  Dialog dialog(std::move(results), pipeline_.SpectrumCopy(), services_, this);
  if (rankingHook_) rankingHook_(dialog);
  dialog.exec();
}

void ExpertModeDialog::RankBySubstructures() { OpenRanking<SubstructureRankDialog>(); }

void ExpertModeDialog::RankByFragmentation() { OpenRanking<FragmentRankDialog>(); }

QMenu* ExpertModeDialog::MakeStructuresMenu() {
  auto* menu = new QMenu(QStringLiteral("Structures"), this);
  const bool haveResults = pipeline_.ResultCount() > 0;
  QAction* view = menu->addAction(QStringLiteral("View"), this, [this] { View(); });
  QAction* exportSd = menu->addAction(QStringLiteral("Export"), this, [this] { Export(); });
  QMenu* rank = menu->addMenu(QStringLiteral("Rank"));
  QAction* bySub = rank->addAction(QStringLiteral("by Substructures"), this, [this] { RankBySubstructures(); });
  QAction* byFrag = rank->addAction(QStringLiteral("by Fragmentation"), this, [this] { RankByFragmentation(); });
  view->setEnabled(haveResults);
  exportSd->setEnabled(haveResults);
  // Ranking compares structures with a spectrum, so these two items need peaks as well as results.
  bySub->setEnabled(haveResults && pipeline_.SpectrumCopy().PeakCount() > 0);
  byFrag->setEnabled(haveResults && pipeline_.SpectrumCopy().PeakCount() > 0);
  return menu;
}

void ExpertModeDialog::contextMenuEvent(QContextMenuEvent* event) {
  // The group is a direct child of the dialog, so its geometry and the event position use the same
  // coordinates.
  if (karven_->geometry().contains(event->pos())) {
    QMenu* menu = MakeStructuresMenu();
    menu->exec(event->globalPos());
    // The dialog is the menu's parent, so without this each right click would leave another menu
    // behind until the window goes.
    delete menu;
    return;
  }
  QDialog::contextMenuEvent(event);
}

void ExpertModeDialog::closeEvent(QCloseEvent* event) {
  StopWorker();
  QDialog::closeEvent(event);
}

// Escape arrives here without a close event, so the worker has to be stopped on this path too.
void ExpertModeDialog::reject() {
  StopWorker();
  QDialog::reject();
}
