/*
 * Turns the command line into options, shows the splash picture and runs the event loop around a
 * main window that the caller has built. RunViewer reads the stored settings before the window
 * shows and writes them after the loop ends, so the window and the settings file must outlive the
 * call. Files of the command line go to a ViewerStart object, and later work is queued with zero
 * timers to run inside the loop. For a screenshot, the steps drive the window through the calls
 * its menus and buttons use, and the exit code tells the outcome.
 */
#include "viewer/viewer_app.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QSplashScreen>
#include <QTimer>

#include <vector>

#include "gui/ini_file.h"
#include "gui/screenshot.h"
#include "gui/user_messages.h"
#include "viewer/molecule_view.h"
#include "viewer/viewer_main_window.h"
#include "viewer/viewer_settings.h"
#include "viewer/viewer_start.h"

// Each recognised option is cut out of the list, so the file list has to be taken last: it is
// whatever remains. The steps option counts only when a value follows it, and both entries are
// then removed together.
ViewerOptions ParseViewerOptions(QStringList arguments) {
  ViewerOptions options;
  options.screenshot = TakeScreenshotOption(&arguments);
  const qsizetype steps = arguments.indexOf("--steps");
  if (steps >= 0 && steps + 1 < arguments.size()) {
    options.steps = arguments[steps + 1];
    arguments.remove(steps, 2);
  }
  options.splash = !arguments.removeAll("--no-splash");
  options.files = arguments;
  return options;
}

// Needs the running QApplication, because pixmaps and fonts depend on it. The bonds are drawn
// before the atoms so that the balls cover the line ends.
std::unique_ptr<QSplashScreen> MakeViewerSplash() {
  QPixmap picture(420, 240);
  QPainter p(&picture);
  QLinearGradient sky(0, 0, 0, 240);
  sky.setColorAt(0, QColor(20, 40, 90));
  sky.setColorAt(1, QColor(5, 10, 30));
  p.fillRect(picture.rect(), sky);
  p.setRenderHint(QPainter::Antialiasing);
  // A ball-and-stick sketch of a small molecule.
  const QPointF atoms[] = {{90, 150}, {150, 110}, {210, 150}, {270, 110}, {330, 150}};
  p.setPen(QPen(QColor(200, 200, 210), 6));
  for (int i = 0; i + 1 < 5; ++i) p.drawLine(atoms[i], atoms[i + 1]);
  for (int i = 0; i < 5; ++i) {
    p.setPen(Qt::NoPen);
    p.setBrush(i == 2 ? QColor(220, 40, 40) : QColor(170, 170, 170));
    p.drawEllipse(atoms[i], 16, 16);
  }
  p.setPen(Qt::white);
  QFont title = p.font();
  title.setPointSize(28);
  title.setBold(true);
  p.setFont(title);
  p.drawText(QRectF(0, 20, 420, 60), Qt::AlignCenter, "rotasco");
  QFont sub = p.font();
  sub.setPointSize(10);
  sub.setBold(false);
  p.setFont(sub);
  p.drawText(QRectF(0, 195, 420, 30), Qt::AlignCenter, "3D molecule viewer of KARVEN-MS");
  p.end();
  auto splash = std::make_unique<QSplashScreen>(picture);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect area = screen->geometry();
    // The screen's own origin is added because a primary screen need not start at 0,0. On a 1920
    // by 1080 screen at the origin the 420 by 240 picture lands at 750,420.
    splash->move(area.x() + (area.width() - picture.width()) / 2, area.y() + (area.height() - picture.height()) / 2);
  }
  return splash;
}

bool ApplyViewerSteps(ViewerMainWindow& window, const QString& steps) {
  struct Step {
    enum Kind { kFlag, kRotate, kMove } kind;
    QString flag;
    int axis = 0, direction = 1, count = 0;
  };
  // The whole list is parsed before the first step is applied; this is what leaves the window
  // untouched when a later token is unknown.
  std::vector<Step> parsed;
  static const QRegularExpression turn("^([rm])([xyz])(-?)(\\d+)$"), size("^(zoom|shrink)(\\d+)$");
  for (const QString& token : steps.split(',', Qt::SkipEmptyParts)) {
    const QString t = token.trimmed();
    if (t == "names" || t == "balls" || t == "hydrogens" || t == "central" || t == "plain" || t == "isomers" ||
        t == "descriptors" || t == "next") {
      parsed.push_back({Step::kFlag, t});
    } else if (QRegularExpressionMatch m = turn.match(t); m.hasMatch()) {
      // The axis letter becomes 0, 1 or 2 by its distance from 'x'. "ry-18" gives a rotation about
      // axis 1 in direction -1, repeated 18 times. A number too large for an int converts to 0, so
      // that step does nothing.
      parsed.push_back({m.captured(1) == "r" ? Step::kRotate : Step::kMove, {}, m.captured(2)[0].unicode() - 'x',
                        m.captured(3).isEmpty() ? 1 : -1, m.captured(4).toInt()});
    } else if (QRegularExpressionMatch z = size.match(t); z.hasMatch()) {
      parsed.push_back({Step::kMove, {}, 2, z.captured(1) == "zoom" ? 1 : -1, z.captured(2).toInt()});
    } else {
      return false;
    }
  }
  for (const Step& step : parsed) {
    ViewerDisplayFlags& flags = window.displayFlags();
    if (step.kind == Step::kFlag) {
      if (step.flag == "names") flags.showAtomNames = true;
      if (step.flag == "balls") flags.showBalls = true;
      if (step.flag == "hydrogens") flags.hideHydrogens = false;
      if (step.flag == "central") flags.centralProjection = true;
      if (step.flag == "plain") window.view()->options().showColors = false;
      if (step.flag == "isomers") window.RunCommand(viewer_menu::kCalculateIsomers);
      // This command toggles, so naming it twice in a list switches the descriptors off again,
      // while the display flags above are simply set.
      if (step.flag == "descriptors") window.RunCommand(viewer_menu::kDescriptors);
      if (step.flag == "next") window.NextIsomer();
      continue;
    }
    // The timer slots take no arguments and use the direction stored last, so it has to be set
    // before the first tick.
    window.SetCurrentDirection(step.axis, step.direction);
    for (int k = 0; k < step.count; ++k) {
      if (step.kind == Step::kRotate) {
        window.OnRotateTimer();
      } else {
        window.OnMoveTimer();
      }
    }
  }
  window.view()->update();
  return true;
}

std::string ViewerProgramFolder() { return QCoreApplication::applicationDirPath().toStdString() + "/"; }

int RunViewer(ViewerMainWindow& window, IniFile& ini, const ViewerOptions& options) {
  QtUserMessages messages(nullptr, "rotasco");

  if (options.splash) {
    // The splash stays three seconds; the event loop runs meanwhile so that it paints.
    std::unique_ptr<QSplashScreen> splash = MakeViewerSplash();
    splash->show();
    QEventLoop wait;
    QTimer::singleShot(3000, &wait, &QEventLoop::quit);
    wait.exec();
    splash->hide();
  }

  ViewerWindowState state;
  ViewerDisplayFlags flags;
  ReadViewerSettings(ini, state, flags);
  window.ApplyDisplayFlags(flags);
  if (!state.hasSize) window.resize(800, 600);
  ApplyWindowState(window, state);
  window.show();

  // The hand-over only queues the name, so OnUserEvent runs from the event loop and not inside the
  // call that passed it. The lambda refers to the object under construction, which works because
  // it is used later, while that object lives until this function returns.
  ViewerStart start(window, messages, [&start](const std::string& name) {
    QTimer::singleShot(0, qApp, [&start, name] { start.OnUserEvent(name); });
  });
  if (!options.files.isEmpty()) start.OnAppEvent(options.files.join('\n').toStdString());
  QTimer::singleShot(0, qApp, [&start] { start.LoopStarted(); });

  if (!options.screenshot.isEmpty()) {
    // After the start file's event: the picture shows what the start made of it.
    QTimer::singleShot(0, qApp, [&window, &options] {
      // The second zero timer is set only when the first one fires, which gives work queued by the
      // start its turn before the picture. The exit code is 0 for a saved picture, 1 for a failed
      // save and 2 for a bad step list.
      QTimer::singleShot(0, qApp, [&window, &options] {
        if (!ApplyViewerSteps(window, options.steps)) {
          QCoreApplication::exit(2);
          return;
        }
        bool saved = Screenshot(&window, options.screenshot);
        QCoreApplication::exit(saved ? 0 : 1);
      });
    });
  }
  int code = QApplication::exec();
  WriteViewerSettings(ini, WindowStateOf(window), window.displayFlags());
  return code;
}
