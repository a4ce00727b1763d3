/*
 * Turns a molecular formula into a generator input record, writes that record as text and hands
 * back the generated structures one at a time. The record stays in `input` between calls: a
 * formula refills it, SetGroup extends it, and start writes and runs whatever it then holds.
 * `running` links the two halves, since next_molecule answers false until a start has succeeded.
 */
#include "handover/msgeninp.h"

#include <fstream>
#include <sstream>
#include <string>

#include "handover/formula_input.h"
#include "kernel/foundation/ms_paths.h"
#include "kernel/foundation/regular_file.h"
#include "kernel/foundation/run_folder.h"
#include "kernel/generator/generator_run.h"
#include "kernel/molecule/molecule.h"
#include "spectra/atomtab.h"
#include "spectra/empform.h"

msgeninp::msgeninp() : job(std::make_unique<GeneratorRun>()) {}

// Defined here, where GeneratorRun is a complete type, because the unique_ptr member must be able
// to delete it.
msgeninp::~msgeninp() = default;

bool msgeninp::run(const EmpForm& formula, const atomtab& table) {
  if (!set_formula(formula, table)) {
    // A formula that fails must not leave the structures of an earlier run readable through
    // next_molecule.
    running = 0;
    return false;
  }
  return start();
}

bool msgeninp::run_goodlist(const EmpForm& formula, const atomtab& table, const DIR_ENTRY_TG& goodlist) {
  if (!set_formula_goodlist(formula, table, goodlist)) {
    running = 0;
    return false;
  }
  return start();
}

bool msgeninp::add_goodlist(const DIR_ENTRY_TG& goodlist) {
  // With two groups in the record the new one becomes group 3. With the list switched off, rows
  // left in the tables do not count and numbering begins at 1.
  const int32_t g = input.with_substr_list ? input.substr_files.X1Used() + 1 : 1;
  input.with_substr_list = true;
  SetGroup(g, goodlist, 0);
  return start();
}

bool msgeninp::set_formula(const EmpForm& formula, const atomtab& table) {
  ARRAY<STRING_TG> names;
  VEK_1D<int16_t> counts;
  MATRIX<ATOMTYP> types;
  const handover::FormulaParts parts = handover::BuildFormulaParts(formula, table, names, counts, types);
  if (parts != handover::FormulaParts::kOk) {
    ms_paths.LogError(KPOS, handover::FormulaPartsMessage(parts));
    return false;
  }
  // Reached only with complete parts, so a refused formula leaves the previous record unchanged.
  input.Init(names, counts, types);
  input.gen_method = 2;
  return true;
}

bool msgeninp::set_formula_goodlist(const EmpForm& formula, const atomtab& table, const DIR_ENTRY_TG& goodlist) {
  if (!set_formula(formula, table)) return false;
  input.with_substr_list = true;
  input.closed_substructures = true;
  SetGroup(1, goodlist, 1);
  return true;
}

void msgeninp::SetGroup(int32_t g, const DIR_ENTRY_TG& goodlist, uint8_t makro) {
  // The per-member tables get exactly g rows in use, so that a record that held more groups before a new
  // formula does not carry them into this run.
  input.substr_files.ReAlloc(KPOS, g);
  input.substr_files.X1Used() = g;
  input.substr_files.ReAlloc(KPOS, g, 1);
  input.substr_files.X2Used(KPOS, g) = 1;
  input.substr_files(KPOS, g, 1) = goodlist;
  auto row = [g](auto& table, auto value) {
    table.ReAlloc(KPOS, g);
    table.X1Used() = g;
    table.ReAlloc(KPOS, g, 1);
    table.X2Used(KPOS, g) = 1;
    table(KPOS, g, 1) = value;
  };
  row(input.is_makro, makro);
  row(input.substr_min, int32_t{1});
  row(input.substr_max, kNoBound);
  row(input.substr_test_abst, kTestInterval);
  auto bound = [g](VEK_1D<int16_t>& v) {
    v.ReAlloc(KPOS, g);
    v.x1_used = g;
    v(KPOS, g) = 1;
  };
  bound(input.min_aus_zeile);
  bound(input.max_aus_zeile);
}

bool msgeninp::start() {
  // Cleared first, so that both failure returns below leave no run to read from.
  running = 0;
  input_path = (run_dir.empty() ? ms_paths.tmp_dir + "karven.inp" : kernel::PathIn(run_dir, "karven.inp")).c_str();
  {
    // The text is completed in memory, so a record the writer refuses never reaches the file.
    std::ostringstream text;
    text << input;
    // Made new: never written through a link or into a file that stood at the name.
    if (!input.schreibe_ok || !text || !kernel::WriteFreshFile(input_path.Text(), text.str())) {
      ms_paths.LogError(KPOS, std::string("cannot write ") + input_path.Text());
      return false;
    }
  }
  GeneratorRunOptions options;
  options.run_dir = run_dir.empty() ? "." : run_dir;
  if (!job->Start(input, options)) return false;
  running = 1;
  return true;
}

bool msgeninp::next_molecule(MOLECULE& molecule) {
  if (running == 0) return false;
  GeneratorRun::Event event = job->Next();
  while (event == GeneratorRun::Event::kInterim) event = job->Next();
  // Interim events were skipped above; whatever else is not a structure ends the run, and later
  // calls return false without asking the job again.
  if (event != GeneratorRun::Event::kStructure) {
    running = 0;
    return false;
  }
  molecule = job->Structure();
  running = 1;
  return true;
}
