// Starting another program without waiting for it, and opening a web or file address in the user's
// browser or viewer. The program is named by its absolute path and gets each argument as one entry of its
// argument list: nothing goes through a shell, and this process's working folder is never changed.
#pragma once

#include <string>
#include <vector>

class Launcher {
 public:
  virtual ~Launcher() = default;
  // False when the program is not an absolute path or could not be started.
  virtual bool Start(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& working_folder) = 0;
};

class RecordingLauncher : public Launcher {
 public:
  struct Call {
    std::string program;
    std::vector<std::string> arguments;
    std::string working_folder;
  };
  bool Start(const std::string& program, const std::vector<std::string>& arguments,
             const std::string& working_folder) override {
    calls.push_back({program, arguments, working_folder});
    return result;
  }
  std::vector<Call> calls;
  bool result = true;
};

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // An absolute file path or an http, https, file or mailto address; false for any other kind of address
  // and when nothing could open it.
  virtual bool Open(const std::string& url) = 0;
};

class RecordingUrlOpener : public UrlOpener {
 public:
  bool Open(const std::string& url) override {
    urls.push_back(url);
    return result;
  }
  std::vector<std::string> urls;
  bool result = true;
};
