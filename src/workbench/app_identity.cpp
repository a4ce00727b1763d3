/*
 * Checks where the program is installed, hashes host and user name into an identifier, and turns
 * that identifier into a folder on disk that only this process writes its run files to.
 * MakeRunFolder is the building block: PrivateFolder tries it on the shared temporary folder first
 * and then on fallbacks, and InstanceFolder uses it again for numbered subfolders. PrivateFolder's
 * result is the input of InstanceFolder. A failure comes back as an empty string, with the reason
 * written through a pointer that may be null. The state that outlives a call is InstanceFolder's
 * table of taken slots and the lock descriptors left open for them.
 */
#include "workbench/app_identity.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

// Works on the text alone and never touches the disk. "/opt/Bin/karven-ms" gives "/opt/", while
// "/bin/karven-ms" gives nothing because no folder name stands above "bin".
std::string RootOfExecutable(std::string_view executable) {
  const std::size_t slash = executable.rfind('/');
  if (slash == std::string_view::npos || executable.substr(slash + 1) != "karven-ms") return {};
  const std::string_view folder = executable.substr(0, slash);
  const std::size_t above = folder.rfind('/');
  if (above == std::string_view::npos || above == 0) return {};
  const std::string_view bin = folder.substr(above + 1);
  if (bin.size() != 3) return {};
  // Setting bit 0x20 turns an ASCII capital into its small letter, so "BIN" and "Bin" match as
  // well.
  for (std::size_t i = 0; i < 3; ++i)
    if ((bin[i] | 0x20) != "bin"[i]) return {};
  return std::string(folder.substr(0, above + 1));
}

std::string WrongDirectoryText(std::string_view executable) {
  return "Wrong directory for the executable !\n(" + std::string(executable) + ")";
}

uint32_t HashText(std::string_view text) {
  static constexpr uint32_t kWeights[3] = {12345u, 1873486u, 555u};
  uint32_t sum = 0;
  int k = 0;
  for (const char ch : text) {
    // The cast fixes the sign of bytes above 127, which plain char leaves to the platform; without
    // it the same name could hash differently elsewhere.
    const int32_t c = static_cast<int8_t>(ch);
    const uint32_t c2 = static_cast<uint32_t>(c * c);
    // c2 is at most 16384, so its square still fits 32 bits; only the weighting and the sum wrap.
    // For "1" (49) the fourth power is 5764801, and times 12345 it wraps to 2446991609.
    sum += kWeights[k] * (c2 * c2);
    k = (k + 1) % 3;
  }
  return sum;
}

std::string UserIdOf(std::string_view host, std::string_view user) {
  std::string text(host);
  text += user;
  // A 32-bit value has at most eight hexadecimal digits, so 16 bytes hold it with the closing
  // zero.
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%x", HashText(text));
  return buffer;
}

std::string ReadUserId() {
  char host[512] = {};
  // One byte is held back so that a host name cut to the buffer's length still ends in a zero.
  if (::gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
  std::string user;
  if (const passwd* pw = ::getpwuid(::geteuid()); pw != nullptr && pw->pw_name != nullptr) user = pw->pw_name;
  return UserIdOf(host, user);
}

std::string MakeRunFolder(const std::string& tmp_dir, const std::string& id, std::string* error) {
  auto fail = [error](const std::string& why) {
    if (error != nullptr) *error = why;
    return std::string();
  };
  // "." and ".." would name the temporary folder itself or its parent, and the mode change below
  // would then hit that folder.
  if (tmp_dir.empty() || id.empty() || id.find('/') != std::string::npos || id == "." || id == "..")
    return fail("No run folder for the identifier \"" + id + "\"");
  std::string folder = tmp_dir;
  if (folder.back() != '/') folder += '/';
  folder += id;
  // An existing entry is no failure yet; the checks that follow decide whether it can be taken
  // over.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return fail("Can't create " + folder + ": " + std::strerror(errno));
  struct stat st {};
  // lstat describes the entry itself, where stat would follow a link and report on its target.
  if (::lstat(folder.c_str(), &st) != 0) return fail("Can't examine " + folder + ": " + std::strerror(errno));
  if (S_ISLNK(st.st_mode)) return fail(folder + " is a symbolic link");
  if (!S_ISDIR(st.st_mode)) return fail(folder + " is not a folder");
  if (st.st_uid != ::geteuid()) return fail(folder + " belongs to another user");
  // The mask covers the set-id and sticky bits too, so 01700 is reset just like 0755.
  if ((st.st_mode & 07777) != 0700 && ::chmod(folder.c_str(), 0700) != 0)
    return fail("Can't restrict " + folder + ": " + std::strerror(errno));
  return folder + "/";
}

namespace {

constexpr int kInstanceSlots = 64;

// A folder of this user that nobody else may enter.
bool PrivateToUser(const std::string& folder) {
  struct stat st {};
  // Any permission bit for group or others refuses the folder: 0700 passes, 0710 does not.
  return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 077) == 0;
}

std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

std::string PrivateFolder(const std::string& tmp_dir, const std::string& id, std::string* error, std::string* note) {
  if (note != nullptr) note->clear();
  std::string refused;
  const std::string shared = MakeRunFolder(tmp_dir, id, &refused);
  // An identifier that cannot be a folder name fails in every place, so the fallbacks are skipped
  // and the first refusal is the answer.
  if (!shared.empty() || id.empty() || id.find('/') != std::string::npos || id == "." || id == "..") {
    if (shared.empty() && error != nullptr) *error = refused;
    return shared;
  }
  std::string why_not = refused;
  std::string folder;
  // A relative path would depend on the current folder, so only an absolute one is used.
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/') {
    const std::string base = WithSlash(runtime);
    std::string why;
    if (PrivateToUser(base) && (::mkdir((base + "karven-ms").c_str(), 0700) == 0 || errno == EEXIST))
      folder = MakeRunFolder(base + "karven-ms/", id, &why);
    if (folder.empty()) why_not += "; " + base + " gives no private folder" + (why.empty() ? "" : ": " + why);
  }
  if (folder.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    // mkdtemp writes the name it chose over the six X in place, so the pattern must be a writable
    // string and afterwards holds the real path.
    std::string pattern = WithSlash(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "karven-ms-" + id + ".XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr)
      folder = pattern + "/";  // mkdtemp makes a new folder of mode 0700
    else
      why_not += "; " + pattern + " cannot be made: " + std::strerror(errno);
  }
  if (folder.empty()) {
    if (error != nullptr) *error = "No private folder: " + why_not;
    return {};
  }
  // A fallback that worked is told through the note only; the caller's error text stays untouched.
  if (note != nullptr) *note = refused + "; using the private folder " + folder + " instead";
  return folder;
}

std::string InstanceFolder(const std::string& folder, std::string* error) {
  // The slot of each folder this process took; its lock descriptor stays open until the process ends.
  static std::mutex mutex;
  // The process's own: a child made by fork is another instance and takes a slot of its own.
  static std::map<std::pair<pid_t, std::string>, std::string> taken;
  // Held for the whole search, so two threads asking for the same folder get one slot between them
  // instead of two.
  std::lock_guard lock(mutex);
  const std::string base = WithSlash(folder);
  // The process must find its slot here: opening the lock file again gives a separate flock, which
  // would collide with its own and move it to the next slot.
  if (const auto it = taken.find({::getpid(), base}); it != taken.end()) return it->second;
  std::string last = "every instance slot is taken";
  for (int n = 0; n < kInstanceSlots; ++n) {
    const std::string lock_path = base + ".instance" + std::to_string(n) + ".lock";
    // O_CLOEXEC keeps a program started by exec from inheriting the descriptor and holding the
    // slot after this process has ended.
    const int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
    if (fd < 0) {
      last = "Can't make " + lock_path + ": " + std::strerror(errno);
      // These errors are taken to concern the whole folder or disk, so trying the other slots is
      // given up.
      if (errno == ENOSPC || errno == EROFS || errno == EACCES) break;
      continue;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      continue;
    }
    std::string run = base;
    if (n > 0) {
      std::string why;
      run = MakeRunFolder(base, std::to_string(n), &why);
      // Closing the descriptor gives the lock back, so a slot whose folder failed is not kept from
      // other instances.
      if (run.empty()) {
        ::close(fd);
        last = why;
        continue;
      }
    }
    taken[{::getpid(), base}] = run;  // fd stays open: the lock is held while the process runs
    return run;
  }
  if (error != nullptr) *error = last;
  return {};
}
