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

// The user's private folder under a temporary folder that other users may share: MakeRunFolder's
// "<tmp_dir><id>/", or, when that is refused (another user made it, or planted a link or a file there; the
// identifier is a hash that two users may share), a private folder of the user's own instead:
// "$XDG_RUNTIME_DIR/karven-ms/<id>/" when that variable names a folder of this user open to nobody else,
// else a new folder "karven-ms-<id>.XXXXXX" made by mkdtemp in $TMPDIR (or /tmp). `note` then says why
// and where (else it is emptied). Empty, with the reasons in `error`, when no folder can be had.
std::string PrivateFolder(const std::string& tmp_dir, const std::string& id, std::string* error, std::string* note);

// The process's own run folder in the user's private folder `folder` (with a trailing '/'): two instances of
// a program of one user never share logs or run files. The process takes the first free instance slot: a
// lock (flock) on "<folder>.instance<n>.lock" that it holds until it ends; slot 0 is `folder` itself, slot
// n > 0 the folder "<folder><n>/", made when missing. The same process gets the same slot again. Empty,
// with the reason in `error`, when no slot can be taken.
std::string InstanceFolder(const std::string& folder, std::string* error);
