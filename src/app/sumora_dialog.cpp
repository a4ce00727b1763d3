/*
 * Lets the user set up a search for molecular formulas in a mass interval, runs it on a worker and
 * lists the candidates. The widgets and model_.settings are two copies of the same values: ToModel
 * is called before the model works with them, FromModel after the model or another dialog may have
 * changed them. Start hands the run to runner_, counts come back through the GUI thread, and Ended
 * fills the table. While the runner is busy, the commands that read or change the results return
 * without effect.
 */
#include "app/sumora_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDoubleSpinBox>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <vector>

#include "app/candidate_table.h"
#include "app/dialog_factory.h"
#include "app/elements_dialog.h"
#include "gui/user_messages.h"
#include "kernel/input/inputfile40.h"
#include "spectra/program_tables.h"
#include "workbench/formula_rows.h"
#include "workbench/structure_rating.h"

namespace {
constexpr const char* kNoFormula = "Molecular formula needed";

// The range of 0 to 9999 is only a starting point; the two error fields narrow it to 0 to 1 after
// creation.
QDoubleSpinBox* MassEdit(QWidget* parent, int decimals) {
  auto* edit = new QDoubleSpinBox(parent);
  edit->setRange(0.0, 9999.0);
  edit->setDecimals(decimals);
  edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
  return edit;
}

QFont Fixed(int points) {
  QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  f.setPointSize(points);
  return f;
}
}  // namespace

// The runner's callback captures this and the worker uses model_ and stop_, so the worker must
// have ended before the members are destroyed.
SumoraDialog::SumoraDialog(const TranSpec& spectrum, Services services, QWidget* parent)
    : QDialog(parent),
      spectrum_(spectrum),
      services_(services),
      model_(program_atoms),
      runner_({nullptr, nullptr, [this](const std::string& message) { Ended(message); }}) {
  setWindowTitle(QStringLiteral("Sumora"));
  model_.SetSpectrum(spectrum_);

  auto* interval = new QGroupBox(QStringLiteral("Mass Interval"), this);
  lower_ = MassEdit(interval, 4);
  upper_ = MassEdit(interval, 4);
  high_resolution_ = new QCheckBox(QStringLiteral("High Resolution"), interval);
  auto* interval_row = new QHBoxLayout(interval);
  interval_row->addWidget(lower_);
  interval_row->addWidget(new QLabel(QStringLiteral("-"), interval));
  interval_row->addWidget(upper_);
  interval_row->addWidget(high_resolution_);

  auto* display = new QGroupBox(QStringLiteral("Display"), this);
  view_ = new QCheckBox(QStringLiteral("View"), display);
  display_count_ = new QSpinBox(display);
  display_count_->setRange(1, 10000);
  kind_ = new QButtonGroup(this);
  auto* display_grid = new QGridLayout(display);
  display_grid->addWidget(view_, 0, 0);
  display_grid->addWidget(display_count_, 0, 1);
  const char* kinds[] = {"Total:", "Ions:", "OEI:", "EEI:"};
  // The button id is the loop index, which also selects the count label and is stored as
  // settings.kind, so the order of the captions matters.
  for (int k = 0; k < 4; ++k) {
    auto* radio = new QRadioButton(QString::fromUtf8(kinds[k]), display);
    kind_->addButton(radio, k);
    counts_[k] = new QLabel(QStringLiteral("0"), display);
    counts_[k]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    counts_[k]->setMinimumWidth(70);
    display_grid->addWidget(radio, k + 1, 0);
    display_grid->addWidget(counts_[k], k + 1, 1);
  }

  auto* ranking = new QGroupBox(QStringLiteral("Ranking"), this);
  ranking_ = new QButtonGroup(this);
  auto* ranking_box = new QVBoxLayout(ranking);
  const char* rankings[] = {"Distance to Molecular Mass", "Similarity to Isotope Pattern",
                            "Multiple Combined Matchvalue"};
  // These ids are stored as settings.ranking and compared with the SumoraModel constants, so a
  // reordered caption would select another ranking.
  for (int r = 0; r < 3; ++r) {
    auto* radio = new QRadioButton(QString::fromUtf8(rankings[r]), ranking);
    ranking_->addButton(radio, r);
    ranking_box->addWidget(radio);
  }
  rank_mass_ = MassEdit(ranking, 4);
  // Both fields are watched for gaining focus; eventFilter then proposes or corrects their values.
  rank_mass_->installEventFilter(this);
  upper_->installEventFilter(this);
  auto* rank_row = new QHBoxLayout;
  rank_row->addWidget(new QLabel(QStringLiteral("Molecular mass:"), ranking));
  rank_row->addWidget(rank_mass_);
  ranking_box->addLayout(rank_row);

  auto* group = new QGroupBox(QStringLiteral("Peak Group"), this);
  peak_mass_ = new QSpinBox(group);
  peak_mass_->setRange(0, 9999);
  intensity_ = new QDoubleSpinBox(group);
  intensity_->setRange(0.0, 1000.0);
  intensity_->setDecimals(4);
  losses_ = new QSpinBox(group);
  losses_->setRange(0, 100);
  add_ = new QPushButton(QStringLiteral("Add "), group);
  delete_ = new QPushButton(QStringLiteral("Del"), group);
  reset_ = new QPushButton(QStringLiteral("Reset"), group);
  peak_list_ = new QListWidget(group);
  peak_list_->setFont(Fixed(8));
  ignore_a3_ = new QCheckBox(QStringLiteral("Ignore A+3 and higher isotopic abundances"), group);
  auto* group_grid = new QGridLayout(group);
  group_grid->addWidget(new QLabel(QStringLiteral("Mass:"), group), 0, 0);
  group_grid->addWidget(peak_mass_, 0, 1);
  group_grid->addWidget(add_, 0, 2);
  group_grid->addWidget(new QLabel(QStringLiteral("Intens:"), group), 1, 0);
  group_grid->addWidget(intensity_, 1, 1);
  group_grid->addWidget(delete_, 1, 2);
  group_grid->addWidget(new QLabel(QStringLiteral("Losses:"), group), 2, 0);
  group_grid->addWidget(losses_, 2, 1);
  group_grid->addWidget(reset_, 2, 2);
  // The list takes the fourth column beside the three rows of mass, intensity and losses; the
  // check box below spans all four columns.
  group_grid->addWidget(peak_list_, 0, 3, 3, 1);
  group_grid->addWidget(ignore_a3_, 3, 0, 1, 4);

  auto* isotopes = new QGroupBox(QStringLiteral("Isotopic Restrictions"), this);
  isotope_test_ = new QCheckBox(QStringLiteral("Enabled"), isotopes);
  mass_of_a_ = new QLineEdit(isotopes);
  mass_of_a_->setReadOnly(true);
  max_error1_ = MassEdit(isotopes, 3);
  max_error1_->setRange(0.0, 1.0);
  max_error2_ = MassEdit(isotopes, 3);
  max_error2_->setRange(0.0, 1.0);
  auto* iso_grid = new QGridLayout(isotopes);
  iso_grid->addWidget(isotope_test_, 0, 0, 1, 2);
  iso_grid->addWidget(new QLabel(QStringLiteral("Mass of  A:"), isotopes), 1, 0);
  iso_grid->addWidget(mass_of_a_, 1, 1);
  iso_grid->addWidget(new QLabel(QStringLiteral("max Error A+1/A:"), isotopes), 2, 0);
  iso_grid->addWidget(max_error1_, 2, 1);
  iso_grid->addWidget(new QLabel(QStringLiteral("max Error A+2/A:"), isotopes), 3, 0);
  iso_grid->addWidget(max_error2_, 3, 1);

  bounds_ = new QLabel(this);
  bounds_->setFont(Fixed(7));
  bounds_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  ShowBounds();

  table_ = MakeCandidateTable(this);
  table_->setContextMenuPolicy(Qt::CustomContextMenu);

  start_ = new QPushButton(QStringLiteral("Start"), this);
  edit_ = new QPushButton(QStringLiteral("Edit..."), this);
  abort_ = new QPushButton(QStringLiteral("Abort"), this);
  vedra_ = new QPushButton(QStringLiteral("Vedra..."), this);
  save_ = new QPushButton(QStringLiteral("Save..."), this);
  generator_ = new QPushButton(QStringLiteral("KARVEN..."), this);
  exit_ = new QPushButton(QStringLiteral("Exit"), this);
  // Return presses Exit unless another button has the focus, so it does not start a run by
  // accident.
  exit_->setDefault(true);

  auto* left = new QVBoxLayout;
  left->addWidget(interval);
  left->addWidget(display);
  left->addWidget(ranking);
  auto* right = new QVBoxLayout;
  right->addWidget(group);
  auto* lower_right = new QHBoxLayout;
  lower_right->addWidget(isotopes);
  lower_right->addWidget(bounds_, 1);
  right->addLayout(lower_right);
  auto* top = new QHBoxLayout;
  top->addLayout(left);
  top->addLayout(right, 1);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {start_, edit_, abort_, vedra_, generator_, save_}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(exit_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(table_, 1);
  layout->addLayout(buttons);

  connect(start_, &QPushButton::clicked, this, [this] { Start(); });
  connect(edit_, &QPushButton::clicked, this, &SumoraDialog::EditElements);
  connect(abort_, &QPushButton::clicked, this, &SumoraDialog::Abort);
  connect(vedra_, &QPushButton::clicked, this, &SumoraDialog::Vedra);
  connect(table_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { ExecCandidateMenu(table_, at, ContextMenu()); });
  connect(save_, &QPushButton::clicked, this, &SumoraDialog::Save);
  connect(generator_, &QPushButton::clicked, this, &SumoraDialog::Generator);
  connect(exit_, &QPushButton::clicked, this, &QDialog::accept);
  connect(add_, &QPushButton::clicked, this, &SumoraDialog::AddPeak);
  connect(delete_, &QPushButton::clicked, this, &SumoraDialog::DeletePeak);
  // Resets only the losses, to 5; the peaks and the other fields stay.
  connect(reset_, &QPushButton::clicked, this, [this] { losses_->setValue(5); });
  // Copies the selected peak into the edit fields, so that it can be changed and added again. Row
  // -1 is reported when the list loses its selection, and during a rebuild the list and the model
  // can differ in length, hence both bounds are checked.
  connect(peak_list_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row < 0 || row >= static_cast<int>(model_.peaks().size())) return;
    peak_mass_->setValue(static_cast<int>(model_.peaks()[static_cast<std::size_t>(row)].mass));
    intensity_->setValue(model_.peaks()[static_cast<std::size_t>(row)].intensity);
  });
  // These handlers may pass true because the controls that trigger them are disabled during a run.
  for (QAbstractButton* b : ranking_->buttons()) connect(b, &QAbstractButton::toggled, this, [this] { EnableControls(true); });
  connect(view_, &QCheckBox::toggled, this, [this] { EnableControls(true); });
  connect(isotope_test_, &QCheckBox::toggled, this, [this] { EnableControls(true); });

  // The order counts: the settings go into the widgets first, the peaks are listed before one is
  // selected, and the enabling comes last because it depends on the check boxes and the ranking.
  FromModel();
  ShowPeaks();
  if (!model_.peaks().empty()) peak_list_->setCurrentRow(0);
  EnableControls(true);
  resize(820, 760);
}

// The child widgets still exist at this point, which StopWorker needs when it enables the controls
// again.
SumoraDialog::~SumoraDialog() { StopWorker(); }

// Copies every setting from the widgets; the peaks are not among them, since AddPeak and
// DeletePeak change them in the model directly.
void SumoraDialog::ToModel() {
  SumoraModel::Settings& s = model_.settings;
  s.lower = lower_->value();
  s.upper = upper_->value();
  s.high_resolution = high_resolution_->isChecked();
  s.view = view_->isChecked();
  s.display_count = static_cast<unsigned>(display_count_->value());
  s.kind = kind_->checkedId();
  s.ranking = ranking_->checkedId();
  s.rank_mass = rank_mass_->value();
  s.losses = losses_->value();
  s.ignore_a3 = ignore_a3_->isChecked();
  s.isotope_test = isotope_test_->isChecked();
  s.max_error1 = static_cast<float>(max_error1_->value());
  s.max_error2 = static_cast<float>(max_error2_->value());
}

// The kind must be 0 to 3 and the ranking 0 to 2, because button() returns null for an unknown id.
// Checking a box or a button can emit toggled and so run EnableControls in between, which does no
// harm as it only derives states from the widgets.
void SumoraDialog::FromModel() {
  const SumoraModel::Settings& s = model_.settings;
  lower_->setValue(s.lower);
  upper_->setValue(s.upper);
  high_resolution_->setChecked(s.high_resolution);
  view_->setChecked(s.view);
  display_count_->setValue(static_cast<int>(s.display_count));
  kind_->button(s.kind)->setChecked(true);
  ranking_->button(s.ranking)->setChecked(true);
  rank_mass_->setValue(s.rank_mass);
  losses_->setValue(s.losses);
  ignore_a3_->setChecked(s.ignore_a3);
  isotope_test_->setChecked(s.isotope_test);
  max_error1_->setValue(static_cast<double>(s.max_error1));
  max_error2_->setValue(static_cast<double>(s.max_error2));
}

// Rebuilds the list from the model and leaves no row selected, so callers that want a selection
// set it afterwards.
void SumoraDialog::ShowPeaks() {
  peak_list_->clear();
  for (const SumoraModel::Peak& p : model_.peaks()) peak_list_->addItem(QString::fromStdString(SumoraModel::PeakItem(p)));
  // A mass of 0 stands for no A peak and leaves the field empty.
  mass_of_a_->setText(model_.mass_of_a() > 0 ? QString::number(model_.mass_of_a()) : QString());
}

// The model decides whether the peak is accepted; on refusal the list and the edit fields stay as
// they were, so the entry can be corrected.
void SumoraDialog::AddPeak() {
  const unsigned mass = static_cast<unsigned>(peak_mass_->value());
  if (!model_.AddPeak(mass, intensity_->value())) {
    if (services_.messages != nullptr) services_.messages->Message(SumoraModel::kPeakRefused);
    return;
  }
  ShowPeaks();
  // The row is looked up by mass because the model determines where the peak ends up. Selecting it
  // also writes the stored mass and intensity back into the edit fields.
  for (std::size_t i = 0; i < model_.peaks().size(); ++i)
    if (model_.peaks()[i].mass == mass) peak_list_->setCurrentRow(static_cast<int>(i));
}

void SumoraDialog::DeletePeak() {
  const int row = peak_list_->currentRow();
  // No selection gives row -1, which must not be converted to an unsigned index.
  if (row < 0) return;
  model_.DeletePeak(static_cast<std::size_t>(row));
  ShowPeaks();
  // The rebuilt list has no selection, so the first peak is taken; with the last peak gone, the
  // edit fields keep their values.
  if (!model_.peaks().empty()) peak_list_->setCurrentRow(0);
}

// Acts when a field gains the focus, not when it is left, and passes the event on in each case so
// that the field still receives it. During a run nothing is touched.
bool SumoraDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn && !runner_.Busy()) {
    // Raises the upper limit to the lower one when it lies below: with 200.1 and 0 entered, it
    // becomes 200.1.
    if (watched == upper_ && upper_->value() < lower_->value()) upper_->setValue(lower_->value());
    if (watched == rank_mass_) {
      // MiddleOfInterval works on the model's settings, so the limits just typed have to be stored
      // first. If it fails, the mass in the field stays.
      ToModel();
      if (model_.MiddleOfInterval())
        rank_mass_->setValue(model_.settings.rank_mass);
      else if (services_.messages != nullptr)
        services_.messages->Message(SumoraModel::kBadRankInterval);
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Derives every state from whether a run is going on and from the current choices, so it can be
// called at any time and in any order. The conditions narrow step by step: idle, then View, then
// the ranking, then the isotope test. Abort is the one control that is enabled during a run.
void SumoraDialog::EnableControls(bool idle) {
  for (QWidget* w : std::initializer_list<QWidget*>{start_, edit_, vedra_, save_, generator_, exit_, high_resolution_,
                                                    view_, lower_, upper_})
    w->setEnabled(idle);
  for (QAbstractButton* b : kind_->buttons()) b->setEnabled(idle);
  abort_->setEnabled(!idle);
  const bool view = idle && view_->isChecked();
  const int ranking = ranking_->checkedId();
  display_count_->setEnabled(view);
  for (QAbstractButton* b : ranking_->buttons()) b->setEnabled(view);
  // Distance needs the mass but no peaks, similarity needs the peaks but no mass, and the combined
  // ranking needs both; hence each condition excludes just one ranking.
  rank_mass_->setEnabled(view && ranking != SumoraModel::kSimilarity);
  const bool peaks = view && ranking != SumoraModel::kDistance;
  for (QWidget* w : std::initializer_list<QWidget*>{peak_mass_, intensity_, losses_, add_, delete_, reset_, ignore_a3_,
                                                    peak_list_})
    w->setEnabled(peaks);
  isotope_test_->setEnabled(peaks);
  // The error limits need the peak group as well as the ticked test, so a ticked test alone does
  // not enable them.
  const bool filter = peaks && isotope_test_->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{mass_of_a_, max_error1_, max_error2_}) w->setEnabled(filter);
}

void SumoraDialog::ShowCounts(const SumoraModel::Counts& k) {
  // The order must match the captions of the radio buttons: total, ions, OEI, EEI.
  const long values[] = {k.total, k.ions, k.oei, k.eei};
  for (int i = 0; i < 4; ++i) counts_[i]->setText(QString::number(values[i]));
}

// Returns true only if the worker was started. A refusal by PrepareRun comes before the table is
// cleared, so the earlier candidates stay visible.
bool SumoraDialog::Start() {
  if (runner_.Busy()) return false;
  ToModel();
  const std::string refused = model_.PrepareRun();
  if (!refused.empty()) {
    if (services_.messages != nullptr) services_.messages->Message(refused);
    return false;
  }
  table_->clear();
  ShowCounts({});
  // An earlier Abort leaves the flag at 1, which would stop the new run; it has to be cleared
  // before the worker starts.
  stop_ = 0;
  EnableControls(false);
  const bool started = runner_.Start([this](const WorkerContext& context) -> std::string {
    const SumoraModel::End end = model_.Run(&stop_, [&context, this](const SumoraModel::Counts& k) {
      // The counts are captured by value, so the GUI thread reads its own copy and not the
      // reference passed to the worker's callback.
      context.OnGuiThread([this, k] { ShowCounts(k); });
    });
    return end == SumoraModel::End::kFinished ? SumoraModel::kFinished : SumoraModel::kAborted;
  });
  // If no worker was started, no end message can be expected to release the controls, so it is
  // done here.
  if (!started) EnableControls(true);
  return started;
}

// Sets the flag that model_.Run polls and tells the runner as well. The controls stay disabled
// until Ended is called, since the run may take a moment to stop.
void SumoraDialog::Abort() {
  stop_ = 1;
  runner_.Abort();
}

// Used when the dialog goes away. It does nothing without a run, so it may be called several times
// on the way out.
void SumoraDialog::StopWorker() {
  if (!runner_.Busy()) return;
  // The flag must be set before Close, so that the calculation is already asked to stop when the
  // runner is closed.
  stop_ = 1;
  runner_.Close();
  EnableControls(true);
}

// Shows the final counts and whatever candidates the model holds, after an abort as well as after
// a full run. The message comes last, when the dialog is up to date and usable again.
void SumoraDialog::Ended(const std::string& message) {
  ShowCounts(model_.counts());
  FillRows();
  EnableControls(true);
  if (services_.messages != nullptr) services_.messages->Message(message);
}

void SumoraDialog::FillRows() { FillCandidateTable(table_, model_.Results()); }

void SumoraDialog::Save() {
  if (!runner_.Busy()) SaveCandidates(services_.picker, services_.messages, "Sumora", model_.Results());
}

void SumoraDialog::Generator() {
  if (runner_.Busy()) return;
  const std::vector<EmpForm> all = model_.Results();
  // The results are fetched once, so the check for emptiness and the choice of candidates rest on
  // the same list.
  if (all.empty()) {
    if (services_.messages != nullptr) services_.messages->Message(kNoFormula);
    return;
  }
  INPUTFILE40 input;
  if (services_.dialogs != nullptr) services_.dialogs->RunGenerator(input, ChosenCandidates(table_, all), spectrum_);
}

void SumoraDialog::ShowBounds() {
  const std::string text = model_.BoundsText();
  bounds_->setText(text.empty() ? QStringLiteral("(no limits beyond 0..255)") : QString::fromStdString(text));
}

// The elements dialog works on program_atoms, which the model was also given, so the bounds text
// has to be refreshed afterwards. Inconsistent bounds are only reported here and not taken back.
void SumoraDialog::EditElements() {
  if (runner_.Busy()) return;
  // Saves what was typed so far; otherwise the FromModel call at the end would overwrite it with
  // older settings.
  ToModel();
  {
    ElementsDialog elements(program_atoms, program_restrictions, services_.messages, false, this);
    elements.exec();
  }
  ShowBounds();
  if (!model_.BoundsConsistent() && services_.messages != nullptr)
    services_.messages->Message(SumoraModel::kInvalidBounds);
  FromModel();
}

void SumoraDialog::Vedra() {
  if (runner_.Busy()) return;
  // Checked before the candidates are gathered, as the spectrum is handed on together with them.
  if (spectrum_.PeakCount() <= 0) {
    if (services_.messages != nullptr) services_.messages->Message(kInvalidSpectrumMessage);
    return;
  }
  if (services_.dialogs != nullptr) services_.dialogs->RunVedra(ChosenCandidates(table_, model_.Results()), spectrum_);
}

// The table is filled again only if the model really went back a step.
void SumoraDialog::Undo() {
  if (!runner_.Busy() && model_.Undo()) FillRows();
}

void SumoraDialog::Redo() {
  if (!runner_.Busy() && model_.Redo()) FillRows();
}

// The entries depend on whether a run is going on at the moment the menu is built.
std::unique_ptr<QMenu> SumoraDialog::ContextMenu() {
  return CandidateMenu(this, model_.MenuEntries(!runner_.Busy()), [this](const std::string& e) { RunCommand(e); });
}

// Calls the same methods as the buttons, so their checks for a running worker apply here too; an
// unknown entry does nothing.
void SumoraDialog::RunCommand(const std::string& entry) {
  if (entry == kMenuSave) Save();
  else if (entry == kMenuVedra) Vedra();
  else if (entry == kMenuKarven) Generator();
  else if (entry == kMenuUndo) Undo();
  else if (entry == kMenuRedo) Redo();
}

// Closing the window leads QDialog on to reject, whose second StopWorker then finds no run.
void SumoraDialog::closeEvent(QCloseEvent* event) {
  StopWorker();
  QDialog::closeEvent(event);
}

// Escape comes here without a close event, so the worker has to be stopped here as well.
void SumoraDialog::reject() {
  StopWorker();
  QDialog::reject();
}
