/*
 * A formula text is read from left to right against the symbols of the atom table, and the place
 * where reading stops decides whether an edit may stand. Edit stores the text and its parsed
 * formula together, so a refused edit leaves both alone. Valid judges the stored formula, and
 * Accept rewrites the text from it.
 */
#include "workbench/formula_editor.h"

#include <cctype>

#include "spectra/atomtab.h"

namespace {

bool IsUpper(char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; }
bool IsLower(char c) { return std::islower(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

FormulaEditor::FormulaEditor(atomtab& table) : table_(&table), formula_(table) {}

std::size_t FormulaEditor::Parse(const std::string& text, EmpForm& formula) const {
  formula = EmpForm(*table_);
  std::size_t i = 0;
  while (i < text.size()) {
    std::string symbol;
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (next == '\0' || IsDigit(next) || IsUpper(next)) {
      symbol = text.substr(i, 1);
    } else if (IsLower(next)) {
      symbol = text.substr(i, 2);
      // Where the table has C but no Cx, the text Cx is read as C, and the next round stops at the
      // x.
      if (!table_->has_sym(symbol)) symbol = text.substr(i, 1);
    } else {
      return i;
    }
    if (!IsUpper(symbol[0]) || !table_->has_sym(symbol)) return i;
    std::size_t j = i + symbol.size();
    unsigned count = 0;
    int digits = 0;
    // C1234 gives C a count of 123 and stops at the 4.
    while (j < text.size() && digits < 3 && IsDigit(text[j])) {
      count = count * 10 + static_cast<unsigned>(text[j] - '0');
      ++digits;
      ++j;
    }
    // The number of digits decides, not the count, so C0 adds nothing while a bare C adds one.
    formula.CountAt(table_->get_nu_by_sym(symbol)) += digits == 0 ? 1 : count;
    i = j;
  }
  formula.mass = 0;
  formula.ionType = EmpForm::kUnset;
  return i;
}

bool FormulaEditor::IsAcceptable(const std::string& text, std::size_t pos) const {
  if (pos >= text.size()) return true;
  // With Br but no B in the table, a lone B must stand, or Br could never be typed.
  if (text.size() - pos >= 2) return false;
  for (unsigned e = 1; e <= table_->count; ++e)
    if (!table_->symbol[e].empty() && table_->symbol[e][0] == text[pos]) return true;
  return false;
}

void FormulaEditor::SetText(const std::string& text) {
  // The stopping place is ignored: the formula holds whatever could be read before it.
  text_ = text.substr(0, kMaxText);
  Parse(text_, formula_);
}

bool FormulaEditor::Edit(const std::string& text) {
  if (text.size() > kMaxText) return false;
  EmpForm parsed(*table_);
  if (!IsAcceptable(text, Parse(text, parsed))) return false;
  text_ = text;
  formula_ = parsed;
  return true;
}

bool FormulaEditor::Valid() const {
  EmpForm f = formula_;
  if (f.NumElements() == 0) return false;
  // IsPossible works out the ion type, so it is reset on the copy and read only after that call.
  f.ionType = EmpForm::kUnset;
  return f.IsPossible() && f.ionType == EmpForm::kOEI;
}

bool FormulaEditor::Accept() {
  if (!Valid()) return false;
  text_ = Normalised(formula_);
  return true;
}

std::string FormulaEditor::Normalised(const EmpForm& formula) {
  std::string out;
  for (unsigned i = 0; i < formula.Elements(); ++i) {
    if (formula.counts[i] == 0) continue;
    // Counts start at index 0, table symbols at 1.
    out += formula.table->symbol[i + 1];
    if (formula.counts[i] != 1) out += std::to_string(formula.counts[i]);
  }
  return out;
}
