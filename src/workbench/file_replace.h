// Writing a file so that it is either the old one or the whole new one: the bytes go to a temporary file
// beside the target, which is then renamed over it.
#pragma once

#include <string>
#include <string_view>

// False, with the reason in `error` and the target untouched, when the temporary file cannot be made,
// written or renamed. A new file gets the usual permissions; a replaced one keeps its own. A symbolic link
// at the path is replaced itself, never the file it points to (which another user may have chosen): the
// saved file then stands where the link stood, and `notice`, when given, says so (else it is emptied).
bool ReplaceFile(const std::string& path, std::string_view bytes, std::string* error, std::string* notice = nullptr);

// The notice a save gives when it replaced a symbolic link.
std::string LinkReplacedNotice(const std::string& path);

// The same in pieces, for files too large to build in memory: Begin, any number of Append, Commit. Until
// Commit succeeds the target is untouched; an object that goes without Commit removes its temporary file.
// Each call is false, with the reason in `error`, on failure; after a failure only the destructor is left.
// While the temporary file exists a signal that ends the program removes it (kernel/foundation/temp_cleanup.h).
class FileReplacement {
 public:
  FileReplacement() = default;
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  bool Begin(const std::string& path, std::string* error);
  bool Append(std::string_view bytes, std::string* error);
  bool Commit(std::string* error);
  // Whether Begin found a symbolic link at the path (Commit replaces the link, not its target).
  bool ReplacesLink() const { return replaces_link_; }

 private:
  bool Fail(const char* what, std::string* error);

  std::string target_;
  std::string temp_;
  int fd_ = -1;
  int remembered_ = -1;
  bool replaces_link_ = false;
};
