/*
 * Supplies per-element data (symbol, mass, default valence, valence states, colour) and signed
 * values for element pairs, all from constant tables. The element table's constructor joins the
 * constants into one record per code and a symbol-to-code map; lookups by symbol go through that
 * map, while Symbol reads the constant array directly. One instance is shared through Instance and
 * the global reference. The pair table stands apart: it stores each pair under its lower code and
 * restores the sign on lookup.
 */
#include "molgraph/element_table.h"

#include "molgraph/text_io.h"

namespace karven4 {

namespace {

// The index is the element code, so the order is fixed: index 5 is C, with atomic number 6. The
// masses below must follow the same order.
constexpr const char* kSymbols[ElementTable::kCount] = {
    "H",  "He", "Li", "Be", "B",  "C",  "N",  "O",  "F",  "Ne", "Na", "Mg", "Al", "Si", "P",  "S",  "Cl",
    "Ar", "K",  "Ca", "Sc", "Ti", "V",  "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn", "Ga", "Ge", "As", "Se",
    "Br", "Kr", "Rb", "Sr", "Y",  "Zr", "Nb", "Mo", "Tc", "Ru", "Rh", "Pd", "Ag", "Cd", "In", "Sn", "Sb",
    "Te", "I",  "Xe", "Cs", "Ba", "La", "Ce", "Pr", "Nd", "Pm", "Sm", "Eu", "Gd", "Tb", "Dy", "Ho", "Er",
    "Tm", "Yb", "Lu", "Hf", "Ta", "W",  "Re", "Os", "Ir", "Pt", "Au", "Hg", "Tl", "Pb", "Bi", "Po", "At",
    "Rn"};

// Mass of the most abundant isotope (the longest-lived one for elements
// without a stable isotope).
constexpr double kMasses[ElementTable::kCount] = {
    1.007825,   4.002603,   7.016005,   9.012182,   11.009305,  12.000000,  14.003074,  15.994915,
    18.998403,  19.992440,  22.989769,  23.985042,  26.981539,  27.976927,  30.973762,  31.972071,
    34.968853,  39.962383,  38.963707,  39.962591,  44.955912,  47.947946,  49.947159,  51.940508,
    54.938045,  55.934937,  58.933195,  57.935343,  62.929597,  63.929142,  68.925574,  73.921178,
    74.921597,  79.916521,  78.918337,  83.911507,  84.911790,  87.905612,  88.905848,  89.904704,
    92.906378,  97.905408,  96.906365,  101.904349, 102.905504, 105.903486, 106.905097, 113.903358,
    114.903878, 119.902195, 120.903816, 129.906224, 126.904473, 131.904154, 132.905452, 137.905247,
    138.906353, 139.905439, 140.907653, 141.907723, 144.912749, 151.919732, 152.921230, 157.924104,
    158.925347, 163.929175, 164.930322, 165.930293, 168.934213, 173.938862, 174.940772, 179.946550,
    180.947996, 183.950931, 186.955753, 191.961481, 192.962926, 194.964791, 196.966569, 201.970643,
    204.974427, 207.976652, 208.980399, 208.982430, 209.987148, 210.990601};

// stateCount tells how many consecutive rows of kStates belong to the element. No start row is
// stored, so the entries must stand in ascending code order, like the rows, and their counts must
// add up to the 45 rows.
struct ElementExtra {
  int code;
  int defaultValence;
  int stateCount;
  uint8_t r, g, b;
};

// Elements with valence states; every other element has default valence 1,
// no state and a grey colour.
constexpr ElementExtra kExtras[] = {
    {0, 1, 1, 255, 255, 255}, {5, 4, 4, 0, 0, 0},     {6, 3, 4, 0, 0, 255},   {7, 2, 4, 255, 0, 0},
    {8, 1, 3, 0, 255, 255},   {13, 4, 4, 128, 128, 128}, {14, 3, 6, 0, 0, 128}, {15, 2, 10, 255, 255, 0},
    {16, 1, 3, 0, 255, 0},    {34, 1, 3, 128, 0, 0},   {52, 1, 3, 128, 0, 128}};

// (valence, lone pairs, radical, charge), all elements' rows in code order.
constexpr int kStates[45][4] = {
    {1, 0, 0, 0},                                                              // H
    {4, 0, 0, 0}, {3, 0, 1, 0}, {3, 0, 0, 1}, {2, 0, 1, 1},                    // C
    {3, 1, 0, 0}, {3, 0, 1, 1}, {4, 0, 0, 1}, {2, 1, 1, 0},                    // N
    {2, 2, 0, 0}, {2, 1, 1, 1}, {3, 1, 0, 1}, {1, 2, 1, 0},                    // O
    {1, 3, 0, 0}, {1, 2, 1, 1}, {2, 2, 0, 1},                                  // F
    {4, 0, 0, 0}, {3, 0, 1, 0}, {3, 0, 0, 1}, {2, 0, 1, 1},                    // Si
    {3, 1, 0, 0}, {3, 0, 1, 1}, {4, 0, 0, 1}, {2, 1, 1, 0}, {5, 0, 0, 0}, {4, 0, 1, 0},  // P
    {4, 1, 0, 0}, {4, 0, 1, 1}, {3, 1, 1, 0}, {2, 2, 0, 0}, {2, 1, 1, 1},      // S
    {3, 1, 0, 1}, {1, 2, 1, 0}, {6, 0, 0, 0}, {5, 0, 1, 0}, {5, 0, 0, 1},      // S
    {1, 3, 0, 0}, {1, 2, 1, 1}, {2, 2, 0, 1},                                  // Cl
    {1, 3, 0, 0}, {1, 2, 1, 1}, {2, 2, 0, 1},                                  // Br
    {1, 3, 0, 0}, {1, 2, 1, 1}, {2, 2, 0, 1}};                                 // I

struct PairRow {
  int a, b, multiplicity;
  double value;
};

// Either code may come first, and the sign belongs to the order as written: {32, 16, 1, 0.67}
// means 0.67 for (32, 16) and -0.67 for (16, 32).
constexpr PairRow kPairRows[28] = {
    {0, 5, 1, 0.07},   {14, 16, 1, 0.27}, {32, 16, 1, 0.67}, {50, 16, 1, 1.3},  {0, 6, 1, 0.5},
    {0, 14, 1, 0.18},  {0, 32, 1, 0.05},  {5, 6, 1, 0.13},   {5, 6, 3, 1.1},    {14, 34, 1, 0.2},
    {32, 34, 1, 0.57}, {6, 7, 2, 0.63},   {0, 7, 1, 0.53},   {0, 15, 1, 0.27},  {5, 7, 1, 0.3},
    {5, 7, 2, 0.83},   {5, 15, 1, 0.4},   {5, 15, 2, 1.0},   {5, 33, 1, 0.37},  {5, 51, 1, 0.3},
    {0, 8, 1, 0.64},   {0, 16, 1, 0.43},  {0, 34, 1, 0.26},  {0, 52, 1, 0.13},  {5, 8, 1, 0.5},
    {5, 16, 1, 0.57},  {5, 34, 1, 1.53},  {16, 52, 1, 0.47}};

}  // namespace

ElementTable::ElementTable() {
  records_.reserve(kCount);
  // Runs on across all elements without a reset: hydrogen takes row 0, carbon rows 1 to 4,
  // nitrogen rows 5 to 8.
  int row = 0;
  for (int code = 0; code < kCount; ++code) {
    ElementRecord record;
    record.symbol = kSymbols[code];
    record.number = code + 1;
    record.mass = kMasses[code];
    // Valence and colour set here hold for elements without an entry in kExtras; their state lists
    // stay empty.
    record.defaultValence = 1;
    record.colour = {192, 192, 192};
    for (const ElementExtra& extra : kExtras) {
      if (extra.code != code) continue;
      record.defaultValence = extra.defaultValence;
      for (int s = 0; s < extra.stateCount; ++s, ++row) {
        record.stateValences.push_back(kStates[row][0]);
        record.stateLonePairs.push_back(kStates[row][1]);
        record.stateRadicals.push_back(kStates[row][2]);
        record.stateCharges.push_back(kStates[row][3]);
      }
      record.colour = {extra.r, extra.g, extra.b};
    }
    // Must come before the move below, which may leave record.symbol empty.
    codes_[record.symbol] = code;
    records_.push_back(std::move(record));
  }
}

const ElementTable& ElementTable::Instance() {
  static const ElementTable table;
  return table;
}

// Bound only when this unit's static initialisation runs, so code running during static
// initialisation elsewhere has to call Instance instead.
const ElementTable& elementTable = ElementTable::Instance();

const char* ElementTable::Symbol(int code) { return IsValidCode(code) ? kSymbols[code] : "?"; }

int ElementTable::Code(const std::string& symbol) const {
  auto it = codes_.find(symbol);
  return it == codes_.end() ? -1 : it->second;
}

int ElementTable::Code(const char* symbol) const { return symbol ? Code(std::string(symbol)) : -1; }

int ElementTable::DefaultValence(const std::string& symbol) const {
  int code = Code(symbol);
  // The test keeps the -1 of an unknown symbol from being used as an index.
  return code < 0 ? 1 : records_[static_cast<size_t>(code)].defaultValence;
}

int ElementTable::DefaultValence(const char* symbol) const {
  return symbol ? DefaultValence(std::string(symbol)) : 1;
}

// Each section opens with a tag and two numbers. For the symbol they are 1 and its length; for the
// states, the number of rows and of values, so carbon's four states give 4 and 16. An element
// without states writes 0 and 0 and no rows. Mass and colour are not written.
void ElementRecord::WriteText(std::ostream& os) const {
  const int n = StateCount();
  os << "/E_SYM ";
  WriteDecimalRight(os, 1, 5);
  WriteDecimalRight(os, static_cast<long long>(symbol.size()), 5);
  os << "\n " << symbol << "\n/E_NUM ";
  WriteDecimalRight(os, 1, 5);
  WriteDecimalRight(os, 1, 5);
  os << "\n ";
  WriteDecimalRight(os, number, 3);
  os << "\n/E_VAL ";
  WriteDecimalRight(os, 1, 5);
  WriteDecimalRight(os, 1, 5);
  os << "\n ";
  WriteDecimalRight(os, defaultValence, 3);
  os << "\n/E_STAT";
  WriteDecimalRight(os, n, 5);
  WriteDecimalRight(os, 4LL * n, 5);
  os << '\n';
  for (size_t i = 0; i < stateValences.size(); ++i) {
    for (int v : {stateValences[i], stateLonePairs[i], stateRadicals[i], stateCharges[i]}) {
      os << ' ';
      WriteDecimalRight(os, v, 3);
    }
    os << '\n';
  }
}

std::ostream& operator<<(std::ostream& os, const ElementRecord& record) {
  record.WriteText(os);
  return os;
}

std::istream& operator>>(std::istream& is, ElementRecord&) { return is; }

BondPairValueTable::BondPairValueTable() {
  for (const PairRow& row : kPairRows) {
    if (row.a < row.b) {
      values_[row.a][row.b][row.multiplicity] = row.value;
    } else {
      // The row has the higher code first, so it is stored swapped and negated: {50, 16, 1, 1.3}
      // becomes -1.3 under 16, 50, 1.
      values_[row.b][row.a][row.multiplicity] = -row.value;
    }
  }
}

double BondPairValueTable::Value(int a, int b, int multiplicity) const {
  // Recurses at most once, as the swapped call has a < b: Value(6, 5, 3) is -Value(5, 6, 3), that
  // is -1.1.
  if (b < a) return -Value(b, a, multiplicity);
  auto first = values_.find(a);
  if (first == values_.end()) return 0.0;
  auto second = first->second.find(b);
  if (second == first->second.end()) return 0.0;
  // A listed pair may still lack the multiplicity: (5, 6) has rows for 1 and 3 only, so Value(5,
  // 6, 2) is 0.
  auto third = second->second.find(multiplicity);
  return third == second->second.end() ? 0.0 : third->second;
}

}  // namespace karven4
