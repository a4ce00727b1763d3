// Started by the kit's tests: writes what it was started with, each record ended by a NUL byte - its working
// folder, the installation root and the temporary folder it finds, then its arguments - to the file (or
// named pipe) that KARVEN_PRINT_ARGS_TO names, else to standard output.
#include <QCoreApplication>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gui/gui_start.h"
#include "gui/install_tree.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  QCoreApplication app(argc, argv);
  StartGuiKit();
  std::vector<char> cwd(4096);
  if (::getcwd(cwd.data(), cwd.size()) == nullptr) cwd[0] = '\0';
  const std::string root = InstallRoot();
  std::string out = std::string(cwd.data()) + '\0' + root + '\0' + TempFolder(root) + '\0';
  for (const std::string& a : args) out += a + '\0';

  const char* target = std::getenv("KARVEN_PRINT_ARGS_TO");
  std::FILE* f = target != nullptr ? std::fopen(target, "wb") : stdout;
  if (f == nullptr) return 1;
  const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  if (f != stdout) std::fclose(f);
  return ok ? 0 : 1;
}
