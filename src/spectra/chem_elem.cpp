/*
 * Holds the data of single chemical elements and an ordered set of them. An element derives its
 * default state, rounded masses and abundance per mass unit from its isotope and state tables,
 * which is what the atom table is built from. The set keeps one list with a single cursor, and
 * walks, contains and find all move that cursor, so they cannot be nested. Validity is a flag on
 * both: copying from an invalid source passes on the flag alone.
 */
#include "spectra/chem_elem.h"

#include <cstring>

#include "kernel/foundation/ms_paths.h"
#include "spectra/text_format.h"

// Orders C first, H second and the rest by character, for example C, H, Br, N, O; H comes second
// even when there is no C. The equality test must come first, or "C" would be less than itself and
// the order no longer strict.
bool HillLess(std::string_view a, std::string_view b) {
  if (a == b) return false;
  if (a == "C") return true;
  if (b == "C") return false;
  if (a == "H") return true;
  if (b == "H") return false;
  return a < b;  // char_traits<char> compares as unsigned char
}

ChElemInfo::ChElemInfo(const ChElemInfo& other) { *this = other; }

ChElemInfo& ChElemInfo::operator=(const ChElemInfo& other) {
  if (&other == this) return *this;
  // The other fields keep their old values here, so they mean nothing while valid is false.
  if (!other.valid) {
    valid = false;
    return *this;
  }
  valid = other.valid;
  number = other.number;
  symbol = other.symbol;
  name = other.name;
  isoMass = other.isoMass;
  isoAbund = other.isoAbund;
  group = other.group;
  valence = other.valence;
  stateBonds = other.stateBonds;
  stateLonePairs = other.stateLonePairs;
  stateUnpaired = other.stateUnpaired;
  stateCharge = other.stateCharge;
  red = other.red;
  green = other.green;
  blue = other.blue;
  minCount = other.minCount;
  maxCount = other.maxCount;
  writeLimits = other.writeLimits;
  // If a string or table did not come through the copy intact, the record as a whole is marked
  // invalid.
  if (!symbol.ok || !name.ok || !isoMass.ok || !isoAbund.ok || !stateBonds.ok || !stateLonePairs.ok ||
      !stateUnpaired.ok || !stateCharge.ok)
    valid = false;
  return *this;
}

// The default is a neutral state without unpaired electrons whose bonds equal the valence. The
// last match wins; 0 means there is none.
int ChElemInfo::DefaultState() const {
  int found = 0;
  for (int i = 1; i <= StateCount(); ++i) {
    if (stateBonds(KPOS, i) == valence && stateUnpaired(KPOS, i) == 0 && stateCharge(KPOS, i) == 0) found = i;
  }
  return found;
}

bool ChElemInfo::CheckValid() {
  // A record without a symbol could be neither found nor written so that it reads back.
  valid = symbol.Length() > 0 && number != 0 && valence != 0 && IsotopeCount() > 0 && StateCount() > 0 && minCount <= maxCount;
  if (!valid) return false;
  // Tested only after the basic checks, so the warning appears just for records that are otherwise
  // complete.
  if (DefaultState() == 0) {
    ms_paths.LogWarning(KPOS, "No default atom state");
    valid = false;
  }
  return valid;
}

// Only the symbol counts: two records with the same symbol rank equal whatever else they hold.
bool ChElemInfo::operator<(const ChElemInfo& o) const { return HillLess(symbol.Text(), o.symbol.Text()); }

// Rounds halves up: 34.97 gives 35 and 12.5 gives 13. The negated test also catches NaN, and the
// upper bound is needed because converting a double beyond the range is undefined.
uint32_t ChElemInfo::RoundMass(double mass) {
  const double r = mass + 0.5;
  if (!(r > 0.0)) return 0;
  if (r >= 4294967295.0) return 4294967295u;
  return static_cast<uint32_t>(r);
}

// Looks at every isotope, since the table need not be sorted by mass.
uint32_t ChElemInfo::LightestMass() const {
  if (IsotopeCount() == 0) return 0;
  double m = isoMass(KPOS, 1);
  for (int i = 2; i <= IsotopeCount(); ++i)
    if (isoMass(KPOS, i) < m) m = isoMass(KPOS, i);
  return RoundMass(m);
}

uint32_t ChElemInfo::HeaviestMass() const {
  if (IsotopeCount() == 0) return 0;
  double m = isoMass(KPOS, 1);
  for (int i = 2; i <= IsotopeCount(); ++i)
    if (isoMass(KPOS, i) > m) m = isoMass(KPOS, i);
  return RoundMass(m);
}

// The strict comparison gives a tie to the isotope listed first; 0 means there are no isotopes.
int ChElemInfo::MainIsotope() const {
  int best = 0;
  for (int i = 1; i <= IsotopeCount(); ++i)
    if (best == 0 || isoAbund(KPOS, i) > isoAbund(KPOS, best)) best = i;
  return best;
}

uint32_t ChElemInfo::MainMass() const {
  const int i = MainIsotope();
  return i == 0 ? 0 : RoundMass(isoMass(KPOS, i));
}

double ChElemInfo::MainExactMass() const {
  const int i = MainIsotope();
  return i == 0 ? 0.0 : isoMass(KPOS, i);
}

// Adds up all isotopes within the mass unit around m. The interval is open below and closed above,
// so no isotope counts for two neighbouring masses.
double ChElemInfo::AbundanceAt(uint32_t m) const {
  const double lo = static_cast<double>(m) - 0.5;
  const double hi = static_cast<double>(m) + 0.5;
  double sum = 0.0;
  for (int i = 1; i <= IsotopeCount(); ++i) {
    const double mass = isoMass(KPOS, i);
    if (mass > lo && mass <= hi) sum += isoAbund(KPOS, i);
  }
  return sum;
}

void ChElemInfo::NormAbundMax() {
  double top = 0.0;
  for (int i = 1; i <= IsotopeCount(); ++i)
    if (isoAbund(KPOS, i) > top) top = isoAbund(KPOS, i);
  // Without a positive abundance there is nothing to scale by, and the division is avoided.
  // Abundances 75 and 25 become 100 and 33.3.
  if (!(top > 0.0)) return;
  for (int i = 1; i <= IsotopeCount(); ++i) isoAbund(KPOS, i) = isoAbund(KPOS, i) * 100.0 / top;
}

// Scales to a total of 100, so 3 and 1 become 75 and 25.
void ChElemInfo::NormAbundSum() {
  double sum = 0.0;
  for (int i = 1; i <= IsotopeCount(); ++i) sum += isoAbund(KPOS, i);
  if (!(sum > 0.0)) return;
  for (int i = 1; i <= IsotopeCount(); ++i) isoAbund(KPOS, i) = isoAbund(KPOS, i) * 100.0 / sum;
}

// ---- set ----

ChElemSet::ChElemSet(const ChElemSet& other) { *this = other; }

ChElemSet& ChElemSet::operator=(const ChElemSet& other) {
  if (&other == this) return *this;
  if (!other.valid) {
    valid = false;
    return *this;
  }
  valid = other.valid;
  list = other.list;
  elemCount = other.elemCount;
  forceLimits = other.forceLimits;
  // The copy starts with its cursor at the first element, wherever the source's stood.
  list.first();
  return *this;
}

namespace {

// The cursor's end is an ordinary state of a walk, so its report goes to the log without a stop.
ChElemInfo* PastEnd(const char* message) {
  spectra_text::ErrorLine(message);
  return nullptr;
}

}  // namespace

ChElemInfo* ChElemSet::that() { return list.atEnd() ? PastEnd("that no listelem") : list.that(); }

// Returns the element at the cursor and then moves on, whereas that() stays in place. Both give
// null at the end.
ChElemInfo* ChElemSet::next() { return list.atEnd() ? PastEnd("next no listelem") : list.next(); }

void ChElemSet::clear(bool keep) {
  if (keep) return;
  list.clear();
  elemCount = 0;
  valid = true;
}

ChElemSet& ChElemSet::insert(const ChElemInfo& e) {
  if (!e.valid) {
    ms_paths.LogWarning(KPOS, "Bad chemical element info");
    return *this;
  }
  // Checked before inserting so that a duplicate is reported; the stored element stays unchanged.
  if (list.contains(e)) {
    ms_paths.LogWarning(KPOS, "Element already exists");
    return *this;
  }
  if (!list.insert(e)) return *this;
  ++elemCount;
  valid = true;
  return *this;
}

ChElemSet& ChElemSet::remove(const ChElemInfo& e) {
  if (!e.valid) {
    ms_paths.LogWarning(KPOS, "Bad chemical element info");
    return *this;
  }
  if (!list.remove(e)) {
    ms_paths.LogWarning(KPOS, "Element doesn't exist");
    return *this;
  }
  // Reached only after a real removal, which keeps elemCount in step with the list.
  --elemCount;
  valid = true;
  return *this;
}

// Leaves the cursor just behind the match, or at the end, so calling it during a walk loses the
// place.
bool ChElemSet::contains(std::string_view symbol) {
  for (list.first(); !list.atEnd();) {
    if (std::string_view(list.next()->symbol.Text()) == symbol) return true;
  }
  return false;
}

ChElemInfo* ChElemSet::find(std::string_view symbol) {
  for (list.first(); !list.atEnd();) {
    ChElemInfo* e = list.next();
    if (std::string_view(e->symbol.Text()) == symbol) return e;
  }
  ms_paths.LogError(KPOS, "Required element not found");
  // After a miss the result is the first element, or null for an empty set, so a non-null pointer
  // alone does not prove a match.
  list.first();
  return that();
}
