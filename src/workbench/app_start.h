// Start and end of the workbench process: the paths record, the logs, the element data and the atom table,
// the per-user run folder, and what the user learns of the logs.
#pragma once

#include <string>

class UserMessages;

struct WorkbenchStart {
  bool ok = false;
  std::string run_folder;  // the process's own folder, private to the user ("<tmp><identifier>/" for the first
                           // instance, see InstanceFolder); also the temporary folder of ms_paths. Each thread
                           // that runs a module installs it with kernel::RunFolderScope
  std::string error;       // why the start failed
};

// Sets up the paths record for `root` and the identifier `user_id` with the process's own run folder as its
// temporary folder (PrivateFolder, InstanceFolder; its logs deleted, FatalError returning), the sum-formula
// restrictions, the element set from the element info file and the atom table from it (from
// "atoms2.tab" and "limits.tab" with a logged warning when the set is not valid), makes the run folder, and
// tells `messages` when the warning or error log holds entries.
WorkbenchStart StartWorkbench(const std::string& root, const std::string& user_id, UserMessages* messages);

// Tells of log entries as the start does, and deletes the temporary KBF file.
void FinishWorkbench(UserMessages* messages);

// "Warning Messages occured;\n see <warning log> for details" and the same for errors, when the logs exist.
void TellOfLogs(UserMessages* messages);
