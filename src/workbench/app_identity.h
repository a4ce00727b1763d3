// Who and where the workbench runs: its installation root, the per-user identifier that names the user's
// logs and temporary files, and the private folder in which the libraries write their fixed-name files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The folder above "bin" of an executable named "karven-ms" (the folder name compared without regard to
// case, the root kept as written), with a trailing '/'; empty when the executable does not lie in a folder
// "bin" below some other folder.
std::string RootOfExecutable(std::string_view executable);

// The message shown when RootOfExecutable refuses the executable's path.
std::string WrongDirectoryText(std::string_view executable);

// Sum over the characters c (signed 8-bit values) of w[k] * c^4 with the weights 12345, 1873486, 555 taken
// in turn, in 32-bit arithmetic with wrap-around.
uint32_t HashText(std::string_view text);

// The identifier of a host and user name: HashText of both written one after the other, in lower-case
// hexadecimal without leading zeros.
std::string UserIdOf(std::string_view host, std::string_view user);

// The identifier of the running process's host and user; without a host name the user name alone is hashed.
std::string ReadUserId();

// Makes "<tmp_dir><id>/" with mode 0700, or takes it when it already is a folder of this user (its mode is
// then set to 0700). Empty, with the reason in `error`, when the identifier is empty or holds a '/', or the
// path is a symbolic link, not a folder, belongs to another user or cannot be made.
std::string MakeRunFolder(const std::string& tmp_dir, const std::string& id, std::string* error);
