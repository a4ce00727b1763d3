/*
 * Opens the program's module windows on request, giving each the shared messages, file picker,
 * settings and parent window. Most are local objects that run modally and are gone when the call
 * returns. Several also get this object as their dialog factory, through which one module can
 * start another with its own formulas or classes. The match value window differs: it is shown
 * without blocking and kept in matchvalue_ until it is replaced or this object is destroyed.
 */
#include "app/workbench_dialogs.h"

#include <QMainWindow>
#include <QStatusBar>

#include "app/aes_dialog.h"
#include "app/brisko_dialog.h"
#include "app/edit_formula_dialog.h"
#include "app/element_intervals_dialog.h"
#include "app/expert_mode_dialog.h"
#include "app/files_folders_dialog.h"
#include "app/karven_dialog.h"
#include "app/matchvalue_dialog.h"
#include "app/ms_belk_dialog.h"
#include "app/sortavo_dialog.h"
#include "app/sumora_dialog.h"
#include "app/tessel_dialog.h"
#include "workbench/generator_run_token.h"
#include "workbench/structure_rating.h"
#include "app/transpec_win.h"
#include "app/vedra_dialog.h"
#include "gui/user_messages.h"
#include "spectra/program_tables.h"

WorkbenchDialogs::WorkbenchDialogs(UserMessages* messages, MS_PATHS& settings)
    : messages_(messages), settings_(settings) {}

// The spectrum may be null. Modules that cannot work without one then return silently, while
// kKarven and kTessel open without it and the formula, element and folder windows do not use it.
void WorkbenchDialogs::Run(ModuleDialog dialog, const TranSpecWin* spectrum) {
  switch (dialog) {
    case ModuleDialog::kSortavo:
      if (spectrum != nullptr) RunSortavo(*spectrum);
      return;
    case ModuleDialog::kVedra:
      // Started from here, Vedra gets no formulas; another module can supply its own through
      // RunVedra.
      if (spectrum != nullptr) RunVedra({}, *spectrum);
      return;
    case ModuleDialog::kKarven: {
      KarvenDialog karven(KarvenServices{messages_, files_, launcher_, {}}, window_);
      if (spectrum != nullptr) karven.SetSpectrum(*spectrum);
      karven.exec();
      return;
    }
    case ModuleDialog::kBrisko:
      if (spectrum != nullptr) RunBrisko({}, *spectrum);
      return;
    case ModuleDialog::kSumora: {
      if (spectrum == nullptr) return;
      SumoraDialog sumora(*spectrum, {messages_, files_, this}, window_);
      sumora.exec();
      return;
    }
    case ModuleDialog::kAesMs: {
      if (spectrum == nullptr) return;
      AesDialog dialog(*spectrum, {messages_, files_, this}, window_);
      dialog.exec();
      return;
    }
    case ModuleDialog::kMsBelk: {
      if (spectrum == nullptr) return;
      MsBelkDialog belk(*spectrum, messages_, window_);
      // The window appears only if Start succeeds; otherwise the dialog is dropped unseen.
      if (belk.Start()) belk.exec();
      return;
    }
    case ModuleDialog::kTessel: {
      TesselDialog tessel(program_atoms, window_);
      if (spectrum != nullptr) tessel.SetSpectrum(*spectrum);
      tessel.exec();
      return;
    }
    case ModuleDialog::kEditFormula:
      RunEditFormula();
      return;
    case ModuleDialog::kElementIntervals: {
      ElementIntervalsDialog::Services services{messages_, files_, PlatformColorChooser(), {}};
      ElementIntervalsDialog elements(program_elements, program_atoms, program_restrictions, std::move(services),
                                      GeneratorRunToken::Busy(), window_);
      elements.exec();
      return;
    }
    case ModuleDialog::kFilesFolders: {
      FilesFoldersDialog folders(settings_, program_elements, program_atoms, program_restrictions, messages_, files_,
                                 GeneratorRunToken::Busy(), window_);
      folders.exec();
      return;
    }
    case ModuleDialog::kExpertMode: {
      if (spectrum == nullptr) return;
      ExpertModeDialog expert({messages_, files_, launcher_}, window_);
      // A refused spectrum ends in a message, and the window is not shown.
      if (!expert.SetSpectrum(*spectrum)) return messages_->Message(kInvalidSpectrumMessage);
      expert.exec();
      return;
    }
  }
}

WorkbenchDialogs::~WorkbenchDialogs() { CloseMatchvalue(); }

// With no current spectrum this returns false and leaves an open window in place. Otherwise the
// old window is closed first, so there is at most one.
bool WorkbenchDialogs::OpenMatchvalue(TranSpecWin* current) {
  if (current == nullptr) return false;
  CloseMatchvalue();
  matchvalue_ = new MatchvalueDialog(*current, messages_, repaint_, window_);
  matchvalue_->show();
  return true;
}

// Deleting a null pointer does nothing, so this needs no check for an open window.
void WorkbenchDialogs::CloseMatchvalue() { delete matchvalue_.data(); }

// Blocks until the generator window is closed, and the dialog that was given `input` ends with the
// call.
void WorkbenchDialogs::RunGenerator(INPUTFILE40& input, const std::vector<EmpForm>& formulas,
                                    const TranSpec& spectrum) {
  KarvenDialog karven(KarvenServices{messages_, files_, launcher_, {}}, window_);
  karven.SetSpectrum(spectrum);
  karven.SetInput(input, formulas);
  karven.exec();
}

void WorkbenchDialogs::RunEditFormula() {
  EditFormulaDialog editor(program_atoms, messages_, window_);
  editor.exec();
}

void WorkbenchDialogs::RunBrisko(const std::vector<ClassInfo>& classes, const TranSpec& spectrum) {
  RunBriskoDialog(spectrum, classes, BriskoDialog::Services{messages_, files_, this}, window_);
}

void WorkbenchDialogs::RunSortavo(const TranSpec& spectrum) {
  // The status bar belongs to the main window, so without one the services carry null.
  const ModuleServices services{this, messages_, files_, window_ != nullptr ? window_->statusBar() : nullptr};
  SortavoDialog dialog(spectrum, services, settings_, window_);
  dialog.exec();
}

void WorkbenchDialogs::RunVedra(const std::vector<EmpForm>& formulas, const TranSpec& spectrum) {
  const ModuleServices services{this, messages_, files_, window_ != nullptr ? window_->statusBar() : nullptr};
  VedraDialog dialog(services, settings_, window_);
  // Spectrum and formulas must be in the model before exec, which opens the model and fills the
  // controls from it. The settings go back when the dialog is destroyed at the end of this
  // function.
  dialog.model().ClassifySpectrum(spectrum);
  dialog.model().formula_list = formulas;
  dialog.exec();
}
