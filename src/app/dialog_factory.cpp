/*
 * Stands in for the real dialogs by appending each request to a list, without showing a window.
 * Spectra are mostly reduced to ident and peak count at the time of the call; the match-value
 * dialog instead keeps the pointer, whose being non-null means open.
 */
#include "app/dialog_factory.h"

#include "app/transpec_win.h"
#include "kernel/input/inputfile40.h"
#include "spectra/empform.h"

void RecordingDialogFactory::Run(ModuleDialog dialog, const TranSpecWin* spectrum) {
  calls.push_back({dialog, spectrum != nullptr, spectrum != nullptr ? static_cast<unsigned long>(spectrum->ident) : 0ul,
                   spectrum != nullptr ? spectrum->PeakCount() : 0});
}

bool RecordingDialogFactory::OpenMatchvalue(TranSpecWin* current) {
  matchvalue = current;
  ++matchvalue_opened;
  return true;
}

// Only a close that follows an open is counted, so repeated closes leave the counter alone.
void RecordingDialogFactory::CloseMatchvalue() {
  if (matchvalue == nullptr) return;
  matchvalue = nullptr;
  ++matchvalue_closed;
}

void RecordingDialogFactory::RunGenerator(INPUTFILE40& input, const std::vector<EmpForm>& formulas,
                                          const TranSpec& spectrum) {
  generator_calls.emplace_back(input, formulas, spectrum);
}

void RecordingDialogFactory::RunBrisko(const std::vector<ClassInfo>& classes, const TranSpec& spectrum) {
  brisko_calls.push_back({classes, static_cast<unsigned long>(spectrum.ident)});
}

// The formulas are kept as text, so a test can compare them without an atom table.
void RecordingDialogFactory::RunVedra(const std::vector<EmpForm>& formulas, const TranSpec& spectrum) {
  VedraCall call{{}, static_cast<unsigned long>(spectrum.ident), spectrum.PeakCount()};
  for (const EmpForm& f : formulas) call.formulas.push_back(f.ToString());
  vedra_calls.push_back(std::move(call));
}
