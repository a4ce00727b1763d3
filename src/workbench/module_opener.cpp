/*
 * Builds the generator's record from class restrictions and passes it to whichever opener the
 * caller supplies. The recording opener turns each request into plain values, so what it stored
 * can be examined after the caller's objects are gone.
 */
#include "workbench/module_opener.h"

#include <sstream>

#include "handover/vedra_transformer.h"
#include "kernel/input/inputfile40.h"
#include "spectra/empform.h"
#include "spectra/transpec.h"

OpenedGenerator::OpenedGenerator(INPUTFILE40& record, const std::vector<EmpForm>& chosen, const TranSpec& spectrum)
    : ident(static_cast<unsigned long>(spectrum.ident)) {
  // The record is kept as the text its stream operator writes, so later changes to `record` do not
  // show here.
  std::ostringstream text;
  text << record;
  input = text.str();
  for (const EmpForm& f : chosen) formulas.push_back(f.ToString());
}

void RecordingModuleOpener::RunGenerator(INPUTFILE40& input, const std::vector<EmpForm>& formulas,
                                         const TranSpec& spectrum) {
  generator_calls.emplace_back(input, formulas, spectrum);
}

void RecordingModuleOpener::RunBrisko(const std::vector<ClassInfo>& classes, const TranSpec& spectrum) {
  brisko_calls.push_back({classes, static_cast<unsigned long>(spectrum.ident)});
}

bool OpenGeneratorForClasses(ModuleOpener* opener, const EmpForm& formula, const std::vector<ClassInfo>& classes,
                             const std::vector<EmpForm>& formulas, const TranSpec& spectrum) {
  VedraTransformer transformer;
  // The record is built even without an opener, so a null `opener` still tells whether the classes
  // can be transformed.
  if (!transformer.TransformForGenerator(formula, classes)) return false;
  if (opener != nullptr) opener->RunGenerator(transformer.input, formulas, spectrum);
  return true;
}
