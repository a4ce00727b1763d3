// For the helper programs of the tests: every structure of a formula generated in a fresh installation, kept
// in a session as the generator dialog keeps them (newest first).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "kernel/foundation/ms_paths.h"
#include "kernel/generator/gen_driver.h"
#include "kernel/input/inputfile40.h"
#include "spectra/empform.h"
#include "spectra/program_tables.h"
#include "workbench/formula_editor.h"
#include "workbench/karven_session.h"

namespace testing_support {

// Makes the installation under `root` (with "bin" and the run folder "run"), sets up the paths record for
// `job` and the atom table, and runs the generator on `formula` (`comp_max` > 0 limits the structures).
// False, with the reason in `why` where there is one, when any step fails.
inline bool GenerateInFreshInstallation(const std::string& root, const char* job, const char* formula, int comp_max,
                                        KarvenSession& session, std::string* why) {
  std::filesystem::create_directories(root + "/bin");
  std::filesystem::create_directories(root + "/run");
  if (!ms_paths.Init(root, job)) return false;
  ms_paths.continue_fl = true;
  if (!program_atoms.read_default()) return false;
  EmpForm f(program_atoms);
  FormulaEditor(program_atoms).Parse(formula, f);
  if (!session.SetFormula(f, why)) return false;
  if (comp_max > 0) session.input().comp_max = comp_max;
  auto driver = std::make_unique<GEN_DRIVER>();
  if (!driver->Init(session.input(), true, nullptr, root + "/run")) return false;
  while (driver->Next())
    if (!driver->interim) session.AddResult(driver->core.molecule);
  return true;
}

}  // namespace testing_support
