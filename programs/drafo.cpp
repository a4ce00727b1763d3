// drafo, the 2D structure editor: the settings of the group "DRAFO" of karven.ini, the main window with its
// drawing, the files of the command line, and the event loop. "--screenshot FILE" saves a picture of the
// window and ends; its messages then go to standard error, as nobody is there to close a box.
#include <QApplication>
#include <QFileInfo>
#include <QIcon>

#include <cstdlib>
#include <optional>

#include "editor/editor_app.h"
#include "editor/editor_ini.h"
#include "editor/editor_main_window.h"
#include "gui/file_picker.h"
#include "gui/gui_start.h"
#include "gui/ini_file.h"
#include "gui/install_tree.h"
#include "gui/program_options.h"
#include "gui/launcher.h"
#include "gui/user_messages.h"
#include "moldriver/zugriff.h"

int main(int argc, char** argv) {
  DeferTermSignal();
  // Before the toolkit: these answers need no display.
  const ProgramInfo program{"drafo", kEditorVersion, EditorUsage(), {{"--screenshot", 1}, {"--no-splash", 0}}};
  if (const std::optional<int> code = AnswerProgramOptions(argc, argv, program)) return *code;

  QApplication app(argc, argv);
  StartGuiKit();
  QApplication::setApplicationName("drafo");
  QStringList arguments = QApplication::arguments();
  arguments.removeFirst();
  const EditorOptions options = ParseEditorOptions(arguments, std::getenv("KARVEN_NO_SPLASH"));

  StderrUserMessages to_stderr;
  WindowUserMessages boxes("Drafo");
  UserMessages* messages = options.screenshot.isEmpty() ? static_cast<UserMessages*>(&boxes) : &to_stderr;
  // A settings file that cannot be read or saved is told as the program's other messages are.
  SetIniReporter([messages](const std::string& text) { messages->Message(text); });
  EditorIni ini(IniFile::DefaultPath());
  ZUGRIFF driver;
  QtUrlOpener urls;
  EditorServices services;
  services.ini = &ini;
  services.messages = messages;
  services.driver = &driver;
  services.urls = &urls;
  services.help_folder = InstallRoot() + "html/drafo/";
  EditorMainWindow window(services);
  // The program's icon, from the installation's desktop icons.
  for (const char* icon : {"share/icons/hicolor/scalable/apps/drafo.svg", "share/icons/drafo.svg"}) {
    const QString path = QString::fromStdString(InstallRoot() + icon);
    if (QFileInfo::exists(path)) {
      window.setWindowIcon(QIcon(path));
      break;
    }
  }
  QtFilePicker picker(&window);
  window.SetFilePicker(&picker);
  boxes.SetParent(&window);
  return RunEditor(window, options);
}
