// Generates up to COUNT structures of FORMULA in a fresh installation under ROOT, keeps them as the
// generator dialog does (newest first) and exports them with the dialog's SD export into SD_FILE; writes
// the formula of each exported structure, one a line in the same order, into FORMULA_FILE. Prints the
// numbers written and skipped. For the test that reads the export with RDKit.
//   karven_sd_export ROOT FORMULA COUNT SD_FILE FORMULA_FILE
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "workbench/formula_editor.h"
#include "workbench/karven_session.h"
#include "workbench/structure_handover.h"
#include "handover/substructure_ops.h"
#include "kernel/foundation/ms_paths.h"
#include "kernel/generator/gen_driver.h"
#include "kernel/input/inputfile40.h"
#include "kernel/molecule/molecule.h"
#include "spectra/empform.h"
#include "spectra/program_tables.h"
#include "workbench/helpers/fresh_generation.h"

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s ROOT FORMULA COUNT SD_FILE FORMULA_FILE\n", argv[0]);
    return 2;
  }
  KarvenSession session;
  std::string why;
  if (!testing_support::GenerateInFreshInstallation(argv[1], "sd", argv[2], std::atoi(argv[3]), session, &why)) {
    if (!why.empty()) std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
  }

  const std::vector<KarvenSession::Structure> structures = session.Snapshot();
  std::vector<const MOLECULE*> list;
  std::ofstream formulas(argv[5], std::ios::binary);
  for (const KarvenSession::Structure& s : structures) {
    list.push_back(s.get());
    EmpForm f(program_atoms);
    molecule_formula(*s, f);
    formulas << FormulaEditor::Normalised(f) << "\n";
  }
  const structure_handover::SdResult result = structure_handover::ExportSd(list, argv[4]);
  if (!result.ok) {
    std::fprintf(stderr, "%s\n", result.error.c_str());
    return 1;
  }
  std::printf("%d %d\n", result.written, result.skipped);
  return 0;
}
