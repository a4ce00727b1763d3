// A formula with count ranges written down compactly for tests, and the
// helpers that put it into an input record or compare records.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "kernel/input/inputfile40.h"

namespace input_testing {

struct TypeSpec {
  std::string name;
  int charge = 0;
  int radical = 0;
  int valence = 1;
  int lo = 0;
  int hi = 0;
};

struct NameSpec {
  std::string name;
  int lo = 0;
  int hi = 0;
  std::vector<TypeSpec> types;
};

// (hydrogen number, least atoms, most atoms)
struct HEntry {
  int h = 0;
  int lo = 0;
  int hi = 0;
};

struct Group {
  std::vector<int> members;  // name numbers from 1
  int lo = 0;
  int hi = 0;
};

struct TypeGroup {
  std::vector<std::pair<int, int>> members;  // (name, type) numbers from 1
  int lo = 0;
  int hi = 0;
};

struct FormulaSpec {
  std::vector<NameSpec> names;
  int charge = 0;
  int radikal = 0;
  int max_bond = 3;
  bool with_charge_splitting = false;
  int max_charge_atoms = 0;
  bool with_atom_anz = false;
  int atom_min = 0;
  int atom_max = 0;
  bool with_edge_anz = false;
  int kant_min = 0;
  int kant_max = 0;
  std::vector<Group> name_groups;  // WITH_NAME_LOGIC when not empty
  std::vector<TypeGroup> type_groups;  // WITH_TYPE_LOGIC when not empty
  std::vector<std::pair<int, int>> h_pro_name;  // per name; WITH_H_PRO_NAME when not empty
  std::vector<std::vector<HEntry>> name_h;  // per name; WITH_H_DISTRIBUTION_NAMES when not empty
  std::vector<std::vector<std::pair<int, int>>> h_pro_typ;  // per name, per type
  std::vector<std::vector<std::vector<HEntry>>> typ_h;  // per name, per type
};

// Sets the formula items of `r` as a read of the matching file would (the
// run settings too); items the description leaves empty are switched off.
void FillInput(const FormulaSpec& spec, INPUTFILE40& r);

// The record written into a string.
std::string WriteToString(INPUTFILE40& r);
// Reads `text` into `r`; the reader's result.
bool ReadFromString(const std::string& text, INPUTFILE40& r);

// "in line N\n" for the line of text that holds offset `at`.
inline std::string LineOf(const std::string& text, std::size_t at) {
  return "in line " + std::to_string(1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n')) +
         "\n";
}

// Every item the file carries is equal (gtest expectations, with the item's
// name in the failure message).
void ExpectSameRecord(const INPUTFILE40& a, const INPUTFILE40& b);

}  // namespace input_testing
