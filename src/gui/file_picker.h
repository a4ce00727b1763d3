// Choosing a file or a folder: the platform's dialogs in the programs, answers given beforehand in tests.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

class QWidget;

class FilePicker {
 public:
  virtual ~FilePicker() = default;
  // `filter` in Qt's form, e.g. "KBF files (*.kbf);;All files (*)". The dialogs open in `start_folder`
  // (for Save, a file name there may be given). nullopt when the user cancels.
  virtual std::optional<std::string> Open(const std::string& title, const std::string& start_folder,
                                          const std::string& filter) = 0;
  virtual std::optional<std::string> Save(const std::string& title, const std::string& start,
                                          const std::string& filter) = 0;
  virtual std::optional<std::string> Folder(const std::string& title, const std::string& start_folder) = 0;
  // The filter the user had chosen when the last Open or Save ended with a file; empty when the dialog gives
  // none (the filter it started with, the first of the list).
  const std::string& LastFilter() const { return last_filter_; }

 protected:
  std::string last_filter_;
};

// The name the picker's type column gives a file of the programs' own kinds ("Substructure File" for
// "sub"), by its suffix, case-insensitively; empty for every other suffix. Without it the picker names
// some of them by the media types that share their suffix (".sub" subtitles).
std::string ProjectFileType(const std::string& suffix);

// Where a picker opens for `start`: the folder itself when it exists, else its nearest existing parent,
// always with a trailing '/', so that a missing last folder is never taken for a file name to fill in.
std::string ExistingStartFolder(const std::string& start);

class QtFilePicker : public FilePicker {
 public:
  explicit QtFilePicker(QWidget* parent) : parent_(parent) {}
  std::optional<std::string> Open(const std::string& title, const std::string& start_folder,
                                  const std::string& filter) override;
  std::optional<std::string> Save(const std::string& title, const std::string& start,
                                  const std::string& filter) override;
  std::optional<std::string> Folder(const std::string& title, const std::string& start_folder) override;

 private:
  QWidget* parent_;
};

// Records each request ("open", "save" or "folder" with its start) and answers from `answers` in order
// (cancel once they are used up); each answer takes the next of `filters` as the chosen filter (none, the
// first of the list, once they are used up).
class RecordingFilePicker : public FilePicker {
 public:
  struct Request {
    std::string kind, title, start, filter;
  };
  std::optional<std::string> Open(const std::string& title, const std::string& start_folder,
                                  const std::string& filter) override;
  std::optional<std::string> Save(const std::string& title, const std::string& start,
                                  const std::string& filter) override;
  std::optional<std::string> Folder(const std::string& title, const std::string& start_folder) override;

  std::vector<Request> requests;
  std::deque<std::optional<std::string>> answers;
  std::deque<std::string> filters;

 private:
  std::optional<std::string> Answer(Request request);
};
