/*
 * Sets up and prints one molecule on one page. Run binds a printer, shows the modal dialog and on
 * OK passes that printer to PrintSingleMolecule, which draws the preview's own molecule with the
 * preview's flags, so a change made through the preview's menu reaches the paper. The abort flag
 * belongs to the print dialog; the progress window sets it through a pointer while pending events
 * are handled, and the job tests it after drawing. The molecule has to be set before Run, as a job
 * without one ends at once.
 */
#include "editor/print_dialog.h"

#include <QApplication>
#include <QCursor>
#include <QDialogButtonBox>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/print_page.h"
#include "editor/representation_dialog.h"
#include "gui/logical_mapping.h"
#include "gui/mnemonics.h"
#include "gui/painter_canvas.h"
#include "gui/user_messages.h"
#include "gui/window_placement.h"
#include "kbf/kbf_molecule.h"

PrintPreviewWindow::PrintPreviewWindow(QWidget* parent, ZUGRIFF* driver, UserMessages* messages)
    : MoleculeDisplayWindow(parent, driver), messages_(messages) {
  SetPrintMode();
  setCursor(Qt::PointingHandCursor);
}

// Any mouse button opens the menu, and without a molecule there is only a beep. exec blocks until
// the menu closes and gives null when it is dismissed, so then neither comparison matches.
void PrintPreviewWindow::mousePressEvent(QMouseEvent*) {
  if (molecule() == nullptr) {
    if (messages_ != nullptr) messages_->Beep();
    return;
  }
  QMenu menu(this);
  QAction* representation = menu.addAction(MnemonicText("~Representation..."));
  menu.addSeparator();
  QAction* name = menu.addAction(MnemonicText("~Name..."));
  QAction* chosen = menu.exec(QCursor::pos());
  if (chosen == representation) OnContextMenu(kRepresentation);
  if (chosen == name) OnContextMenu(kName);
}

// Cancelling either dialog leaves the flags and the name as they were. The name branch tests the
// molecule itself because this method is public and can be called without the check in
// mousePressEvent.
void PrintPreviewWindow::OnContextMenu(int id) {
  if (id == kRepresentation) {
    RepresentationDialog dialog(window(), Representation(), QCursor::pos());
    if (dialog.exec() == QDialog::Accepted) SetRepresentation(dialog.Flags());
    repaint();
  } else if (id == kName && molecule() != nullptr) {
    MoleculeNameDialog dialog(this);
    dialog.SetName(QString::fromLatin1(molecule()->molName()));
    // Latin-1 takes one byte per character, so the cut at 511 bytes agrees with the 511 characters
    // the name field accepts.
    if (dialog.exec() == QDialog::Accepted) molecule()->setMolName(dialog.Name().toLatin1().left(511).constData());
    update();
  }
}

// The flag must outlive this dialog. Abort only ever sets it to true, so the job has to clear it
// before it starts. show, unlike exec, returns at once and lets the job go on.
PrintProgressDialog::PrintProgressDialog(QWidget* parent, bool* abort_flag) : QDialog(parent), abort_flag_(abort_flag) {
  setWindowTitle("KARVEN Printing");
  label_ = new QLabel(this);
  count_ = new QLabel("1", this);
  abort_ = new QPushButton("Abort", this);
  connect(abort_, &QPushButton::clicked, this, [this] { *abort_flag_ = true; });
  auto* row = new QHBoxLayout;
  row->addWidget(label_);
  row->addWidget(count_);
  row->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(abort_, 0, Qt::AlignHCenter);
  setMinimumWidth(220);
  CenterOnScreen(this);
  show();
}

void PrintProgressDialog::SetLabel(const QString& text) { label_->setText(text); }

void PrintProgressDialog::SetCount(int n) {
  count_->setText(QString::number(n));
  // The job runs without returning to the event loop, so without this call the new count would not
  // be painted during it.
  QApplication::processEvents();
}

PrintMoleculeDialog::PrintMoleculeDialog(QWidget* parent, ZUGRIFF* driver, UserMessages* messages)
    : QDialog(parent), parent_(parent) {
  setWindowTitle("Print Molecule");
  setModal(true);
  auto* printer_group = new QGroupBox(this);
  SetControlText(printer_group, "Printer");
  printer_name_ = new QLabel(printer_group);
  auto* printer_layout = new QVBoxLayout(printer_group);
  printer_layout->addWidget(printer_name_);

  auto* preview_group = new QGroupBox(this);
  SetControlText(preview_group, "Preview /Options Change");
  preview_ = new PrintPreviewWindow(preview_group, driver, messages);
  preview_->setFixedSize(200, 200);
  auto* hint = new QLabel("Click on window to get options ...", preview_group);
  auto* preview_layout = new QVBoxLayout(preview_group);
  preview_layout->addWidget(preview_, 0, Qt::AlignHCenter);
  preview_layout->addWidget(hint);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* choose_printer = new QPushButton(MnemonicText("~Printer..."), this);
  auto* options = new QPushButton("Options...", this);
  connect(choose_printer, &QPushButton::clicked, this, [this] { ChoosePrinter(); });
  connect(options, &QPushButton::clicked, this, [this] { ChooseOptions(); });
  auto* side = new QVBoxLayout;
  side->addWidget(buttons);
  side->addStretch(1);
  side->addWidget(choose_printer);
  side->addWidget(options);

  auto* left = new QVBoxLayout;
  left->addWidget(printer_group);
  left->addWidget(preview_group);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left, 1);
  layout->addLayout(side);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  CenterOnScreen(this);
}

PrintMoleculeDialog::~PrintMoleculeDialog() = default;

void PrintMoleculeDialog::SetMolecule(std::unique_ptr<Molecule> molecule) { preview_->SetMolecule(std::move(molecule), 0); }

// Does not take ownership. The name falls back in steps: the printer's name, then its output file
// (a printer that writes to a file may have no name), then "(no printer)".
void PrintMoleculeDialog::SetPrinter(QPrinter* printer) {
  printer_ = printer;
  QString name = printer != nullptr ? printer->printerName() : QString();
  if (name.isEmpty() && printer != nullptr && !printer->outputFileName().isEmpty()) name = printer->outputFileName();
  printer_name_->setText(name.isEmpty() ? QStringLiteral("(no printer)") : name);
}

void PrintMoleculeDialog::ChooseOptions() {
  if (printer_ == nullptr) return;
  QPageSetupDialog dialog(printer_, this);
  dialog.exec();
}

void PrintMoleculeDialog::ChoosePrinter() {
  if (printer_ == nullptr) return;
  QPrintDialog dialog(printer_, this);
  // The print dialog changes the same QPrinter object, so the pointer stays as it is; this call
  // only refreshes the name shown.
  if (dialog.exec() == QDialog::Accepted) SetPrinter(printer_);
}

void PrintMoleculeDialog::Run(QPrinter* given) {
  std::unique_ptr<QPrinter> own;
  if (given == nullptr) {
    // `own` keeps the default printer alive through both the dialog and the job.
    own = std::make_unique<QPrinter>(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    given = own.get();
  }
  SetPrinter(given);
  if (exec() == QDialog::Accepted) PrintSingleMolecule(*given);
  // Clears the pointer before `own` is destroyed on return; otherwise printer_ would dangle and
  // the two buttons would use it.
  SetPrinter(nullptr);
}

bool PrintMoleculeDialog::PrintSingleMolecule(QPrinter& printer) {
  if (preview_->molecule() == nullptr) return false;
  abort_ = false;
  printer.setDocName(kJobName);
  const QString file = printer.outputFileName();
  // Has to be asked before painter.begin, which may create the file. It decides the clean-up at
  // the end: a file that was there before the job is not removed.
  const bool file_existed = !file.isEmpty() && QFile::exists(file);
  // Not a child of the window that is disabled for the job: a disabled parent would disable its Abort too.
  PrintProgressDialog progress(nullptr, &abort_);
  progress.SetLabel("Printing Mol #");
  if (progress_hook_) progress_hook_(progress);
  // The job handles events while it runs, so the parent is disabled to keep the user from starting
  // something else in it meanwhile.
  if (parent_ != nullptr) parent_->setEnabled(false);
  bool printed = false;
  {
    // The painter lives in its own block so that it is destroyed, and has let go of the printer,
    // before the output file is removed below.
    QPainter painter;
    if (painter.begin(&printer)) {
      progress.SetCount(1);
      const QSize pixels = printer.pageLayout().paintRectPixels(printer.resolution()).size();
      const LogicalMapping mapping = print_page::PageMapping(pixels);
      PainterCanvas canvas(&painter, mapping);
      // Last handling of events here before abort_ is tested: a click on Abort taken now still
      // stops the page from being printed.
      QApplication::processEvents();
      print_page::DrawPage(canvas, mapping.UnitsPerPixelY(), *preview_->molecule(), preview_->Representation());
      if (abort_) {
        printer.abort();
      } else {
        printed = painter.end();
      }
    }
  }
  if (parent_ != nullptr) parent_->setEnabled(true);
  progress.close();
  // An aborted job leaves nothing behind, also where the printer writes a file.
  if (!printed && !file.isEmpty() && !file_existed) QFile::remove(file);
  return printed;
}
