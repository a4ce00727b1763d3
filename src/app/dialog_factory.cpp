#include "app/dialog_factory.h"

#include "app/transpec_win.h"
#include "gui/user_messages.h"

namespace {
constexpr const char* kNotAvailable = "Not available yet";
}

void PendingDialogFactory::Run(ModuleDialog, const TranSpecWin*) {
  if (messages_ != nullptr) messages_->Message(kNotAvailable);
}

bool PendingDialogFactory::OpenMatchvalue(TranSpecWin*) {
  if (messages_ != nullptr) messages_->Message(kNotAvailable);
  return false;
}

void RecordingDialogFactory::Run(ModuleDialog dialog, const TranSpecWin* spectrum) {
  calls.push_back({dialog, spectrum != nullptr, spectrum != nullptr ? static_cast<unsigned long>(spectrum->ident) : 0ul,
                   spectrum != nullptr ? spectrum->PeakCount() : 0});
}

bool RecordingDialogFactory::OpenMatchvalue(TranSpecWin* current) {
  matchvalue = current;
  ++matchvalue_opened;
  return true;
}

void RecordingDialogFactory::CloseMatchvalue() {
  if (matchvalue == nullptr) return;
  matchvalue = nullptr;
  ++matchvalue_closed;
}
