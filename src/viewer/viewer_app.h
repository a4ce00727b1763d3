// The start of rotasco: the settings file, the main window with the start menus, the splash window, the
// stored window state and display choices, the file of the command line, the event loop and the settings
// written on the way out.
#pragma once

#include <QStringList>

#include <memory>
#include <string>

class IniFile;
class QSplashScreen;
class ViewerMainWindow;

struct ViewerOptions {
  bool splash = true;       // shows the splash window for three seconds; --no-splash skips it
  QString screenshot;       // --screenshot FILE: saves a picture of the main window once it shows, then quits
  QString steps;            // --steps LIST: display choices and button steps applied before the screenshot
  QStringList files;        // the remaining arguments: files to open (the first is taken)
};

// Takes the viewer's options out of the arguments (without the program name).
ViewerOptions ParseViewerOptions(QStringList arguments);

// The splash window: the program's name on a drawn picture, centred on the screen.
std::unique_ptr<QSplashScreen> MakeViewerSplash();

// Applies a comma-separated list of steps to the window as its menus and held buttons would: "names",
// "balls", "hydrogens", "central" and "plain" (no atom colours) switch the display; "rx18", "ry-18", "rz5"
// turn by that many steps about an axis (a minus for the other direction), "mx-10" and "my10" move, "zoom20"
// and "shrink5" size. False, with nothing applied, for a list with an unknown step.
bool ApplyViewerSteps(ViewerMainWindow& window, const QString& steps);

// Runs the viewer in the QApplication that exists on the main window and the settings file it was built
// with: files of the command line and files dropped on the view reach the window through the start's
// hand-over. Returns the exit code.
int RunViewer(ViewerMainWindow& window, IniFile& ini, const ViewerOptions& options);

// The folder of the running executable with a trailing '/': the force-field tables of the 3D placement lie
// there. Needs the QCoreApplication.
std::string ViewerProgramFolder();
