/*
 * Candidate formulas are turned into text here, either as the cells of one list row or as a whole
 * file handed to ReplaceFile.
 */
#include "workbench/formula_rows.h"

#include <cstdio>
#include <sstream>

#include "workbench/file_replace.h"

std::vector<std::string> FormulaRow(std::size_t index, EmpForm formula) {
  // Mass 0 is taken as not yet calculated; only the by-value copy is changed.
  if (formula.mass == 0) formula.CalcMass();
  char value[64];
  std::snprintf(value, sizeof value, "%.5f", static_cast<double>(formula.value));
  return {std::to_string(index + 1), formula.ToString(), std::to_string(formula.mass), value};
}

bool SaveFormulas(const std::vector<EmpForm>& formulas, const std::string& path, std::string* error) {
  std::ostringstream text;
  for (const EmpForm& f : formulas) text << f;
  return ReplaceFile(path, text.str(), error);
}
