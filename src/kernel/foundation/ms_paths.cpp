/*
 * Derives the installation's paths from a root, finds a temporary folder that can be written, and
 * appends to the logs there. BuildPaths checks and fills the record, then ProvideTmp tries the
 * temporary folder and, if need be, moves the record to a private one under the user's cache
 * folder. BuildJobPaths derives the log names from tmp_dir, so it has to run again after each
 * change of that folder. The free logging functions at the end work on the global record, the
 * methods on their own object.
 */
#include "kernel/foundation/ms_paths.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "kernel/foundation/messages.h"

MS_PATHS ms_paths;

namespace {

// '\' reads as '/', and a folder always ends with '/'.
std::string AsFolder(std::string_view text) {
  std::string s(text);
  std::replace(s.begin(), s.end(), '\\', '/');
  // Empty text stays empty, so that BuildPaths can refuse it; a bare slash would name the system's
  // root. "a\b" becomes "a/b/".
  if (!s.empty() && s.back() != '/') s.push_back('/');
  return s;
}

bool IsFolder(const std::string& path) {
  // stat follows symbolic links, so a link to a folder passes here; UserTmpFolder uses lstat where
  // a link must not pass.
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A path the system can take: no NUL inside and shorter than PATH_MAX with its terminator.
bool FitsSystem(const std::string& path) {
  return path.find('\0') == std::string::npos && path.size() < PATH_MAX;
}

// An absolute HOME wins; otherwise the password entry of the effective user decides. The result is
// empty when neither gives an absolute path.
std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return home;
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(size > 0 ? static_cast<std::size_t>(size) : 16384);
  struct passwd pw {};
  struct passwd* found = nullptr;
  // getpwuid_r returns 0 also when the user has no entry, and then leaves `found` null, so both
  // are tested.
  if (::getpwuid_r(::geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] == '/')
    return found->pw_dir;
  return {};
}

// Creates every missing folder of an absolute path with mode 0700; the reason in `why` on failure.
bool MakeFolders(const std::string& path, std::string* why) {
  // Starts behind the leading slash and stops at each later slash and at the end: "/a/b" makes
  // "/a" at 2 and "/a/b" at 4.
  for (std::size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos < path.size() && path[pos] != '/') continue;
    const std::string prefix = path.substr(0, pos);
    if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
      *why = prefix + " cannot be made (" + std::strerror(errno) + ")";
      return false;
    }
  }
  // EEXIST above is also reported for a plain file, so the last component still has to prove
  // itself a folder.
  if (IsFolder(path)) return true;
  *why = path + " is no folder";
  return false;
}

// The private per-user temporary folder, created when missing; empty, with the reason in `why`, when none
// can be had. It must be a real folder (no symbolic link) owned by this user and open to nobody else.
std::string UserTmpFolder(std::string* why) {
  std::string base;
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else {
    base = HomeFolder();
    if (base.empty()) {
      *why = "no private folder instead: neither XDG_CACHE_HOME nor HOME names a folder";
      return {};
    }
    base += "/.cache";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  const std::string folder = base + "/karven-ms/tmp";
  if (!FitsSystem(folder)) {
    *why = "the private folder " + folder + " has too long a path";
    return {};
  }
  if (!MakeFolders(folder, why)) return {};
  struct stat st {};
  // lstat looks at the last component itself, not at what a link points to. Type and owner are
  // checked before the mode is changed below.
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
    *why = "the private folder " + folder + " is a link, no folder or another user's";
    return {};
  }
  // The mask picks the group and other bits: 0755 leaves 055 and needs the chmod, 0700 leaves 0
  // and is kept.
  if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
    *why = "the private folder " + folder + " cannot be closed to others (" + std::strerror(errno) + ")";
    return {};
  }
  return folder + "/";
}

// Whether a file can be made in `folder`: a new file of a fresh name is made and removed again, so nothing
// of anybody else's is opened and nothing stays behind. The system's reason in `why` when not.
bool CanCreateIn(const std::string& folder, std::string* why) {
  // mkstemp overwrites the six X in place, hence a modifiable string; the unlink below uses the
  // name it produced.
  std::string name = folder + ".probeXXXXXX";
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    *why = std::strerror(errno);
    return false;
  }
  ::close(fd);
  ::unlink(name.c_str());
  return true;
}

bool WriteAll(int fd, std::string_view text) {
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    // write may take fewer bytes than asked, so the loop goes on with the rest.
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

std::string Located(std::string_view file, int line, std::string_view message) {
  std::string text;
  // The 24 covers 10 fixed characters and at most 11 for the number with its sign.
  text.reserve(message.size() + file.size() + 24);
  text.append(message).append("(").append(kernel::SourceFileName(file)).append(", line:").append(std::to_string(line)).append(")\n");
  return text;
}

}  // namespace

bool AppendToLog(const std::string& path, std::string_view text) {
  if (path.empty()) return false;
  // O_NONBLOCK keeps a FIFO planted at the log path from blocking the open; only regular files are written.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                        0600);
  if (fd < 0) return false;
  struct stat st {};
  // The type is read from the open descriptor, so it is that of the very file written to, whatever
  // happens to the path meanwhile.
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && WriteAll(fd, text);
  // Some file systems report a failed write only at close, so its result counts too.
  if (::close(fd) != 0) ok = false;
  return ok;
}

std::string MS_PATHS::SanitizeJob(std::string_view job) {
  std::string s;
  s.reserve(std::min(job.size(), kMaxJobLength));
  for (char c : job) {
    if (s.size() == kMaxJobLength) break;
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    // Each refused byte becomes one underscore, so the length is kept up to the limit: "a b.1"
    // gives "a_b_1". Different jobs can thus share a name, as "a b" and "a.b" do.
    s.push_back(keep ? c : '_');
  }
  return s;
}

void MS_PATHS::BuildJobPaths(const char* job) {
  const std::string id = job != nullptr ? SanitizeJob(job) : std::string();
  if (!id.empty()) {
    error_log = tmp_dir + id + ".err";
    warning_log = tmp_dir + id + ".wrn";
    tmp_kbf_file = tmp_dir + id + ".kbf";
    tmp_kbf_name = id + ".kbf";
  } else {
    error_log = tmp_dir + "karvenms.err";
    warning_log = tmp_dir + "karvenms.wrn";
    tmp_kbf_file = tmp_dir + "tmp.kbf";
    tmp_kbf_name = "tmp.kbf";
  }
}

bool MS_PATHS::BuildPaths(std::string_view root, const char* tmp, const char* job) {
  const std::string r = AsFolder(root);
  // The longest fixed tail behind the root is "bin/organic11.cei"; the margin keeps every path built from
  // the root below the system's limit, and the job name is bounded on its own.
  if (r.empty() || !FitsSystem(r) || r.size() + 32 >= PATH_MAX || !IsFolder(r)) return false;
  const std::string t = (tmp != nullptr && tmp[0] != '\0') ? AsFolder(tmp) : r + "tmp/";
  // The 8 leaves room for a four-character ending and the terminator behind the longest job name.
  // The folder itself may still be missing; ProvideTmp deals with that.
  if (!FitsSystem(t) || t.size() + kMaxJobLength + 8 >= PATH_MAX) return false;

  // All checks lie above this point, so a refused root or temporary folder leaves the record as it
  // was.
  root_dir = r;
  bin_dir = r + "bin/";
  vedra_sub_dir = r + "sub/vedra/";
  permbad_dir = r + "sub/permbad/";
  vesk_sub_dir = r + "sub/vesk/";
  fragments_dir = r + "sub/fragments/";
  rxn_dir = r + "rxn/";
  classifier_file = r + "mcl/160-9609.mcb";
  classinfo_file = r + "mci/160-9809.mci";
  learn_file = r + "lrn/m1.lrn";
  spectra_file = r + "tra/" + std::string(kDefaultSpectraFile);
  settings_file = r + "msf/default.msf";
  element_file = r + "bin/organic11.cei";
  tmp_dir = t;
  BuildJobPaths(job);
  // Drops the notice of an earlier set-up, which would otherwise be written again.
  tmp_note_.clear();
  return true;
}

bool MS_PATHS::ProvideTmp(const char* job, bool probe_by_log, std::string* why) {
  std::string reason = "cannot be written";
  // Reads the record's current paths at each call, so the same test serves again after the switch
  // to the private folder. The log variant creates the log and leaves an empty line in it, and
  // does not touch `reason`.
  auto usable = [&]() { return probe_by_log ? AppendWarning("") : CanCreateIn(tmp_dir, &reason); };
  if (usable()) return true;
  // An existing folder is no failure of mkdir, but it gets the second try below and not a success
  // at once.
  if (::mkdir(tmp_dir.c_str(), 0777) != 0 && errno != EEXIST)  // one level; the installation's mode decides who may share it
    reason = std::strerror(errno);
  else if (usable())
    return true;

  const std::string refused = tmp_dir;
  std::string why_not;
  const std::string user_tmp = UserTmpFolder(&why_not);
  if (!user_tmp.empty() && user_tmp.size() + kMaxJobLength + 8 < PATH_MAX) {
    tmp_dir = user_tmp;
    BuildJobPaths(job);
    if (usable()) {
      tmp_note_ = "cannot write into the temporary folder " + refused + "; using " + user_tmp + " instead";
      // Without the log probe the notice waits in tmp_note_ until UseRunFolder writes it.
      if (probe_by_log) AppendWarning(tmp_note_);
      return true;
    }
    why_not = "the private folder " + user_tmp + " cannot be written either (" + reason + ")";
    // Back to the first folder, with the log names rebuilt to match, so a failed set-up does not
    // leave the record pointing at the private one.
    tmp_dir = refused;
    BuildJobPaths(job);
  }
  if (why != nullptr)
    *why = "the temporary folder " + refused + " cannot be made or written (" + reason + "), and " + why_not;
  return false;
}

bool MS_PATHS::SetPaths(std::string_view root, const char* tmp, const char* job) {
  return BuildPaths(root, tmp, job) && ProvideTmp(job, true, nullptr);
}

bool MS_PATHS::SetUpForRun(std::string_view root, const char* job, std::string* why) {
  if (!BuildPaths(root, nullptr, job)) {
    if (why != nullptr) *why = "the installation folder is missing, no folder or too long a path";
    return false;
  }
  return ProvideTmp(job, false, why);
}

void MS_PATHS::UseRunFolder(const std::string& folder, const char* job, const std::string& note) {
  tmp_dir = AsFolder(folder);
  BuildJobPaths(job);
  // Deletion comes before the notices, which would otherwise be lost with the old log.
  DeleteErrorLog();
  DeleteWarningLog();
  if (!tmp_note_.empty()) AppendWarning(tmp_note_);
  if (!note.empty()) AppendWarning(note);
}

bool MS_PATHS::Init(std::string_view root, const char* job) {
  if (!BuildPaths(root, nullptr, job)) return false;
  const bool ok = ProvideTmp(job, true, nullptr);
  // Runs after a failed ProvideTmp too. It also removes what the probe wrote, including the
  // notice, which is therefore written once more.
  DeleteErrorLog();
  DeleteWarningLog();
  if (!tmp_note_.empty()) AppendWarning(tmp_note_);
  return ok;
}

bool MS_PATHS::LogError(std::string_view file, int line, std::string_view message) const {
  return AppendToLog(error_log, Located(file, line, message));
}

bool MS_PATHS::LogWarning(std::string_view file, int line, std::string_view message) const {
  return AppendToLog(warning_log, Located(file, line, message));
}

bool MS_PATHS::AppendWarning(std::string_view text) const {
  std::string line(text);
  line.push_back('\n');
  return AppendToLog(warning_log, line);
}

void MS_PATHS::DeleteErrorLog() const {
  if (!error_log.empty()) ::unlink(error_log.c_str());
}

void MS_PATHS::DeleteWarningLog() const {
  if (!warning_log.empty()) ::unlink(warning_log.c_str());
}

bool MS_PATHS::HasErrorLog() const {
  struct stat st {};
  // lstat makes a symbolic link count as a log even when its target is gone.
  return !error_log.empty() && ::lstat(error_log.c_str(), &st) == 0;
}

bool MS_PATHS::HasWarningLog() const {
  struct stat st {};
  return !warning_log.empty() && ::lstat(warning_log.c_str(), &st) == 0;
}

void LogInputError(std::string_view text) {
  std::string line(text);
  line.push_back('\n');
  AppendToLog(ms_paths.error_log, line);
}

void FatalError(std::string_view text) {
  // Logged first, because the exit below does not return; a failed write does not hold up the
  // stop.
  LogInputError(text);
  if (!ms_paths.continue_fl) std::exit(kernel::kFatalExitCode);
}

int WriteWarning(std::string_view text) {
  std::string line(text);
  line.push_back('\n');
  return AppendToLog(ms_paths.warning_log, line) ? 0 : -1;
}
