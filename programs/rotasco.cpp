// rotasco, the 3D molecule viewer: start-up, settings and the file of the command line. Until the 3D view
// is built, the main window tells in its status line what the file holds.
#include <QApplication>
#include <QFileInfo>
#include <QMainWindow>
#include <QStatusBar>

#include <string>

#include "gui/gui_start.h"
#include "gui/user_messages.h"
#include "kbf/kbf.h"
#include "viewer/sd_file.h"
#include "viewer/viewer_app.h"
#include "viewer/viewer_start.h"

namespace {

class StatusLineTarget : public ViewerFileTarget {
 public:
  explicit StatusLineTarget(QMainWindow& window) : window_(window), messages_(&window, "rotasco") {}

  void OptimizeKbfFile(const std::string& path) override {
    Show(path, "no stored 3D placement; the placement is computed by the optimisation");
  }

  void DisplayFile(const std::string& path, int) override {
    const QString suffix = QFileInfo(QString::fromStdString(path)).suffix().toLower();
    if (suffix == "sdf" || suffix == "sd" || suffix == "mol") {
      SdFile file(messages_);
      Molecule molecule;
      if (file.OpenSdImport(path) && file.ReadSdImport(molecule)) {
        Show(path, std::to_string(molecule.atomC()) + " heavy atoms and " + std::to_string(molecule.hydrogenC()) +
                       " hydrogens read");
      } else {
        messages_.Message("The file " + path + " cannot be read!");
      }
      return;
    }
    KBF kbf;
    kbf.open(path, KBF::kRead | KBF::k3D);
    if (kbf.fail()) {
      messages_.Message("The file " + path + " cannot be read!");
      return;
    }
    Show(path, std::to_string(kbf.molC()) + " molecules with stored coordinates");
  }

 private:
  void Show(const std::string& path, const std::string& text) {
    window_.statusBar()->showMessage(QFileInfo(QString::fromStdString(path)).fileName() + ": " +
                                     QString::fromStdString(text));
  }

  QMainWindow& window_;
  QtUserMessages messages_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  StartGuiKit();
  QStringList arguments = QApplication::arguments();
  arguments.removeFirst();
  ViewerOptions options = ParseViewerOptions(arguments);
  QMainWindow window;
  StatusLineTarget target(window);
  return RunViewer(window, target, options);
}
