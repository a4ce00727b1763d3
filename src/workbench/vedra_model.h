// Turning the answers of the classifiers into generator input: the logic of the Vedra dialog. The class
// selection decides from the answers and the precisions which classes are prescribed, which forbidden and
// which not used; the user may move classes between the three lists by hand. "KARVEN..." builds the
// generator's restrictions from the chosen classes and the molecular formula and opens the generator
// dialog; "Brisko..." opens the elemental composition with the chosen class information. The model opens
// both through the ModuleOpener the window hands it.
#pragma once

#include <string>
#include <vector>

#include "classify/class_erg.h"
#include "classify/class_info.h"
#include "spectra/empform.h"
#include "spectra/transpec.h"

class MS_PATHS;
class ModuleOpener;
class UserMessages;

class VedraModel {
 public:
  enum Box { kNotSelected = 0, kPrescribed = 1, kForbidden = 2 };
  static constexpr int kMinPrecision = 50;
  static constexpr int kMaxPrecision = 100;
  static constexpr int kMaxGoodlistPrecision = 99;
  static constexpr int kMaxEntries = 9;
  // The list boxes show this many characters of a class's first classifier name.
  static constexpr std::size_t kShownName = 10;

  // `settings` holds the precisions and the goodlist between dialogs, and the class-information file;
  // `dialogs` opens the generator and the composition dialog; `messages` tells the user.
  VedraModel(MS_PATHS& settings, ModuleOpener* dialogs, UserMessages* messages);
  VedraModel(const VedraModel&) = delete;
  VedraModel& operator=(const VedraModel&) = delete;

  // Before Open, when Vedra is opened from a spectrum window: the formula text from the spectrum's formula and fresh answers of
  // every classifier of the default classifier file; false when the spectrum cannot be prepared.
  bool ClassifySpectrum(const TranSpec& spectrum);
  // Before Open: copies of the answers, kept in name order.
  void SetClassResults(const std::vector<ClassErg>& results);
  void SetSpectrum(const TranSpec& spectrum) { spectrum_ = spectrum; }
  // Formulas offered in the formula box (from the dialogs that computed some).
  std::vector<EmpForm> formula_list;

  // What the dialog does when it opens: the class information, the settings, the selection, the formula
  // box and the generator button.
  void Open();
  // The "Enter" button: the formula text is parsed, then the three lists are rebuilt from the precisions
  // (moves by hand are lost).
  void Enter();
  // The spins: the new precision; with Lock on the other one follows, held within 50..99.
  void SetYes(int p);
  void SetNo(int p);
  void SetDisable(bool on) { disable = on; }
  void SetCheckConsistency(bool on) { check_consistency = on; }
  // Moves the items at `selected` (indices into the source list, any order) from one list to another.
  void Move(Box from, Box to, std::vector<int> selected);
  // Sets the flags of every class from the three lists: found (as a case-insensitive prefix) among the
  // prescribed, it is prescribed; else among the forbidden, forbidden; else neither.
  void ReadSelection();
  // "KARVEN...": the generator dialog with the restrictions of the chosen classes and the formula, or the
  // message that names the error log when the restrictions cannot be built. Nothing while the button is off.
  void Generate();
  // "Brisko...": the composition dialog with the chosen class information.
  void Brisko();
  // Writes the precisions and the goodlist back to the settings, as the dialog does when its window goes.
  void Close();

  // The dialog's values.
  int yes = 95, no = 95;
  bool lock = true;
  bool disable = true;  // goodlist off
  int entries = 1;
  int goodlist_prec = 90;
  bool check_consistency = false;
  std::string formula_text;
  std::vector<std::string> formula_box;
  std::vector<std::string> lists[3];  // by Box
  bool generator_enabled = false;

  const EmpForm& current_formula() const { return current_; }
  const std::vector<ClassInfo>& classes() const { return classes_; }
  const std::vector<ClassErg>& results() const { return results_; }
  const TranSpec& spectrum() const { return spectrum_; }

 private:
  void LoadClassInfo();
  void InitDefaults();
  void SelectClasses();
  void FillFormulaBox();
  void ParseFormula();
  void UpdateGeneratorButton();

  MS_PATHS& settings_;
  ModuleOpener* dialogs_;
  UserMessages* messages_;
  TranSpec spectrum_;
  std::vector<ClassInfo> classes_;
  std::vector<ClassErg> results_;
  EmpForm current_;
};

// The formula text of a spectrum: each symbol of its formula followed by its count ("C7H12O2", "C6H5Cl1").
std::string SpectrumFormulaText(const TranSpec& spectrum);
