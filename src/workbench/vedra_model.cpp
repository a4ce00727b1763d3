/*
 * Turns classifier answers, two precisions and a molecular formula into three lists of class
 * names, and those lists back into flags on the class records handed to the generator and
 * composition dialogs. Answers and spectrum come in before Open, which loads the class records,
 * takes the stored settings and makes the first selection. From then on the lists are the working
 * state: moves by hand change only them, Enter rebuilds them, and ReadSelection copies them into
 * the flags just before a dialog opens. Close writes the precisions back for the next Open.
 */
#include "workbench/vedra_model.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>

#include "classify/class_elect.h"
#include "kernel/foundation/ms_paths.h"
#include "platform/user_messages.h"
#include "workbench/module_opener.h"
#include "workbench/sortavo_model.h"
#include "spectra/atomtab.h"
#include "spectra/program_tables.h"

namespace {

std::string Shown(const std::string& name) { return name.substr(0, std::min(name.size(), VedraModel::kShownName)); }

// Whether a list item begins with `key`, letters compared without case.
bool StartsWithNoCase(const std::string& item, const std::string& key) {
  // A shorter item cannot hold the whole key; this also keeps item[i] in range below.
  if (item.size() < key.size()) return false;
  for (std::size_t i = 0; i < key.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(item[i])) != std::tolower(static_cast<unsigned char>(key[i])))
      return false;
  return true;
}

bool Listed(const std::vector<std::string>& list, const std::string& key) {
  return std::any_of(list.begin(), list.end(), [&](const std::string& item) { return StartsWithNoCase(item, key); });
}

// Cuts the fraction off before limiting, so 95.9 gives 95 and 30 with limits 50..100 gives 50. NaN
// and infinity have no int value and are caught first.
int Truncated(float v, int lo, int hi) {
  if (!std::isfinite(v)) return hi;
  return std::clamp(static_cast<int>(v), lo, hi);
}

}  // namespace

std::string SpectrumFormulaText(const TranSpec& spectrum) {
  std::string text;
  // Symbols and counts are parallel arrays indexed from 1; the shorter one sets the end, so no
  // symbol is read without its count.
  const int n = std::min(spectrum.formulaSymbols.x1_used, spectrum.formulaCounts.x1_used);
  for (int i = 1; i <= n; ++i)
    text += std::string(spectrum.formulaSymbols(KPOS, i).Text()) + std::to_string(spectrum.formulaCounts(KPOS, i));
  return text;
}

VedraModel::VedraModel(MS_PATHS& settings, ModuleOpener* dialogs, UserMessages* messages)
    : settings_(settings), dialogs_(dialogs), messages_(messages) {}

bool VedraModel::ClassifySpectrum(const TranSpec& spectrum) {
  formula_text = SpectrumFormulaText(spectrum);
  SortavoModel classify(spectrum, settings_);
  bool ok = true;
  // Without a readable classifier file nothing is loaded and the result stays true; Enter still
  // runs and its results are taken over.
  if (ReadableDataFile(settings_.classifier_file)) ok = classify.LoadClassifiers(settings_.classifier_file);
  classify.Enter();
  SetClassResults(classify.results());
  spectrum_ = spectrum;
  return ok;
}

void VedraModel::SetClassResults(const std::vector<ClassErg>& results) {
  for (const ClassErg& r : results) InsertOrdered(results_, r, ClassErg::ByName);
}

// The order matters: the selection needs the class records and precisions, and the formula box is
// filled before ParseFormula looks there for a duplicate. Selecting before parsing is possible
// because InitDefaults has just switched the consistency check off.
void VedraModel::Open() {
  LoadClassInfo();
  InitDefaults();
  SelectClasses();
  FillFormulaBox();
  ParseFormula();
  UpdateGeneratorButton();
}

void VedraModel::LoadClassInfo() {
  classes_.clear();
  if (ReadableDataFile(settings_.classinfo_file)) ReadClassInfoFile(settings_.classinfo_file, classes_);
}

void VedraModel::InitDefaults() {
  yes = Truncated(settings_.vedra_prec_yes, kMinPrecision, kMaxPrecision);
  no = Truncated(settings_.vedra_prec_no, kMinPrecision, kMaxPrecision);
  goodlist_prec = Truncated(settings_.goodlist_prec, kMinPrecision, kMaxGoodlistPrecision);
  // The lock itself is not stored; equal precisions switch it on.
  lock = yes == no;
  // A stored 0 means the goodlist is off, the form Close writes; other values are held within
  // 1..9, so 12 becomes 9.
  if (settings_.goodlist_entries != 0) {
    disable = false;
    entries = std::clamp(settings_.goodlist_entries, 1, kMaxEntries);
  } else {
    disable = true;
    entries = 1;
  }
  check_consistency = false;
  current_ = EmpForm(program_atoms);
}

void VedraModel::SelectClasses() {
  ClassElect elect;
  elect.SetParameters(static_cast<float>(yes), static_cast<float>(no), disable, entries,
                      static_cast<float>(goodlist_prec));
  // The formula takes part only when the check is on and one has been accepted; otherwise the
  // answers alone decide.
  if (check_consistency && current_.NumElements() > 0)
    elect.SelectForFormula(classes_, results_, current_);
  else
    elect.Select(classes_, results_);
  for (auto& list : lists) list.clear();
  for (const ClassInfo& c : classes_) {
    // Exactly one of the two flags must be set to prescribe or forbid a class; with both or
    // neither it is listed as not selected.
    const Box box = c.use_sub1 && !c.use_sub2   ? kPrescribed
                    : c.use_sub2 && !c.use_sub1 ? kForbidden
                                                : kNotSelected;
    lists[box].push_back(Shown(c.FirstName()));
  }
}

void VedraModel::FillFormulaBox() {
  for (const EmpForm& f : formula_list) formula_box.push_back(f.ToString());
}

// Accepts only a valid, possible formula of kind kOEI with at least one element, and rewrites the
// text in ToString form so that different spellings share one box entry. A refused text leaves
// current_ alone and is replaced by the last accepted formula, or by nothing.
void VedraModel::ParseFormula() {
  EmpForm f(program_atoms, formula_text.c_str());
  if (f.IsValid() && f.IsPossible() && f.ionType == EmpForm::kOEI && f.NumElements() > 0) {
    current_ = f;
    formula_text = f.ToString();
    if (std::find(formula_box.begin(), formula_box.end(), formula_text) == formula_box.end())
      formula_box.push_back(formula_text);
    return;
  }
  if (check_consistency && messages_ != nullptr) messages_->Message("No valid molecular formula!");
  formula_text = current_.NumElements() > 0 ? current_.ToString() : std::string();
}

void VedraModel::UpdateGeneratorButton() {
  EmpForm f = current_;
  generator_enabled = f.NumElements() > 0 && f.ionType == EmpForm::kOEI && f.IsPossible();
}

// Parsing comes first because the selection may test the classes against the new current_.
void VedraModel::Enter() {
  ParseFormula();
  UpdateGeneratorButton();
  SelectClasses();
}

void VedraModel::SetYes(int p) {
  yes = std::clamp(p, kMinPrecision, kMaxPrecision);
  // The follower stops at 99 while the spun value may reach 100: SetYes(100) gives yes 100 and no
  // 99.
  if (lock) no = std::clamp(p, kMinPrecision, kMaxGoodlistPrecision);
}

void VedraModel::SetNo(int p) {
  no = std::clamp(p, kMinPrecision, kMaxPrecision);
  if (lock) yes = std::clamp(p, kMinPrecision, kMaxGoodlistPrecision);
}

void VedraModel::Move(Box from, Box to, std::vector<int> selected) {
  std::vector<std::string>& source = lists[from];
  std::sort(selected.begin(), selected.end());
  selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
  // Going from the highest index down keeps the remaining indices right after each erase. Moving
  // {2, 0, 2} out of a, b, c handles 2, then 0, and appends c, then a, to the target.
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
    if (*it < 0 || static_cast<std::size_t>(*it) >= source.size()) continue;
    const auto at = source.begin() + *it;
    lists[to].push_back(*at);
    source.erase(at);
  }
}

void VedraModel::ReadSelection() {
  for (ClassInfo& c : classes_) {
    // The key is cut to 10 characters exactly as the list entries were; a longer name would
    // otherwise never match its own entry.
    const std::string key = Shown(c.FirstName());
    if (Listed(lists[kPrescribed], key)) {
      c.use_sum1 = c.use_sub1 = true;
      c.use_sum2 = c.use_sub2 = false;
    } else if (Listed(lists[kForbidden], key)) {
      c.use_sum2 = c.use_sub2 = true;
      c.use_sum1 = c.use_sub1 = false;
    } else {
      c.use_sum1 = c.use_sum2 = c.use_sub1 = c.use_sub2 = false;
    }
  }
}

void VedraModel::Generate() {
  if (!generator_enabled) return;
  // Moves by hand exist only in the lists until this call, so it must come before the class
  // records are passed on.
  ReadSelection();
  if (OpenGeneratorForClasses(dialogs_, current_, classes_, {current_}, spectrum_)) return;
  if (messages_ != nullptr)
    messages_->Message("KARVEN Input Error !\nSee " + settings_.error_log + " for details");
}

void VedraModel::Brisko() {
  ReadSelection();
  if (dialogs_ != nullptr) dialogs_->RunBrisko(classes_, spectrum_);
}

void VedraModel::Close() {
  settings_.vedra_prec_yes = static_cast<float>(yes);
  settings_.vedra_prec_no = static_cast<float>(no);
  settings_.goodlist_prec = static_cast<float>(goodlist_prec);
  // While the goodlist is off the entry count is not kept: 0 is stored, and the next InitDefaults
  // shows 1.
  settings_.goodlist_entries = disable ? 0 : entries;
}
