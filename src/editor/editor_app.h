// The start of drafo: the options of the command line, the splash window, the main window with its settings,
// the files of the command line as "Open" events once the window shows, and the event loop.
#pragma once

#include <QStringList>

#include <memory>
#include <string>

class EditorMainWindow;
class QSplashScreen;

struct EditorOptions {
  bool splash = true;    // three seconds of splash; --no-splash or a non-empty $KARVEN_NO_SPLASH skips it
  bool help = false;     // --help: the usage, then exit 0
  bool version = false;  // --version
  QString screenshot;    // --screenshot FILE: saves the main window once the files are open, then quits
  QStringList files;     // files to open, in order
  QString error;         // an unknown option
};

inline constexpr const char* kEditorVersion = "drafo 3.5";

// Takes the options out of the arguments (without the program name); `no_splash_env` is $KARVEN_NO_SPLASH.
EditorOptions ParseEditorOptions(QStringList arguments, const char* no_splash_env);
std::string EditorUsage();

// An application event: "Open" with a file name opens it; any other event, or "Open" without a name, does
// nothing.
void EditorAppEvent(EditorMainWindow& window, const std::string& name, const std::string& data);

// The splash window: the program's name on a drawn picture, centred on the screen.
std::unique_ptr<QSplashScreen> MakeEditorSplash();

// From here on SIGTERM (as at the end of a desktop session) does not end the process on the spot: RunEditor
// turns it into the window's close request, so that the settings are written and unsaved changes are asked
// about; a SIGTERM that a starter left blocked is unblocked, so one sent before this ran is not lost. Called
// first thing in main.
void DeferTermSignal();

// Shows the splash (when asked), the window, then the files of the command line as "Open" events in order,
// and runs the event loop; with a screenshot file, prints the window's title, saves the picture after the
// files and quits. The exit code.
int RunEditor(EditorMainWindow& window, const EditorOptions& options);
