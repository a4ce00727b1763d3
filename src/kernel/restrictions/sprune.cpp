/*
 * Turns bounds on orbit counts into tests for the stages of structure building and into hints on
 * which atom to extend next. SetRefs must come first, since the tests read the formula, the atom
 * table and the bond state through its pointers. TesteInput and TestFormula reject bounds that the
 * formula or the atom table alone rules out. Init then caches atom counts and test intervals per
 * entry and sizes the work arrays. Priority and ChooseAtom rank the entries by those counts and
 * leave their pick in preferred_, while TestFinal counts the real orbits of a group.
 */
#include "kernel/restrictions/sprune.h"

#include <algorithm>
#include <string>

#include "kernel/foundation/messages.h"
#include "kernel/input/brutto_weich.h"
#include "kernel/partial/actual_fill.h"
#include "kernel/partial/z_beschr.h"
#include "kernel/symmetry/labra.h"

void SPRUNE::SetRefs(ACTUAL_FILL* partial, BRUTTO_WEICH* formula, Z_BESCHR* atoms) {
  fill_ = partial;
  formula_ = formula;
  atoms_ = atoms;
}

int SPRUNE::Max(int kind, int entry) const {
  return kind == 1 ? sprune_names_bahn_max(KPOS, entry) : sprune_types_bahn_max(KPOS, entry);
}
int SPRUNE::Min(int kind, int entry) const {
  return kind == 1 ? sprune_names_bahn_min(KPOS, entry) : sprune_types_bahn_min(KPOS, entry);
}

bool SPRUNE::Belongs(int kind, int entry, int atom) const {
  if (kind == 1) return atoms_->names(KPOS, atom) == sprune_names(KPOS, entry);
  return atoms_->AtomtypKomp(atom, sprune_types(KPOS, entry));
}

// Valid only after Init, which fills slots 1 up to the number of entries; slot 0 is padding.
int SPRUNE::EntryAtoms(int kind, int entry) const {
  return (kind == 1 ? nameAtoms_ : typeAtoms_)[static_cast<std::size_t>(entry)];
}
int SPRUNE::EntryInterval(int kind, int entry) const {
  return (kind == 1 ? nameInterval_ : typeInterval_)[static_cast<std::size_t>(entry)];
}

bool SPRUNE::Saturated(int a) const { return fill_->bondOrderSum(KPOS, a) >= atoms_->capacities(KPOS, a); }
// Clamped at 0, so an atom above its capacity does not report a negative amount to
// NeighboursReachable.
int SPRUNE::FreeValence(int a) const { return std::max(0, atoms_->capacities(KPOS, a) - fill_->bondOrderSum(KPOS, a)); }

// Checks names before types and stops at the first failure with one warning. An orbit holds at
// least one atom, so an entry that needs 3 orbits fails when the formula allows at most 2 such
// atoms.
bool SPRUNE::TesteInput() {
  const BRUTTO_WEICH& f = *formula_;
  for (int i = 1; i <= NameEntries(); ++i) {
    bool found = false;
    for (int k = 1; k <= f.atomnamen.x1_used && !found; ++k)
      found = f.atomnamen(KPOS, k) == sprune_names(KPOS, i) && f.atom_max_anz(KPOS, k) >= sprune_names_bahn_min(KPOS, i);
    if (!found) {
      AppendWarningFile("There can not be more carbon-signals\tthan carbon atoms !\n");
      return false;
    }
  }
  for (int i = 1; i <= NameEntries(); ++i)
    for (int k = i + 1; k <= NameEntries(); ++k)
      if (sprune_names(KPOS, i) == sprune_names(KPOS, k)) {
        const std::string text =
            std::string("SPRUNE::TesteInput(): Atomname ") + sprune_names(KPOS, i).Text() + " kommt doppelt vor !\n";
        AppendWarningFile(text.c_str());
        return false;
      }
  for (int i = 1; i <= TypeEntries(); ++i) {
    const ATOMTYP& t = sprune_types(KPOS, i);
    bool found = false;
    for (int k = 1; k <= f.atomnamen.x1_used && !found; ++k) {
      // The formula groups its types by atom name, so only groups with the matching name are
      // searched.
      if (!(f.atomnamen(KPOS, k) == t.name)) continue;
      for (int j = 1; j <= f.atomtypen.X2Used(KPOS, k) && !found; ++j)
        found = f.atomtypen(KPOS, k, j) == t && f.atomtyp_max(KPOS, k, j) >= sprune_types_bahn_min(KPOS, i);
    }
    if (!found) {
      const std::string text = "SPRUNE::TesteInput(): der " + std::to_string(i) +
                               "-te Atomtyp kann nicht in der notwendigen Haeufigkeit vorkommen !\n";
      AppendWarningFile(text.c_str());
      return false;
    }
  }
  for (int i = 1; i <= TypeEntries(); ++i)
    for (int k = i + 1; k <= TypeEntries(); ++k)
      if (sprune_types(KPOS, i) == sprune_types(KPOS, k)) {
        const std::string text = "SPRUNE::TesteInput(): der " + std::to_string(i) + "-te Atomtyp kommt doppelt vor !\n";
        AppendWarningFile(text.c_str());
        return false;
      }
  return true;
}

bool SPRUNE::TestFormula() {
  // Uses atomCount and not n_, so this test does not depend on Init.
  const int n = atoms_->atomCount;
  for (int kind = 1; kind <= 2; ++kind)
    for (int i = 1; i <= (kind == 1 ? NameEntries() : TypeEntries()); ++i) {
      int c = 0;
      for (int a = 1; a <= n; ++a) c += Belongs(kind, i, a) ? 1 : 0;
      // Two atoms form at most two orbits and cannot meet a minimum of 3. An entry without atoms
      // passes here, but TestFinal still applies the minimum to it.
      if (c > 0 && c < Min(kind, i)) return false;
    }
  // Atoms with different hydrogen counts never share an orbit. The counts are
  // recorded up to the largest the formula has: the atom table is editable.
  int maxH = 0;
  for (int a = 1; a <= n; ++a) maxH = std::max<int>(maxH, atoms_->hydrogens(KPOS, a));
  std::vector<uint8_t> seen(static_cast<std::size_t>(maxH) + 1);
  for (int i = 1; i <= NameEntries(); ++i) {
    std::fill(seen.begin(), seen.end(), uint8_t{0});
    int distinct = 0;
    for (int a = 1; a <= n; ++a) {
      if (!Belongs(1, i, a)) continue;
      uint8_t& s = seen[atoms_->hydrogens(KPOS, a)];
      if (!s) ++distinct;
      s = 1;
    }
    // Hydrogen counts 3, 2 and 3 give distinct = 2, which already breaks a maximum of 1.
    if (distinct > Max(1, i)) return false;
  }
  return true;
}

// Needs SetRefs and the complete entry lists, because Belongs reads both. Arrays get one extra
// slot so that atom numbers starting at 1 index them directly.
void SPRUNE::Init(int atomCount, bool /*fixedPresent*/) {
  n_ = atomCount;
  const std::size_t n1 = static_cast<std::size_t>(n_) + 1;
  // Spheres fills levels 1 to 4; index 0 stays empty.
  spheresX_.assign(5, {});
  spheresY_.assign(5, {});
  for (auto& l : spheresX_) l.reserve(n1);
  for (auto& l : spheresY_) l.reserve(n1);
  image_.assign(n1, 0);
  used_.assign(n1, 0);
  marked_.assign(n1, 0);
  positionMarks_.assign(n1 + 1, 0);
  arena_.assign(4 * n1 * n1 + 16, 0);
  top_ = 0;
  clique_.assign(n1, 0);
  cliqueBase_ = cliqueLen_ = 0;
  order_.assign(n1, 0);
  level_.assign(n1, 0);
  position_.assign(n1, -1);
  // A flat square table: the pair (x, y) sits at x * n1 + y.
  adjacent_.assign(n1 * n1, 0);
  entryAtoms_.assign(n1, 0);
  covered_.assign(n1, 0);
  remaining_.assign(n1, 0);
  for (int kind = 1; kind <= 2; ++kind) {
    const int entries = kind == 1 ? NameEntries() : TypeEntries();
    std::vector<int>& count = kind == 1 ? nameAtoms_ : typeAtoms_;
    std::vector<int>& interval = kind == 1 ? nameInterval_ : typeInterval_;
    count.assign(static_cast<std::size_t>(entries) + 1, 0);
    interval.assign(static_cast<std::size_t>(entries) + 1, 1000);
    for (int i = 1; i <= entries; ++i) {
      int c = 0;
      for (int a = 1; a <= n_; ++a) c += Belongs(kind, i, a) ? 1 : 0;
      count[static_cast<std::size_t>(i)] = c;
      // Up to 8 atoms the interval stays at 1000; PartialDue switches the estimate off at that
      // size anyway.
      if (n_ <= 8) continue;
      const int m = Max(kind, i);
      // A maximum of 0 allows no atom at all: as tight as an entry can be.
      const double r = m > 0 ? static_cast<double>(c) / m : 1e9;
      // The more atoms have to share an orbit, the more often Estimate examines the entry: 12
      // atoms with a maximum of 4 give r = 3 and interval 5, so only bond counts divisible by 5
      // qualify.
      interval[static_cast<std::size_t>(i)] = r >= 5 ? 3 : r >= 4 ? 4 : r >= 3 ? 5 : r >= 2 ? 6 : 8;
    }
  }
  preferred_ = 0;
}

int SPRUNE::Priority() {
  preferred_ = 0;
  float best = 0.0f;
  const int n = n_;
  for (int kind = 1; kind <= 2; ++kind)
    for (int i = 1; i <= (kind == 1 ? NameEntries() : TypeEntries()); ++i) {
      const int c = EntryAtoms(kind, i);
      const int m = Max(kind, i);
      const float r = static_cast<float>(c) / static_cast<float>(m > 0 ? m : 1);
      // The strict comparison keeps the first of equally tight entries, names before types, and
      // skips entries without atoms, whose ratio is 0.
      if (!(r > best)) continue;
      int e = 0, o = 0;
      for (int a = 1; a <= n && (e == 0 || o == 0); ++a) {
        if (Saturated(a)) continue;
        if (Belongs(kind, i, a)) {
          if (e == 0) e = a;
        } else if (o == 0) {
          o = a;
        }
      }
      int taken = 0;
      // Takes an atom of the entry unless the entry holds at least four fifths of all atoms, with
      // the other side as fallback. For n = 10, 7 atoms give 7 < 12 and take e; 8 atoms give 8 <
      // 8, which is false, and take o.
      if (c < 4 * (n - c))
        taken = e != 0 ? e : o;
      else
        taken = o != 0 ? o : e;
      // Both candidates are 0 only when every atom is saturated; Priority then returns 0.
      if (taken == 0) continue;
      preferred_ = taken;
      best = r;
    }
  if (preferred_ == 0) return 0;
  // Six atoms in at most 2 orbits give a ratio of 3 and the top weight.
  return best >= 3.0f ? 15000 : best >= 2.0f ? 10000 : 5000;
}

// Ranks entries as Priority does, but ignores saturation.
int SPRUNE::ChooseAtom() {
  float best = 0.0f;
  bool qualified = false;
  const int n = n_;
  for (int kind = 1; kind <= 2; ++kind)
    for (int i = 1; i <= (kind == 1 ? NameEntries() : TypeEntries()); ++i) {
      const int c = EntryAtoms(kind, i);
      const int m = Max(kind, i);
      const float r = static_cast<float>(c) / static_cast<float>(m > 0 ? m : 1);
      if (!(r > best)) continue;
      int e = 0, o = 0;
      for (int a = 1; a <= n && (e == 0 || o == 0); ++a) {
        if (Belongs(kind, i, a)) {
          if (e == 0) e = a;
        } else if (o == 0) {
          o = a;
        }
      }
      // The test c < n matters when all atoms belong to the entry, because o is then 0. e is set
      // here, since a ratio above 0 needs at least one atom.
      preferred_ = (c < n && c >= 4 * (n - c)) ? o : e;
      best = r;
      qualified = true;
    }
  // Without a qualifying entry there is no proposal: the start atom stays valid.
  chosenWeight = qualified && preferred_ >= 1 ? 2000 : 0;
  return preferred_;
}

bool SPRUNE::TestFinal(LABRA_TG* group) {
  if (group == nullptr) return false;
  if (aut_order_on) {
    // Both limits are inclusive. Checking the order first spares the orbit computation for a group
    // outside them.
    const LANGZAHL& order = group->Ordnung(KPOS);
    if (order < aut_order_min || order > aut_order_max) return false;
  }
  const int n = atoms_->atomCount;
  group->Orbits(KPOS, orbit_);
  if (!orbit_.ok) return false;
  for (int kind = 1; kind <= 2; ++kind)
    for (int i = 1; i <= (kind == 1 ? NameEntries() : TypeEntries()); ++i) {
      int k = 0;
      std::fill(remaining_.begin(), remaining_.end(), uint8_t{0});
      for (int a = 1; a <= n && a <= group->Dim(); ++a) {
        if (!Belongs(kind, i, a)) continue;
        // remaining_ holds one seen flag per orbit value and is cleared for each entry; Init must
        // have sized it. Orbit values 1, 1, 3 raise k to 2.
        uint8_t& seen = remaining_[static_cast<std::size_t>(orbit_(KPOS, a))];
        if (seen) continue;
        seen = 1;
        if (++k > Max(kind, i)) return false;
      }
      // The minimum can be judged only after all atoms are counted, whereas the maximum ends the
      // loop early.
      if (k < Min(kind, i)) return false;
    }
  return true;
}
