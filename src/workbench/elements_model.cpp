/*
 * Edits the element limits directly in the atom table, while the rule checks wait in a local list
 * until Close writes them back. Rows, choices and check lines count from 0, the tables behind them
 * from 1, hence the shifts by one throughout. A chosen group, count and loss dictate limits for
 * the elements. Edits such as ApplyLimits, Reset and Enable therefore end with CheckManipulations,
 * which drops the choice when the limits no longer agree with it.
 */
#include "workbench/elements_model.h"

#include <algorithm>

#include "platform/user_messages.h"
#include "kernel/foundation/ms_paths.h"
#include "spectra/atomtab.h"
#include "spectra/sfrestrictions.h"

namespace {
constexpr unsigned kOpen = 255;
}

ElementsModel::ElementsModel(atomtab& atoms, sfrestrictions& restrictions, UserMessages* messages,
                             bool workerRunning)
    : atoms_(atoms), restrictions_(restrictions), messages_(messages) {
  if (workerRunning) FatalError("the element limits were opened while a composition run reads them");
  manip_.init(atoms_);
  // Entry 0 of these tables is skipped, so choice 0 stands for table index 1, the value that means
  // nothing is set.
  groupNames_.assign(manip_.derivName.begin() + 1, manip_.derivName.end());
  countNames_.assign(manip_.countText.begin() + 1, manip_.countText.end());
  lossNames_.assign(manip_.lossName.begin() + 1, manip_.lossName.end());
  // The table may already hold a setting that its limits contradict, so it is tested before
  // anything is shown.
  CheckManipulations();
  checks_.assign(static_cast<std::size_t>(std::max(0, restrictions_.ruleCount)), false);
  // The local list may be longer than the stored flags allow; checks without a stored flag stay
  // off.
  for (std::size_t i = 0; i < checks_.size() && i + 1 < restrictions_.ruleOn.size(); ++i)
    checks_[i] = restrictions_.ruleOn[i + 1];
}

unsigned ElementsModel::ElementCount() const { return atoms_.count; }
std::string ElementsModel::Symbol(unsigned row) const { return atoms_.symbol.at(row + 1); }
unsigned ElementsModel::Lower(unsigned row) const { return atoms_.lower.at(row + 1); }
unsigned ElementsModel::Upper(unsigned row) const { return atoms_.upper.at(row + 1); }
int ElementsModel::GroupChoice() const { return static_cast<int>(atoms_.derivIndex) - 1; }
int ElementsModel::CountChoice() const { return static_cast<int>(atoms_.derivCount) - 1; }
int ElementsModel::LossChoice() const { return static_cast<int>(atoms_.lossIndex) - 1; }

std::vector<std::string> ElementsModel::RuleTexts() const {
  std::vector<std::string> out;
  for (int i = 1; i <= restrictions_.ruleCount && static_cast<std::size_t>(i) < restrictions_.ruleText.size(); ++i)
    out.push_back(restrictions_.ruleText[static_cast<std::size_t>(i)]);
  return out;
}

void ElementsModel::SetRuleCheck(std::size_t line, bool on) {
  if (line < checks_.size()) checks_[line] = on;
}

void ElementsModel::SetRow(unsigned row, unsigned lo, unsigned hi) {
  // A row without a slot in both limit lists is ignored, so a lower limit is not written without
  // its upper one.
  if (row + 1 >= atoms_.lower.size() || row + 1 >= atoms_.upper.size()) return;
  atoms_.lower[row + 1] = lo;
  atoms_.upper[row + 1] = hi;
}

void ElementsModel::SetAll(unsigned lo, unsigned hi) {
  for (unsigned row = 0; row < atoms_.count; ++row) SetRow(row, lo, hi);
}

void ElementsModel::ChooseManipulation(int group, int count, int loss) {
  const auto in = [](int v, std::size_t n) { return v >= 0 && static_cast<std::size_t>(v) < n; };
  // All three choices are tested before the first write, so a bad one leaves the setting, limits
  // and checks untouched.
  if (!in(group, groupNames_.size()) || !in(count, countNames_.size()) || !in(loss, lossNames_.size())) return;
  atoms_.derivIndex = static_cast<unsigned>(group + 1);
  atoms_.derivCount = static_cast<unsigned>(count + 1);
  atoms_.lossIndex = static_cast<unsigned>(loss + 1);
  EmpForm lo = manip_.net_change(group + 1, count + 1, loss + 1);
  EmpForm hi = manip_.group_formula(group + 1, count + 1);
  // Both limits of each element come from the same two formulas that CheckManipulations compares
  // with, so a choice made here agrees with its own limits.
  for (unsigned i = 1; i <= atoms_.count; ++i) SetRow(i - 1, lo.CountAt(i), hi.CountAt(i));
  std::fill(checks_.begin(), checks_.end(), false);
  for (const std::string& rule : manip_.derivRules.at(static_cast<std::size_t>(group + 1))) {
    // The checks of the previous choice are gone by now. activate returns a line counted from 1,
    // and a result below 1 means there is no line to check.
    const int line = restrictions_.activate(rule);
    if (line >= 1) SetRuleCheck(static_cast<std::size_t>(line - 1), true);
  }
  Select(selected_);
}

void ElementsModel::CheckManipulations() {
  // With neither a group nor a loss there is nothing to contradict, whatever the count is.
  if (atoms_.derivIndex == 1 && atoms_.lossIndex == 1) return;
  const int g = static_cast<int>(atoms_.derivIndex), c = static_cast<int>(atoms_.derivCount),
            l = static_cast<int>(atoms_.lossIndex);
  // The indices are tested before the formulas are looked up with them. A setting that fails is
  // reset without a message, unlike a conflict of limits.
  if (g < 1 || static_cast<std::size_t>(g) >= manip_.derivGroup.size() || c < 1 || l < 1 ||
      static_cast<std::size_t>(l) >= manip_.lossGroup.size()) {
    atoms_.derivIndex = atoms_.derivCount = atoms_.lossIndex = 1;
    return;
  }
  EmpForm lo = manip_.net_change(g, c, l);
  EmpForm hi = manip_.group_formula(g, c);
  bool conflict = false;
  for (unsigned i = 1; i <= atoms_.count; ++i)
    conflict |= atoms_.lower[i] < lo.CountAt(i) || atoms_.upper[i] > hi.CountAt(i);
  if (!conflict) return;
  if (messages_ != nullptr) messages_->Message(kContradiction);
  atoms_.derivIndex = atoms_.derivCount = atoms_.lossIndex = 1;
}

void ElementsModel::Select(const std::vector<unsigned>& chosen) {
  // The copy is essential: several callers pass selected_ itself, which is cleared below before
  // the loop runs.
  std::vector<unsigned> rows = chosen;
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  selectionText_.clear();
  selected_.clear();
  bool first = true;
  for (unsigned r : rows) {
    if (r >= atoms_.count) continue;
    if (first) {
      shownMin_ = Lower(r);
      shownMax_ = Upper(r);
    } else {
      shownMin_ = std::min(shownMin_, Lower(r));
      shownMax_ = std::max(shownMax_, Upper(r));
      selectionText_ += ",";
    }
    selectionText_ += Symbol(r);
    selected_.push_back(r);
    first = false;
  }
}

bool ElementsModel::ApplyLimits(unsigned min, unsigned max) {
  const bool ok = max >= min;
  if (ok) {
    shownMin_ = min;
    shownMax_ = max;
    for (unsigned r : selected_) SetRow(r, min, max);
  }
  // The test also runs after refused limits; it then judges the values already in the table.
  CheckManipulations();
  return ok;
}

void ElementsModel::Reset() {
  selectionText_.clear();
  selected_.clear();
  shownMin_ = 0;
  shownMax_ = kOpen;
  SetAll(0, kOpen);
  for (int i = 1; i <= restrictions_.rangeCount; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // Numeric ranges are opened in both directions, with the bound that sfrestrictions defines and
    // not the element limit of this file.
    if (k < restrictions_.rangeMin.size()) restrictions_.rangeMin[k] = -sfrestrictions::kOpen;
    if (k < restrictions_.rangeMax.size()) restrictions_.rangeMax[k] = sfrestrictions::kOpen;
  }
  // Limits opened this wide can contradict a chosen manipulation, which is then dropped with the
  // message.
  CheckManipulations();
}

void ElementsModel::ChnoOnly() {
  SetAll(0, 0);
  for (const char* s : {"H", "C", "N", "O"})
    if (atoms_.has_sym(s)) SetRow(atoms_.get_nu_by_sym(s) - 1, 0, kOpen);
  Select(selected_);
  CheckManipulations();
}

void ElementsModel::SetAllZero() {
  selectionText_.clear();
  selected_.clear();
  // The shown limits are set by hand because an empty selection gives Select nothing to derive
  // them from.
  shownMin_ = shownMax_ = 0;
  SetAll(0, 0);
  CheckManipulations();
}

void ElementsModel::Disable() {
  for (unsigned r : selected_) SetRow(r, 0, 0);
  Select(selected_);
  CheckManipulations();
}

void ElementsModel::Enable() {
  for (unsigned r : selected_) SetRow(r, 0, kOpen);
  Select(selected_);
  CheckManipulations();
}

// Has to run for the rule checks to take effect, since nothing else copies them to the
// restrictions. The overall switch is worked out afresh: one checked rule or one set range turns
// it on, and with neither it stays off.
void ElementsModel::Close() {
  atoms_.restrictOn = false;
  for (std::size_t i = 0; i < checks_.size(); ++i) {
    if (i + 1 < restrictions_.ruleOn.size()) restrictions_.ruleOn[i + 1] = checks_[i];
    if (checks_[i]) atoms_.restrictOn = true;
  }
  for (int i = 1; i <= restrictions_.rangeCount; ++i)
    if (restrictions_.RangeSet(i)) atoms_.restrictOn = true;
}
