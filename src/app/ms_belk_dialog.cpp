/*
 * Computes a report on a spectrum in a worker and shows its progress and its text. Start takes the
 * generator token, without which no run begins, and keeps it in the dialog while the worker runs.
 * Ended, StopWorker or a failed start gives it back. Abort lets the worker finish with its partial
 * report, which Ended shows, while StopWorker closes the worker and shows nothing.
 */
#include "app/ms_belk_dialog.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <ostream>
#include <streambuf>

#include "gui/user_messages.h"
#include "kernel/foundation/run_folder.h"
#include "spectra/program_tables.h"
#include "workbench/generator_run_token.h"

namespace {
constexpr const char* kComputing = "Computing the report...";

// Hands the interpretation's progress lines (ended by "\n" or "\r") to the window: the first hundred,
// then every thousandth, so that a generation of many isomers does not flood it.
class ProgressLines : public std::streambuf {
 public:
  // The context is held by reference and has to outlive this buffer; in Start both live inside the
  // worker's function.
  explicit ProgressLines(const WorkerContext& context) : context_(context) {}

 protected:
  // No put area is ever set, so the stream delivers its characters here one at a time.
  int_type overflow(int_type c) override {
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    if (ch != '\n' && ch != '\r') {
      line_ += ch;
      return c;
    }
    if (!line_.empty() && (lines_ < 100 || lines_ % 1000 == 0)) context_.Text(0, line_);
    if (!line_.empty()) ++lines_;
    line_.clear();
    return c;
  }

 private:
  const WorkerContext& context_;
  std::string line_;
  long lines_ = 0;
};
}  // namespace

// The spectrum is copied, so the worker does not depend on the caller's object. The run folder is
// read here, on the creating thread, and handed to the worker later.
MsBelkDialog::MsBelkDialog(const TranSpec& spectrum, UserMessages* messages, QWidget* parent)
    : QDialog(parent),
      spectrum_(spectrum),
      messages_(messages),
      run_folder_(kernel::RunFolder()),
      runner_({[this](int, const std::string& text) { progress_->setText(QString::fromStdString(text)); }, nullptr,
               [this](const std::string& message) { Ended(message); }}) {
  setWindowTitle(QStringLiteral("MS Belk"));
  report_ = new QPlainTextEdit(this);
  report_->setReadOnly(true);
  report_->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  fixed.setPointSize(10);
  report_->setFont(fixed);
  progress_ = new QLabel(this);
  abort_ = new QPushButton(QStringLiteral("Abort"), this);
  abort_->setEnabled(false);
  exit_ = new QPushButton(QStringLiteral("Exit"), this);
  exit_->setDefault(true);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(progress_, 1);
  bottom->addWidget(abort_);
  bottom->addWidget(exit_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(report_, 1);
  layout->addLayout(bottom);
  connect(abort_, &QPushButton::clicked, this, &MsBelkDialog::Abort);
  connect(exit_, &QPushButton::clicked, this, &QDialog::accept);
  resize(900, 480);
}

MsBelkDialog::~MsBelkDialog() { StopWorker(); }

bool MsBelkDialog::Start() {
  if (runner_.Busy()) return false;
  token_ = std::make_unique<GeneratorRunToken>();
  if (!token_->Held()) {
    token_.reset();
    if (messages_ != nullptr) messages_->Message(GeneratorRunToken::kRunRefused);
    return false;
  }
  stop_ = 0;
  progress_->setText(QString::fromUtf8(kComputing));
  abort_->setEnabled(true);
  const bool started = runner_.Start([this](const WorkerContext& context) -> std::string {
    // The folder remembered by the dialog is put in force for the time of the report.
    const kernel::RunFolderScope folder(run_folder_);
    ProgressLines lines(context);
    std::ostream progress(&lines);
    result_ = MakeMsBelkReport(spectrum_, program_atoms, &stop_, &progress, run_folder_);
    // The returned text is what Ended receives: empty after a full run, the abort notice
    // otherwise.
    return result_.aborted ? MsBelkReport::kAborted : "";
  });
  // Without a worker Ended will not be called, so the token and the button are put back here.
  if (!started) {
    token_.reset();
    abort_->setEnabled(false);
  }
  return started;
}

void MsBelkDialog::Abort() {
  stop_ = 1;
  runner_.Abort();
}

// Unlike after Abort, Ended is not called for a closed worker, so the token is released here, once
// Close has waited for the worker to end.
void MsBelkDialog::StopWorker() {
  if (!runner_.Busy()) return;
  stop_ = 1;
  runner_.Close();
  token_.reset();
}

void MsBelkDialog::Ended(const std::string& message) {
  token_.reset();
  abort_->setEnabled(false);
  // The text is shown for an aborted run as well, holding what was written up to then.
  report_->setPlainText(QString::fromStdString(result_.text));
  progress_->setText(QString::fromStdString(message));
  if (!message.empty() && messages_ != nullptr) messages_->Message(message);
}

void MsBelkDialog::closeEvent(QCloseEvent* event) {
  StopWorker();
  QDialog::closeEvent(event);
}

// Escape arrives here without a close event. A close event also leads here through QDialog, but by
// then the worker is no longer busy and StopWorker returns at once.
void MsBelkDialog::reject() {
  StopWorker();
  QDialog::reject();
}
