/*
 * Keeps the number of connected occurrences of a sub-formula within occ_min and occ_max while a
 * structure grows. SetRefs must come first, then Init, which sizes the tables indexed by bond
 * count and hands search_ the addresses of members here. TestPartial and TestFinal set current_
 * and leave the counting to CountOccurrences, which fills that slot of occurrences_. Priority
 * turns the slot of the present bond count into a weight, and FindAtom picks the atom to extend
 * from candidates_.
 */
#include "kernel/restrictions/subformel.h"

#include <algorithm>
#include <functional>

#include "kernel/foundation/messages.h"
#include "kernel/partial/actual_fill.h"
#include "kernel/partial/z_beschr.h"

// A copy needs its own Init before any test, because search_ works on addresses of the object that
// initialised it.
SUBFORMEL& SUBFORMEL::operator=(const SUBFORMEL& other) {
  if (this == &other) return *this;
  fill_ = other.fill_;
  formula_ = other.formula_;
  atoms_ = other.atoms_;
  occ_min = other.occ_min;
  occ_max = other.occ_max;
  input.name_flag = other.input.name_flag;
  input.namen = other.input.namen;
  input.na_anz = other.input.na_anz;
  input.typ_flag = other.input.typ_flag;
  input.typen = other.input.typen;
  input.typ_anz = other.input.typ_anz;
  return *this;
}

void SUBFORMEL::SetRefs(ACTUAL_FILL* partial, BRUTTO_WEICH* formula, Z_BESCHR* atoms) {
  fill_ = partial;
  formula_ = formula;
  atoms_ = atoms;
}

bool SUBFORMEL::FitsEntry(int atom, int entry) const {
  if (input.name_flag) return atoms_->names(KPOS, atom) == input.namen(KPOS, entry);
  return atoms_->AtomtypKomp(atom, input.typen(KPOS, entry));
}

int SUBFORMEL::EntryAtomCount(int entry) const {
  return input.name_flag ? input.na_anz(KPOS, entry) : input.typ_anz(KPOS, entry);
}

// Applies conditions that are necessary but not sufficient, since an atom fitting two entries is
// counted for both. Each entry needs enough fitting atoms, and the richest of them must together
// supply h_anz hydrogens: an entry of 2 atoms with fitting counts 3, 1, 0 contributes 4.
bool SUBFORMEL::TestFormula() {
  if (occ_min == 0) return true;
  const int n = atoms_->atomCount;
  int64_t hsum = 0;
  std::vector<int> h;
  for (int e = 1; e <= EntryCount(); ++e) {
    h.clear();
    for (int a = 1; a <= n; ++a)
      if (FitsEntry(a, e)) h.push_back(atoms_->hydrogens(KPOS, a));
    const int need = EntryAtomCount(e);
    if (static_cast<int>(h.size()) < need) return false;
    std::sort(h.begin(), h.end(), std::greater<>());
    for (int k = 0; k < need; ++k) hsum += h[static_cast<std::size_t>(k)];
  }
  if (occ_min > 0 && hsum < input.h_anz) return false;
  // No occurrence allowed but some asked for: a single atom of one entry
  // with exactly the sub-formula's hydrogens anywhere rejects the formula.
  if (occ_max == 0 && occ_min != 0 && EntryCount() == 1 && EntryAtomCount(1) == 1 && input.h_anz > 0)
    for (int a = 1; a <= n; ++a)
      if (atoms_->hydrogens(KPOS, a) == input.h_anz) return false;
  return true;
}

void SUBFORMEL::Init(int atomCount, bool /*fixedPresent*/) {
  n_ = atomCount;
  const int big = atoms_->atomCount;
  // Bond counts run up to the bond orders of the structure, below N x N.
  const std::size_t slots = static_cast<std::size_t>(big) * static_cast<std::size_t>(big) + 1;
  occurrences_.assign(slots, 0);
  tested_.assign(slots, 0);
  total_ = 0;
  preferred_ = -1;
  weight_ = 0;
  int start = 1;
  // Exactly one of the name and type lists is passed, chosen by name_flag. The value left in start
  // becomes the entry FindAtom tries first.
  search_.Init(fill_, formula_, atoms_, nullptr, input.name_flag ? &input.namen : nullptr,
               input.name_flag ? nullptr : &input.typen, input.name_flag ? input.na_anz : input.typ_anz, input.h_anz,
               &candidates_, &deficits_, &start, nullptr, nullptr, nullptr, 0, 0);
  startEntry_ = start;
}

// A total of 0 means not yet summed, so changed entries take effect only after Init has reset it.
int SUBFORMEL::TotalCount() {
  if (total_ == 0)
    for (int e = 1; e <= EntryCount(); ++e) total_ += EntryAtomCount(e);
  return total_;
}

int SUBFORMEL::PartialInterval() {
  const int t = TotalCount();
  if (0.8 * n_ >= t) return t < 10 ? 6 : 8;
  return 1000;
}

float SUBFORMEL::PartialFactor() { return TotalCount() >= 4 ? 0.6f : 0.8f; }

// With n_ 20, total 5 and stackCapacity 32, the interval is 6 and the limit 0.6 * 32 = 19.2, so a
// positive occ_min gives tests at 6, 12 and 18 bonds. Without a minimum the first test comes at 5
// + 3 = 8, then 12 and 18.
bool SUBFORMEL::PartialDue() {
  const int e = fill_->bondCount;
  const int u = fill_->stackCapacity;
  const auto regular = [&] { return e % PartialInterval() == 0 && PartialFactor() * static_cast<float>(u) > static_cast<float>(e); };
  if (occ_min > 0) return regular();
  const int t = TotalCount();
  if (e <= t + 2) return false;
  if (e == t + 3) return true;
  return regular();
}

// Stops as soon as occ_max is passed, so the stored count may then be incomplete. Too low a count
// still passes a partial test if the search left open set, but never the final one.
bool SUBFORMEL::CountOccurrences(bool final) {
  bool open = false;
  ++searchCount;
  int64_t& count = occurrences_[static_cast<std::size_t>(current_)];
  count = 0;
  search_.restart = true;
  for (int r = search_.Next(open); r > 0; r = search_.Next(open)) {
    count += r;
    if (count > occ_max) return false;
  }
  if (count >= occ_min) return true;
  return !final && open;
}

bool SUBFORMEL::LookBack(int e) const {
  for (int k = e - 1; k >= 1; --k)
    if (tested_[static_cast<std::size_t>(k)]) return occurrences_[static_cast<std::size_t>(k)] >= occ_min;
  return false;
}

bool SUBFORMEL::TestPartial(int /*i*/, int /*j*/, int /*m*/) {
  if (!PartialDue()) return true;
  const int e = fill_->bondCount;
  // Marking the slot before LookBack is harmless, as that starts at e - 1. If LookBack settles the
  // test, the slot keeps its older count.
  tested_[static_cast<std::size_t>(e)] = 1;
  current_ = e;
  // A finite maximum forbids this shortcut, because later bonds may add occurrences beyond it.
  if (occ_max == kUnbounded && LookBack(e)) return true;
  return CountOccurrences(false);
}

bool SUBFORMEL::TestFinal(LABRA_TG* /*group*/) {
  const int e = fill_->bondCount;
  current_ = e;
  if (occ_max == kUnbounded && LookBack(e)) return true;
  return CountOccurrences(true);
}

// Returns the unsaturated candidate of smallest capacity, or -1. The start entry goes first and
// the comparison is strict, so it wins ties but loses to a smaller capacity in another entry.
int SUBFORMEL::FindAtom() {
  int best = -1;
  const auto consider = [&](int entry) {
    for (int i = 1; i <= n_; ++i) {
      if (fill_->bondOrderSum(KPOS, i) >= atoms_->capacities(KPOS, i)) continue;
      if (!FitsEntry(i, entry) || candidates_.Dim() < i || !candidates_(KPOS, i)) continue;
      if (best == -1 || atoms_->capacities(KPOS, i) < atoms_->capacities(KPOS, best)) best = i;
    }
  };
  if (startEntry_ >= 1 && startEntry_ <= EntryCount()) consider(startEntry_);
  // Atoms of an entry with count 0 never belong to an occurrence.
  for (int e = 1; e <= EntryCount(); ++e)
    if (e != startEntry_ && EntryAtomCount(e) > 0) consider(e);
  return best;
}

// Weights grow with the occurrences still missing: occ_min 3 with 1 found misses 2, giving 700 and
// a result of 2100.
int SUBFORMEL::Priority() {
  preferred_ = FindAtom();
  if (preferred_ == -1) {
    weight_ = 0;
    return 0;
  }
  const int64_t c = occurrences_[static_cast<std::size_t>(fill_->bondCount)];
  const int t = TotalCount();
  int w = 0;
  if (occ_max == 0) {
    w = t >= 8 ? 1700 : t >= 6 ? 1600 : t >= 4 ? 1500 : 1400;
  } else if (occ_min > 0) {
    if (c >= occ_min) {
      w = 100;
    } else {
      const int64_t missing = occ_min - c;
      w = missing >= 4 ? 900 : missing >= 3 ? 800 : missing >= 2 ? 700 : 600;
    }
  } else {
    const int64_t room = occ_max - c;
    w = room >= 3 ? 400 : room >= 2 ? 300 : room >= 1 ? 200 : 100;
  }
  weight_ = 3 * w;
  return weight_;
}

int SUBFORMEL::ChooseAtom() {
  const int atom = FindAtom();
  // No candidate atom: no proposal, so that the start atom stays valid.
  chosenWeight = atom == -1 ? 0 : 1800;
  return atom;
}
