// The commands of the spectra view: moving through the document's spectra, trimming the peaks of the
// current one, the display settings of its picture, the generator options and the module dialogs. Plain
// logic; the window asks it to repaint and to update its scroll sizes.
#pragma once

#include <functional>
#include <optional>

#include "app/dialog_factory.h"

class SpectraDocument;
class UserMessages;

class SpectraCommands {
 public:
  // `repaint` paints the view at once and takes the extent of the new drawing as its scroll size.
  SpectraCommands(SpectraDocument* document, DialogFactory* dialogs, UserMessages* messages,
                  std::function<void()> repaint);

  // Whether Execute knows the command.
  static bool Handles(int id);
  // Runs a command of the view; false when it is not one.
  bool Execute(int id);
  // The check mark of a command; nullopt for commands without one.
  std::optional<bool> Checked(int id) const;

  // Closes the match-value dialog (before the document's spectra change under it).
  void CloseMatchvalue();

 private:
  // "Invalid spectrum !" and false when the current spectrum has no peaks.
  bool NeedsPeaks();
  void Step(int delta);
  void ToggleMatchvalue();
  void RunDialog(ModuleDialog dialog, bool needs_peaks, bool with_spectrum);

  SpectraDocument* document_;
  DialogFactory* dialogs_;
  UserMessages* messages_;
  std::function<void()> repaint_;
};
