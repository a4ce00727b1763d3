// The hand-over from the elemental composition to the structure generator: a molecular formula (and
// optional substructure files that must occur) becomes a generator input record, written as "karven.inp"
// into the temporary folder, and a generator run whose structures are handed back one by one.
//
// Use: run or run_goodlist, any number of add_goodlist, then next_molecule until it returns false. Each
// add_goodlist restarts the run from its first structure with the whole accumulated record. The run keeps
// "karven.inp" and the kernel's files in `run_dir`; runs in different folders may go on at the same time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "kernel/foundation/dir_entry.h"
#include "kernel/foundation/string_tg.h"
#include "kernel/input/inputfile40.h"

class EmpForm;
class GeneratorRun;
class MOLECULE;
class atomtab;

class msgeninp {
 public:
  // Substructure groups the hand-over adds: each file must occur at least once, with no upper bound.
  static constexpr int32_t kNoBound = 10000000;
  static constexpr int32_t kTestInterval = 3;

  msgeninp();
  msgeninp(const msgeninp&) = delete;
  msgeninp& operator=(const msgeninp&) = delete;
  ~msgeninp();

  // set_formula, then start.
  bool run(const EmpForm& formula, const atomtab& table);
  // set_formula_goodlist, then start.
  bool run_goodlist(const EmpForm& formula, const atomtab& table, const DIR_ENTRY_TG& goodlist);
  // A further group of one file ("S"), then a restart; the result is that of the start.
  bool add_goodlist(const DIR_ENTRY_TG& goodlist);
  // True with the next generated structure in `molecule`; false once the run is over (and from then on).
  bool next_molecule(MOLECULE& molecule);

  // The input record for the formula over the table: the table's elements with a count, one type per
  // atom state (hydrogen only its first), the generator's defaults and canonical labelling. False, with
  // a line in the program error log, for a formula the record cannot carry (no atoms, a count beyond 16
  // bits, an element without usable states).
  bool set_formula(const EmpForm& formula, const atomtab& table);
  // set_formula and one substructure group with `goodlist` as its one member, marked "M".
  bool set_formula_goodlist(const EmpForm& formula, const atomtab& table, const DIR_ENTRY_TG& goodlist);
  // Writes "karven.inp" into the run folder and starts the generator on the record. False, and no run,
  // when the file cannot be written or the generator refuses the record.
  bool start();

  // The run folder: "karven.inp" and the generator's files ("karven.out", "karven.err", "karven.wrn")
  // go there. Empty: "karven.inp" in the temporary folder of ms_paths, the generator's files in the
  // working folder.
  std::string run_dir;

  INPUTFILE40 input;
  // The generator run.
  std::unique_ptr<GeneratorRun> job;
  STRING_TG input_path;
  uint8_t running = 0;

 private:
  // Appends group `g` (rows before it keep their members) with `goodlist` as its one member.
  void SetGroup(int32_t g, const DIR_ENTRY_TG& goodlist, uint8_t makro);
};
