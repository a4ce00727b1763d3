// How a molecule file reaches the viewer: from the command line at start and later from files handed to the
// running program. The first name of each hand-over is taken; the energy stored with the first molecule of
// the file decides whether a 3D placement is computed first (negative: none stored) or the stored
// coordinates are shown.
#pragma once

#include <functional>
#include <string>

class UserMessages;

// What the main window does with a file.
class ViewerFileTarget {
 public:
  virtual ~ViewerFileTarget() = default;
  // Computes a 3D placement of the KBF list's first molecule and shows it; 0 on success.
  virtual int OptimizeKbfFile(const std::string& path) = 0;
  // Shows the file's first molecule with its stored coordinates (kind 2: an SD file, any other: a KBF list)
  // and reports a file it cannot read; 0 on success.
  virtual int DisplayFile(const std::string& path, int kind) = 0;
};

// True for the names of MDL files: ".sdf", ".sd" and ".mol" in any case.
bool IsSdFileName(const std::string& path);

// The stored energy of molecule 0 of a KBF list; 0 when the file cannot be opened or read.
float ReadStoredEnergy(const std::string& path);

class ViewerStart {
 public:
  // `post` queues a call of OnUserEvent with the name on the event loop. All three must outlive this object.
  ViewerStart(ViewerFileTarget& target, UserMessages& messages, std::function<void(const std::string&)> post);

  // File names separated by line feeds. None: "No input file!". Otherwise the first becomes the start file
  // and, while the event loop runs, is posted at once (before it, the start posts it once the loop runs).
  void OnAppEvent(const std::string& names);
  // Shows an SD file's stored coordinates; a KBF list is opened as its stored energy says.
  void OnUserEvent(const std::string& name);

  // Called once the event loop runs: posts the start file of a hand-over that came before.
  void LoopStarted();
  const std::string& startFile() const { return start_file_; }

 private:
  ViewerFileTarget& target_;
  UserMessages& messages_;
  std::function<void(const std::string&)> post_;
  std::string start_file_;
  bool loop_running_ = false;
};
