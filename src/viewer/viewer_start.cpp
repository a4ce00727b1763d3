/*
 * Decides whether a file handed over is shown as stored or placed first. OnAppEvent keeps the
 * first name, the post callback carries it to OnUserEvent, and that calls the target. Until
 * LoopStarted has run, a name is only kept, and a later hand-over replaces it.
 */
#include "viewer/viewer_start.h"

#include <cctype>

#include "gui/user_messages.h"
#include "kbf/kbf.h"

// Failures give 0, which is not negative, so OnUserEvent passes an unreadable list to DisplayFile,
// which reports it.
float ReadStoredEnergy(const std::string& path) {
  KBF kbf;
  Molecule molecule;
  kbf.open(path, KBF::kRead | KBF::kNoPositions);
  if (kbf.fail()) return 0.0f;
  kbf.getMolecule(0, molecule);
  if (kbf.fail()) return 0.0f;
  kbf.close();
  if (kbf.fail()) return 0.0f;
  return molecule.getEnergy();
}

ViewerStart::ViewerStart(ViewerFileTarget& target, UserMessages& messages,
                         std::function<void(const std::string&)> post)
    : target_(target), messages_(messages), post_(std::move(post)) {}

void ViewerStart::OnAppEvent(const std::string& names) {
  start_file_.clear();
  size_t begin = 0;
  while (begin <= names.size()) {
    size_t end = names.find('\n', begin);
    if (end == std::string::npos) end = names.size();
    // Empty names are skipped: "\n\na.kbf\nb.kbf" gives "a.kbf".
    if (end > begin) {
      start_file_ = names.substr(begin, end - begin);
      break;
    }
    begin = end + 1;
  }
  if (start_file_.empty()) {
    messages_.Message("No input file!");
    return;
  }
  if (loop_running_) post_(start_file_);
}

void ViewerStart::LoopStarted() {
  loop_running_ = true;
  if (!start_file_.empty()) post_(start_file_);
}

bool IsSdFileName(const std::string& path) {
  // Stopping at a slash as well keeps a dot in a folder name from counting: "a.mol/list" has no
  // suffix.
  const size_t dot = path.find_last_of("./");
  if (dot == std::string::npos || path[dot] != '.') return false;
  std::string suffix = path.substr(dot + 1);
  for (char& c : suffix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return suffix == "sdf" || suffix == "sd" || suffix == "mol";
}

void ViewerStart::OnUserEvent(const std::string& name) {
  if (IsSdFileName(name)) {
    target_.DisplayFile(name, 2);
  } else if (ReadStoredEnergy(name) < 0.0f) {
    target_.OptimizeKbfFile(name);
  } else {
    target_.DisplayFile(name, 1);
  }
}
