// The element limits, the derivatisation and the simple formula rules of the elemental-composition
// searches (the Elements & Intervals window without its widgets). Every change goes at once into the atom
// table and the restrictions it edits; there is no cancel. Close writes the rules' check marks back and
// sets the restriction switch.
//
// The atom table is what a composition worker reads, so the window may only open while none runs.
#pragma once

#include <string>
#include <vector>

#include "spectra/manipulations.h"

class UserMessages;
class atomtab;
class sfrestrictions;

class ElementsModel {
 public:
  static constexpr const char* kContradiction = "New limits contradict to manipulations.\nManipulations are reset !";

  // A worker that reads the table while the window edits it is a broken invariant: fatal stop.
  ElementsModel(atomtab& atoms, sfrestrictions& restrictions, UserMessages* messages, bool workerRunning);

  // The element rows: symbol, lower and upper limit.
  unsigned ElementCount() const;
  std::string Symbol(unsigned row) const;
  unsigned Lower(unsigned row) const;
  unsigned Upper(unsigned row) const;

  // The three lists' names and the chosen entries (0-based, as the lists show them).
  const std::vector<std::string>& GroupNames() const { return groupNames_; }
  const std::vector<std::string>& CountNames() const { return countNames_; }
  const std::vector<std::string>& LossNames() const { return lossNames_; }
  int GroupChoice() const;
  int CountChoice() const;
  int LossChoice() const;
  // A list closed with the given entries (0-based): the limits and the rules of that derivatisation.
  void ChooseManipulation(int group, int count, int loss);

  // The rule lines and their check marks.
  std::vector<std::string> RuleTexts() const;
  const std::vector<bool>& RuleChecks() const { return checks_; }
  void SetRuleCheck(std::size_t line, bool on);

  // The selected rows (0-based, in row order): the selection text and the shown limits follow.
  void Select(const std::vector<unsigned>& rows);
  const std::string& SelectionText() const { return selectionText_; }
  unsigned ShownMin() const { return shownMin_; }
  unsigned ShownMax() const { return shownMax_; }
  // The limit edits left with these values: false, nothing changed, when max is below min (the edits
  // show the earlier values again); else every selected element takes them.
  bool ApplyLimits(unsigned min, unsigned max);

  void Reset();
  void ChnoOnly();
  void SetAllZero();
  void Disable();  // the selected elements to 0..0
  void Enable();   // the selected elements to 0..255

  // The window goes: the rules take the check marks and the restriction switch what is in force.
  void Close();

 private:
  void CheckManipulations();
  void SetAll(unsigned lo, unsigned hi);
  void SetRow(unsigned row, unsigned lo, unsigned hi);

  atomtab& atoms_;
  sfrestrictions& restrictions_;
  UserMessages* messages_;
  manipulations manip_;
  std::vector<std::string> groupNames_, countNames_, lossNames_;
  std::vector<bool> checks_;
  std::vector<unsigned> selected_;  // 0-based rows
  std::string selectionText_;
  unsigned shownMin_ = 0, shownMax_ = 255;
};
