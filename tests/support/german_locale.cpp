#include "support/german_locale.h"

#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>

namespace testing_support {
namespace {

constexpr const char* kName = "de_DE.UTF-8";

// Only the C library's locale: it is what printf, scanf and strtod read. (A
// named C++ locale would also make LeakSanitizer report libstdc++'s cache.)
bool TrySet() { return std::setlocale(LC_ALL, kName) != nullptr; }

// Parallel test processes build into private folders and move the result into
// place; the first one wins.
bool GenerateLocale(std::string* why) {
  static bool tried = false;
  static bool made = false;
  static std::string reason;
  if (!tried) {
    tried = true;
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path shared = fs::temp_directory_path() / "karven-test-locales";
    const fs::path target = shared / kName;
    if (!fs::exists(target / "LC_NUMERIC", ec)) {
      fs::create_directories(shared, ec);
      std::string work = (shared / "build-XXXXXX").string();
      if (::mkdtemp(work.data()) == nullptr) {
        reason = "cannot make a folder for localedef";
      } else {
        const std::string cmd = "localedef -i de_DE -f UTF-8 '" + work + "/" + kName + "' >/dev/null 2>&1";
        const int rc = std::system(cmd.c_str());
        if (rc != 0) reason = "localedef -i de_DE -f UTF-8 failed (exit status " + std::to_string(rc) + ")";
        if (rc == 0) fs::rename(fs::path(work) / kName, target, ec);  // fails harmlessly when another won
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
  if (!made && why != nullptr) *why = reason;
  return made;
}

}  // namespace

bool EnterGermanCLocale(std::string* why) {
  if (TrySet()) return true;
  if (!GenerateLocale(why)) return false;
  if (TrySet()) return true;
  if (why != nullptr) *why = "setlocale refused the generated de_DE.UTF-8";
  return false;
}

void LeaveGermanCLocale() { std::setlocale(LC_ALL, "C"); }

std::locale GermanStreamLocale() { return std::locale(std::locale::classic(), new GermanNumbers); }

GermanLocale::GermanLocale() : old_global_(std::locale()) {
  active_ = EnterGermanCLocale(&why_);
  if (!active_) return;
  // std::locale::global also sets the C locale when the new one has a name;
  // this one has none, so the C library stays German.
  std::locale::global(GermanStreamLocale());
}

GermanLocale::~GermanLocale() {
  if (!active_) return;
  std::locale::global(old_global_);
  LeaveGermanCLocale();
}

}  // namespace testing_support
