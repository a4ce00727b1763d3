// drafo, the 2D structure editor: the settings of the group "DRAFO" of karven.ini, the main window with its
// drawing, the files of the command line, and the event loop. "--screenshot FILE" saves a picture of the
// window and ends; its messages then go to standard error, as nobody is there to close a box.
#include <QApplication>

#include <cstdlib>
#include <iostream>

#include "editor/editor_app.h"
#include "editor/editor_ini.h"
#include "editor/editor_main_window.h"
#include "gui/file_picker.h"
#include "gui/gui_start.h"
#include "gui/ini_file.h"
#include "gui/install_tree.h"
#include "gui/launcher.h"
#include "gui/user_messages.h"
#include "moldriver/zugriff.h"

int main(int argc, char** argv) {
  DeferTermSignal();
  // The answers that need no window come before the platform is asked for a display.
  QStringList given;
  for (int i = 1; i < argc; ++i) given << QString::fromLocal8Bit(argv[i]);
  const EditorOptions asked = ParseEditorOptions(given, nullptr);
  if (asked.help || asked.version) {
    std::cout << (asked.help ? EditorUsage() : std::string(kEditorVersion) + "\n");
    return 0;
  }
  if (!asked.error.isEmpty()) {
    std::cerr << asked.error.toStdString() << "\n" << EditorUsage();
    return 2;
  }

  QApplication app(argc, argv);
  StartGuiKit();
  QApplication::setApplicationName("drafo");
  QStringList arguments = QApplication::arguments();
  arguments.removeFirst();
  const EditorOptions options = ParseEditorOptions(arguments, std::getenv("KARVEN_NO_SPLASH"));

  StderrUserMessages to_stderr;
  WindowUserMessages boxes("Drafo");
  UserMessages* messages = options.screenshot.isEmpty() ? static_cast<UserMessages*>(&boxes) : &to_stderr;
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
  QtFilePicker picker(&window);
  window.SetFilePicker(&picker);
  boxes.SetParent(&window);
  return RunEditor(window, options);
}
