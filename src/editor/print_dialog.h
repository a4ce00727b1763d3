// Printing one molecule: the dialog "Print Molecule" with the printer's name and a preview of the page's
// molecule (a click on it changes the representation or the name), the printer's set-up and the choice of
// another printer; and the job itself, one page with the molecule in its top-left sixth, while a small
// dialog with an Abort button shows.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>

#include "editor/molecule_display_window.h"

class QLabel;
class QPrinter;
class QPushButton;
class UserMessages;

// The print dialog's preview, in print mode; a press opens the menu of representation and name.
class PrintPreviewWindow : public MoleculeDisplayWindow {
 public:
  enum : int { kRepresentation = 1501, kName = 1504 };
  PrintPreviewWindow(QWidget* parent, ZUGRIFF* driver, UserMessages* messages);
  // Runs the item of the menu: the representation dialog at the pointer or the name dialog.
  void OnContextMenu(int id);

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  UserMessages* messages_;
};

// The small modeless dialog of a job: "Printing Mol #", the count and Abort.
class PrintProgressDialog : public QDialog {
 public:
  PrintProgressDialog(QWidget* parent, bool* abort_flag);
  void SetLabel(const QString& text);
  // Shows the count and handles pending events (where an Abort click is taken).
  void SetCount(int n);
  QPushButton* abortButton() const { return abort_; }

 private:
  bool* abort_flag_;
  QLabel* label_;
  QLabel* count_;
  QPushButton* abort_;
};

class PrintMoleculeDialog : public QDialog {
 public:
  static constexpr const char* kJobName = "KARVEN Single mol";

  PrintMoleculeDialog(QWidget* parent, ZUGRIFF* driver, UserMessages* messages);
  ~PrintMoleculeDialog() override;

  // The preview takes the molecule and lays it out.
  void SetMolecule(std::unique_ptr<Molecule> molecule);
  // Runs the dialog on `printer` (null: the platform's current printer) and prints on OK.
  void Run(QPrinter* printer = nullptr);
  // The printer whose name the dialog shows.
  void SetPrinter(QPrinter* printer);
  // The job: one page; true when it was printed, false when it was aborted or the printer refused it.
  bool PrintSingleMolecule(QPrinter& printer);
  // Called with the progress dialog once it shows (tests press Abort there).
  void SetProgressHook(std::function<void(PrintProgressDialog&)> hook) { progress_hook_ = std::move(hook); }

  PrintPreviewWindow* preview() const { return preview_; }
  QLabel* printerName() const { return printer_name_; }

 private:
  void ChooseOptions();
  void ChoosePrinter();

  QWidget* parent_;
  PrintPreviewWindow* preview_;
  QLabel* printer_name_;
  QPrinter* printer_ = nullptr;
  bool abort_ = false;
  std::function<void(PrintProgressDialog&)> progress_hook_;
};
