// rotasco, the 3D molecule viewer: start-up, settings, the file of the command line and the files dropped on
// its view, shown with their stored coordinates or placed in 3D by the molecule driver.
#include <QApplication>

#include "gui/file_picker.h"
#include "gui/gui_start.h"
#include "gui/ini_file.h"
#include "gui/program_options.h"
#include "gui/user_messages.h"
#include "moldriver/zugriff.h"
#include "viewer/color_table.h"
#include "viewer/viewer_app.h"
#include "viewer/viewer_main_window.h"

namespace {

const ProgramInfo kProgram{"rotasco", "RotAsco+ 3.5",
                           "Usage: rotasco [--no-splash] [--screenshot FILE [--steps LIST]] [MOLECULE_FILE]\n"
                           "The 3D molecule viewer. MOLECULE_FILE (a KBF list or an SD file) is shown.\n"
                           "  --no-splash        start without the splash window\n"
                           "  --screenshot FILE  save a picture of the main window after start-up, then end\n"
                           "  --steps LIST       before the picture: display choices and button steps, e.g.\n"
                           "                     names,balls,hydrogens,central,plain,rx18,ry-5,mx3,zoom10,shrink2;\n"
                           "                     isomers (calculate them), next (the next isomer), descriptors\n"
                           "  --help             this text\n"
                           "  --version          the program's name and version\n",
                           {{"--screenshot", 1}, {"--steps", 1}, {"--no-splash", 0}}};

}  // namespace

int main(int argc, char** argv) {
  // Before the toolkit: these answers need no display.
  if (const std::optional<int> code = AnswerProgramOptions(argc, argv, kProgram)) return *code;
  QApplication app(argc, argv);
  StartGuiKit();
  QStringList arguments = QApplication::arguments();
  arguments.removeFirst();
  ViewerOptions options = ParseViewerOptions(arguments);
  QtUserMessages messages(nullptr, "rotasco");
  // A settings file that cannot be read or saved is told in a box (with --screenshot nobody is there to close
  // one: standard error, the kit's default).
  if (options.screenshot.isEmpty()) SetIniReporter([&messages](const std::string& text) { messages.Message(text); });
  IniFile ini(IniFile::DefaultPath());
  ZUGRIFF driver;
  QtFilePicker picker(nullptr);
  ViewerMainWindow window(ini, driver, messages, picker, PlatformColorChooser(), ViewerProgramFolder());
  return RunViewer(window, ini, options);
}
