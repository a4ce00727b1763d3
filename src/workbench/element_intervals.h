// The chemical element set from which the atom table is built, as the Element Intervals window edits it,
// without the widgets: the elements' default count limits, new, changed and deleted elements, and the set
// saved as an element info file (".cei"). The window works on a copy of the program's set; Apply (and OK)
// copies it back and rebuilds the atom table, Cancel drops it.
//
// The atom table is what the workers read, so the window may only open while none runs; it is rebuilt on
// the thread that runs the window.
#pragma once

#include <string>
#include <vector>

#include "spectra/chem_elem.h"

class UserMessages;
class atomtab;
class sfrestrictions;

class ElementIntervalsModel {
 public:
  static constexpr const char* kNoElements = "No elements !";
  static constexpr const char* kUnusableSet = "The atom table cannot be built from these elements !";
  static constexpr const char* kSaveFilter = "Chemical element info file (*.cei)";

  // A worker that reads the table while the window rebuilds it is a broken invariant: fatal stop.
  ElementIntervalsModel(ChElemSet& elements, atomtab& atoms, sfrestrictions& restrictions, UserMessages* messages,
                        bool workerRunning);

  // The rows: the working copy's elements in Hill order.
  std::size_t RowCount() const { return rows_.size(); }
  const ChElemInfo& Row(std::size_t row) const { return *rows_.at(row); }
  const ChElemSet& working() const { return working_; }

  // The selected rows (0-based): the selection text ("C,H") and the limits shown follow. With no row the
  // text is emptied and the limits shown stay.
  void Select(const std::vector<std::size_t>& rows);
  const std::string& SelectionText() const { return selectionText_; }
  unsigned ShownMin() const { return shownMin_; }
  unsigned ShownMax() const { return shownMax_; }
  // The limit edits left: false, nothing changed, when max is below min; else every selected element
  // takes them.
  bool ApplyLimits(unsigned min, unsigned max);
  void Disable();  // the selected elements to 0..0
  void Enable();   // the selected elements to 0..255

  // Deletes the element of the row; the selection is taken anew without it.
  void Delete(std::size_t row);
  // Puts an edited element in place of the working copy's element of the same symbol; an invalid one
  // changes nothing.
  void Replace(const ChElemInfo& edited);
  // Adds a new element; false when it is invalid or its symbol is taken.
  bool Add(const ChElemInfo& element);

  // Writes the working copy to `path` (".cei" added to a name without an extension) through a temporary
  // file. False, with the message shown, when it cannot be written or the file is marked read-only.
  bool SaveAs(std::string path);
  // The path the save dialog proposes: the program's element info file.
  static std::string SaveStart();

  // The working copy becomes the program's set and the atom table is rebuilt from it. False, with a
  // message and both unchanged, for an empty set or one the atom table cannot take.
  bool Apply();
  // The working copy from the program's set again.
  void Reset();

 private:
  void FillRows();
  void Say(const std::string& text);

  ChElemSet& elements_;
  atomtab& atoms_;
  sfrestrictions& restrictions_;
  UserMessages* messages_;
  ChElemSet working_;
  std::vector<ChElemInfo*> rows_;
  std::vector<std::size_t> selected_;
  std::string selectionText_;
  unsigned shownMin_ = 0, shownMax_ = 255;
};
