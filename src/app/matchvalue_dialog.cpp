/*
 * Fits an entered formula to the current spectrum on a worker and hands both formula and fit to
 * the record the view draws. Enter parses on the GUI thread and starts the computation, which
 * leaves its outcome in result_; Ended then takes it into the model, the widgets and the record. A
 * running fit is stopped before the model is touched again, since the worker computes on that same
 * model.
 */
#include "app/matchvalue_dialog.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/transpec_win.h"
#include "gui/user_messages.h"
#include "spectra/program_tables.h"

MatchvalueDialog::MatchvalueDialog(TranSpecWin& current, UserMessages* messages, std::function<void()> repaint,
                                   QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      model_(program_atoms),
      current_(current),
      messages_(messages),
      repaint_(std::move(repaint)),
      runner_({nullptr, nullptr, [this](const std::string& message) { Ended(message); }}) {
  setWindowTitle(QStringLiteral("Matchvalue"));
  setModal(false);
  model_.SetSpectrum(current_, current_.optFormula);
  formula_ = new QComboBox(this);
  formula_->setEditable(true);
  formula_->setInsertPolicy(QComboBox::NoInsert);
  formula_->setMinimumContentsLength(16);
  enter_ = new QPushButton(QStringLiteral("Enter"), this);
  enter_->setDefault(true);
  status_ = new QLabel(QString::fromUtf8(MatchvalueModel::kEnterFormula), this);
  report_ = new QPlainTextEdit(this);
  report_->setReadOnly(true);
  report_->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  fixed.setPointSize(10);
  report_->setFont(fixed);

  auto* top = new QHBoxLayout;
  top->addWidget(formula_, 1);
  top->addWidget(enter_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(status_);
  layout->addWidget(report_, 1);
  connect(enter_, &QPushButton::clicked, this, &MatchvalueDialog::Enter);
  for (const std::string& text : model_.entered()) formula_->addItem(QString::fromStdString(text));
  formula_->setEditText(QString::fromStdString(model_.text()));
  resize(560, 480);
}

MatchvalueDialog::~MatchvalueDialog() { StopFit(); }

// The flag goes up before Close waits for the worker, so that a long computation can notice it and
// cut the wait short.
void MatchvalueDialog::StopFit() {
  if (!runner_.Busy()) return;
  stop_ = 1;
  runner_.Close();
}

void MatchvalueDialog::closeEvent(QCloseEvent* event) {
  StopFit();
  QDialog::closeEvent(event);
}

void MatchvalueDialog::Enter() {
  StopFit();
  const bool parsed = model_.ParseFormula(formula_->currentText().toStdString());
  if (parsed) {
    const QString text = QString::fromStdString(model_.text());
    // A formula already in the list is not added twice. Case counts, because "CO" and "Co" are
    // different formulas.
    if (formula_->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) formula_->addItem(text);
  } else if (messages_ != nullptr) {
    messages_->Message(MatchvalueModel::kInvalidFormula);
  }
  formula_->setEditText(QString::fromStdString(model_.text()));
  // Until a fit ends the view shows the formula without an overlay.
  current_.fitSpectrum.x1_used = 0;
  HandToView();
  // A valid formula that cannot be computed has already reached the view, but no fit follows.
  if (!parsed || !model_.CanCompute()) return;
  status_->setText(QString::fromUtf8(MatchvalueModel::kStarted));
  // StopFit may have left the flag at 1, which would stop the new fit too.
  stop_ = 0;
  runner_.Start([this](const WorkerContext&) -> std::string {
    result_ = model_.Compute(&stop_);
    return {};
  });
}

void MatchvalueDialog::Ended(const std::string&) {
  // A stopped fit leaves the model, the report and the record as they are.
  if (result_.stopped) return;
  model_.Accept(result_);
  status_->setText(QString::fromStdString(MatchvalueModel::Status(result_)));
  report_->setPlainText(QString::fromStdString(result_.report));
  // The fitted spectrum must be in the record before HandToView repaints, or the view would draw
  // without the new overlay.
  current_.fitSpectrum = result_.fitted;
  HandToView();
}

void MatchvalueDialog::HandToView() {
  current_.optFormula = model_.formula();
  if (repaint_) repaint_();
}
