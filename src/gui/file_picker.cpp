/*
 * Implements the two file pickers: one shows Qt dialogs, the other replays queued answers. The Qt
 * methods each set up a dialog for their purpose and leave the rest to Run, which executes it and
 * turns the outcome into a path or nullopt. Start folders first pass through ExistingStartFolder,
 * so the dialog opens in a folder that exists. Both pickers reset the shared last filter at each
 * request, so a filter from an earlier one does not linger.
 */
#include "gui/file_picker.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace {

std::optional<std::string> Chosen(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  return path.toStdString();
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The platform's names, and ours for the programs' own files.
class ProjectIconProvider : public QFileIconProvider {
 public:
  QString type(const QFileInfo& info) const override {
    // Only files get our names; a folder called "x.sub" keeps the platform's.
    if (info.isFile()) {
      const std::string own = ProjectFileType(info.suffix().toStdString());
      if (!own.empty()) return Q(own);
    }
    return QFileIconProvider::type(info);
  }
};

// `icons` outlives the dialog (the dialog's model keeps using it until it is destroyed).
std::optional<std::string> Run(QFileDialog& dialog, ProjectIconProvider& icons, std::string& filter) {
  dialog.setIconProvider(&icons);
  // Cleared before the dialog runs, so a cancel leaves it empty.
  filter.clear();
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  filter = dialog.selectedNameFilter().toStdString();
  return Chosen(dialog.selectedFiles().front());
}

}  // namespace

std::string ProjectFileType(const std::string& suffix) {
  static const std::pair<const char*, const char*> kTypes[] = {
      {"tra", "Transpec Spectra File"},   {"sub", "Substructure File"},  {"kbf", "KBF Molecule List"},
      {"mci", "Class Information File"}, {"mcl", "Classifier File"},    {"mcb", "Classifier File (binary)"},
      {"lrn", "Learn File"},              {"cei", "Element Info File"},  {"inp", "KARVEN Input File"},
      {"jdx", "JCAMP-DX Spectrum"},       {"sdf", "SD File"},            {"rxn", "Reaction File"}};
  std::string lower = suffix;
  // The unsigned char parameter matters: tolower is undefined for negative values, which bytes
  // above 127 can be where char is signed.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const auto& [ext, name] : kTypes)
    if (lower == ext) return name;
  return {};
}

std::string ExistingStartFolder(const std::string& start) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // An empty start means the working folder. The loop then climbs: if only "/data" exists,
  // "/data/a/b" becomes "/data/a", then "/data", and the result is "/data/".
  fs::path folder = start.empty() ? fs::current_path(ec) : fs::path(start);
  while (!folder.empty()) {
    if (fs::is_directory(folder, ec)) break;
    const fs::path parent = folder.parent_path();
    // A root is its own parent, so without this test a root that is not a directory would loop
    // forever.
    if (parent == folder) break;
    folder = parent;
  }
  // A relative path with no existing part climbs to an empty path and yields "./".
  std::string text = folder.empty() ? std::string(".") : folder.string();
  if (text.back() != '/') text += '/';
  return text;
}

std::optional<std::string> QtFilePicker::Open(const std::string& title, const std::string& start_folder,
                                              const std::string& filter) {
  // Declared before the dialog because locals are destroyed in reverse order, so the dialog goes
  // first.
  ProjectIconProvider icons;
  QFileDialog dialog(parent_, Q(title), Q(ExistingStartFolder(start_folder)), Q(filter));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  return Run(dialog, icons, last_filter_);
}

std::optional<std::string> QtFilePicker::Save(const std::string& title, const std::string& start,
                                              const std::string& filter) {
  // `start` is a folder or a file name in one; a name whose folder is missing opens in its nearest parent.
  std::error_code ec;
  // For "/data/out/new.kbf" with "/data/out" missing, this is false: the name is "new.kbf" and the
  // dialog opens in "/data/" with that name filled in. A bare "new.kbf" has an empty parent and so
  // opens in the working folder.
  const bool folder = start.empty() || start.back() == '/' || std::filesystem::is_directory(start, ec);
  const std::filesystem::path name = folder ? std::filesystem::path() : std::filesystem::path(start).filename();
  ProjectIconProvider icons;
  QFileDialog dialog(parent_, Q(title),
                     Q(ExistingStartFolder(folder ? start : std::filesystem::path(start).parent_path().string())),
                     Q(filter));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // AnyFile lets the user enter a name that does not exist yet.
  dialog.setFileMode(QFileDialog::AnyFile);
  if (!name.empty()) dialog.selectFile(Q(name.string()));
  return Run(dialog, icons, last_filter_);
}

std::optional<std::string> QtFilePicker::Folder(const std::string& title, const std::string& start_folder) {
  ProjectIconProvider icons;
  QFileDialog dialog(parent_, Q(title), Q(ExistingStartFolder(start_folder)));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  return Run(dialog, icons, last_filter_);
}

std::optional<std::string> RecordingFilePicker::Answer(Request request) {
  // Recorded before the answer is looked up, so requests that end as a cancel are listed too.
  requests.push_back(std::move(request));
  last_filter_.clear();
  if (answers.empty()) return std::nullopt;
  // A queued nullopt also uses up a filter, so the two queues must be filled in step.
  if (!filters.empty()) {
    last_filter_ = filters.front();
    filters.pop_front();
  }
  std::optional<std::string> answer = answers.front();
  answers.pop_front();
  return answer;
}

std::optional<std::string> RecordingFilePicker::Open(const std::string& title, const std::string& start_folder,
                                                     const std::string& filter) {
  return Answer({"open", title, start_folder, filter});
}

std::optional<std::string> RecordingFilePicker::Save(const std::string& title, const std::string& start,
                                                     const std::string& filter) {
  return Answer({"save", title, start, filter});
}

std::optional<std::string> RecordingFilePicker::Folder(const std::string& title, const std::string& start_folder) {
  // The filter stays empty in the record, as a folder request has none.
  return Answer({"folder", title, start_folder, {}});
}
