// The dialogs a module's model opens next, as the model sees them: the structure generator with a record and
// the formulas to generate, the elemental composition with class information. The window's dialog factory
// implements them; tests record what was asked.
#pragma once

#include <string>
#include <vector>

#include "classify/class_info.h"

class EmpForm;
class INPUTFILE40;
class TranSpec;

class ModuleOpener {
 public:
  virtual ~ModuleOpener() = default;
  // Runs the structure generator dialog on a copy of `spectrum` with the restrictions of `input` (its
  // substructure list and options; the dialog copies the record) and the formulas to generate.
  virtual void RunGenerator(INPUTFILE40& input, const std::vector<EmpForm>& formulas, const TranSpec& spectrum) = 0;
  // Runs the elemental composition dialog on a copy of `spectrum` with the class information whose parts
  // the classification switched on.
  virtual void RunBrisko(const std::vector<ClassInfo>& classes, const TranSpec& spectrum) = 0;
};

// What a generator dialog was opened with: the record as generator input text, the formulas' texts, the
// spectrum's ident.
struct OpenedGenerator {
  std::string input;
  std::vector<std::string> formulas;
  unsigned long ident = 0;

  OpenedGenerator(INPUTFILE40& record, const std::vector<EmpForm>& chosen, const TranSpec& spectrum);
};

// What a composition dialog was opened with: copies of the records handed over, the spectrum's ident.
struct OpenedBrisko {
  std::vector<ClassInfo> classes;
  unsigned long ident = 0;
};

// Records what was opened, for tests.
class RecordingModuleOpener : public ModuleOpener {
 public:
  void RunGenerator(INPUTFILE40& input, const std::vector<EmpForm>& formulas, const TranSpec& spectrum) override;
  void RunBrisko(const std::vector<ClassInfo>& classes, const TranSpec& spectrum) override;

  std::vector<OpenedGenerator> generator_calls;
  std::vector<OpenedBrisko> brisko_calls;
};

// The structure generator with the restrictions of the classes a classification chose: the generator's
// record for `formula` from the substructures of the parts of `classes` the selection switched on, opened
// through `opener` (when there is one) on `spectrum` with `formulas`. False when the record cannot be built;
// the error log says why.
bool OpenGeneratorForClasses(ModuleOpener* opener, const EmpForm& formula, const std::vector<ClassInfo>& classes,
                             const std::vector<EmpForm>& formulas, const TranSpec& spectrum);
