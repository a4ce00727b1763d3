/*
 * Builds the AES/MS dialog and passes its input to an AesModel, which does the calculating; the
 * widgets only show what the model returns. The constructor loads the spectrum into the model
 * before it fills the ratio list and the pie. After that, moving the precision spin refreshes the
 * masses at once, while the match and candidate limits wait for Enter, which also refills the
 * table. Saving, Vedra and the generator take their candidates from the model and not from the
 * table.
 */
#include "app/aes_dialog.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "app/candidate_table.h"
#include "app/dialog_factory.h"
#include "gui/canvas.h"
#include "gui/logical_mapping.h"
#include "gui/painter_canvas.h"
#include "gui/user_messages.h"
#include "kernel/input/inputfile40.h"
#include "spectra/program_tables.h"
#include "workbench/formula_rows.h"
#include "workbench/structure_rating.h"

// Dividing by 10.0 keeps the tenth: 985 shows as 98.5, where an integer division would show 98.0.
QString PrecisionSpin::textFromValue(int value) const { return QString::number(value / 10.0, 'f', 1); }

// Rounds because a product such as 99.3 * 10 may land just below 993 and would be cut to 992. Text
// that is no number, also one with a decimal comma, converts to 0.
int PrecisionSpin::valueFromText(const QString& text) const { return qRound(text.toDouble() * 10.0); }

// Accepts every text, since the base class checks for whole numbers and would refuse the decimal
// point in 99.3.
QValidator::State PrecisionSpin::validate(QString&, int&) const { return QValidator::Acceptable; }

void DrawRatioPie(Canvas& canvas, const std::vector<AesModel::Sector>& sectors, int w, int h) {
  canvas.SetPen(CanvasPen{QColor(192, 192, 192), 1.0, Qt::SolidLine});
  canvas.SetBrush(CanvasBrush{QColor(192, 192, 192), true});
  canvas.Rectangle(QPointF(0, 0), QPointF(w, h));
  // Half the shorter side less a margin of 4, in whole numbers: 136 x 136 gives 68 - 4 = 64. A
  // side of 9 or less gives 0 or below, and then only the grey ground is drawn.
  const int r = std::min(w, h) / 2 - 4;
  if (r <= 0) return;
  const QPointF centre(w / 2, h / 2);
  const QPointF corner = centre - QPointF(r, r), opposite = centre + QPointF(r, r);
  // Set once for all sectors; only the brush changes inside the loop.
  canvas.SetPen(CanvasPen{Qt::black, 1.0, Qt::SolidLine});
  for (const AesModel::Sector& s : sectors) {
    canvas.SetBrush(CanvasBrush{QColor(s.red, s.green, s.blue), true});
    // From the top (90 degrees from the x axis), counter-clockwise.
    canvas.Pie(corner, opposite, 90.0 + s.start_degrees, s.span_degrees);
  }
}

// Keeps a reference and no copy, so the model has to outlive the painting of this widget.
RatioPie::RatioPie(const AesModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  setMinimumSize(140, 140);
}

void RatioPie::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Leaves 2 pixels free on each side, together with the shift below: a widget 140 wide draws into
  // 136.
  const int w = width() - 4, h = height() - 4;
  painter.translate(2, 2);
  // The top edge is h - 1 and the bottom 0, so y grows upwards in the drawing, as the angles of
  // the pie expect.
  PainterCanvas canvas(&painter, LogicalMapping(0, h - 1, w - 1, 0, QSize(w, h)));
  DrawRatioPie(canvas, model_.Pie(), w, h);
}

// The spectrum is copied into the dialog, so the caller's object need not stay unchanged while the
// window is open.
AesDialog::AesDialog(const TranSpec& spectrum, Services services, QWidget* parent)
    : QDialog(parent), spectrum_(spectrum), services_(services), model_(program_atoms) {
  setWindowTitle(QStringLiteral("AES/MS"));
  // Has to come before the ratio lines are read below, as they are filled in only once, here in
  // the constructor.
  model_.SetSpectrum(spectrum_);
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);

  auto* ratio_box = new QGroupBox(QStringLiteral("Element Ratios"), this);
  ratios_ = new QListWidget(ratio_box);
  ratios_->setFont(fixed);
  for (const std::string& line : model_.ratio_lines()) ratios_->addItem(QString::fromStdString(line));
  pie_ = new RatioPie(model_, ratio_box);
  // The ratios and the pie keep their size; the candidates get the room the window has.
  ratios_->setMaximumHeight(170);
  pie_->setMaximumHeight(170);
  auto* ratio_row = new QHBoxLayout(ratio_box);
  ratio_row->addWidget(ratios_, 1);
  ratio_row->addWidget(pie_, 1);

  auto* precision_box = new QGroupBox(QStringLiteral("Precision"), this);
  precision_spin_ = new PrecisionSpin(precision_box);
  // Positions are tenths of a percent, so the range is 90.0 to 99.9 and the start 99.0. The signal
  // is connected further down, so setting the value here does not call SpinTo.
  precision_spin_->setRange(900, 999);
  precision_spin_->setValue(990);
  masses_ = new QListWidget(precision_box);
  masses_->setFont(fixed);
  masses_->setMaximumHeight(110);
  match_ = new QSpinBox(precision_box);
  match_->setRange(1, 50);
  // Both limits start from the model's own values. Neither spin is connected to anything; a change
  // counts only when Enter reads it.
  match_->setValue(model_.match);
  cand_ = new QSpinBox(precision_box);
  cand_->setRange(1, 50);
  cand_->setValue(model_.candidates);
  auto* precision_grid = new QGridLayout(precision_box);
  precision_grid->addWidget(new QLabel(QStringLiteral("Masses:"), precision_box), 0, 0);
  precision_grid->addWidget(precision_spin_, 0, 1);
  precision_grid->addWidget(masses_, 1, 0, 1, 2);
  precision_grid->addWidget(new QLabel(QStringLiteral("Match:"), precision_box), 0, 2);
  precision_grid->addWidget(match_, 0, 3);
  precision_grid->addWidget(new QLabel(QStringLiteral("Cand:"), precision_box), 1, 2, Qt::AlignTop);
  precision_grid->addWidget(cand_, 1, 3, Qt::AlignTop);

  table_ = MakeCandidateTable(this);
  table_->setContextMenuPolicy(Qt::CustomContextMenu);

  auto* enter = new QPushButton(QStringLiteral("Enter"), this);
  auto* save = new QPushButton(QStringLiteral("Save..."), this);
  vedra_ = new QPushButton(QStringLiteral("Vedra..."), this);
  auto* generator = new QPushButton(QStringLiteral("KARVEN..."), this);
  auto* exit = new QPushButton(QStringLiteral("Exit"), this);
  // The Return key therefore closes the dialog, unless another button has the focus; it does not
  // press the button named Enter.
  exit->setDefault(true);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {enter, vedra_, generator, save}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(exit);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ratio_box);
  layout->addWidget(precision_box);
  layout->addWidget(table_, 2);
  layout->addLayout(buttons);
  connect(enter, &QPushButton::clicked, this, &AesDialog::Enter);
  connect(save, &QPushButton::clicked, this, &AesDialog::Save);
  connect(generator, &QPushButton::clicked, this, &AesDialog::Generator);
  connect(vedra_, &QPushButton::clicked, this, &AesDialog::Vedra);
  connect(table_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { ExecCandidateMenu(table_, at, ContextMenu()); });
  connect(exit, &QPushButton::clicked, this, &QDialog::accept);
  connect(precision_spin_, &QSpinBox::valueChanged, this, &AesDialog::SpinTo);
  // No spin signal has arrived yet, so the first list of masses must be filled by hand.
  FillMassList();
  resize(460, 680);
}

// Runs on the spin's signal and can also be called directly. The spin is then set to match, with
// its signals blocked, as a direct call would otherwise enter this method a second time. The
// spin's position is held to its range: 1000 shows as 99.9.
void AesDialog::SpinTo(int position) {
  model_.SpinTo(position);
  const QSignalBlocker quiet(precision_spin_);
  precision_spin_->setValue(std::clamp(position, 900, 999));
  FillMassList();
}

void AesDialog::FillMassList() {
  masses_->clear();
  for (const std::string& m : model_.MassList()) masses_->addItem(QString::fromStdString(m));
}

// The limits must reach the model before it calculates. The precision is not copied here, because
// SpinTo has already passed it on.
void AesDialog::Enter() {
  model_.match = match_->value();
  model_.candidates = cand_->value();
  model_.Enter();
  FillRows();
}

void AesDialog::FillRows() { FillCandidateTable(table_, model_.Candidates()); }

void AesDialog::Save() { SaveCandidates(services_.picker, services_.messages, "aes", model_.Candidates()); }

void AesDialog::Generator() {
  // Without a candidate formula there is nothing to generate from, so the user is told and the
  // generator is not started. Each service may be null, and its step is then skipped silently.
  if (model_.Candidates().empty()) {
    if (services_.messages != nullptr) services_.messages->Message("Molecular formula needed");
    return;
  }
  // A fresh input for each run, so nothing set in an earlier run carries over.
  INPUTFILE40 input;
  if (services_.dialogs != nullptr) services_.dialogs->RunGenerator(input, model_.Candidates(), spectrum_);
}

void AesDialog::Vedra() {
  // Only the spectrum is checked here; unlike the generator, an empty candidate list is passed on
  // as it is.
  if (spectrum_.PeakCount() <= 0) {
    if (services_.messages != nullptr) services_.messages->Message(kInvalidSpectrumMessage);
    return;
  }
  if (services_.dialogs != nullptr) services_.dialogs->RunVedra(model_.Candidates(), spectrum_);
}

std::unique_ptr<QMenu> AesDialog::ContextMenu() {
  return CandidateMenu(this, model_.MenuEntries(), [this](const std::string& e) { RunCommand(e); });
}

// Entries are recognised by their text and lead to the same methods as the buttons, so the same
// checks apply. An unknown entry does nothing.
void AesDialog::RunCommand(const std::string& entry) {
  if (entry == kMenuSave) Save();
  else if (entry == kMenuVedra) Vedra();
  else if (entry == kMenuKarven) Generator();
}
