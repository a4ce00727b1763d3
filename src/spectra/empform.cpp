/*
 * Arithmetic, ordering and plausibility tests for formulas kept as one count per element, where
 * slot i of the counts belongs to entry i + 1 of the table's 1-based arrays. Formulas are combined
 * slot by slot, so both operands must use the same table. The arithmetic keeps the cached nominal
 * mass in step and resets the ion type, which DbeNonNeg, IsPossible and DbeInRange derive again
 * when it is unset. Writing through CountOf, CountAt or SetAll refreshes neither, so CalcMass has
 * to follow before the mass is read.
 */
#include "spectra/empform.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iomanip>
#include <ostream>

#include "spectra/atomtab.h"
#include "spectra/text_format.h"

namespace {
constexpr int kMaxSymbolLetters = 4;
constexpr int kMaxCountDigits = 4;
}  // namespace

EmpForm::EmpForm(atomtab& t) : counts(t.count, 0u), n(t.count), table(&t) {}

EmpForm::EmpForm(atomtab& t, int all) : counts(t.count, static_cast<unsigned>(all)), n(t.count), table(&t) {}

EmpForm::EmpForm(atomtab& t, const char* text) : EmpForm(t) {
  const char* p = text;
  while (p != nullptr && *p != '\0') {
    if (std::isalpha(static_cast<unsigned char>(*p)) == 0) break;
    // Letters are taken greedily, so a symbol needs a digit after it before the next one starts:
    // "C1H3" gives C 1 and H 3, while "CH3" is looked up as the symbol "CH".
    std::string sym;
    while (sym.size() < kMaxSymbolLetters && std::isalpha(static_cast<unsigned char>(*p)) != 0) sym += *p++;
    unsigned number = 0;
    // A fifth digit is not a letter and so ends the whole parse at the check above: "C12345H1"
    // gives C 1234 and no H.
    for (int d = 0; d < kMaxCountDigits && std::isdigit(static_cast<unsigned char>(*p)) != 0; ++d)
      number = number * 10 + static_cast<unsigned>(*p++ - '0');
    for (unsigned i = 1; i <= t.count && i <= counts.size(); ++i) {
      if (t.symbol[i] == sym) {
        counts[i - 1] += number;
        break;
      }
    }
  }
  CalcMass();
  IonFromParity(DoubleDbe());
}

EmpForm& EmpForm::operator=(const EmpForm& other) {
  if (&other == this) return *this;
  valid = other.valid;
  counts = other.counts;
  n = other.n;
  table = other.table;
  value = other.value;
  mass = other.mass;
  ionType = other.ionType;
  return *this;
}

unsigned EmpForm::Elements() const {
  if (table == nullptr) return 0;
  return std::min<unsigned>(table->count, static_cast<unsigned>(counts.size()));
}

// The reference points into counts, so resizing the vector invalidates it. A miss zeroes the slot
// again, wiping what an earlier caller wrote there.
unsigned& EmpForm::CountOf(std::string_view symbol) {
  for (unsigned i = 1; i <= Elements(); ++i)
    if (table->symbol[i] == symbol) return counts[i - 1];
  spectra_text::ErrorLine("undefined elementsymbol " + std::string(symbol) + " requested");
  valid = false;
  sink_ = 0;
  return sink_;
}

unsigned& EmpForm::CountAt(unsigned i) {
  if (i >= 1 && i <= Elements()) return counts[i - 1];
  spectra_text::ErrorLine("undefined elementnumber requested");
  valid = false;
  sink_ = 0;
  return sink_;
}

void EmpForm::SetAll(unsigned v) {
  for (unsigned i = 0; i < Elements(); ++i) counts[i] = v;
}

unsigned EmpForm::NumElements() const {
  unsigned k = 0;
  for (unsigned i = 0; i < Elements(); ++i) k += counts[i] != 0 ? 1 : 0;
  return k;
}

unsigned EmpForm::NumAtoms() const {
  unsigned k = 0;
  for (unsigned i = 0; i < Elements(); ++i) k += counts[i];
  return k;
}

EmpForm& EmpForm::operator+=(const EmpForm& other) {
  for (unsigned i = 0; i < Elements(); ++i) counts[i] += other.Count(i);
  mass += other.mass;
  ionType = kUnset;
  return *this;
}

// Counts stop at 0, so the masses cannot simply be subtracted: C1H3 minus C2 leaves H3 with mass
// 3, not 15 - 24.
EmpForm& EmpForm::operator-=(const EmpForm& other) {
  for (unsigned i = 0; i < Elements(); ++i) counts[i] = counts[i] > other.Count(i) ? counts[i] - other.Count(i) : 0;
  CalcMass();
  ionType = kUnset;
  return *this;
}

EmpForm& EmpForm::operator*=(unsigned k) {
  for (unsigned i = 0; i < Elements(); ++i) counts[i] *= k;
  mass *= static_cast<int>(k);
  ionType = kUnset;
  return *this;
}

EmpForm& EmpForm::MinWith(const EmpForm& other) {
  for (unsigned i = 0; i < Elements(); ++i) counts[i] = std::min(counts[i], other.Count(i));
  CalcMass();
  ionType = kUnset;
  return *this;
}

bool EmpForm::operator==(const EmpForm& other) const {
  if (value == other.value) return true;
  return n == other.n && counts == other.counts;
}

namespace {
// -1, 0 or 1: the counts over the common positions, then the number of counts.
int CompareCounts(const std::vector<unsigned>& a, unsigned na, const std::vector<unsigned>& b, unsigned nb) {
  const unsigned common = std::min({na, nb, static_cast<unsigned>(a.size()), static_cast<unsigned>(b.size())});
  for (unsigned i = 0; i < common; ++i)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  if (na != nb) return na < nb ? -1 : 1;
  return 0;
}
}  // namespace

// The rating decides first; equal ratings, such as two unrated formulas at kNoValue, fall back to
// the counts.
bool EmpForm::operator<(const EmpForm& other) const {
  if (value != other.value) return value < other.value;
  return CompareCounts(counts, n, other.counts, other.n) < 0;
}

bool EmpForm::operator<=(const EmpForm& other) const {
  if (value != other.value) return value < other.value;
  return CompareCounts(counts, n, other.counts, other.n) <= 0;
}

bool EmpForm::LexLess(const EmpForm& other) const {
  for (unsigned i = 0; i < Elements(); ++i)
    if (counts[i] != other.Count(i)) return counts[i] < other.Count(i);
  return false;
}

bool EmpForm::LexGreater(const EmpForm& other) const {
  for (unsigned i = 0; i < Elements(); ++i)
    if (counts[i] != other.Count(i)) return counts[i] > other.Count(i);
  return false;
}

bool EmpForm::Contains(const EmpForm& other) const {
  for (unsigned i = 0; i < Elements(); ++i)
    if (counts[i] < other.Count(i)) return false;
  return true;
}

bool EmpForm::ContainsProperly(const EmpForm& other) const {
  bool greater = false;
  for (unsigned i = 0; i < Elements(); ++i) {
    if (counts[i] < other.Count(i)) return false;
    // A surplus cannot end the loop, as a later element may still fall short: {2, 1} against {1,
    // 2} is greater in the first slot but fails at the second.
    greater = greater || counts[i] > other.Count(i);
  }
  return greater;
}

void EmpForm::CalcMass() {
  int m = 0;
  for (unsigned i = 0; i < Elements(); ++i) m += static_cast<int>(counts[i] * table->nominalMass[i + 1]);
  mass = m;
}

double EmpForm::ExactMass() const {
  double m = 0;
  for (unsigned i = 0; i < Elements(); ++i) m += counts[i] * table->exactMass[i + 1];
  return m;
}

// Twice the number of rings and double bonds, which keeps half values integral: 2 plus count times
// (valence - 2). C6H6 gives 2 + 12 - 6 = 8, that is 4. The count is made signed first because
// hydrogen contributes -1.
int EmpForm::DoubleDbe() const {
  int d = 2;
  for (unsigned i = 0; i < Elements(); ++i) d += static_cast<int>(counts[i]) * table->valMinus2[i + 1];
  return d;
}

// C6H6 with 8 becomes kOEI, C6H5 with 9 becomes kEEI. Negative odd values leave a remainder of -1
// and so count as odd too.
void EmpForm::IonFromParity(int dbe2) { ionType = (dbe2 % 2 == 0) ? kOEI : kEEI; }

bool EmpForm::DbeNonNeg() {
  const int d = DoubleDbe();
  if (ionType == kUnset) IonFromParity(d);
  return d >= 0;
}

bool EmpForm::IsPossible() {
  const int d = DoubleDbe();
  if (ionType == kUnset) IonFromParity(d);
  if (d < 0) return false;
  int sum = 0;
  int largest = 0;
  for (unsigned i = 0; i < Elements(); ++i) {
    if (counts[i] == 0) continue;
    const int valence = table->valMinus2[i + 1] + 2;
    sum += static_cast<int>(counts[i]) * valence;
    largest = std::max(largest, valence);
  }
  // The atom of highest valence needs enough bonds from the others. CH2 has 4 + 2 = 6, below 2 *
  // 4, and fails although its doubled value is 2; CH4 reaches 8 and passes. An empty formula
  // passes with 0 >= 0.
  return sum >= 2 * largest;
}

bool EmpForm::DbeInRange(unsigned lo, unsigned hi) {
  const int d = DoubleDbe();
  if (ionType == kUnset) IonFromParity(d);
  if (d < 0) return false;
  // The limits are whole units and are doubled in 64 bits so that they cannot wrap. A doubled
  // value of 9 lies in 4..5 but not in 0..4.
  return 2LL * lo <= d && d <= 2LL * hi;
}

// A count of 1 is written too, because the text constructor needs the digit to tell symbols apart.
std::string EmpForm::ToString() const {
  std::string out;
  for (unsigned i = 0; i < Elements(); ++i)
    if (counts[i] != 0) out += table->symbol[i + 1] + std::to_string(counts[i]);
  return out;
}

char* EmpForm::ToString(char* buffer) const {
  const std::string s = ToString();
  std::memcpy(buffer, s.c_str(), s.size() + 1);
  return buffer;
}

void EmpForm::Print(std::ostream& out) const {
  out << '\n';
  int w = 0;
  for (unsigned i = 0; i < Elements(); ++i) {
    if (counts[i] == 0) continue;
    out << table->symbol[i + 1] << counts[i];
    // Width of the entry: the symbol plus one digit, or two from 10 up. C6H12 takes 5 columns, so
    // "IONTYPE:" is padded to 20 and ends at column 25.
    w += static_cast<int>(table->symbol[i + 1].size()) + 1 + (counts[i] >= 10 ? 1 : 0);
  }
  if (w == 0) {
    out << "EMPTY";
    w = 5;
  }
  out << std::setw(std::max(0, 25 - w)) << "IONTYPE:";
  static const char* const kNames[] = {"???", "EEI", "OEI", "RAD", "MOL"};
  out << (ionType >= kEEI && ionType <= kMOL ? kNames[ionType] : kNames[0]);
  out << " MASS:" << std::setw(3) << mass << " VALUE:";
  if (value == kNoValue)
    out << '-';
  else
    out << value;
}

std::ostream& operator<<(std::ostream& out, const EmpForm& f) {
  f.Print(out);
  return out;
}
