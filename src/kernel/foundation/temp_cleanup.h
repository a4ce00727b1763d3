// Temporary files that must not outlive the process: a file being written beside its target is named here
// while it exists, and a signal that ends the process (SIGTERM, SIGINT, SIGHUP, SIGQUIT, once
// RemoveTemporariesOnSignals is called) or std::exit removes every file named before the process ends.
#pragma once

#include <string>

namespace kernel {

// Names `path` as a temporary file; a handle for ForgetTemporary, or -1 when every slot is taken (the file
// is then not removed on a signal) or the path is too long.
int RememberTemporary(const std::string& path);
// The file is gone or has become the target: a signal no longer removes it. Nothing for -1.
void ForgetTemporary(int handle);

// Installs the handler for the four signals and the removal at std::exit. The handler removes the
// remembered files, restores the signal's default action and raises it again, so the process ends as the
// signal says. Called once by a program's main; later calls do nothing.
void RemoveTemporariesOnSignals();

// The files remembered now, for tests.
int RememberedTemporaries();

}  // namespace kernel
