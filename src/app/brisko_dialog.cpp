/*
 * Lets the user set the limits of a formula search, runs the rating on a worker and lists what it
 * suggests. The controls write straight into the model as they change, and ToControls copies the
 * model back with their signals blocked. Start prepares the model, locks the controls and lets the
 * worker call Run, which posts its progress to the GUI thread; the text the worker returns reaches
 * Ended, which refills the table and unlocks the controls. The atomic stop_ is shared by both
 * threads and has to be cleared before a run and raised before the runner is closed.
 */
#include "app/brisko_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "app/elements_dialog.h"
#include "gui/file_picker.h"
#include "gui/user_messages.h"
#include "kernel/foundation/ms_paths.h"
#include "spectra/program_tables.h"
#include "spectra/transpec.h"

namespace {

// These labels are both the menu text and the key ShowContextMenu compares to choose the command,
// so a changed wording stays consistent only through these constants.
constexpr const char* kSave = "Save";
constexpr const char* kKarven = "KARVEN";
constexpr const char* kUndo = "Undo Manipulation";
constexpr const char* kRedo = "Redo Manipulation";
// Column 0 of each table row carries its model row index under this role; SelectedRows reads it
// back.
constexpr int kRowRole = Qt::UserRole + 1;

// Builds a narrow result field that the program fills and the user can only select and copy from;
// the parent widget owns it.
QLineEdit* ReadOnly(QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setReadOnly(true);
  edit->setAlignment(Qt::AlignRight);
  edit->setMaximumWidth(64);
  return edit;
}

}  // namespace

// The order matters: Init gives the model its values for the spectrum, Build creates the widgets,
// ToControls and the fill methods then show the model in them. EnableButtons(true) sets the idle
// state, and ShowBounds comes last because it may put up a message. spectrum_ is a copy, so
// Generator doesn't depend on the caller's spectrum later.
BriskoDialog::BriskoDialog(std::unique_ptr<BriskoModel> model, const TranSpec& spectrum, Services services,
                           QWidget* parent)
    : QDialog(parent),
      model_(std::move(model)),
      spectrum_(spectrum),
      services_(services),
      runner_({nullptr, nullptr, [this](const std::string& message) { Ended(message); }}) {
  setWindowTitle(QStringLiteral("Brisko"));
  setSizeGripEnabled(true);
  const bool consistent = model_->Init(spectrum);
  Build();
  ToControls();
  FillMassList();
  UpdateMassControls();
  UpdateLimitControls();
  EnableButtons(true);
  ShowBounds(consistent);
}

// The worker uses the model and stop_, so it is stopped before the settings are stored from the
// model and the members are destroyed.
BriskoDialog::~BriskoDialog() {
  StopWorker();
  model_->StoreSettings();
}

// Creates the widgets and the layouts, then makes the connections. No model values are shown yet;
// that is left to ToControls.
void BriskoDialog::Build() {
  // Molecular mass: where it comes from.
  auto* massBox = new QGroupBox(QStringLiteral("Molecular Mass"), this);
  source_ = new QButtonGroup(this);
  auto* statisticButton = new QRadioButton(QStringLiteral("Statistic based"), massBox);
  auto* userButton = new QRadioButton(QStringLiteral("User Input"), massBox);
  auto* solutionButton = new QRadioButton(QStringLiteral("Solution Data"), massBox);
  // The button ids are the MassSource values themselves, so the click handler can cast an id back
  // and ToControls can find the button from Source().
  source_->addButton(statisticButton, BriskoModel::kStatistic);
  source_->addButton(userButton, BriskoModel::kUserInput);
  source_->addButton(solutionButton, BriskoModel::kSolutionData);
  statistic_ = new QDoubleSpinBox(massBox);
  statistic_->setDecimals(1);
  // The model counts the statistic in tenths of a percent and the spin box shows percent with one
  // decimal, so a step of 0.1 is one unit in the model.
  statistic_->setRange(BriskoModel::kLowestTenths / 10.0, BriskoModel::kHighestTenths / 10.0);
  statistic_->setSingleStep(0.1);
  statistic_->setSuffix(QStringLiteral(" %"));
  masses_ = new QListWidget(massBox);
  masses_->setMaximumHeight(90);
  masses_->setMaximumWidth(90);
  userMass_ = new QSpinBox(massBox);
  userMass_->setRange(1, 999);
  solutionMass_ = ReadOnly(massBox);
  auto* massGrid = new QGridLayout(massBox);
  massGrid->addWidget(statisticButton, 0, 0);
  massGrid->addWidget(statistic_, 0, 1);
  massGrid->addWidget(masses_, 1, 1);
  massGrid->addWidget(userButton, 2, 0);
  massGrid->addWidget(userMass_, 2, 1);
  massGrid->addWidget(solutionButton, 3, 0);
  massGrid->addWidget(solutionMass_, 3, 1);

  evenElectron_ = new QCheckBox(QStringLiteral("Even Electron Ions (CI)"), this);

  // Precision: the reliability and count limits and what the run reached.
  auto* precisionBox = new QGroupBox(QStringLiteral("Precision"), this);
  minPrecOn_ = new QCheckBox(QStringLiteral("min Prec"), precisionBox);
  minPrec_ = new QSpinBox(precisionBox);
  minPrec_->setRange(50, 99);
  resultPrecision_ = ReadOnly(precisionBox);
  maxCandOn_ = new QCheckBox(QStringLiteral("max Cand"), precisionBox);
  maxCand_ = new QSpinBox(precisionBox);
  maxCand_->setRange(1, 50);
  resultCandidates_ = ReadOnly(precisionBox);
  auto* precisionGrid = new QGridLayout(precisionBox);
  precisionGrid->addWidget(minPrecOn_, 0, 0);
  precisionGrid->addWidget(minPrec_, 0, 1);
  precisionGrid->addWidget(new QLabel(QStringLiteral("Result Precision"), precisionBox), 0, 2);
  precisionGrid->addWidget(resultPrecision_, 0, 3);
  precisionGrid->addWidget(maxCandOn_, 1, 0);
  precisionGrid->addWidget(maxCand_, 1, 1);
  precisionGrid->addWidget(new QLabel(QStringLiteral("Result Candidates"), precisionBox), 1, 2);
  precisionGrid->addWidget(resultCandidates_, 1, 3);

  bounds_ = new QLabel(this);
  bounds_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  bounds_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  bounds_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* boundsScroll = new QScrollArea(this);
  boundsScroll->setWidget(bounds_);
  boundsScroll->setWidgetResizable(true);
  boundsScroll->setMinimumHeight(90);

  progress_ = new QProgressBar(this);
  progress_->setTextVisible(false);
  // A range of 0 to 1 with value 0 draws an empty bar; Qt would show a moving busy bar for a range
  // of 0 to 0.
  progress_->setRange(0, 1);
  progress_->setValue(0);

  table_ = new QTreeWidget(this);
  table_->setRootIsDecorated(false);
  table_->setUniformRowHeights(true);
  table_->setAllColumnsShowFocus(true);
  table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setHeaderLabels({QStringLiteral("No"), QStringLiteral("Candidate"), QStringLiteral("Mass"),
                           QStringLiteral("Matchvalue")});
  // The header is clickable, but Qt's own sorting stays off: a click sorts the model and the table
  // is refilled from it, which keeps both in the same order.
  table_->header()->setSectionsClickable(true);
  table_->setColumnWidth(0, 40);
  table_->setColumnWidth(1, 160);
  table_->setColumnWidth(2, 70);
  table_->setContextMenuPolicy(Qt::CustomContextMenu);
  table_->setMinimumWidth(380);

  start_ = new QPushButton(QStringLiteral("Start"), this);
  edit_ = new QPushButton(QStringLiteral("Edit..."), this);
  abort_ = new QPushButton(QStringLiteral("Abort"), this);
  generator_ = new QPushButton(QStringLiteral("KARVEN..."), this);
  exit_ = new QPushButton(QStringLiteral("Exit"), this);
  start_->setDefault(true);

  auto* left = new QVBoxLayout;
  left->addWidget(massBox);
  left->addWidget(evenElectron_);
  left->addWidget(precisionBox);
  left->addWidget(new QLabel(QStringLiteral("Bounds and restrictions"), this));
  left->addWidget(boundsScroll, 1);
  auto* right = new QVBoxLayout;
  right->addWidget(table_, 1);
  right->addWidget(progress_);
  auto* top = new QHBoxLayout;
  top->addLayout(left, 0);
  top->addLayout(right, 1);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {start_, edit_, abort_, generator_}) buttons->addWidget(b);
  buttons->addStretch(1);
  buttons->addWidget(exit_);
  auto* all = new QVBoxLayout(this);
  all->addLayout(top, 1);
  all->addLayout(buttons);
  resize(760, 520);

  // The connections come after the ranges are set. setRange(50, 99) moves a new spin box from 0 to
  // 50, and an earlier connection would write that 50 over the model's setting.
  connect(source_, &QButtonGroup::idClicked, this, [this](int id) {
    // The model may refuse a source. The clicked button is checked by then, so the check mark is
    // put back on the source still in force.
    if (!model_->ChooseSource(static_cast<BriskoModel::MassSource>(id)))
      source_->button(model_->Source())->setChecked(true);
    UpdateMassControls();
  });
  connect(statistic_, &QDoubleSpinBox::valueChanged, this, [this](double v) {
    // Rounding matters because a decimal such as 12.3 has no exact double: times 10 it may land
    // just under 123, and a plain cast would then cut it to 122.
    model_->StepStatistic(static_cast<int>(std::lround(v * 10.0)), 0);
    FillMassList();
  });
  connect(userMass_, &QSpinBox::valueChanged, this, [this](int v) { model_->user_mass = static_cast<unsigned>(v); });
  connect(evenElectron_, &QCheckBox::toggled, this, [this](bool on) { model_->even_electron = on; });
  connect(minPrecOn_, &QCheckBox::toggled, this, [this](bool on) {
    model_->min_prec_on = on;
    UpdateLimitControls();
  });
  connect(maxCandOn_, &QCheckBox::toggled, this, [this](bool on) {
    model_->max_cand_on = on;
    UpdateLimitControls();
  });
  connect(minPrec_, &QSpinBox::valueChanged, this, [this](int v) { model_->min_prec = v; });
  connect(maxCand_, &QSpinBox::valueChanged, this, [this](int v) { model_->max_cand = v; });
  connect(table_->header(), &QHeaderView::sectionClicked, this, [this](int column) {
    model_->SortByColumn(column);
    FillRows();
  });
  connect(table_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { ShowContextMenu(at); });
  connect(start_, &QPushButton::clicked, this, [this] { Start(); });
  connect(edit_, &QPushButton::clicked, this, [this] { EditElements(); });
  connect(abort_, &QPushButton::clicked, this, [this] { Abort(); });
  connect(generator_, &QPushButton::clicked, this, [this] { Generator(); });
  connect(exit_, &QPushButton::clicked, this, [this] { close(); });
}

// Shows the model's settings and results. Without the blockers, setting a value would call the
// handlers, which write to the model and refill the mass list halfway through. source_ needs none,
// as idClicked is emitted for user clicks and not for setChecked.
void BriskoDialog::ToControls() {
  const QSignalBlocker blocks[] = {QSignalBlocker(statistic_), QSignalBlocker(userMass_),
                                   QSignalBlocker(minPrecOn_), QSignalBlocker(minPrec_),
                                   QSignalBlocker(maxCandOn_), QSignalBlocker(maxCand_),
                                   QSignalBlocker(evenElectron_)};
  source_->button(model_->Source())->setChecked(true);
  statistic_->setValue(model_->StatisticTenths() / 10.0);
  userMass_->setValue(static_cast<int>(model_->user_mass));
  solutionMass_->setText(QString::number(model_->solution_mass));
  evenElectron_->setChecked(model_->even_electron);
  minPrecOn_->setChecked(model_->min_prec_on);
  minPrec_->setValue(model_->min_prec);
  maxCandOn_->setChecked(model_->max_cand_on);
  maxCand_->setValue(model_->max_cand);
  resultPrecision_->setText(QString::number(model_->result_precision));
  resultCandidates_->setText(QString::number(model_->result_candidates));
}

// Has to follow a change of the statistic, since the masses listed are those the model derives for
// the current setting.
void BriskoDialog::FillMassList() {
  masses_->clear();
  for (unsigned m : model_->StatisticMasses()) masses_->addItem(QString::number(m));
}

// Only the field of the chosen source is enabled. The two inputs also need the idle state, while
// the mass list and the solution mass just display and stay readable during a run.
void BriskoDialog::UpdateMassControls() {
  const BriskoModel::MassSource s = model_->Source();
  statistic_->setEnabled(idle_ && s == BriskoModel::kStatistic);
  masses_->setEnabled(s == BriskoModel::kStatistic);
  userMass_->setEnabled(idle_ && s == BriskoModel::kUserInput);
  solutionMass_->setEnabled(s == BriskoModel::kSolutionData);
}

// A limit's value can be edited only while its check box is on and no run is going. The reached
// precision is greyed with its limit, whereas the candidate count is left as it is.
void BriskoDialog::UpdateLimitControls() {
  maxCand_->setEnabled(idle_ && model_->max_cand_on);
  minPrec_->setEnabled(idle_ && model_->min_prec_on);
  resultPrecision_->setEnabled(model_->min_prec_on);
}

// Switches the window between idle and running. idle_ is set first because the two update methods
// called at the end read it; Abort is the one button enabled the other way round.
void BriskoDialog::EnableButtons(bool idle) {
  idle_ = idle;
  for (QPushButton* b : {start_, edit_, generator_, exit_}) b->setEnabled(idle);
  abort_->setEnabled(!idle);
  for (QAbstractButton* b : source_->buttons()) b->setEnabled(idle);
  for (QWidget* w : std::initializer_list<QWidget*>{evenElectron_, minPrecOn_, maxCandOn_}) w->setEnabled(idle);
  UpdateMassControls();
  UpdateLimitControls();
}

void BriskoDialog::ShowBounds(bool consistent) {
  const std::string text = model_->BoundsText();
  bounds_->setText(text.empty() ? QStringLiteral("(no limits beyond 0..255)") : QString::fromStdString(text));
  if (!consistent && services_.messages != nullptr) services_.messages->Message(BriskoModel::kInvalidBounds);
}

// Rebuilds the table in the model's current order, which also drops the selection. The formula in
// column 1 stays left aligned; the other columns are right aligned as numbers.
void BriskoDialog::FillRows() {
  table_->clear();
  for (std::size_t r = 0; r < model_->RowCount(); ++r) {
    const std::vector<std::string> cells = model_->Row(r);
    auto* item = new QTreeWidgetItem(table_);
    for (int c = 0; c < static_cast<int>(cells.size()); ++c) {
      item->setText(c, QString::fromStdString(cells[static_cast<std::size_t>(c)]));
      if (c != 1) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
    // The index is valid for this filling only, so a change of the model's row order has to be
    // followed by another FillRows.
    item->setData(0, kRowRole, static_cast<qulonglong>(r));
  }
}

// Starts a run and returns at once; false means that one is already going or the runner didn't
// start. PrepareRun comes before ToControls, so the result fields show the prepared state and not
// that of the last run.
bool BriskoDialog::Start() {
  if (runner_.Busy()) return false;
  model_->PrepareRun();
  table_->clear();
  ToControls();
  // A stop request left from an earlier Abort would otherwise end the new run at its beginning.
  stop_ = 0;
  EnableButtons(false);
  progress_->setRange(0, 1);
  progress_->setValue(0);
  const bool started = runner_.Start([this](const WorkerContext& context) -> std::string {
    // No step equals -1, so the first report is shown even when its step is 0.
    int shown = -1;
    const BriskoModel::End end = model_->Run(&stop_, [&](uint32_t done, uint32_t total) {
      // At most a few hundred progress reports, however many candidates there are.
      const int step = total == 0 ? 0 : static_cast<int>(uint64_t{done} * 200 / total);
      // With 1000 candidates the step changes every 5, since 5 * 200 / 1000 is 1, and the reports
      // between are dropped. The product is taken in 64 bits because done * 200 passes 32 bits
      // from 21,474,837 on.
      if (step == shown) return;
      shown = step;
      // Widgets may be touched on the GUI thread only. The closure copies the two numbers, as it
      // may run after this callback has returned.
      context.OnGuiThread([this, done, total] {
        // QProgressBar counts in int, so larger unsigned values are capped rather than turned
        // negative.
        progress_->setRange(0, static_cast<int>(std::min<uint32_t>(total, INT32_MAX)));
        progress_->setValue(static_cast<int>(std::min<uint32_t>(done, INT32_MAX)));
      });
    });
    switch (end) {
      case BriskoModel::End::kFound: return BriskoModel::kFinished;
      case BriskoModel::End::kNoSolution: return BriskoModel::kNoSolution;
      case BriskoModel::End::kStopped: break;
    }
    return BriskoModel::kAborted;
  });
  // Nothing will call Ended for a run that didn't start, so the controls are unlocked here. The
  // table stays empty.
  if (!started) EnableButtons(true);
  return started;
}

// Raises the flag the fit reads and tells the runner as well. The controls stay locked until the
// run has ended.
void BriskoDialog::Abort() {
  stop_ = 1;
  runner_.Abort();
}

// Ends a run because the window is going away; without one it does nothing, so several closing
// paths may call it. The flag is raised before Close, so the fit can already see the request while
// the runner shuts down.
void BriskoDialog::StopWorker() {
  if (!runner_.Busy()) return;
  stop_ = 1;
  runner_.Close();
  EnableButtons(true);
}

// Called with the text the worker returned. Table, fields and buttons are brought up to date
// first, so the window behind the message already shows the outcome. The rows are refilled after
// an aborted or fruitless run too.
void BriskoDialog::Ended(const std::string& message) {
  FillRows();
  ToControls();
  progress_->setValue(0);
  EnableButtons(true);
  if (services_.messages != nullptr) services_.messages->Message(message);
}

// Edits the program-wide elements and restrictions, which a running fit must not see changing. The
// inner block destroys the editor before Reinit takes up the new values, and Reinit runs however
// the editor was closed.
void BriskoDialog::EditElements() {
  if (runner_.Busy()) return;
  {
    ElementsDialog elements(program_atoms, program_restrictions, services_.messages, runner_.Busy(), this);
    elements.exec();
  }
  ShowBounds(model_->Reinit());
}

// Returns model row indices from top to bottom of the table; empty when no row is selected.
std::vector<std::size_t> BriskoDialog::SelectedRows() const {
  std::vector<std::size_t> rows;
  for (int k = 0; k < table_->topLevelItemCount(); ++k)
    if (table_->topLevelItem(k)->isSelected()) rows.push_back(table_->topLevelItem(k)->data(0, kRowRole).toULongLong());
  return rows;
}

// Hands the selected rows and the dialog's own spectrum copy to the model, which opens the
// generator through services_.dialogs. An empty answer means there is nothing to tell the user.
void BriskoDialog::Generator() {
  if (runner_.Busy()) return;
  const std::string message = model_->Generate(SelectedRows(), spectrum_, services_.dialogs);
  if (!message.empty() && services_.messages != nullptr) services_.messages->Message(message);
}

// Does nothing without a picker or when the choice is cancelled. The proposed name is joined to
// tmp_dir directly, so that path has to end with a separator. Error and notice are separate: a
// notice is shown after a successful save as well.
void BriskoDialog::Save() {
  if (services_.picker == nullptr) return;
  std::optional<std::string> path = services_.picker->Save("Save", ms_paths.tmp_dir + "Brisko.txt",
                                                            "Text File (*.txt)");
  if (!path || path->empty()) return;
  // The default extension, for a name typed without one.
  if (std::filesystem::path(*path).extension().empty()) *path += ".txt";
  std::string error, notice;
  const bool saved = model_->Save(*path, &error, &notice);
  if (services_.messages == nullptr) return;
  if (!saved) services_.messages->Message("The list cannot be saved: " + error);
  if (!notice.empty()) services_.messages->Message(notice);
}

// The rows are rebuilt only when the model reports that it took a step back; otherwise the table
// and its selection stay untouched.
void BriskoDialog::Undo() {
  if (model_->Undo()) FillRows();
}

void BriskoDialog::Redo() {
  if (model_->Redo()) FillRows();
}

// The KARVEN button is disabled during a run, so its state tells the model whether the window is
// idle. The model decides between Undo, Redo and no menu.
std::vector<std::string> BriskoDialog::ContextEntries() const {
  switch (model_->ContextMenu(generator_->isEnabled())) {
    case BriskoModel::Popup::kPlain: return {kSave, kKarven};
    case BriskoModel::Popup::kUndo: return {kSave, kKarven, kUndo};
    case BriskoModel::Popup::kRedo: return {kSave, kKarven, kRedo};
    case BriskoModel::Popup::kNone: break;
  }
  return {};
}

void BriskoDialog::ShowContextMenu(const QPoint& at) {
  const std::vector<std::string> entries = ContextEntries();
  if (entries.empty()) return;
  QMenu menu(this);
  for (const std::string& e : entries) {
    QAction* action = menu.addAction(QString::fromStdString(e));
    // The last branch takes whatever is left as Redo, so a new entry needs its own comparison
    // before it.
    connect(action, &QAction::triggered, this, [this, e] {
      if (e == kSave) Save();
      else if (e == kKarven) Generator();
      else if (e == kUndo) Undo();
      else Redo();
    });
  }
  menu.exec(table_->viewport()->mapToGlobal(at));
}

// Exit and the window frame's close button arrive here, while Escape goes to reject directly; both
// paths therefore stop the worker.
void BriskoDialog::closeEvent(QCloseEvent* event) {
  StopWorker();
  QDialog::closeEvent(event);
}

void BriskoDialog::reject() {
  StopWorker();
  QDialog::reject();
}

// The learn file is read and the classes are set before the dialog is built, because its
// constructor already runs Init on the model. True means the window was shown, whatever the user
// did in it.
bool RunBriskoDialog(const TranSpec& spectrum, const std::vector<ClassInfo>& classes,
                     BriskoDialog::Services services, QWidget* parent) {
  auto model = std::make_unique<BriskoModel>(program_atoms);
  if (!model->LoadLearnFile(ms_paths.learn_file)) {
    if (services.messages != nullptr) services.messages->Message(BriskoModel::kNoLearnFile);
    return false;
  }
  model->SetClasses(classes);
  BriskoDialog dialog(std::move(model), spectrum, services, parent);
  dialog.exec();
  return true;
}
