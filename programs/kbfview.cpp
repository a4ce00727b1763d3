// kbfview, the 2D viewer of KBF molecule lists: the workbench's View shows its generated and ranked
// structures with it.
#include <QApplication>

#include "gui/file_picker.h"
#include "gui/gui_start.h"
#include "gui/install_tree.h"
#include "gui/launcher.h"
#include "gui/program_options.h"
#include "gui/user_messages.h"
#include "kbfview/kbfview_start.h"
#include "kbfview/kbfview_window.h"
#include "moldriver/zugriff.h"

namespace {

// The number beside an option is how many values follow it: both options here take one, a file
// name and a structure number.
const ProgramInfo kProgram{"kbfview", "kbfview 1.0",
                           "Usage: kbfview [--cell N] [--screenshot FILE] [KBF_FILE]\n"
                           "The 2D viewer of KBF molecule lists. KBF_FILE is read whole and its structures shown in a grid.\n"
                           "  --cell N           select structure N (1 for the first) and scroll it into view\n"
                           "  --screenshot FILE  save a picture of the window after start-up, then end\n"
                           "  --help             this text\n"
                           "  --version          the program's name and version\n",
                           {{"--screenshot", 1}, {"--cell", 1}}};

}  // namespace

int main(int argc, char** argv) {
  // Before the toolkit: these answers need no display.
  if (const std::optional<int> code = AnswerProgramOptions(argc, argv, kProgram)) return *code;
  // Widgets can only be made once the application object exists, so the message box helper, the
  // picker and the window all come after it.
  QApplication app(argc, argv);
  StartGuiKit();
  QStringList arguments = QApplication::arguments();
  // The first argument is the program's own name; left in, it would reach the parser as if it were
  // a file to open.
  arguments.removeFirst();
  const kbfview::KbfViewOptions options = kbfview::ParseKbfViewOptions(arguments);
  ZUGRIFF driver;
  QtUserMessages boxes(nullptr, kbfview::KbfViewWindow::kProgram);
  kbfview::StderrUserMessages lines;
  // The cast gives both branches the common base type, which the conditional needs to yield one
  // reference. With a screenshot the messages become lines instead of boxes that would wait for a
  // click.
  UserMessages& messages = options.screenshot.isEmpty() ? static_cast<UserMessages&>(boxes) : lines;
  QtLauncher launcher;
  QtFilePicker picker(nullptr);
  kbfview::KbfViewWindow window(driver, messages, launcher, picker, InstallRoot());
  return kbfview::RunKbfView(window, options);
}
