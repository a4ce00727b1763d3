// karven-ms, the workbench: finds its installation above its bin folder, sets up the paths, logs, element
// data and atom table, shows the main window with the file of the command line, and at the end tells of the
// logs and removes its temporary files. A fatal stop in a worker ends that worker alone (the kit's workers
// unwind it); one on the GUI thread offers the spectra for saving before the program ends. "--screenshot
// FILE" saves a picture of the window and ends; its messages then go to standard error instead of boxes, as
// nobody is there to close them.
#include <QApplication>
#include <QSettings>
#include <QStringList>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "workbench/app_identity.h"
#include "workbench/app_start.h"
#include "app/main_window.h"
#include "app/spectra_document.h"
#include "app/spectra_view.h"
#include "app/workbench_dialogs.h"
#include "gui/file_picker.h"
#include "gui/gui_start.h"
#include "gui/launcher.h"
#include "gui/program_options.h"
#include "gui/screenshot.h"
#include "gui/user_messages.h"
#include "kernel/foundation/messages.h"
#include "kernel/foundation/ms_paths.h"
#include "kernel/foundation/run_folder.h"
#include "kernel/foundation/temp_cleanup.h"

namespace {

MainWindow* g_window = nullptr;

void OfferSaveBeforeTheEnd(const std::string& text) {
  if (g_window != nullptr) g_window->OfferSaveBeforeFatalEnd(text);
}

const ProgramInfo kProgram{
    "karven-ms", "KARVEN-MS 0.8.04",
    "Usage: karven-ms [--screenshot FILE] [--ident N] [SPECTRA_FILE]\n"
    "The workbench for the structure elucidation of organic compounds from their electron-impact mass spectra.\n"
    "SPECTRA_FILE is opened: a Transpec file (.tra), or a JCAMP-DX file (.jdx) or ASCII peak list (.txt),\n"
    "which is imported.\n"
    "  --screenshot FILE  save a picture of the main window after start-up, then end\n"
    "  --ident N          show the spectrum of ident number N of SPECTRA_FILE\n"
    "  --help             this text\n"
    "  --version          the program's name and version\n",
    {{"--screenshot", 1}, {"--ident", 1}}};

// Takes "--ident N" (or "--ident=N") out of the arguments; 0 when it is not there.
uint32_t TakeIdentOption(QStringList* arguments) {
  uint32_t ident = 0;
  for (int i = 0; i < arguments->size();) {
    const QString& a = arguments->at(i);
    if (a == "--ident" && i + 1 < arguments->size()) {
      ident = arguments->at(i + 1).toUInt();
      arguments->remove(i, 2);
    } else if (a.startsWith("--ident=")) {
      ident = a.mid(8).toUInt();
      arguments->removeAt(i);
    } else {
      ++i;
    }
  }
  return ident;
}

}  // namespace

int main(int argc, char** argv) {
  // Before the toolkit: these answers need no display.
  if (const std::optional<int> code = AnswerProgramOptions(argc, argv, kProgram)) return *code;
  // A signal that ends the program leaves no half-written file beside its target.
  kernel::RemoveTemporariesOnSignals();
  QApplication app(argc, argv);
  StartGuiKit();
  QApplication::setOrganizationName("Quintor Group");
  QApplication::setApplicationName("KARVEN-MS");
  QStringList arguments = QApplication::arguments();
  arguments.removeFirst();
  const QString screenshot = TakeScreenshotOption(&arguments);
  const uint32_t ident = TakeIdentOption(&arguments);
  arguments.removeAll(QStringLiteral("--"));

  StderrUserMessages to_stderr;
  WindowUserMessages boxes("KARVEN-MS");
  UserMessages* messages = screenshot.isEmpty() ? static_cast<UserMessages*>(&boxes) : &to_stderr;

  const std::string executable = QApplication::applicationFilePath().toStdString();
  const std::string root = RootOfExecutable(executable);
  if (root.empty()) {
    messages->Message(WrongDirectoryText(executable));
    return 1;
  }
  const WorkbenchStart start = StartWorkbench(root, ReadUserId(), messages);
  if (!start.ok) {
    messages->Message(start.error);
    return 1;
  }
  // The modules' fixed-name files ("karven.err", "tra.err", "sortv.err", ...) go to the user's own run folder,
  // never to the folder the program was started from; worker threads install the same folder for their runs.
  const kernel::RunFolderScope run_folder(start.run_folder);

  QSettings settings;
  SpectraDocument document(messages);
  WorkbenchDialogs dialogs(messages, ms_paths);
  QtLauncher launcher;
  dialogs.SetLauncher(&launcher);
  QtUrlOpener urls;
  WorkbenchServices services;
  services.messages = messages;
  services.urls = &urls;
  services.dialogs = &dialogs;
  services.settings = &settings;
  services.root = root;
  MainWindow window(&document, services);
  QtFilePicker files(&window);
  window.SetFilePicker(&files);
  dialogs.SetWindow(&window);
  dialogs.SetRepaint([&window] { window.view()->Refresh(); });
  dialogs.SetFilePicker(&files);
  boxes.SetParent(&window);
  g_window = &window;
  kernel::SetFatalStopHook(screenshot.isEmpty() ? OfferSaveBeforeTheEnd : nullptr);

  int code = 0;
  if (!arguments.isEmpty() && window.OpenFile(QString(arguments.first()).toStdString()) && ident != 0 &&
      !window.ShowIdent(ident))
    messages->Message("No spectrum " + std::to_string(ident) + " in " + arguments.first().toStdString());
  if (!screenshot.isEmpty()) {
    window.show();
    window.view()->Refresh();
    QApplication::processEvents();  // the scroll bars follow the picture's size through queued layout requests
    std::string panes;
    for (const std::string& pane : window.PaneTexts()) panes += " " + pane;
    std::cout << window.windowTitle().toStdString() << panes << "\n";
    code = Screenshot(&window, screenshot) ? 0 : 1;
  } else {
    window.show();
    code = QApplication::exec();
  }
  kernel::SetFatalStopHook(nullptr);
  g_window = nullptr;
  FinishWorkbench(messages);
  return code;
}
