// Opening files that come from users, other users or a damaged installation without being led astray.
//
// Readers take regular files only: a FIFO, a device, a socket or a folder named in their place is refused
// at once (the open never blocks, and /dev/zero or /dev/urandom never feed a reader without end). The check
// and the read use one descriptor, so nothing can be swapped in between.
//
// Files the programs make for themselves are made new: a link or a file already at the name is removed
// first and the file is created with O_EXCL and O_NOFOLLOW, so that whatever was planted there is never
// written through.
#pragma once

#include <cstddef>
#include <fstream>
#include <ios>
#include <istream>
#include <memory>
#include <string>
#include <string_view>

namespace kernel {

// A read-only descriptor of `path` when it names a regular file (a symbolic link to one is followed); -1
// otherwise, with the reason in `why` when given ("not a regular file", or the system's text).
int OpenRegularFile(const std::string& path, std::string* why = nullptr);

// Whether `path` names a regular file that can be opened for reading (it is opened and closed again).
bool IsRegularFile(const std::string& path);

// The whole of a regular file of at most `max_bytes` bytes. False, `text` empty and the reason in `why`,
// when the file is missing, is no regular file, is larger or cannot be read.
bool ReadRegularFile(const std::string& path, std::size_t max_bytes, std::string* text, std::string* why = nullptr);

// An input stream over a regular file (see OpenRegularFile); is_open() is false, and the stream failed, for
// anything else. Seeks work as on a std::ifstream.
class RegularFileIn : public std::istream {
 public:
  explicit RegularFileIn(const std::string& path);
  ~RegularFileIn() override;
  RegularFileIn(const RegularFileIn&) = delete;
  RegularFileIn& operator=(const RegularFileIn&) = delete;

  bool is_open() const { return buffer_ != nullptr && buffer_->is_open(); }
  // Closes the file; reads fail afterwards, as on a closed std::ifstream.
  void close();
  // Why the file was refused; empty when it is open.
  const std::string& why() const { return why_; }

 private:
  std::unique_ptr<std::filebuf> buffer_;
  std::string why_;
};

// Creates `path` as a new file for writing (by default mode 0600: the file is the program's own) after
// removing whatever name was there (a file or a symbolic link; a folder stays and fails the creation). A
// descriptor, or -1 with the reason in `why`.
int CreateFreshFile(const std::string& path, std::string* why = nullptr, unsigned mode = 0600);

// CreateFreshFile, then all of `bytes` written and the file closed. False, with the reason in `why`, and no
// half-written file left, when any of it fails.
bool WriteFreshFile(const std::string& path, std::string_view bytes, std::string* why = nullptr);

}  // namespace kernel
