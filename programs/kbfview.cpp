// kbfview, the 2D viewer of KBF molecule lists: the workbench's View shows its generated and ranked
// structures with it.
#include <QApplication>

#include "gui/file_picker.h"
#include "gui/gui_start.h"
#include "gui/install_tree.h"
#include "gui/launcher.h"
#include "gui/user_messages.h"
#include "kbfview/kbfview_start.h"
#include "kbfview/kbfview_window.h"
#include "moldriver/zugriff.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  StartGuiKit();
  QStringList arguments = QApplication::arguments();
  arguments.removeFirst();
  const kbfview::KbfViewOptions options = kbfview::ParseKbfViewOptions(arguments);
  ZUGRIFF driver;
  QtUserMessages boxes(nullptr, kbfview::KbfViewWindow::kProgram);
  kbfview::StderrUserMessages lines;
  UserMessages& messages = options.screenshot.isEmpty() ? static_cast<UserMessages&>(boxes) : lines;
  QtLauncher launcher;
  QtFilePicker picker(nullptr);
  kbfview::KbfViewWindow window(driver, messages, launcher, picker, InstallRoot());
  return kbfview::RunKbfView(window, options);
}
