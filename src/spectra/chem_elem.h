// Chemical element records (symbol, isotopes, atom states, count limits) and their set in Hill order,
// stored as element info files (".cei").
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string_view>

#include "kernel/foundation/lists.h"
#include "kernel/foundation/string_tg.h"
#include "kernel/foundation/vek_1d.h"

class ChElemInfo {
 public:
  // Largest isotope or state count a file may give; a larger header is a format error.
  static constexpr uint32_t kMaxEntries = 1000;

  bool valid = false;
  uint32_t number = 0;
  STRING_TG symbol;
  STRING_TG name;
  VEK_1D<double> isoMass;
  VEK_1D<double> isoAbund;
  uint32_t group = 0;
  uint32_t valence = 0;
  VEK_1D<uint32_t> stateBonds;
  VEK_1D<uint32_t> stateLonePairs;
  VEK_1D<uint32_t> stateUnpaired;
  VEK_1D<int32_t> stateCharge;
  uint8_t red = 0, green = 0, blue = 0;
  uint32_t minCount = 0;
  uint32_t maxCount = 255;
  bool writeLimits = true;

  ChElemInfo() = default;
  ChElemInfo(const ChElemInfo& other);
  // An invalid source only clears `valid`. Self-assignment changes nothing.
  ChElemInfo& operator=(const ChElemInfo& other);

  bool IsValid() const { return valid; }
  // Valid when symbol, number, valence, an isotope, a state and minCount <= maxCount are there and one state is a
  // default atom state (bonds = valence, no unpaired electrons, no charge); else "No default atom state".
  bool CheckValid();

  int IsotopeCount() const { return isoMass.x1_used; }
  int StateCount() const { return stateBonds.x1_used; }
  // Index of the last default atom state; 0 when there is none.
  int DefaultState() const;

  // Hill order by symbol: C first, H second, then byte order; equality by symbol alone.
  bool operator<(const ChElemInfo& o) const;
  bool operator<=(const ChElemInfo& o) const { return *this < o || *this == o; }
  bool operator==(const ChElemInfo& o) const { return symbol == o.symbol; }
  bool operator!=(const ChElemInfo& o) const { return !(*this == o); }

  int ValenceMinus2() const { return static_cast<int>(valence) - 2; }
  // Isotope masses rounded to whole masses (0 without isotopes).
  uint32_t LightestMass() const;
  uint32_t HeaviestMass() const;
  uint32_t MainMass() const;  // the most abundant isotope (the first of equal ones)
  double MainExactMass() const;
  // Sum of the abundances of the isotopes in (m - 0.5, m + 0.5].
  double AbundanceAt(uint32_t m) const;
  // Scale the abundances to a largest value of 100 / a sum of 100 (no change when there is nothing to scale).
  void NormAbundMax();
  void NormAbundSum();

  // Rounds a mass to a whole mass (add 0.5, truncate), saturating at the unsigned range.
  static uint32_t RoundMass(double mass);

 private:
  int MainIsotope() const;
};

// Hill order of two symbols.
bool HillLess(std::string_view a, std::string_view b);

// One record in element-info form; an invalid record is logged ("Bad ChElemInfo Info") and still written.
std::ostream& operator<<(std::ostream& out, ChElemInfo& e);
// Reads one record; the result is in e.valid.
std::istream& operator>>(std::istream& in, ChElemInfo& e);

class ChElemSet {
 public:
  ChElemSet() = default;
  ChElemSet(const ChElemSet& other);
  // An invalid source only clears `valid`. Self-assignment changes nothing.
  ChElemSet& operator=(const ChElemSet& other);

  bool IsValid() const { return valid; }
  uint32_t count() const { return elemCount; }

  // Cursor over the elements in Hill order; past the end `that` and `next` log and give null.
  bool first() { return list.first(); }
  bool atEnd() const { return list.atEnd(); }
  ChElemInfo* that();
  ChElemInfo* next();

  // keep false: deletes every element; the (empty) set is valid.
  void clear(bool keep);
  ChElemSet& insert(const ChElemInfo& e);
  ChElemSet& remove(const ChElemInfo& e);
  bool contains(std::string_view symbol);
  // The element of this symbol; on a miss "Required element not found" and the first element (null for
  // an empty set). Both walk with the set's cursor.
  ChElemInfo* find(std::string_view symbol);

  bool forceLimits = true;

 private:
  friend std::ostream& operator<<(std::ostream& out, ChElemSet& s);
  friend std::istream& operator>>(std::istream& in, ChElemSet& s);
  void ReadElementRecords(std::istream& in);

  bool valid = false;
  OrdList<ChElemInfo> list;
  uint32_t elemCount = 0;
};

// Every element in Hill order; with forceLimits each element's writeLimits is set first.
std::ostream& operator<<(std::ostream& out, ChElemSet& s);
// Adds the valid records up to the end of the stream (the first of each symbol); valid when the set then
// holds an element.
std::istream& operator>>(std::istream& in, ChElemSet& s);
