// The module dialogs that the spectra commands open: each is run modally with the current spectrum (which
// it copies), except the modeless match-value dialog, which works on the document's current spectrum itself.
#pragma once

#include <string>
#include <vector>

#include "classify/class_info.h"
#include "workbench/module_opener.h"

class EmpForm;
class INPUTFILE40;
class TranSpec;
class TranSpecWin;

enum class ModuleDialog {
  kSumora,
  kTessel,
  kSortavo,
  kVedra,
  kBrisko,
  kKarven,
  kExpertMode,
  kMsBelk,
  kAesMs,
  kFilesFolders,
  kElementIntervals,
  kEditFormula,
};

// Also opens the generator and the composition dialog for the models (ModuleOpener).
class DialogFactory : public ModuleOpener {
 public:
  // Runs the dialog modally; `spectrum` is null for the dialogs that take none.
  virtual void Run(ModuleDialog dialog, const TranSpecWin* spectrum) = 0;
  // Shows the match-value dialog on `current`, which outlives it (CloseMatchvalue comes first); false when
  // it could not be shown.
  virtual bool OpenMatchvalue(TranSpecWin* current) = 0;
  // Closes the match-value dialog; nothing happens when it is not open.
  virtual void CloseMatchvalue() = 0;
  // Runs the Vedra dialog with the classifiers' answers for `spectrum` and the formulas offered in its
  // formula box.
  virtual void RunVedra(const std::vector<EmpForm>& formulas, const TranSpec& spectrum) = 0;
};

// Records what was opened, for tests.
class RecordingDialogFactory : public DialogFactory {
 public:
  struct Call {
    ModuleDialog dialog;
    bool with_spectrum;
    unsigned long ident;  // of the spectrum handed over; 0 without one
    int peaks;            // its number of peaks
  };
  void Run(ModuleDialog dialog, const TranSpecWin* spectrum) override;
  bool OpenMatchvalue(TranSpecWin* current) override;
  void CloseMatchvalue() override;
  void RunGenerator(INPUTFILE40& input, const std::vector<EmpForm>& formulas, const TranSpec& spectrum) override;
  void RunBrisko(const std::vector<ClassInfo>& classes, const TranSpec& spectrum) override;
  void RunVedra(const std::vector<EmpForm>& formulas, const TranSpec& spectrum) override;

  std::vector<Call> calls;
  std::vector<OpenedGenerator> generator_calls;
  std::vector<OpenedBrisko> brisko_calls;
  // A Vedra dialog opened with formulas: their texts in the order handed over, the spectrum's ident and
  // number of peaks.
  struct VedraCall {
    std::vector<std::string> formulas;
    unsigned long ident;
    int peaks;
  };
  std::vector<VedraCall> vedra_calls;
  TranSpecWin* matchvalue = nullptr;  // the spectrum the open match-value dialog works on
  int matchvalue_opened = 0;
  int matchvalue_closed = 0;  // closes of an open dialog
};
