/*
 * Each path is held as an editable text, one per row, and a row number selects the same entry in
 * the row table and in the texts. The choosing methods test a path and change only the text. Apply
 * carries the texts into the shared paths record, with the element file last, since that path
 * counts only once its content has been loaded and the atom table rebuilt. Reset drops choices not
 * yet applied by reading the record again.
 */
#include "workbench/files_folders.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "kernel/foundation/find_file.h"
#include "kernel/foundation/ms_paths.h"
#include "platform/user_messages.h"
#include "spectra/atomtab.h"
#include "spectra/chem_elem.h"

namespace {

// Turns C:\ms\a.mcl into C:/ms/a.mcl, so the code below has one separator to deal with.
std::string WithSlashes(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

bool IsPathRow(int row) { return row >= 0 && row < FilesFoldersModel::kRowCount; }

}  // namespace

const std::vector<FilesFoldersModel::Row>& FilesFoldersModel::Rows() {
  using K = Kind;
  // Entry k must belong to the RowId of value k. A row moved without its enumerator would be shown
  // under the wrong label and make Apply hold back the wrong path. The member pointers let one
  // table serve both reading and writing the record.
  static const std::vector<Row> rows = {
      {"Default transpec spectra file:", &MS_PATHS::spectra_file, K::kShown, ""},
      {"KARVEN-MS temporary directory:", &MS_PATHS::tmp_dir, K::kShown, ""},
      {"Vedra substructure directory:", &MS_PATHS::vedra_sub_dir, K::kFolder, ""},
      {"Sortavo classifier file:", &MS_PATHS::classifier_file, K::kFile,
       "MS classifier files (*.mcl);;MS classifier binary files (*.mcb)"},
      {"Vedra classifier info file:", &MS_PATHS::classinfo_file, K::kFile, "Vedra classifier info files (*.mci)"},
      {"KARVEN-MS main directory:", &MS_PATHS::root_dir, K::kShown, ""},
      {"Brisko matchvalue learn file:", &MS_PATHS::learn_file, K::kFile, "Brisko matchvalue learn files (*.lrn)"},
      {"KARVEN-MS binary directory:", &MS_PATHS::bin_dir, K::kShown, ""},
      {"KARVEN permanent badlist:", &MS_PATHS::permbad_dir, K::kFolder, ""},
      {"KARVEN-MS settings file:", &MS_PATHS::settings_file, K::kShown, ""},
      {"Chemical element info file:", &MS_PATHS::element_file, K::kFile, "Chemical element info files (*.cei)"},
      {"KARVEN-MS reaction directory:", &MS_PATHS::rxn_dir, K::kFolder, ""},
  };
  return rows;
}

const std::vector<int>& FilesFoldersModel::FileRows() {
  static const std::vector<int> rows = {kClassifierFile, kClassInfoFile, kLearnFile,
                                        kElementFile,    kSpectraFile,   kSettingsFile};
  return rows;
}

const std::vector<int>& FilesFoldersModel::FolderRows() {
  static const std::vector<int> rows = {kRootFolder,     kBinFolder,   kTmpFolder,
                                        kReactionFolder, kVedraFolder, kPermbadFolder};
  return rows;
}

FilesFoldersModel::FilesFoldersModel(MS_PATHS& paths, ChElemSet& elements, atomtab& atoms,
                                     sfrestrictions& restrictions, UserMessages* messages, bool workerRunning)
    : paths_(paths), elements_(elements), atoms_(atoms), restrictions_(restrictions), messages_(messages) {
  if (workerRunning) FatalError("the element info file was to be loaded while a worker reads the atom table");
  Reset();
}

void FilesFoldersModel::Reset() {
  texts_.clear();
  for (const Row& row : Rows()) texts_.push_back(paths_.*row.path);
}

std::string FilesFoldersModel::PickerStart(int row) const {
  if (!IsPathRow(row)) return {};
  const std::string& file = Text(row);
  if (!FileReadable(file)) return {};
  // A readable /data/ms/a.mcl gives /data/ms/ as the starting folder.
  return std::filesystem::path(file).parent_path().string() + "/";
}

bool FilesFoldersModel::ChooseFile(int row, const std::string& path) {
  if (!IsPathRow(row) || Rows()[static_cast<std::size_t>(row)].kind != Kind::kFile) return false;
  const std::string file = WithSlashes(path);
  std::error_code ec;
  // The error_code overload returns false instead of throwing when the path cannot be examined.
  if (!FileReadable(file) || std::filesystem::is_directory(file, ec)) return false;
  texts_[static_cast<std::size_t>(row)] = file;
  return true;
}

bool FilesFoldersModel::ChooseFolder(int row, const std::string& path) {
  // The empty path has to be refused here, as back() below needs at least one character.
  if (!IsPathRow(row) || Rows()[static_cast<std::size_t>(row)].kind != Kind::kFolder || path.empty()) return false;
  std::string folder = WithSlashes(path);
  // D:\lib is stored as D:/lib/, and D:/lib/ stays as it is.
  if (folder.back() != '/') folder += '/';
  texts_[static_cast<std::size_t>(row)] = folder;
  return true;
}

std::string FilesFoldersModel::InvalidElementFileMessage(const std::string& path) {
  return "No valid chemical element in\n" + path + " !\nThe elements stay as they were.";
}

bool FilesFoldersModel::Apply() {
  // These eleven paths are in the record before the element file is looked at, so they stay
  // applied even when Apply returns false.
  for (std::size_t k = 0; k < Rows().size(); ++k)
    if (static_cast<int>(k) != kElementFile) paths_.*Rows()[k].path = texts_[k];
  const std::string& file = texts_[kElementFile];
  ChElemSet loaded;
  loaded.clear(false);
  {
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened is not reported here; the set then goes unfilled to the test
    // below.
    if (in.is_open()) in >> loaded;
  }
  // The table is built from the loaded set before anything is replaced: a set it refuses changes nothing.
  const bool ok = loaded.IsValid() && loaded.count() > 0 && atoms_.atomsinit(loaded, &restrictions_);
  if (!ok) {
    if (messages_ != nullptr) messages_->Message(InvalidElementFileMessage(file));
    // Without this the refused file would stay in the row and be tried again at the next Apply.
    texts_[kElementFile] = paths_.element_file;
    return false;
  }
  // The table is already rebuilt at this point; the set and the path follow, so that all three
  // describe the same file.
  elements_ = loaded;
  paths_.element_file = file;
  return true;
}
