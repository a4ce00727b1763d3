/*
 * Brings the process from nothing to a usable state in a fixed order: installation paths, private
 * folder, instance folder, restrictions, element set, atom table. The results live in program-wide
 * objects such as ms_paths and program_atoms; the returned record carries only success, run folder
 * and error. Failing to get a folder ends the start early with ok still false, whereas trouble
 * with the element data is logged and the start goes on.
 */
#include "workbench/app_start.h"

#include <cstdio>
#include <fstream>

#include "workbench/app_identity.h"
#include "platform/user_messages.h"
#include "kernel/foundation/ms_paths.h"
#include "kernel/foundation/regular_file.h"
#include "spectra/program_tables.h"

WorkbenchStart StartWorkbench(const std::string& root, const std::string& user_id, UserMessages* messages) {
  WorkbenchStart start;
  std::string why;
  if (!ms_paths.SetUpForRun(root, user_id.c_str(), &why)) {
    start.error = "Can't set up the installation folders under " + root + ":\n" + why;
    return start;
  }
  // Every file the workbench makes for itself (logs, the temporary KBF file, "karven.inp", the modules' run
  // files, the default names of exports) lies in the process's own run folder, private to the user.
  std::string note;
  // Needs SetUpForRun first, which fills in tmp_dir. A refusal is written straight into
  // start.error.
  const std::string private_folder = PrivateFolder(ms_paths.tmp_dir, user_id, &start.error, &note);
  if (private_folder.empty()) return start;
  const std::string run_folder = InstanceFolder(private_folder, &start.error);
  if (run_folder.empty()) return start;
  ms_paths.UseRunFolder(run_folder, user_id.c_str(), note);
  ms_paths.continue_fl = true;
  program_restrictions.init();
  {
    kernel::RegularFileIn in(ms_paths.element_file);
    // Reset before reading, so no earlier element set survives when the file cannot be opened.
    program_elements = ChElemSet();
    if (in.is_open()) in >> program_elements;
  }
  // atomsinit is tried only on a valid set, and its own failure leads to the default tables as
  // well.
  if (!program_elements.IsValid() || !program_atoms.atomsinit(program_elements, &program_restrictions)) {
    ms_paths.LogWarning(__FILE__, __LINE__, "Error reading " + ms_paths.element_file + "; using atoms2.tab instead");
    if (!program_atoms.read_default()) ms_paths.LogError(__FILE__, __LINE__, "Can't read the default atom table");
  }
  start.run_folder = run_folder;
  // Comes after the last step that may log, so the user hears of warnings from the element data
  // too.
  TellOfLogs(messages);
  start.ok = true;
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
