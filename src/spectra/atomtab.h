// The atom table: the elements the elemental-composition code works with, built from an element set or
// read from the atom file "atoms2.tab" and the limits file "limits.tab".
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "spectra/cluster.h"

class ChElemSet;
class sfrestrictions;

// The atom states of one element; the tables are indexed 1..n.
class atomstates {
 public:
  explicit atomstates(unsigned n = 0);
  // Reads the state count and the "(bonds, lone pairs, unpaired, charge)" tuples of an atom file; the
  // message names what was wrong when the result is false.
  bool read(std::istream& in, const char** message);

  unsigned n = 0;
  std::vector<unsigned> bonds;
  std::vector<unsigned> lonePairs;
  std::vector<int> charge;
  std::vector<unsigned> unpaired;
};

class atomtab {
 public:
  // Returned by the lookups for a symbol or mass that is not in the table.
  static constexpr unsigned kMiss = 10000;
  static constexpr unsigned kMaxElements = 100;

  unsigned count = 0;
  // Per-element tables, index 1..count (index 0 holds nothing).
  std::vector<unsigned> nominalMass;
  std::vector<int> valMinus2;
  std::vector<unsigned> lower;
  std::vector<unsigned> upper;
  std::vector<std::string> symbol;
  std::vector<std::unique_ptr<cluster>> elemPattern;
  std::vector<std::unique_ptr<atomstates>> states;
  unsigned hIndex = 0;
  unsigned nIndex = 0;
  std::vector<double> exactMass;
  unsigned derivIndex = 1;
  unsigned derivCount = 1;
  unsigned lossIndex = 1;
  bool restrictOn = false;
  sfrestrictions* restrictions = nullptr;

  atomtab() = default;

  // Reads the atom file and the limits file; the settings go back to their defaults and no restrictions
  // stay attached. After a failed read the table is empty.
  bool read(const std::string& atomFile, const std::string& limitsFile);
  // The same for "atoms2.tab" and "limits.tab" in the bin folder, keeping the settings and restrictions.
  // A missing atom file is first written with the built-in defaults; where the bin folder cannot be
  // written the built-in table is used from memory and the warning log says so.
  bool read_default();
  // Every limit to 0..255, then the triples of the file; false when it cannot be opened.
  bool read_limits(const std::string& limitsFile);
  // Rebuilds the table from a valid set (Hill order, default state first) and attaches `restr` (also for
  // an invalid set, which gives "Bad Element Set" and false, leaving the table as it was).
  bool atomsinit(ChElemSet& set, sfrestrictions* restr);
  void find_h_n();

  // 1-based index of the first element of this symbol / nominal mass; kMiss, logged, when there is none.
  unsigned get_nu_by_sym(std::string_view sym) const;
  unsigned get_nu_by_mass(unsigned mass) const;
  bool has_sym(std::string_view sym) const;

 private:
  void Clear();
  void Resize(unsigned n);
  // Reads an atom file's contents; false after the message was logged.
  bool Parse(std::istream& in);
  bool Load(const std::string& atomFile, const std::string& limitsFile);
};
