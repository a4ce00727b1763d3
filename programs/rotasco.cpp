// rotasco, the 3D molecule viewer: start-up, settings, the file of the command line and the files dropped on
// its view, shown with their stored coordinates or placed in 3D by the molecule driver.
#include <QApplication>

#include "gui/file_picker.h"
#include "gui/gui_start.h"
#include "gui/ini_file.h"
#include "gui/user_messages.h"
#include "moldriver/zugriff.h"
#include "viewer/color_table.h"
#include "viewer/viewer_app.h"
#include "viewer/viewer_main_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  StartGuiKit();
  QStringList arguments = QApplication::arguments();
  arguments.removeFirst();
  ViewerOptions options = ParseViewerOptions(arguments);
  IniFile ini(IniFile::DefaultPath());
  ZUGRIFF driver;
  QtUserMessages messages(nullptr, "rotasco");
  QtFilePicker picker(nullptr);
  ViewerMainWindow window(ini, driver, messages, picker, PlatformColorChooser(), ViewerProgramFolder());
  return RunViewer(window, ini, options);
}
