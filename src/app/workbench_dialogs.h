// The module dialogs of the workbench: each command opens its dialog over the main window.
#pragma once

#include <QPointer>

#include <functional>

#include "app/dialog_factory.h"

class FilePicker;
class Launcher;
class MatchvalueDialog;
class MS_PATHS;
class QMainWindow;

class WorkbenchDialogs : public DialogFactory {
 public:
  WorkbenchDialogs(UserMessages* messages, MS_PATHS& settings);
  ~WorkbenchDialogs() override;

  // The window the dialogs open over and whose status bar they use; may come after the factory.
  void SetWindow(QMainWindow* window) { window_ = window; }
  void SetFilePicker(FilePicker* files) { files_ = files; }
  // Starts the structure viewer and the 2D editor for the generator dialog.
  void SetLauncher(Launcher* launcher) { launcher_ = launcher; }
  // Redraws the spectra view when the match-value window hands it a formula and its fit.
  void SetRepaint(std::function<void()> repaint) { repaint_ = std::move(repaint); }

  void Run(ModuleDialog dialog, const TranSpecWin* spectrum) override;
  bool OpenMatchvalue(TranSpecWin* current) override;
  void CloseMatchvalue() override;
  void RunGenerator(INPUTFILE40& input, const std::vector<EmpForm>& formulas, const TranSpec& spectrum) override;
  void RunBrisko(const std::vector<ClassInfo>& classes, const TranSpec& spectrum) override;
  void RunVedra(const std::vector<EmpForm>& formulas, const TranSpec& spectrum) override;

 private:
  void RunSortavo(const TranSpec& spectrum);
  void RunEditFormula();

  UserMessages* messages_;
  MS_PATHS& settings_;
  QMainWindow* window_ = nullptr;
  FilePicker* files_ = nullptr;
  Launcher* launcher_ = nullptr;
  std::function<void()> repaint_;
  QPointer<MatchvalueDialog> matchvalue_;  // a child of the window, which may delete it first
};
