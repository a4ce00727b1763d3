#include "german_locale.h"

#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>

namespace input_testing {

namespace {

constexpr const char* kName = "de_DE.UTF-8";

bool SetCLocale() { return std::setlocale(LC_ALL, kName) != nullptr; }

// Compiles the locale with localedef into a folder under the temp directory
// (once per process) and points LOCPATH at it. Concurrent test processes
// build in private folders and rename the result into place.
bool MakeLocale(std::string& why) {
  namespace fs = std::filesystem;
  static bool tried = false;
  static bool made = false;
  static std::string reason;
  if (!tried) {
    tried = true;
    std::error_code ec;
    const fs::path shared = fs::temp_directory_path() / "karven-test-locales";
    const fs::path target = shared / kName;
    if (!fs::exists(target / "LC_NUMERIC", ec)) {
      fs::create_directories(shared, ec);
      std::string work = (shared / "input-XXXXXX").string();
      if (::mkdtemp(work.data()) == nullptr) {
        reason = "no folder for localedef";
      } else {
        const std::string cmd = "localedef -i de_DE -f UTF-8 '" + work + "/" + kName + "' >/dev/null 2>&1";
        const int rc = std::system(cmd.c_str());
        if (rc != 0) reason = "localedef -i de_DE -f UTF-8 failed with status " + std::to_string(rc);
        if (rc == 0) fs::rename(fs::path(work) / kName, target, ec);
        fs::remove_all(work, ec);
      }
    }
    if (fs::exists(target / "LC_NUMERIC", ec)) {
      ::setenv("LOCPATH", shared.c_str(), 1);
      made = true;
    } else if (reason.empty()) {
      reason = "no compiled locale in " + target.string();
    }
  }
  why = reason;
  return made;
}

}  // namespace

std::locale GermanStreamLocale() { return std::locale(std::locale::classic(), new GermanNumbers); }

GermanLocale::GermanLocale() : old_global_(std::locale()) {
  active_ = SetCLocale() || (MakeLocale(why_) && SetCLocale());
  if (!active_) {
    if (why_.empty()) why_ = "setlocale refused de_DE.UTF-8";
    return;
  }
  std::locale::global(GermanStreamLocale());
  // std::locale::global also sets the C locale when the new one has a name;
  // this one has none, so the C library stays German.
}

GermanLocale::~GermanLocale() {
  if (!active_) return;
  std::locale::global(old_global_);
  std::setlocale(LC_ALL, "C");
}

}  // namespace input_testing
