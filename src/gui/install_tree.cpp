/*
 * Derives the installation root from the path of an executable and picks a folder for temporary
 * files. The root is found from the path's text alone; the temporary folder is tried out, the one
 * under the root first and the user's cache folder second.
 */
#include "gui/install_tree.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace {

bool WritableFolder(const std::string& folder) {
  if (!QDir().mkpath(QString::fromStdString(folder))) return false;
  // Making a file in a folder takes both the write and the search permission.
  return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

std::string InstallRootOf(const std::string& executable) {
  const QString exe = QDir::cleanPath(QFileInfo(QString::fromStdString(executable)).absoluteFilePath());
  const QString bin = QFileInfo(exe).path();
  if (QFileInfo(bin).fileName() != "bin") return {};
  std::string root = QFileInfo(bin).path().toStdString();
  // "/opt/k/bin/x" gives "/opt/k/", while "/bin/x" gives "/", which must not get a second slash.
  if (root.empty() || root.back() != '/') root += '/';
  return root;
}

std::string InstallRoot() { return InstallRootOf(QCoreApplication::applicationFilePath().toStdString()); }

std::string TempFolder(const std::string& root) {
  if (!root.empty()) {
    const std::string tmp = root + (root.back() == '/' ? "" : "/") + "tmp/";
    if (WritableFolder(tmp)) return tmp;
  }
  const char* cache = std::getenv("XDG_CACHE_HOME");
  std::string base = cache != nullptr && *cache != '\0' ? std::string(cache) : QDir::homePath().toStdString() + "/.cache";
  const std::string own = base + "/karven/tmp/";
  if (!WritableFolder(own)) return {};
  ::chmod(own.c_str(), 0700);
  return own;
}
