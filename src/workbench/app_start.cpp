#include "workbench/app_start.h"

#include <cstdio>
#include <fstream>

#include "workbench/app_identity.h"
#include "platform/user_messages.h"
#include "kernel/foundation/ms_paths.h"
#include "spectra/program_tables.h"

WorkbenchStart StartWorkbench(const std::string& root, const std::string& user_id, UserMessages* messages) {
  WorkbenchStart start;
  if (!ms_paths.Init(root, user_id.c_str())) {
    start.error = "Can't set up the installation folders under " + root;
    return start;
  }
  ms_paths.continue_fl = true;
  program_restrictions.init();
  {
    std::ifstream in(ms_paths.element_file, std::ios::binary);
    program_elements = ChElemSet();
    if (in.is_open()) in >> program_elements;
  }
  if (!program_elements.IsValid() || !program_atoms.atomsinit(program_elements, &program_restrictions)) {
    ms_paths.LogWarning(__FILE__, __LINE__, "Error reading " + ms_paths.element_file + "; using atoms2.tab instead");
    if (!program_atoms.read_default()) ms_paths.LogError(__FILE__, __LINE__, "Can't read the default atom table");
  }
  start.run_folder = MakeRunFolder(ms_paths.tmp_dir, user_id, &start.error);
  TellOfLogs(messages);
  start.ok = !start.run_folder.empty();
  return start;
}

void TellOfLogs(UserMessages* messages) {
  if (messages == nullptr) return;
  if (ms_paths.HasWarningLog())
    messages->Message("Warning Messages occured;\n see " + ms_paths.warning_log + " for details");
  if (ms_paths.HasErrorLog()) messages->Message("Error Messages occured;\n see " + ms_paths.error_log + " for details");
}

void FinishWorkbench(UserMessages* messages) {
  TellOfLogs(messages);
  if (!ms_paths.tmp_kbf_file.empty()) std::remove(ms_paths.tmp_kbf_file.c_str());
}
