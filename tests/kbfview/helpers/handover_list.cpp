// Generates every structure of FORMULA in a fresh installation under ROOT and hands them to the viewer as
// the generator dialog's View does (newest first, into the temporary KBF file of ROOT/tmp), without
// starting it: prints the program, the argument and the working folder the hand-over would start it with,
// one a line. For a look at the list viewer on real hand-over files.
//   karven_handover_list ROOT FORMULA
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "workbench/formula_editor.h"
#include "workbench/karven_session.h"
#include "workbench/structure_handover.h"
#include "platform/launcher.h"
#include "kernel/foundation/ms_paths.h"
#include "kernel/generator/gen_driver.h"
#include "spectra/empform.h"
#include "spectra/program_tables.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s ROOT FORMULA\n", argv[0]);
    return 2;
  }
  const std::string root = std::filesystem::absolute(argv[1]).string() + "/";
  std::filesystem::create_directories(root + "bin");
  std::filesystem::create_directories(root + "run");
  if (!ms_paths.Init(root, "list")) return 1;
  ms_paths.continue_fl = true;
  if (!program_atoms.read_default()) return 1;

  KarvenSession session;
  EmpForm formula(program_atoms);
  FormulaEditor(program_atoms).Parse(argv[2], formula);
  std::string why;
  if (!session.SetFormula(formula, &why)) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
  }
  auto driver = std::make_unique<GEN_DRIVER>();
  if (!driver->Init(session.input(), true, nullptr, root + "run")) return 1;
  while (driver->Next())
    if (!driver->interim) session.AddResult(driver->core.molecule);

  const std::vector<KarvenSession::Structure> structures = session.Snapshot();
  std::vector<structure_handover::Item> items;
  for (const KarvenSession::Structure& s : structures) items.push_back({s.get(), 0.0f});
  RecordingLauncher launcher;
  const std::string message = structure_handover::View(items, false, launcher);
  if (!message.empty()) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
  }
  const RecordingLauncher::Call& call = launcher.calls.at(0);
  std::printf("%s\n%s\n%s\n", call.program.c_str(), call.arguments.at(0).c_str(), call.working_folder.c_str());
  std::fprintf(stderr, "%zu structures\n", items.size());
  return 0;
}
