// The shared settings file "karven.ini" that the editor and the viewer read and write, one group each.
//
// An IniFile loads the file when it is made (a missing or unreadable file reads as empty; one that is no
// regular file or larger than kMaxIniBytes is reported and reads as empty too) and answers reads from that
// copy. Each Write takes the file's lock (a QLockFile beside it, "<file>.lock"; a lock left by a process that
// died is taken over; one held longer than kIniLockWaitMs fails the save, and the saves of that file after it
// in the process try the lock once without waiting until one succeeds), reads the file again, changes the one key, saves the whole text through
// a temporary file that replaces the old one only when it is complete, and releases the lock. So two programs
// writing at once lose nothing, and a program killed while saving leaves the old file or the new one.
//
// When the file cannot be saved the old file stays as it was, the failure is reported once per file and
// process (see SetIniReporter), and the value stays in memory: every IniFile of that file made later in the
// process reads it, and the next write that succeeds saves it too.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gui/ini_document.h"

// The largest settings file read; settings files are a few kilobytes.
constexpr std::size_t kMaxIniBytes = 1 << 20;
// How long a save waits for the lock of the file.
constexpr int kIniLockWaitMs = 5000;

class IniFile {
 public:
  // $KARVEN_INI when set and not empty, else $XDG_CONFIG_HOME/karven/karven.ini, else
  // ~/.config/karven/karven.ini.
  static std::string DefaultPath();

  explicit IniFile(std::string path);

  const std::string& path() const { return path_; }
  // The group that the reads and writes below address; at first the group with the empty name.
  void SelectGroup(std::string_view group);
  const std::string& group() const { return group_; }

  // The key's raw value; empty when the key is missing.
  std::string Read(std::string_view key) const;
  bool Has(std::string_view key) const;
  // The group's keys in file order; n counts from 0. Out of range: empty name and value.
  int KeyCount() const;
  std::string KeyName(int n) const;
  std::string ReadAt(int n) const;

  // Creates or replaces the key in the selected group and saves the file (its folder is made when missing).
  // A line break in the value is stored as a blank, so that a value can never add lines of its own. False
  // when the key or the group cannot be stored as a name ('=', a line break, blanks at an end, ...) - then
  // nothing changes - or when the file could not be saved - then the value is kept in memory as said above.
  bool Write(std::string_view key, std::string_view value);

  // Loads the file again.
  void Reload();

 private:
  std::string path_;
  std::string group_;
  IniDocument doc_;
};

// Receives the message when a settings file cannot be read or saved; called at most once per file and
// process, on the thread that read or wrote. The default prints the message to standard error. An empty function restores it.
void SetIniReporter(std::function<void(const std::string& message)> reporter);

// How long a save waits for the lock (kIniLockWaitMs at start), for tests.
void SetIniLockWait(int milliseconds);

// Points of a save at which a test can stop the writing process. The file is replaced at kCommitted.
enum class IniSaveStage { kLocked, kReread, kHalfWritten, kWritten, kCommitted };
// Called at each stage of every save of this process (for tests that kill a writer in the middle of a save);
// an empty function removes it.
void SetIniSaveProbe(std::function<void(IniSaveStage)> probe);
