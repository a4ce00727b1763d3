/*
 * Renders a widget to a PNG file, and takes the option naming that file out of an argument list.
 */
#include "gui/screenshot.h"

#include <QLayout>
#include <QPixmap>
#include <QWidget>

bool Screenshot(QWidget* widget, const QString& path) {
  widget->ensurePolished();
  if (QLayout* layout = widget->layout()) layout->activate();
  if (!widget->testAttribute(Qt::WA_Resized)) widget->resize(widget->sizeHint());
  const QPixmap picture = widget->grab();
  return !picture.isNull() && picture.save(path, "PNG");
}

QString TakeScreenshotOption(QStringList* arguments) {
  QString file;
  // The index moves only past arguments that stay, since a removal brings the next one to i.
  for (int i = 0; i < arguments->size();) {
    const QString& a = arguments->at(i);
    if (a == "--screenshot") {
      if (i + 1 < arguments->size()) {
        file = arguments->at(i + 1);
        arguments->remove(i, 2);
      } else {
        arguments->removeAt(i);
      }
    } else if (a.startsWith("--screenshot=")) {
      // sizeof counts the terminating zero: 14 - 1 = 13 characters are skipped.
      file = a.mid(static_cast<qsizetype>(sizeof("--screenshot=") - 1));
      arguments->removeAt(i);
    } else {
      ++i;
    }
  }
  return file;
}
