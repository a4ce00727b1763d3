/*
 * Starts programs detached and hands addresses to the desktop, each after a check of its input.
 * Open passes on only what OpenableUrl returns, so the choice of accepted addresses is made there.
 */
#include "gui/launcher.h"

#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QStringList>
#include <QUrl>

bool QtLauncher::Start(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& working_folder) {
  const QString exe = QString::fromStdString(program);
  // A bare name is refused, so no search path decides which program runs.
  if (exe.isEmpty() || !QDir::isAbsolutePath(exe)) return false;
  QStringList args;
  for (const std::string& a : arguments) args << QString::fromStdString(a);
  return QProcess::startDetached(exe, args, QString::fromStdString(working_folder));
}

std::string OpenableUrl(const std::string& text) {
  const QString s = QString::fromStdString(text);
  if (s.isEmpty()) return {};
  // Paths come first, since they have no scheme and would fail the test below.
  if (QDir::isAbsolutePath(s)) return QUrl::fromLocalFile(s).toString(QUrl::FullyEncoded).toStdString();
  const QUrl url(s, QUrl::TolerantMode);
  if (!url.isValid()) return {};
  const QString scheme = url.scheme().toLower();
  // A relative name such as "notes.txt" has an empty scheme and is refused here too.
  if (scheme != "http" && scheme != "https" && scheme != "file" && scheme != "mailto") return {};
  return url.toString(QUrl::FullyEncoded).toStdString();
}

bool QtUrlOpener::Open(const std::string& url) {
  const std::string openable = OpenableUrl(url);
  if (openable.empty()) return false;
  return QDesktopServices::openUrl(QUrl::fromEncoded(QByteArray::fromStdString(openable)));
}
