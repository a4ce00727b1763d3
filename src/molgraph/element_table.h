// The elements H..Rn by element code (atomic number - 1) with their admitted
// valence states, and the library's one global table built from them.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <ostream>
#include <istream>
#include <string>
#include <vector>

namespace karven4 {

struct ElementRecord {
  std::string symbol;
  int number = 0;
  int defaultValence = 0;
  double mass = 0.0;
  // Parallel: state i is (valence, lone pairs, radical, charge). The order
  // matters: the state searches of Atom take the first state that fits.
  std::vector<int> stateValences;
  std::vector<int> stateLonePairs;
  std::vector<int> stateRadicals;
  std::vector<int> stateCharges;
  std::array<uint8_t, 3> colour{};

  int StateCount() const { return static_cast<int>(stateValences.size()); }
  void WriteText(std::ostream& os) const;
};

std::ostream& operator<<(std::ostream& os, const ElementRecord& record);
// Element records have no text reader; the stream is returned untouched.
std::istream& operator>>(std::istream& is, ElementRecord& record);

class ElementTable {
 public:
  static constexpr int kCount = 86;

  ElementTable();

  // "?" for a code outside 0..85 (codes read from a damaged file).
  static const char* Symbol(int code);
  // -1 when the symbol is no element (symbols are case-sensitive).
  int Code(const std::string& symbol) const;
  int Code(const char* symbol) const;
  // 1 for a symbol that is no element.
  int DefaultValence(const std::string& symbol) const;
  int DefaultValence(const char* symbol) const;
  const ElementRecord& Record(int code) const { return records_[static_cast<size_t>(code)]; }
  int Count() const { return kCount; }

  static bool IsValidCode(int code) { return code >= 0 && code < kCount; }

  // The table every atom consults; built on first use, so atoms made during
  // static initialisation elsewhere see a complete table.
  static const ElementTable& Instance();

 private:
  std::vector<ElementRecord> records_;
  std::map<std::string, int> codes_;
};

// The global table under its usual name.
extern const ElementTable& elementTable;

// Signed values per element pair and bond multiplicity; Value(a, b, m) is
// -Value(b, a, m) and 0 for a pair without a row.
class BondPairValueTable {
 public:
  BondPairValueTable();
  double Value(int a, int b, int multiplicity) const;

 private:
  std::map<int, std::map<int, std::map<int, double>>> values_;
};

}  // namespace karven4
