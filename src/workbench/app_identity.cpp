#include "workbench/app_identity.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

std::string RootOfExecutable(std::string_view executable) {
  const std::size_t slash = executable.rfind('/');
  if (slash == std::string_view::npos || executable.substr(slash + 1) != "karven-ms") return {};
  const std::string_view folder = executable.substr(0, slash);
  const std::size_t above = folder.rfind('/');
  if (above == std::string_view::npos || above == 0) return {};
  const std::string_view bin = folder.substr(above + 1);
  if (bin.size() != 3) return {};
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
    const int32_t c = static_cast<int8_t>(ch);
    const uint32_t c2 = static_cast<uint32_t>(c * c);
    sum += kWeights[k] * (c2 * c2);
    k = (k + 1) % 3;
  }
  return sum;
}

std::string UserIdOf(std::string_view host, std::string_view user) {
  std::string text(host);
  text += user;
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%x", HashText(text));
  return buffer;
}

std::string ReadUserId() {
  char host[512] = {};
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
  if (tmp_dir.empty() || id.empty() || id.find('/') != std::string::npos || id == "." || id == "..")
    return fail("No run folder for the identifier \"" + id + "\"");
  std::string folder = tmp_dir;
  if (folder.back() != '/') folder += '/';
  folder += id;
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return fail("Can't create " + folder + ": " + std::strerror(errno));
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) return fail("Can't examine " + folder + ": " + std::strerror(errno));
  if (S_ISLNK(st.st_mode)) return fail(folder + " is a symbolic link");
  if (!S_ISDIR(st.st_mode)) return fail(folder + " is not a folder");
  if (st.st_uid != ::geteuid()) return fail(folder + " belongs to another user");
  if ((st.st_mode & 07777) != 0700 && ::chmod(folder.c_str(), 0700) != 0)
    return fail("Can't restrict " + folder + ": " + std::strerror(errno));
  return folder + "/";
}
