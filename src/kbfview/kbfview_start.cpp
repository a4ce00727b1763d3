/*
 * Turns the command line into options and runs the viewer with them. Parsing prints nothing: a
 * mistake is kept as text in the options, and RunKbfView tests that text before it shows the
 * window. Selection and picture wait in zero-delay timers, because QCoreApplication::exit has no
 * effect before the event loop runs.
 */
#include "kbfview/kbfview_start.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>

#include "gui/screenshot.h"
#include "kbfview/kbfview_window.h"

namespace kbfview {

void StderrUserMessages::Message(const std::string& text) { std::fprintf(stderr, "kbfview: %s\n", text.c_str()); }

bool StderrUserMessages::Query(const std::string& text) {
  Message(text);
  return false;
}

KbfViewOptions ParseKbfViewOptions(QStringList arguments) {
  KbfViewOptions options;
  options.screenshot = TakeScreenshotOption(&arguments);
  for (int i = 0; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    if (a == "--cell" || a.startsWith("--cell=")) {
      // "--cell=12" drops its first 7 characters and gives "12"; a final "--cell" gives an empty
      // string, which toInt refuses, so it ends in the same error as "--cell 0".
      const QString value = a == "--cell" ? (i + 1 < arguments.size() ? arguments[++i] : QString()) : a.mid(7);
      bool ok = false;
      options.cell = value.toInt(&ok);
      if (!ok || options.cell < 1) {
        options.error = "--cell takes the number of a structure, 1 for the first";
        options.cell = 0;
      }
    } else if (a.startsWith("--") && a.size() > 2) {
      options.error = "unknown option " + a;
    } else if (options.file.isEmpty()) {
      options.file = a;
    } else {
      options.error = "one file only: " + a;
    }
  }
  return options;
}

int RunKbfView(KbfViewWindow& window, const KbfViewOptions& options) {
  if (!options.error.isEmpty()) {
    std::fprintf(stderr, "kbfview: %s\nUsage: kbfview [--cell N] [--screenshot FILE] [KBF_FILE]\n",
                 options.error.toLocal8Bit().constData());
    return 2;
  }
  window.show();
  if (!options.file.isEmpty()) window.Open(QFileInfo(options.file).absoluteFilePath().toStdString());
  // Once the window has its size: the cell asked for, then the picture.
  QTimer::singleShot(0, qApp, [&window, &options] {
    if (options.cell > 0) window.grid().Select(options.cell - 1);
    if (options.screenshot.isEmpty()) return;
    // A second timer lets events posted by Select be handled before the picture is taken. The
    // captured references stay valid because this function returns only after exec does.
    QTimer::singleShot(0, qApp, [&window, &options] {
      QCoreApplication::exit(Screenshot(&window, options.screenshot) ? 0 : 1);
    });
  });
  return QApplication::exec();
}

}  // namespace kbfview
