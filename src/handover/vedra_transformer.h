// Turns the outcome of a spectrum's classification into input for the structure generator: a generator
// input record with a given molecular formula and, as its substructure list, the substructure groups of
// every class-information record whose yes- or no-substructure part the class selection switched on.
// The dialogs create one transformer per run, call Transform and hand the record (or its text) on; on
// failure the program error log says why.
#pragma once

#include <iosfwd>
#include <vector>

#include "kernel/input/inputfile40.h"

class ClassInfo;
class EmpForm;

class VedraTransformer {
 public:
  // Substructure and group bounds of the class information that stand for "no bound".
  static constexpr int32_t kNoBound = 10000000;
  static constexpr int32_t kTestInterval = 3;

  // Substructure files written with absolute paths; aromatic duplicates filtered.
  VedraTransformer();
  VedraTransformer(const VedraTransformer&) = delete;
  VedraTransformer& operator=(const VedraTransformer&) = delete;

  // InitSubstr over `infos`, InitSumfor with `formula`, then (unless no_write) the record to `out` as
  // generator input text. Returns ok; a failed step has logged its message and leaves the record partly
  // filled.
  bool Transform(const EmpForm& formula, const std::vector<ClassInfo>& infos, std::ostream& out);
  // The record alone, for a generator dialog that takes it (no_write set, no text made): Transform's
  // result.
  bool TransformForGenerator(const EmpForm& formula, const std::vector<ClassInfo>& infos);

  // The substructure groups: SUB1 of every record that uses SUB1 only, SUB2 of every record that uses
  // SUB2 only, in list order. Each substructure is the file "<name>.sub" in the substructure folder; a
  // missing file, or a name that would lead out of that folder, fails the step.
  bool InitSubstr(const std::vector<ClassInfo>& infos);
  // The formula part (as the hand-over builds it), keeping the substructure-list and aromatic-filter
  // switches, and canonical labelling.
  bool InitSumfor(const EmpForm& formula);

  bool ok = false;
  INPUTFILE40 input;
  bool no_write = false;
};
