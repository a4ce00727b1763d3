// The installation tree a program runs from: <root>/bin/ holds the program, <root>/tmp/ its temporary files.
#pragma once

#include <string>

// The folder above the folder "bin" that holds the executable, with a trailing '/'; empty when the
// executable's folder is not named "bin".
std::string InstallRootOf(const std::string& executable);
// The same for the running program (needs the QCoreApplication).
std::string InstallRoot();

// "<root>tmp/" when that folder exists or can be made and is writable; otherwise a private folder of the
// user (mode 0700) under $XDG_CACHE_HOME/karven/tmp/, else ~/.cache/karven/tmp/. Ends with '/'; empty when
// neither can be had.
std::string TempFolder(const std::string& root);
