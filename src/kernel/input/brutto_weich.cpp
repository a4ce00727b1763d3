// Input checks and queries of the formula with count ranges.
#include "kernel/input/brutto_weich.h"

#include <algorithm>

#include "kernel/input/inputfile_io.h"

using kernel::input::Fail;

namespace {

// Longest atom name the generator's tables hold.
constexpr int kMaxNameLength = 5;

}  // namespace

// The test is by name alone; that the entry really has the plain hydrogen type is checked in
// TesteInput.
bool BRUTTO_WEICH::IsHydrogen(int32_t i) const { return atomnamen(KPOS, i) == "H"; }

// Gives the 1-based index of hydrogen, so 0 is free to mean that the formula has none. Callers
// must test for 0 before using it as an index.
int32_t BRUTTO_WEICH::HydrogenName() const {
  for (int32_t i = 1; i <= NameCount(); ++i) {
    if (IsHydrogen(i)) return i;
  }
  return 0;
}

// An explicit total wins over the sum of the per-name maxima, even if it is larger. atom_max may
// be stale while with_atom_anz is off, hence the test.
int32_t BRUTTO_WEICH::LargestAtomCount() const { return with_atom_anz ? atom_max : AtomAnz(); }

// Starts from 1, so a name that isn't in the formula yields 1 and not 0.
int32_t BRUTTO_WEICH::MaxValenz(const STRING_TG& name) const {
  int32_t largest = 1;
  for (int32_t i = 1; i <= NameCount(); ++i) {
    if (atomnamen(KPOS, i) != name) continue;
    for (int32_t j = 1; j <= TypeCount(i); ++j) largest = std::max<int32_t>(largest, atomtypen(KPOS, i, j).valence);
  }
  return largest;
}

// Adds the maxima of the names, hydrogen included, so this is an upper limit and not an exact atom
// count.
int32_t BRUTTO_WEICH::AtomAnz() const {
  int32_t sum = 0;
  for (int32_t i = 1; i <= NameCount(); ++i) sum += atom_max_anz(KPOS, i);
  return sum;
}

// Each bond uses one valence at both of its ends, hence the halving. With one C of valence 4 and
// four H of valence 1 the sum is 8, giving 4. Type maxima are used, so the result is an upper
// limit, counts a double bond twice, and rounds an odd sum down.
int32_t BRUTTO_WEICH::EdgeAnz() const {
  int32_t sum = 0;
  for (int32_t i = 1; i <= NameCount(); ++i) {
    for (int32_t j = 1; j <= TypeCount(i); ++j) sum += atomtypen(KPOS, i, j).valence * atomtyp_max(KPOS, i, j);
  }
  return sum / 2;
}

// Asks whether n atoms of type t could occur. The name "A" matches any atom and is measured
// against the whole formula; other types must equal a listed one whose own maximum reaches n.
bool BRUTTO_WEICH::HasTyp(const ATOMTYP& t, int32_t n) const {
  if (t.name == "A") return n <= LargestAtomCount();
  for (int32_t i = 1; i <= NameCount(); ++i) {
    for (int32_t j = 1; j <= TypeCount(i); ++j) {
      if (atomtypen(KPOS, i, j) == t && atomtyp_max(KPOS, i, j) >= n) return true;
    }
  }
  return false;
}

// Same question as HasTyp, but with the limit taken per name, whatever types the atoms have.
bool BRUTTO_WEICH::HasName(const STRING_TG& name, int32_t n) const {
  if (name == "A") return n <= LargestAtomCount();
  for (int32_t i = 1; i <= NameCount(); ++i) {
    if (atomnamen(KPOS, i) == name && atom_max_anz(KPOS, i) >= n) return true;
  }
  return false;
}

// Runs the checks in sequence and stops at the first failure. The order matters: index ranges and
// type counts are verified before later checks use them as subscripts. Success doesn't write ok,
// so it keeps the value it had on entry.
void BRUTTO_WEICH::TesteInput() {
  // Every failed check below writes its message and clears ok.
  const auto fail = [this](std::initializer_list<kernel::input::Piece> pieces) {
    ok = Fail(pieces);
  };
  const int32_t n = NameCount();

  for (int32_t i = 1; i <= n; ++i) {
    if (atomnamen(KPOS, i).Length() > kMaxNameLength) return fail({"An atomname is too long !"});
  }
  // Unique names let HydrogenName and HasName stop at their first match.
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t k = i + 1; k <= n; ++k) {
      if (atomnamen(KPOS, i) == atomnamen(KPOS, k))
        return fail({"An atomname must\tnot occur twice\tin the molecular formula !\n"});
    }
  }

  // Each row is a set of at least two different name indices. With three names, a row 1, 3 passes,
  // while 1, 1 and 1, 4 fail.
  for (int32_t r = 1; r <= na_logo.X1Used(); ++r) {
    const int32_t k = na_logo.X2Used(KPOS, r);
    if (k <= 1) return fail({"BRUTTO_WEICH::TesteInput: na_logo.X2Used(", r, ") <= 1 ist nicht\terlaubt\t!\n"});
    for (int32_t s = 1; s <= k; ++s) {
      const int16_t v = na_logo(KPOS, r, s);
      if (v < 1 || v > n)
        return fail({"BRUTTO_WEICH::TesteInput: na_logo(", r, ",", s, ") == ", v,
                     " ist ausserhalb des erl. Bereichs !\n"});
    }
    for (int32_t s = 1; s <= k; ++s) {
      for (int32_t t = s + 1; t <= k; ++t) {
        if (na_logo(KPOS, r, s) == na_logo(KPOS, r, t))
          return fail(
              {"BRUTTO_WEICH::TesteInput: bei na_logo sind in einer Zeile keine doppelten Eintraege erlaubt !\n"});
      }
    }
  }

  const int32_t hnr = HydrogenName();
  if (hnr != 0) {
    // The type count is tested first, so that entry 1 is read only if it exists. Later code relies
    // on hydrogen having exactly this one type.
    bool plain = TypeCount(hnr) == 1;
    if (plain) {
      const ATOMTYP& h = atomtypen(KPOS, hnr, 1);
      plain = h.charge == 0 && h.radical == 0 && h.valence == 1;
    }
    if (!plain) return fail({"There is only one possible atpmtype for\thydrogen !\n"});
  }

  for (int32_t i = 1; i <= n; ++i) {
    const int32_t t = TypeCount(i);
    if (t < 1)
      return fail({"BRUTTO_WEICH::TesteInput: fuer jeden Atomnamen muss\tmind. ein expl.\tAtomtyp\teingegeben werden !\n"});
    for (int32_t j = 1; j <= t; ++j) {
      for (int32_t l = j + 1; l <= t; ++l) {
        if (atomtypen(KPOS, i, j) == atomtypen(KPOS, i, l))
          return fail({"BRUTTO_WEICH::TesteInput: die fuer einen Atomnamen moeglichen Atomtypen\n",
                       "muessen paarweise verschieden\tsein !\n"});
      }
    }
  }

  for (int32_t r = 1; r <= typ_logo.X1Used(); ++r) {
    const int32_t k = typ_logo.X2Used(KPOS, r);
    if (k <= 1) return fail({"BRUTTO_WEICH::TesteInput: typ_logo.X2Used(", r, ") <= 1 ist nicht\terlaubt\t!\n"});
    for (int32_t s = 1; s <= k; ++s) {
      const INT_PAIR& p = typ_logo(KPOS, r, s);
      // The order of the tests matters: p.x must be known to be a valid name before TypeCount(p.x)
      // can bound p.y.
      if (p.x < 1 || p.x > n || p.y < 1 || p.y > TypeCount(p.x))
        return fail({"BRUTTO_WEICH::TesteInput: typ_logo(", r, ",", s, ") ist ungueltig !\n"});
    }
    for (int32_t s = 1; s <= k; ++s) {
      for (int32_t l = s + 1; l <= k; ++l) {
        if (typ_logo(KPOS, r, s) == typ_logo(KPOS, r, l))
          return fail({"BRUTTO_WEICH::TesteInput: typ_logo(", r, ",", s, ") ==\ttyp_logo(", r, ",", l,
                       ") ist\tverboten !\n"});
      }
    }
  }

  // Entry a of name_H is a hydrogen count whose minimum stands at the same place in name_H_min. A
  // repeated count would give one case two separate ranges.
  for (int32_t i = 1; i <= n; ++i) {
    const int32_t k = name_H.X2Used(KPOS, i);
    for (int32_t a = 1; a <= k; ++a) {
      for (int32_t b = a + 1; b <= k; ++b) {
        if (name_H(KPOS, i, a) == name_H(KPOS, i, b))
          return fail({"BRUTTO_WEICH::TesteInput: name_H(", i, ",", a, ") ==\tname_H(", i, ",", b,
                       ") ist verboten !\n"});
      }
    }
  }
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = 1; j <= TypeCount(i); ++j) {
      const int32_t k = typ_H.X3Used(KPOS, i, j);
      for (int32_t a = 1; a <= k; ++a) {
        for (int32_t b = a + 1; b <= k; ++b) {
          if (typ_H(KPOS, i, j, a) == typ_H(KPOS, i, j, b))
            return fail({"BRUTTO_WEICH::TesteInput: typ_H(", i, ",", j, ",", a, ") == typ_H(", i, ",", j, ",", b,
                         ") ist\tverboten !\n"});
        }
      }
    }
  }

  // The ranges of the types must be compatible with the range of their name. For a name allowed 2
  // to 4 times, type minima of 3 and 2 add up to 5 and fail, as do type maxima that add up to 1.
  for (int32_t i = 1; i <= n; ++i) {
    int32_t lowest = 0;
    int32_t highest = 0;
    for (int32_t j = 1; j <= TypeCount(i); ++j) {
      lowest += atomtyp_min(KPOS, i, j);
      highest += atomtyp_max(KPOS, i, j);
    }
    if (lowest > atom_max_anz(KPOS, i))
      return fail({"There are too many prescribed atoms with\tatomname ", atomnamen(KPOS, i), "!\n"});
    if (highest < atom_min_anz(KPOS, i))
      return fail({"There are not enough atoms with atomname\t", atomnamen(KPOS, i), " allowed !\n"});
  }

  // Without hydrogen, hnr is 0 and no valid index, so the function must leave before the hydrogen
  // limits are read. Hydrogen counts per atom make no sense here, not even a listed count of zero.
  if (hnr == 0) {
    for (int32_t i = 1; i <= n; ++i) {
      if (name_H.X2Used(KPOS, i) != 0)
        return fail({"BRUTTO_WEICH::TesteInput: da keine H-atome enthalten sind, ist es nicht erlaubt,\tname_H zu "
                     "benutzen.\n"});
    }
    for (int32_t i = 1; i <= n; ++i) {
      for (int32_t j = 1; j <= TypeCount(i); ++j) {
        if (typ_H.X3Used(KPOS, i, j) != 0)
          return fail({"BRUTTO_WEICH::TesteInput: da keine H-atome enthalten sind, ist es nicht erlaubt, typ_H zu "
                       "benutzen.\n"});
      }
    }
    return;
  }

  const int32_t h_min = atom_min_anz(KPOS, hnr);
  const int32_t h_max = atom_max_anz(KPOS, hnr);
  // Hydrogens sit on heavy atoms only: a single heavy atom may carry its full
  // valence (water, methane), several must keep one bond for each other.
  int32_t heavy_min = 0;
  for (int32_t i = 1; i <= n; ++i) {
    if (i != hnr) heavy_min += atom_min_anz(KPOS, i);
  }
  // The minimum number of heavy atoms decides. With one oxygen of valence 2 bonded is 0 and two
  // hydrogens are allowed; with at least two carbons of valence 4 it is 1 and each may carry three
  // at most.
  const int32_t bonded = heavy_min > 1 ? 1 : 0;

  if (name_H.X2Used(KPOS, hnr) != 0)
    return fail({"BRUTTO_WEICH::TesteInput:\tfuer Wasserstoff muss name_H.X2Used() null sein\t!\n"});
  // Index 1 is enough, as hydrogen was shown above to have a single type. This also makes the
  // typ_H loop below pass over hydrogen without a special test.
  if (typ_H.X3Used(KPOS, hnr, 1) != 0)
    return fail({"BRUTTO_WEICH::TesteInput:\tfuer Wasserstoff muss typ_H.X3Used(hnr,1) null sein !\n"});
  for (int32_t i = 1; i <= n; ++i) {
    if (i == hnr) continue;
    int32_t valence = 0;
    // A name may have several types, so its entries are measured against the largest valence among
    // them; typ_H is held to the valence of the exact type.
    for (int32_t j = 1; j <= TypeCount(i); ++j) valence = std::max<int32_t>(valence, atomtypen(KPOS, i, j).valence);
    for (int32_t k = 1; k <= name_H.X2Used(KPOS, i); ++k) {
      if (name_H(KPOS, i, k) > valence - bonded)
        return fail({"BRUTTO_WEICH::TesteInput: fuer ", atomnamen(KPOS, i), " enthaelt name_H einen zu grossen Eintrag !\n"});
    }
  }
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = 1; j <= TypeCount(i); ++j) {
      const int32_t valence = atomtypen(KPOS, i, j).valence;
      for (int32_t k = 1; k <= typ_H.X3Used(KPOS, i, j); ++k) {
        if (typ_H(KPOS, i, j, k) > valence - bonded)
          return fail({"BRUTTO_WEICH::TesteInput: fuer typen(", i, ",", j, ")  enthaelt typ_H  einen zu grossen Eintrag !\n"});
      }
    }
  }

  // Hydrogens used by the demanded atoms: one atom with 2 and two atoms with 3 need 1*2 + 2*3 = 8,
  // which must not exceed h_max. The sum is 64 bits wide because three products of the largest
  // 16-bit values already overflow 32 bits.
  long long wanted = 0;
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t k = 1; k <= name_H.X2Used(KPOS, i); ++k)
      wanted += static_cast<long long>(name_H(KPOS, i, k)) * name_H_min(KPOS, i, k);
  }
  if (wanted > h_max) return fail({"BRUTTO_WEICH::TesteInput:\tin name_H wurden mehr H's verlangt als erlaubt sind."});
  // Here the atoms themselves are counted, not their hydrogens. Entries with a count of zero add
  // nothing to the sum above but still take up atoms.
  for (int32_t i = 1; i <= n; ++i) {
    int32_t atoms = 0;
    for (int32_t k = 1; k <= name_H.X2Used(KPOS, i); ++k) atoms += name_H_min(KPOS, i, k);
    if (atoms > atom_max_anz(KPOS, i))
      return fail({"BRUTTO_WEICH::TesteInput: fuer ", atomnamen(KPOS, i), "wurden\tin name_H_min mehr\n",
                   "Atome verlangt als erlaubt !\n"});
  }

  // The same two checks at type level, with the atom sum held against the maximum of the single
  // type.
  wanted = 0;
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = 1; j <= TypeCount(i); ++j) {
      for (int32_t k = 1; k <= typ_H.X3Used(KPOS, i, j); ++k)
        wanted += static_cast<long long>(typ_H(KPOS, i, j, k)) * typ_H_min(KPOS, i, j, k);
    }
  }
  if (wanted > h_max) return fail({"BRUTTO_WEICH::TesteInput:\tin typ_H wurden\tmehr H's verlangt als erlaubt sind."});
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = 1; j <= TypeCount(i); ++j) {
      int32_t atoms = 0;
      for (int32_t k = 1; k <= typ_H.X3Used(KPOS, i, j); ++k) atoms += typ_H_min(KPOS, i, j, k);
      if (atoms > atomtyp_max(KPOS, i, j))
        return fail({"BRUTTO_WEICH::TesteInput: fuer den Typ (", i, ",", j,
                     ") wurden in typ_H_min\tmehr Atome verlangt als\terlaubt\t!\n"});
    }
  }

  // The totals must meet the hydrogen range of the formula: minima may not exceed h_max, and
  // maxima must reach h_min. Maxima go through HydrogenLimit, since an entry may hold
  // kNoHydrogenBound from TransferFormula.
  int64_t sum_min = 0;
  int64_t sum_max = 0;
  for (int32_t i = 1; i <= n; ++i) {
    sum_min += H_pro_Name_min(KPOS, i);
    sum_max += HydrogenLimit(H_pro_Name_max(KPOS, i));
  }
  if (sum_min > h_max)
    return fail({"BRUTTO_WEICH::TesteInput:\tes wurden in H_pro_Name_min mehr H's verlangt als moeglich sind\t!\n"});
  if (sum_max < h_min)
    return fail({"BRUTTO_WEICH::TesteInput:\tes wurden in H_pro_Name_max weniger H's\terlaubt\tals noetig sind\t!\n"});
  // Both sums restart, because the type bounds are a separate statement about the same hydrogens;
  // adding them to the name bounds would count each hydrogen twice.
  sum_min = 0;
  sum_max = 0;
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = 1; j <= TypeCount(i); ++j) {
      sum_min += H_pro_Typ_min(KPOS, i, j);
      sum_max += HydrogenLimit(H_pro_Typ_max(KPOS, i, j));
    }
  }
  if (sum_min > h_max)
    return fail({"BRUTTO_WEICH::TesteInput:\tes wurden in H_pro_Typ_min mehr\tH's verlangt als moeglich sind !\n"});
  if (sum_max < h_min)
    return fail({"BRUTTO_WEICH::TesteInput:\tes wurden in H_pro_Typ_max weniger H's erlaubt als noetig sind !\n"});
}
