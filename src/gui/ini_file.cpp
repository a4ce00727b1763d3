#include "gui/ini_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>

#include "kernel/foundation/regular_file.h"

namespace {

struct PendingValue {
  std::string group, key, value;
};

// What this process could not save, per file, in the order written; and the files already reported.
struct Registry {
  std::mutex mutex;
  std::map<std::string, std::vector<PendingValue>> pending;
  std::set<std::string> reported;
  std::set<std::string> lock_failed;  // files whose lock could not be had: later saves do not wait again
  std::function<void(const std::string&)> reporter;
  std::function<void(IniSaveStage)> probe;
  int lock_wait_ms = kIniLockWaitMs;
  std::mutex save;  // one save at a time within the process; the lock file orders the processes
};

Registry& Reg() {
  static Registry* r = new Registry;  // never destroyed: writes may come from threads that outlive main
  return *r;
}

void Report(const std::string& path, const std::string& message);

// The file's text; empty for a missing file, and for one that is no regular file or larger than
// kMaxIniBytes, which is reported (once) and read as empty: the defaults hold.
std::string ReadAll(const std::string& path) {
  std::string text, why;
  if (kernel::ReadRegularFile(path, kMaxIniBytes, &text, &why)) return text;
  if (QFileInfo::exists(QString::fromStdString(path)))
    Report(path, "The settings file " + path + " cannot be read (" + why + "); the defaults are used.");
  return {};
}

void ApplyPending(const std::string& path, IniDocument* doc) {
  Registry& r = Reg();
  std::lock_guard lock(r.mutex);
  const auto it = r.pending.find(path);
  if (it == r.pending.end()) return;
  for (const PendingValue& p : it->second) doc->Set(p.group, p.key, p.value);
}

void Probe(IniSaveStage stage) {
  std::function<void(IniSaveStage)> probe;
  {
    std::lock_guard lock(Reg().mutex);
    probe = Reg().probe;
  }
  if (probe) probe(stage);
}

// Lock, read again, apply this process's unsaved values, save. Returns the text saved or an error.
bool Save(const std::string& path, IniDocument* doc, std::string* error) {
  const QString file = QString::fromStdString(path);
  // The save renames a new file over the one the path names (through a link, so that a link into the
  // user's own files stays): never over a device, a FIFO or a folder, nor at the end of a dangling link.
  struct stat named {};
  struct stat here {};
  if (::lstat(path.c_str(), &here) == 0 && (::stat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode))) {
    *error = "it is no regular file";
    return false;
  }
  const QString folder = QFileInfo(file).absolutePath();
  if (!QDir().mkpath(folder)) {
    *error = "the folder " + folder.toStdString() + " cannot be made";
    return false;
  }
  QLockFile lock(file + ".lock");
  int wait_ms = kIniLockWaitMs;
  {
    std::lock_guard guard(Reg().mutex);
    wait_ms = Reg().lock_failed.count(path) != 0 ? 0 : Reg().lock_wait_ms;
  }
  // Bounded: another process may hold the lock for good, or something that is no lock file may stand there.
  // A program that saves several keys at its end waits once, not once per key.
  if (!lock.tryLock(wait_ms)) {
    {
      std::lock_guard guard(Reg().mutex);
      Reg().lock_failed.insert(path);
    }
    *error = lock.error() == QLockFile::LockFailedError
                 ? "another program holds the lock " + path + ".lock"
                 : "the lock file " + path + ".lock cannot be made";
    return false;
  }
  {
    std::lock_guard guard(Reg().mutex);
    Reg().lock_failed.erase(path);
  }
  Probe(IniSaveStage::kLocked);
  *doc = IniDocument::Parse(ReadAll(path));
  ApplyPending(path, doc);
  Probe(IniSaveStage::kReread);
  const std::string text = doc->Serialize();
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly)) {
    *error = out.errorString().toStdString();
    return false;
  }
  const qint64 half = static_cast<qint64>(text.size() / 2);
  bool ok = out.write(text.data(), half) == half && out.flush();
  Probe(IniSaveStage::kHalfWritten);
  const qint64 rest = static_cast<qint64>(text.size()) - half;
  ok = ok && out.write(text.data() + half, rest) == rest && out.flush();
  Probe(IniSaveStage::kWritten);
  if (!ok || !out.commit()) {
    *error = out.errorString().toStdString();
    return false;
  }
  Probe(IniSaveStage::kCommitted);
  return true;
}

// The message to the reporter, once per file and process.
void Report(const std::string& path, const std::string& message) {
  Registry& r = Reg();
  std::function<void(const std::string&)> report;
  {
    std::lock_guard lock(r.mutex);
    if (!r.reported.insert(path).second) return;
    report = r.reporter;
  }
  if (!report) report = [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); };
  report(message);
}

std::string ExpandedPath(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

}  // namespace

std::string IniFile::DefaultPath() {
  const char* explicit_path = std::getenv("KARVEN_INI");
  if (explicit_path != nullptr && *explicit_path != '\0') return ExpandedPath(explicit_path);
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && *config != '\0') return ExpandedPath(config) + "/karven/karven.ini";
  return QDir::homePath().toStdString() + "/.config/karven/karven.ini";
}

IniFile::IniFile(std::string path) : path_(ExpandedPath(std::move(path))) { Reload(); }

void IniFile::Reload() {
  doc_ = IniDocument::Parse(ReadAll(path_));
  ApplyPending(path_, &doc_);
}

void IniFile::SelectGroup(std::string_view group) { group_ = std::string(group); }

std::string IniFile::Read(std::string_view key) const { return doc_.Get(group_, key).value_or(std::string()); }

bool IniFile::Has(std::string_view key) const { return doc_.Get(group_, key).has_value(); }

int IniFile::KeyCount() const { return static_cast<int>(doc_.Keys(group_).size()); }

std::string IniFile::KeyName(int n) const {
  const auto keys = doc_.Keys(group_);
  return n >= 0 && n < static_cast<int>(keys.size()) ? keys[static_cast<std::size_t>(n)].first : std::string();
}

std::string IniFile::ReadAt(int n) const {
  const auto keys = doc_.Keys(group_);
  return n >= 0 && n < static_cast<int>(keys.size()) ? keys[static_cast<std::size_t>(n)].second : std::string();
}

bool IniFile::Write(std::string_view key, std::string_view raw_value) {
  if (!IniDocument::ValidKey(key) || !IniDocument::ValidGroup(group_)) return false;
  std::string value(raw_value);
  for (char& c : value) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  Registry& r = Reg();
  {
    std::lock_guard lock(r.mutex);
    r.pending[path_].push_back({group_, std::string(key), value});
  }
  std::string error;
  IniDocument saved;
  bool ok = false;
  {
    std::lock_guard lock(r.save);
    ok = Save(path_, &saved, &error);
  }
  if (ok) {
    std::lock_guard lock(r.mutex);
    r.pending.erase(path_);
  }
  if (ok) {
    doc_ = std::move(saved);
  } else {
    doc_.Set(group_, key, value);
    Report(path_, "The settings cannot be saved in " + path_ + ": " + error);
  }
  return ok;
}

void SetIniReporter(std::function<void(const std::string& message)> reporter) {
  std::lock_guard lock(Reg().mutex);
  Reg().reporter = std::move(reporter);
}

void SetIniLockWait(int milliseconds) {
  std::lock_guard lock(Reg().mutex);
  Reg().lock_wait_ms = milliseconds;
}

void SetIniSaveProbe(std::function<void(IniSaveStage)> probe) {
  std::lock_guard lock(Reg().mutex);
  Reg().probe = std::move(probe);
}
