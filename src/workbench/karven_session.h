// What the structure generator dialog holds and does, without its window: the list of molecular formulas,
// the generator input record whose substructure list the user edits as a goodlist (substructures that must
// occur, with alternatives) and a badlist (substructures that must not occur), and the generated
// structures, newest first.
//
// Goodlist groups have the members 1..n, each at least once ("S", 1 .. 10000000, test interval 3), and
// the group limits 1..n; badlist groups have one member that must not occur ("S", 0 .. 0, 3) and the
// limits 1..1. A group whose first member asks for at least one occurrence belongs to the goodlist,
// whatever record it came with. The line of a group names its members' files, joined by " | ".
//
// Line lookups in the three lists compare whole lines ignoring case; group lookups compare exactly.
//
// The result list is shared with the generator's worker: it adds structures under a lock while the window
// may walk a copy of the list (View during a run). The structures are kept as their compact byte
// records, one after the other in one growing buffer, so that storing one costs no allocation of its own;
// the windows hand the records on (Records) and a snapshot rebuilds the molecules. The few structures the
// record cannot carry are kept as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "workbench/structure_records.h"

class BSTbase;
class EmpForm;
class INPUTFILE40;
class MOLECULE;

class KarvenSession {
 public:
  // The answer of a list operation: the line to select afterwards (-1 none) and a message for the user
  // (empty when there is nothing to say). `changed` tells whether the list or the record changed.
  struct Answer {
    int selected = -1;
    std::string message;
    bool changed = false;
  };
  using Structure = StructureRecords::Structure;

  static constexpr const char* kNoSelection = "No item selected";
  static constexpr const char* kNoSubstructure = "No valid substructure file !";
  static constexpr const char* kBadInput = "Something's wrong with the KARVEN input !";

  KarvenSession();
  ~KarvenSession();
  KarvenSession(const KarvenSession&) = delete;
  KarvenSession& operator=(const KarvenSession&) = delete;

  // Takes an independent copy of `record` (written as text and read back) and the formulas, inserted in
  // formula order. An input that does not read back gives kBadInput in the returned text and the program
  // error log; the session keeps what was read. The option "Orderly Generation" then asks for orderly
  // generation without the aromatic filter; "KARVEN Inputfile" writes the record.
  std::string SetInput(INPUTFILE40& record, const std::vector<EmpForm>& formulas);
  // The formulas handed over as their texts, without a record.
  void SetFormulas(const std::vector<EmpForm>& formulas);
  // Fills the three lists from the formulas and the record, as the window opens.
  void Open();

  // ---- Formula list.
  const std::vector<std::string>& formulas() const { return formulas_; }
  // A valid formula text from the formula editor: appended unless already a line; that line selected.
  Answer AddFormula(const std::string& text);
  // Replaces line `line` (-1: none selected) by `text`, appended unless already a line.
  Answer ReplaceFormula(int line, const std::string& text);
  Answer DeleteFormula(int line);

  // ---- Substructure lists.
  const std::vector<std::string>& goodlist() const { return goodlist_; }
  const std::vector<std::string>& badlist() const { return badlist_; }
  // A new group of `path` (which must hold a usable substructure).
  Answer AddGroup(bool good, const std::string& path);
  // `path` as a further member of the goodlist group of line `line`.
  Answer AddAlternative(int line, const std::string& path);
  // Removes the group of line `line`; the last group of the record takes its place.
  Answer DeleteGroup(bool good, int line);
  // Every usable substructure of the permanent badlist folder not yet a badlist line becomes a badlist
  // group, in name order.
  Answer Permbad();

  // ---- The record.
  INPUTFILE40& input() { return *input_; }
  // Loads formula `formula` into the record: names, counts and atom types from the program's atom table,
  // every other setting at its default except the substructure list, the generation method and the
  // aromatic filter. False when the formula cannot be carried by the record (the reason in `why`).
  bool SetFormula(const EmpForm& formula, std::string* why);
  // Writes the record to "karven.inp" in the temporary folder; false when it cannot be written.
  bool WriteInputFile();

  // ---- Results, newest first.
  void ClearResults();
  // One thread at a time (the worker during a run).
  void AddResult(const MOLECULE& structure);
  // Every stored structure rebuilt (for short lists).
  std::vector<Structure> Snapshot() const;
  // A copy of the stored records, oldest first: what a window hands on without a molecule per structure.
  StructureRecords Records() const;
  std::size_t ResultCount() const;

 private:
  int Groups() const;
  bool IsGood(int row) const;
  std::string GroupLine(int row) const;
  int FindGroup(bool good, const std::string& line) const;
  // Appends a group of one member; false when the record cannot grow.
  bool AppendGroup(const std::string& path, bool good);
  void FillSubstructureLists();
  void ApplyOrderly();
  static int FindLine(const std::vector<std::string>& lines, const std::string& text);
  static int AfterDelete(std::vector<std::string>& lines, int line);

  std::unique_ptr<INPUTFILE40> input_;
  std::vector<EmpForm> handed_formulas_;
  std::vector<std::string> formulas_;
  std::vector<std::string> goodlist_;
  std::vector<std::string> badlist_;

  // The adding thread's own record and stream.
  StructureRecords::Entry entry_;
  std::unique_ptr<BSTbase> stream_;

  mutable std::mutex results_mutex_;
  StructureRecords results_;  // oldest first
};
