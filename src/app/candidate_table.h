// The list of candidate formulas the formula tools show (columns "No", "Candidate", "Mass", "Deviation",
// sorted by a column click, numbers as numbers), and what their context commands do with it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "spectra/empform.h"

class FilePicker;
class QMenu;
class QPoint;
class QTreeWidget;
class QWidget;
class UserMessages;

QTreeWidget* MakeCandidateTable(QWidget* parent);
// One row per formula in list order; each row knows its formula's index.
void FillCandidateTable(QTreeWidget* table, const std::vector<EmpForm>& formulas);
// The formulas of the selected rows in rating order, or all of them when no row is selected.
std::vector<EmpForm> ChosenCandidates(const QTreeWidget* table, const std::vector<EmpForm>& formulas);
// Asks for a text file (in the temporary folder, `name` by default) and writes the formulas to it; a
// failure is said.
void SaveCandidates(FilePicker* picker, UserMessages* messages, const std::string& name,
                    const std::vector<EmpForm>& formulas);
// The context menu of a candidate list: one action per entry, each handing its entry to `run`; null
// without entries (no menu is shown then).
std::unique_ptr<QMenu> CandidateMenu(QWidget* parent, const std::vector<std::string>& entries,
                                     const std::function<void(const std::string&)>& run);
// Shows the menu at a point of the table's viewport (a right click) and runs what is chosen.
void ExecCandidateMenu(QTreeWidget* table, const QPoint& at, std::unique_ptr<QMenu> menu);
