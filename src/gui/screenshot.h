// Pictures of windows, for the programs' --screenshot option and for tests; works on the offscreen platform.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Lays the widget out, renders it with its children into a PNG file; false when the file cannot be written.
bool Screenshot(QWidget* widget, const QString& path);

// Removes "--screenshot FILE" (or "--screenshot=FILE") from the arguments and returns FILE; empty when
// the option is absent or has no file.
QString TakeScreenshotOption(QStringList* arguments);
