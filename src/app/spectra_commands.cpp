/*
 * Turns a command id into one of three things: flipping a display setting and repainting, flipping
 * an option, or running an action from a switch. The two lookup functions return the address of
 * the value behind an id, and Handles, Execute and Checked share them, so a new setting needs only
 * one entry there. The values live in TranSpecWin and ms_paths, not in this object. Commands that
 * need peaks ask NeedsPeaks first, which tells the user when there are none.
 */
#include "app/spectra_commands.h"

#include <utility>

#include "workbench/menu_commands.h"
#include "app/spectra_document.h"
#include "gui/user_messages.h"
#include "kernel/foundation/ms_paths.h"

namespace {

constexpr const char* kInvalidSpectrumText = "Invalid spectrum !";
constexpr const char* kNoAesData = "No AES Data available !";

int* DisplaySetting(int id) {
  switch (id) {
    case cmd::kPeakMasses: return &TranSpecWin::showPeakMasses;
    case cmd::kSolution: return &TranSpecWin::showSolution;
    case cmd::kAesData: return &TranSpecWin::showAesData;
    case cmd::kGcData: return &TranSpecWin::showGcData;
    default: return nullptr;
  }
}

// These flags are flipped without a repaint, unlike the display settings.
bool* Option(int id) {
  switch (id) {
    case cmd::kWriteInput: return &ms_paths.write_input_fl;
    case cmd::kOrderly: return &ms_paths.orderly_fl;
    case cmd::kDisableStoring: return &ms_paths.no_store_fl;
    default: return nullptr;
  }
}

}  // namespace

SpectraCommands::SpectraCommands(SpectraDocument* document, DialogFactory* dialogs, UserMessages* messages,
                                 std::function<void()> repaint)
    : document_(document), dialogs_(dialogs), messages_(messages), repaint_(std::move(repaint)) {}

// The ids listed here must match the cases in Execute: a new action has to be added to both
// switches.
bool SpectraCommands::Handles(int id) {
  switch (id) {
    case cmd::kNext: case cmd::kPrevious: case cmd::kMatchvalue:
    case cmd::kHighest5: case cmd::kHighest10: case cmd::kHighest20: case cmd::kUnder1: case cmd::kUnder01:
    case cmd::kSumora: case cmd::kTessel: case cmd::kSortavo: case cmd::kVedra: case cmd::kBrisko:
    case cmd::kKarven: case cmd::kExpertMode: case cmd::kMsBelk: case cmd::kAesMs: case cmd::kFilesFolders:
    case cmd::kElemIntervals: case cmd::kEditFormula:
      return true;
    default:
      return DisplaySetting(id) != nullptr || Option(id) != nullptr;
  }
}

// The result says whether the id belongs to this view, not whether anything was done: a command
// refused for lack of peaks still returns true.
bool SpectraCommands::Execute(int id) {
  // Any value but 0 counts as on, so 2 turns to 0 and 0 turns to 1.
  if (int* setting = DisplaySetting(id)) {
    *setting = *setting != 0 ? 0 : 1;
    repaint_();
    return true;
  }
  if (bool* option = Option(id)) {
    *option = !*option;
    return true;
  }
  switch (id) {
    case cmd::kNext: Step(1); return true;
    case cmd::kPrevious: Step(-1); return true;
    case cmd::kMatchvalue: ToggleMatchvalue(); return true;
    case cmd::kHighest5: case cmd::kHighest10: case cmd::kHighest20:
      if (!NeedsPeaks()) return true;
      document_->SelectHighest(id == cmd::kHighest5 ? 5 : id == cmd::kHighest10 ? 10 : 20);
      repaint_();
      return true;
    case cmd::kUnder1: case cmd::kUnder01:
      if (!NeedsPeaks()) return true;
      // 0.1% removes the peaks under a thousandth of the base peak, as its prompt says.
      document_->DeleteUnder(id == cmd::kUnder1 ? 0.01f : 0.001f);
      repaint_();
      return true;
    case cmd::kSumora: RunDialog(ModuleDialog::kSumora, false, true); return true;
    case cmd::kTessel: RunDialog(ModuleDialog::kTessel, false, true); return true;
    case cmd::kSortavo: RunDialog(ModuleDialog::kSortavo, true, true); return true;
    case cmd::kVedra: RunDialog(ModuleDialog::kVedra, true, true); return true;
    case cmd::kBrisko: RunDialog(ModuleDialog::kBrisko, true, true); return true;
    case cmd::kKarven: RunDialog(ModuleDialog::kKarven, false, true); return true;
    case cmd::kExpertMode: RunDialog(ModuleDialog::kExpertMode, true, true); return true;
    case cmd::kMsBelk: RunDialog(ModuleDialog::kMsBelk, true, true); return true;
    case cmd::kAesMs:
      if (!NeedsPeaks()) return true;
      // Peaks alone are not enough here: the current spectrum must also hold AES symbols, and
      // their absence has its own message.
      if (document_->current().aesSymbols.x1_used <= 0) {
        messages_->Message(kNoAesData);
        return true;
      }
      RunDialog(ModuleDialog::kAesMs, true, true);
      return true;
    case cmd::kFilesFolders: RunDialog(ModuleDialog::kFilesFolders, false, false); return true;
    case cmd::kElemIntervals: RunDialog(ModuleDialog::kElementIntervals, false, false); return true;
    case cmd::kEditFormula: RunDialog(ModuleDialog::kEditFormula, false, false); return true;
    default: return false;
  }
}

std::optional<bool> SpectraCommands::Checked(int id) const {
  if (const int* setting = DisplaySetting(id)) return *setting != 0;
  if (const bool* option = Option(id)) return *option;
  // Match value is not among the display settings because switching it also opens or closes a
  // dialog, so its mark is read here.
  if (id == cmd::kMatchvalue) return TranSpecWin::showMatchvalue != 0;
  return std::nullopt;
}

// Flag and dialog go together, so the check mark never stays on after this call.
void SpectraCommands::CloseMatchvalue() {
  TranSpecWin::showMatchvalue = 0;
  dialogs_->CloseMatchvalue();
}

bool SpectraCommands::NeedsPeaks() {
  if (document_->current().PeakCount() > 0) return true;
  messages_->Message(kInvalidSpectrumText);
  return false;
}

void SpectraCommands::Step(int delta) {
  const uint32_t index = document_->currentIndex();
  // Indices start at 1 and 0 means no spectrum. With 3 spectra, Next stops at 3 and Previous at 1;
  // the test against 2 also keeps the unsigned index - 1 from reaching 0 or wrapping round. At
  // either end nothing is closed or repainted.
  if (delta > 0 ? index >= document_->count() : index < 2) return;
  // The dialog was opened on the address of the current spectrum, so it has to close before
  // SelectSpectrum overwrites that object.
  CloseMatchvalue();
  document_->SelectSpectrum(delta > 0 ? index + 1 : index - 1);
  repaint_();
}

void SpectraCommands::ToggleMatchvalue() {
  if (!NeedsPeaks()) return;
  if (TranSpecWin::showMatchvalue != 0) {
    CloseMatchvalue();
    repaint_();
    return;
  }
  // Set before the dialog opens and taken back when opening fails, so the mark stays only with an
  // open dialog.
  TranSpecWin::showMatchvalue = 1;
  if (!dialogs_->OpenMatchvalue(&document_->current())) TranSpecWin::showMatchvalue = 0;
}

void SpectraCommands::RunDialog(ModuleDialog dialog, bool needs_peaks, bool with_spectrum) {
  if (needs_peaks && !NeedsPeaks()) return;
  // The dialog gets the address of the document's own current spectrum, or null when it does not
  // work on one.
  dialogs_->Run(dialog, with_spectrum ? &document_->current() : nullptr);
}
