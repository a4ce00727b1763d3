/*
 * Reads the command line into options, paints the splash picture and runs the window's event loop.
 * RunEditor queues its work for the loop: the files to open come first, the screenshot after them.
 * SIGTERM takes a detour through a pipe that the signal handler writes and a socket notifier
 * reads, so that the window is closed from the event loop and not from the handler.
 * DeferTermSignal has to run before RunEditor, because CloseOnTerm makes no notifier while the
 * pipe does not exist.
 */
#include "editor/editor_app.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QSplashScreen>
#include <QTimer>

#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <iostream>

#include "editor/editor_main_window.h"
#include "gui/screenshot.h"

// The list is a copy, so TakeScreenshotOption can edit it through the pointer without touching the
// caller's arguments.
EditorOptions ParseEditorOptions(QStringList arguments, const char* no_splash_env) {
  EditorOptions options;
  options.screenshot = TakeScreenshotOption(&arguments);
  if (no_splash_env != nullptr && *no_splash_env != '\0') options.splash = false;
  bool files_only = false;
  for (const QString& a : arguments) {
    // Only two leading dashes mark an option: "-x" is a file, and after a lone "--" even "--help"
    // is one.
    if (files_only || !a.startsWith("--")) {
      options.files << a;
    } else if (a == "--") {
      files_only = true;
    } else if (a == "--no-splash") {
      options.splash = false;
    } else if (a == "--help") {
      options.help = true;
    } else if (a == "--version") {
      options.version = true;
    } else if (options.error.isEmpty()) {
      // Only the first unknown option is kept, but the loop goes on, so a later --help or
      // --version is still noticed.
      options.error = "Unknown option " + a;
    }
  }
  return options;
}

std::string EditorUsage() {
  return "Usage: drafo [--no-splash] [--screenshot FILE] [FILE.kbf ...]\n"
         "The 2D structure editor of KARVEN-MS: draws molecules and substructures and saves them as KBF files.\n"
         "  --no-splash        start without the splash window (also when KARVEN_NO_SPLASH is set)\n"
         "  --screenshot FILE  save a picture of the main window as PNG once the files are open, then quit\n"
         "  --help, --version  this text, the version\n"
         "Settings are kept in the group DRAFO of karven.ini ($KARVEN_INI when set).\n";
}

void EditorAppEvent(EditorMainWindow& window, const std::string& name, const std::string& data) {
  if (name == "Open" && !data.empty()) window.OpenFile(data);
}

std::unique_ptr<QSplashScreen> MakeEditorSplash() {
  const int w = 420, h = 240;
  QPixmap picture(w, h);
  QPainter p(&picture);
  QLinearGradient paper(0, 0, 0, h);
  paper.setColorAt(0, QColor(250, 250, 245));
  paper.setColorAt(1, QColor(215, 225, 235));
  p.fillRect(picture.rect(), paper);
  p.setRenderHint(QPainter::Antialiasing);
  // A benzene ring with a methyl group, as drawn in the editor.
  const QPointF centre(110, 135);
  const double r = 50;
  QPointF corner[6];
  for (int k = 0; k < 6; ++k) {
    // The corners lie 60 degrees apart, starting at the top. The sine is negated because y grows
    // downwards in the picture: corner 0 is at (110, 135 - 50) = (110, 85).
    const double a = (90 + 60 * k) * 3.14159265358979 / 180.0;
    corner[k] = centre + QPointF(r * std::cos(a), -r * std::sin(a));
  }
  p.setPen(QPen(QColor(30, 30, 30), 3));
  for (int k = 0; k < 6; ++k) p.drawLine(corner[k], corner[(k + 1) % 6]);
  // Sides 0, 2 and 4 get a second, inner line for the double bond. Its ends are pulled in to 78
  // percent of the radius, 39 instead of 50.
  for (int k = 0; k < 6; k += 2) {
    const QPointF a = centre + (corner[k] - centre) * 0.78, b = centre + (corner[k + 1] - centre) * 0.78;
    p.drawLine(a, b);
  }
  const QPointF methyl = corner[0] + QPointF(0, -45);
  p.drawLine(corner[0], methyl);
  p.setBrush(QColor(170, 210, 255));
  p.setPen(QPen(QColor(30, 30, 30), 1.5));
  for (const QPointF& c : corner) p.drawEllipse(c, 6, 6);
  p.drawEllipse(methyl, 6, 6);
  p.setPen(QColor(20, 40, 90));
  QFont title = p.font();
  title.setPointSize(30);
  title.setBold(true);
  p.setFont(title);
  p.drawText(QRectF(190, 70, 220, 60), Qt::AlignLeft | Qt::AlignVCenter, "drafo");
  QFont sub = p.font();
  sub.setPointSize(10);
  sub.setBold(false);
  p.setFont(sub);
  p.drawText(QRectF(190, 130, 220, 40), Qt::AlignLeft | Qt::AlignTop, "2D structure editor\nof KARVEN-MS, version 3.5");
  // The painter has to be finished with the pixmap before the splash takes a copy of it.
  p.end();
  auto splash = std::make_unique<QSplashScreen>(picture);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    // The screen's own corner is added because the primary screen need not begin at (0, 0) on a
    // desktop with several screens.
    splash->move(area.x() + (area.width() - w) / 2, area.y() + (area.height() - h) / 2);
  }
  return splash;
}

namespace {

// Read end, then write end; -1 means that DeferTermSignal has not made the pipe.
int term_pipe[2] = {-1, -1};

// Runs as a signal handler, so it is limited to write, which is async-signal-safe. When the pipe
// is full the byte is dropped without harm, since the bytes already waiting wake the notifier.
void OnTerm(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(term_pipe[1], &byte, 1);
}

}  // namespace

void DeferTermSignal() {
  // The pipe must exist before the handler can run, and a second call finds it and leaves. Without
  // O_NONBLOCK the handler could block on a full pipe and the read loop in CloseOnTerm on an empty
  // one.
  if (term_pipe[0] >= 0 || ::pipe2(term_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction action = {};
  action.sa_handler = OnTerm;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  // A starter may hand the signal over blocked (the mask survives exec); from here on it is taken, and one
  // that was sent meanwhile, held pending by the kernel, arrives now.
  sigset_t term;
  // The unblocking comes after sigaction on purpose: a pending SIGTERM is delivered at once and
  // would otherwise meet the old action.
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  ::pthread_sigmask(SIG_UNBLOCK, &term, nullptr);
}

namespace {

// A SIGTERM noted by DeferTermSignal becomes the window's close request once the event loop runs.
std::unique_ptr<QSocketNotifier> CloseOnTerm(EditorMainWindow& window) {
  if (term_pipe[0] < 0) return nullptr;
  auto notifier = std::make_unique<QSocketNotifier>(term_pipe[0], QSocketNotifier::Read);
  // The notifier fires for as long as bytes are waiting, so the pipe is emptied first; several
  // signals then make one close request. The close goes through closeEvent, where the user can
  // still cancel it.
  QObject::connect(notifier.get(), &QSocketNotifier::activated, &window, [&window] {
    char buffer[16];
    while (::read(term_pipe[0], buffer, sizeof buffer) > 0) {
    }
    window.close();
  });
  return notifier;
}

}  // namespace

int RunEditor(EditorMainWindow& window, const EditorOptions& options) {
  const std::unique_ptr<QSocketNotifier> term = CloseOnTerm(window);
  if (options.splash) {
    // Three seconds; the event loop runs meanwhile, so the splash paints and nothing blocks.
    std::unique_ptr<QSplashScreen> splash = MakeEditorSplash();
    splash->show();
    QEventLoop wait;
    QTimer::singleShot(3000, &wait, &QEventLoop::quit);
    wait.exec();
    splash->close();
  }
  window.show();
  // Each file of the command line arrives as an "Open" event once the loop runs, in order.
  for (const QString& file : options.files) {
    // The lambda keeps its own copy of the name, because it runs after this loop has ended.
    const std::string name = file.toStdString();
    QTimer::singleShot(0, &window, [&window, name] { EditorAppEvent(window, "Open", name); });
  }
  if (!options.screenshot.isEmpty()) {
    const QString shot = options.screenshot;
    QTimer::singleShot(0, &window, [&window, shot] {
      std::cout << window.windowTitle().toStdString() << std::endl;
      const bool saved = Screenshot(&window, shot);
      // The code given here is what exec returns below: 0 for a saved picture, 1 for a failed one.
      QCoreApplication::exit(saved ? 0 : 1);
    });
  }
  return QApplication::exec();
}
