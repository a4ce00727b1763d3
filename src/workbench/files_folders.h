// Twelve of the installation's paths, as the Files & Folders window shows them, without the widgets: four
// default files and three folders may be chosen anew for the rest of the run, the others are only shown.
// Apply (and OK) copies the texts into the paths record and loads the element info file anew into the
// program's element set and atom table. Nothing is written to disk, and the paths derived from the
// record (the logs, the temporary KBF file) stay as they are.
//
// The atom table is what the workers read, so the window may only open while none runs; it is rebuilt on
// the thread that runs the window.
#pragma once

#include <string>
#include <vector>

class ChElemSet;
class MS_PATHS;
class UserMessages;
class atomtab;
class sfrestrictions;

class FilesFoldersModel {
 public:
  enum class Kind { kShown, kFile, kFolder };
  struct Row {
    const char* label;
    std::string MS_PATHS::*path;
    Kind kind;
    const char* filter;  // of a file row, in the file picker's form
  };
  // The rows in member order.
  enum RowId {
    kSpectraFile, kTmpFolder, kVedraFolder, kClassifierFile, kClassInfoFile, kRootFolder, kLearnFile, kBinFolder,
    kPermbadFolder, kSettingsFile, kElementFile, kReactionFolder, kRowCount
  };
  static const std::vector<Row>& Rows();
  // The rows of the "Files" and the "Folders" group, from top to bottom.
  static const std::vector<int>& FileRows();
  static const std::vector<int>& FolderRows();

  // A worker that reads the table while the window rebuilds it is a broken invariant: fatal stop.
  FilesFoldersModel(MS_PATHS& paths, ChElemSet& elements, atomtab& atoms, sfrestrictions& restrictions,
                    UserMessages* messages, bool workerRunning);

  const std::string& Text(int row) const { return texts_.at(static_cast<std::size_t>(row)); }
  // Where the picker of a file row opens: the folder of the file the row names when it is readable.
  std::string PickerStart(int row) const;

  // A file chosen for a file row: taken only when it can be read. False (nothing changes) otherwise.
  bool ChooseFile(int row, const std::string& path);
  // A folder chosen for a folder row: a '/' is added unless it ends with one; an empty path changes nothing.
  bool ChooseFolder(int row, const std::string& path);

  // Copies the texts into the paths record and loads the element info file into a set of its own. Only
  // a valid set replaces the program's set and rebuilds the atom table; otherwise the message names the
  // file, and the set, the table and the record's element info file stay as they were (the row shows
  // the record's file again). False then.
  bool Apply();
  // The texts from the paths record again.
  void Reset();

  static std::string InvalidElementFileMessage(const std::string& path);

 private:
  MS_PATHS& paths_;
  ChElemSet& elements_;
  atomtab& atoms_;
  sfrestrictions& restrictions_;
  UserMessages* messages_;
  std::vector<std::string> texts_;
};
