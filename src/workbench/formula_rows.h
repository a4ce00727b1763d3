// The candidate formulas of the formula tools as the windows list and save them.
#pragma once

#include <string>
#include <vector>

#include "spectra/empform.h"

// The commands of the candidate lists' context menus.
inline constexpr const char* kMenuSave = "Save";
inline constexpr const char* kMenuVedra = "Vedra";
inline constexpr const char* kMenuKarven = "KARVEN";
inline constexpr const char* kMenuUndo = "Undo Manipulation";
inline constexpr const char* kMenuRedo = "Redo Manipulation";

// The row of a formula: number (index + 1), formula, nominal mass, value ("%.5f").
std::vector<std::string> FormulaRow(std::size_t index, EmpForm formula);
// Writes every formula, one a line, through a temporary file; false with the reason.
bool SaveFormulas(const std::vector<EmpForm>& formulas, const std::string& path, std::string* error);
