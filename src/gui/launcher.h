// Starting another program and opening an address through the desktop (Qt's process and desktop services).
#pragma once

#include <string>

#include "platform/launcher.h"

class QtLauncher : public Launcher {
 public:
  bool Start(const std::string& program, const std::vector<std::string>& arguments,
             const std::string& working_folder) override;
};

class QtUrlOpener : public UrlOpener {
 public:
  bool Open(const std::string& url) override;
};

// The address QtUrlOpener hands to the desktop; empty when it refuses the text.
std::string OpenableUrl(const std::string& url);
