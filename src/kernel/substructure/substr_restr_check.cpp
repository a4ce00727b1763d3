// The input check of a substructure list member: the pattern against the
// run's formula, the consistency of its distance, ring and atom-set
// conditions, and, for a forbidden member, whether it can occur at all.
#include <algorithm>
#include <string>

#include "kernel/foundation/messages.h"
#include "kernel/input/brutto_weich.h"
#include "kernel/molecule/connectivity.h"
#include "kernel/molecule/cycle_search.h"
#include "kernel/substructure/substr.h"

namespace {

// Returns false so that a check can report and fail in one return statement.
bool RestrWarn(const std::string& text) {
  AppendWarningFile(text.c_str());
  return false;
}

std::string RestrNum(int v) { return std::to_string(v); }

// Compares every pair within one row; rows with fewer than two entries have no duplicate.
bool HasDuplicate(const VEK_2D<int16_t>& rows, int r) {
  const int m = rows.X2Used(KPOS, r);
  for (int a = 1; a <= m; ++a)
    for (int b = a + 1; b <= m; ++b)
      if (rows(KPOS, r, a) == rows(KPOS, r, b)) return true;
  return false;
}

// The sum of a hybridization record is what the checks compare with an atom's valency: a record
// 2,1,1 stands for valency 4.
int RecordSum(const VEK_2D<int8_t>& records, int r) {
  int s = 0;
  for (int k = 1; k <= records.X2Used(KPOS, r); ++k) s += records(KPOS, r, k);
  return s;
}

// Sorts every record descending; true when two records are then equal.
bool SortAndFindTwin(VEK_2D<int8_t>& records) {
  // Sorting makes the order within a record irrelevant: 1,2,1 and 2,1,1 both become 2,1,1 and
  // count as twins. It happens in place, so the caller's records stay sorted.
  const int n = records.X1Used();
  for (int r = 1; r <= n; ++r)
    if (records.X2Used(KPOS, r) > 0) records.SortDesc(KPOS, r);
  for (int a = 1; a <= n; ++a)
    for (int b = a + 1; b <= n; ++b)
      if (records.Vergl(KPOS, a, records, b) == 0) return true;
  return false;
}

// The name A fits any valency; otherwise one type with exactly this valence is enough. An empty
// list fits nothing.
bool TypeListHasNameOrValency(const ARRAY<ATOMTYP_H>& types, int valency) {
  for (int k = 1; k <= types.x1_used; ++k) {
    const ATOMTYP_H& t = types(KPOS, k);
    if (t.name == "A" || t.valence == valency) return true;
  }
  return false;
}

bool TypeListHasTwin(const ARRAY<ATOMTYP_H>& types) {
  for (int a = 1; a <= types.x1_used; ++a)
    for (int b = a + 1; b <= types.x1_used; ++b)
      if (types(KPOS, a) == types(KPOS, b)) return true;
  return false;
}

// Looks only at positions 1 to 3; a set in which other bits alone are set counts as empty.
bool NoMultiplicity(const BITVEK& bits) { return !bits(KPOS, 1) && !bits(KPOS, 2) && !bits(KPOS, 3); }

}  // namespace

// One alternative other than H is enough; an atom with an empty type list gives false.
bool SUBSTR::AtomMayBeHeavy(int i) const {
  for (int k = 1; k <= atoms.X2Used(KPOS, i); ++k)
    if (!(atoms(KPOS, i, k).name == "H")) return true;
  return false;
}

// Returns the same object, so the call can stand inside a larger expression.
SUBSTR& MarkSubstr(SUBSTR& s) {
  s.closed = 1;
  return s;
}

// Returns false with a message when the conditions contradict each other or the formula. A
// forbidden member that cannot occur is no error: it only clears possible. The nested testers must
// be prepared first, because CheckSet indexes them, and CheckSet comes last, after the conditions
// that span the whole pattern.
bool SUBSTR::TesteInput(bool full_test) {
  // The parenthesis stays open because each message closes it in its own way.
  const std::string who = std::string("SUBSTR(") + name.Text();
  // 1. The nested testers take their shape and records once.
  PrepareNestedTesters();
  // 2. The pattern against the formula; also builds its neighbour lists.
  if (!TestFormula(formula, substr_min, full_test)) return false;
  const int n = AtomCount();
  const int sets = sub_sets.X1Used();
  // 3. Whether a forbidden member can occur at all; never a failure.
  if (substr_max == 0 && formula != nullptr) {
    // Marks atoms already counted with an equal earlier one, so each type is asked for once, with
    // its full number.
    BITVEK seen;
    seen.ReAlloc(KPOS, std::max(n, 1));
    seen.Clear();
    for (int i = 1; i <= n && possible; ++i) {
      // An atom with alternatives proves nothing here, since another of its types might be
      // present; the name A below is skipped for the same reason.
      if (atoms.X2Used(KPOS, i) != 1 || seen(KPOS, i)) continue;
      const ATOMTYP& t = atoms(KPOS, i, 1);
      if (t.name == "A") continue;
      seen.Set(KPOS, i);
      int k = 1;
      for (int a = i + 1; a <= n; ++a)
        if (atoms.X2Used(KPOS, a) == 1 && !seen(KPOS, a) && atoms(KPOS, a, 1) == t) {
          seen.Set(KPOS, a);
          ++k;
        }
      // Three pattern atoms of one type ask for three such atoms in the formula; if it cannot
      // supply them, the forbidden pattern cannot appear.
      if (!formula->HasTyp(t, k)) possible = false;
    }
    for (int i = 1; i <= sets && possible; ++i)
      for (int j = 1; i <= ext_types.X1Used() && j <= ext_types.X2Used(KPOS, i) && possible; ++j) {
        const ARRAY<ATOMTYP_H>& types = ext_types(KPOS, i, j);
        const int lo = ext_anz_min(KPOS, i, j);
        // Only a class with a single type and a positive minimum is conclusive; with several types
        // another one could fill the places.
        if (types.x1_used != 1 || lo <= 0) continue;
        ATOMTYP t = types(KPOS, 1);
        // The hydrogens are added to the valence for the query: valence 3 with h_count 1 asks for
        // valence 4.
        t.valence = static_cast<int8_t>(t.valence + types(KPOS, 1).h_count);
        if (!formula->HasTyp(t, lo)) possible = false;
      }
    for (int i = 1; i <= sets && possible; ++i) {
      // As with the neighbour classes, only a sole branch that is required at least once can rule
      // the member out.
      if (i > branches.X1Used() || branches.X2Used(KPOS, i) != 1 || branch_anz_min(KPOS, i) <= 0) continue;
      const SUBF_INP& f = branches(KPOS, i, 1);
      if (!f.name_flag) continue;
      for (int k = 1; k <= f.namen.x1_used && possible; ++k)
        if (!formula->HasName(f.namen(KPOS, k), f.na_anz(KPOS, k))) possible = false;
    }
  }
  // 4. The nested testers read the structure the member reads.
  for (auto& row : sub_res_testers)
    for (auto& t : row) t->AttachGenerator(fill, formula, descr);
  // 5. Internal distances.
  for (int i = 1; i <= dist_sets_x.X1Used(); ++i)
    if (HasDuplicate(dist_sets_x, i))
      return RestrWarn(who + ").TesteInput(): doppelter Eintrag in dist_sets_x(" + RestrNum(i) + ") !\n");
  for (int i = 1; i <= dist_sets_y.X1Used(); ++i)
    if (HasDuplicate(dist_sets_y, i))
      return RestrWarn(who + ").TesteInput(): doppelter Eintrag in dist_sets_y(" + RestrNum(i) + ") !\n");
  // Compares row i of one table with row i of the other; the same atom may appear in different
  // rows.
  for (int i = 1; i <= dist_sets_x.X1Used(); ++i)
    for (int a = 1; a <= dist_sets_x.X2Used(KPOS, i); ++a)
      for (int b = 1; i <= dist_sets_y.X1Used() && b <= dist_sets_y.X2Used(KPOS, i); ++b)
        if (dist_sets_x(KPOS, i, a) == dist_sets_y(KPOS, i, b))
          return RestrWarn(who + ").TesteInput(): dist_sets_x(" + RestrNum(i) + ") und dist_sets_y(" + RestrNum(i) +
                           ") sind nicht\tdisjunkt !\n");
  // 6. Aromatic rings.
  for (int i = 1; i <= aromatic_ring_sets.X1Used(); ++i)
    if (HasDuplicate(aromatic_ring_sets, i)) return RestrWarn(who + "): invalid aromatic\tring-restriction !\n");
  // 7. Rings.
  for (int i = 1; i <= ring_sets.X1Used(); ++i) {
    const int m = ring_sets.X2Used(KPOS, i);
    // A ring through m different atoms has at least m members, so six atoms with a minimum length
    // of 5 contradict each other. The duplicate test makes sure that m counts different atoms.
    if (HasDuplicate(ring_sets, i) || ring_l_min(KPOS, i) < m)
      return RestrWarn(who + "): invalid cycle-restriction !\n");
    for (int k = 1; k <= m; ++k) {
      const int a = ring_sets(KPOS, i, k);
      // An atom on a ring needs two ring bonds, so at least one of its types must be A or have a
      // valence above 1.
      bool fits = false;
      for (int t = 1; t <= atoms.X2Used(KPOS, a) && !fits; ++t)
        fits = atoms(KPOS, a, t).name == "A" || atoms(KPOS, a, t).valence > 1;
      if (!fits)
        return RestrWarn(who + "): invalid cycle-restriction for atom " + RestrNum(a) + " (wrong valency) !\n");
    }
    // With both flags 0 the ring is forbidden, so the pattern's own bonds must not already form
    // one of the given length through these atoms.
    if (on_ring(KPOS, i) == 0 && on_ring_arom_flag(KPOS, i) == 0 && n > 0) {
      VEK_2D<int16_t> nb;
      nb.ReAlloc(KPOS, n);
      nb.X1Used() = n;
      for (int a = 1; a <= n; ++a) {
        // Room for n neighbours is always enough, as an atom has at most n - 1; the used length
        // then grows as bonds are found.
        nb.ReAlloc(KPOS, a, std::max(n, 1));
        nb.X2Used(KPOS, a) = 0;
      }
      // Visits each pair once and enters it in both lists. A pair counts as bonded when its first
      // alternative is not 0.
      for (int a = 1; a <= n; ++a)
        for (int b = a + 1; b <= n; ++b)
          if (adj.X3Used(KPOS, a, b) > 0 && adj(KPOS, a, b, 1) != 0) {
            nb(KPOS, a, ++nb.X2Used(KPOS, a)) = static_cast<int16_t>(b);
            nb(KPOS, b, ++nb.X2Used(KPOS, b)) = static_cast<int16_t>(a);
          }
      VEK_1D<int16_t> required;
      required.ReAlloc(KPOS, std::max(m, 1));
      required.x1_used = m;
      for (int k = 1; k <= m; ++k) required(KPOS, k) = ring_sets(KPOS, i, k);
      // Gets pointers to nb and required, which therefore have to live as long as the search.
      CYCLE_TEST cycles;
      cycles.Init(ring_l_min(KPOS, i), ring_l_max(KPOS, i), &nb, &required);
      // The condition concerns its atoms together; the row number names it.
      if (cycles.Run())
        return RestrWarn(who + "): invalid cycle-restriction for atom " + RestrNum(i) +
                         " !\n(atom is\talready\ton cycle)");
    }
  }
  // 8. Per set.
  for (int i = 1; i <= sets; ++i)
    if (!CheckSet(i)) return false;
  return true;
}

// Checks one atom set and everything attached to it. Atoms in the set must differ, because the
// later steps count them and add up their valencies, and a repeated atom would raise those totals.
// Tables with fewer rows than there are sets are skipped by the row tests in the loop conditions.
bool SUBSTR::CheckSet(int i) {
  const std::string who = std::string("SUBSTR(") + name.Text();
  const std::string at = who + ").TesteInput(): ";
  const int size = sub_sets.X2Used(KPOS, i);
  // 1. Sub-set.
  for (int j = 1; j <= size; ++j)
    for (int k = j + 1; k <= size; ++k)
      if (sub_sets(KPOS, i, j) == sub_sets(KPOS, i, k))
        return RestrWarn(at + "subsets(" + RestrNum(i) + "," + RestrNum(j) + ")==subsets(" + RestrNum(i) + "," +
                         RestrNum(k) + ") !\n");
  // True when at least one alternative type of the atom is A or has this valency.
  auto set_has_valency = [&](int atom, int valency) {
    for (int t = 1; t <= atoms.X2Used(KPOS, atom); ++t)
      if (atoms(KPOS, atom, t).name == "A" || atoms(KPOS, atom, t).valence == valency) return true;
    return false;
  };
  // 2. Hybridisations.
  for (int j = 1; i <= hybr.X1Used() && j <= hybr.X2Used(KPOS, i); ++j) {
    // A reference on purpose: the sorting done by the twin search stays in the member's own
    // records.
    VEK_2D<int8_t>& h = hybr(KPOS, i, j);
    if (SortAndFindTwin(h)) return RestrWarn(who + "):\tinvalid\thybridization-restriction !\n");
    for (int r = 1; r <= h.X1Used(); ++r) {
      const int s = RecordSum(h, r);
      // Every record must suit some atom of the set, or it could never apply.
      bool any = false;
      for (int k = 1; k <= size && !any; ++k) any = set_has_valency(sub_sets(KPOS, i, k), s);
      if (!any) return RestrWarn(who + "): invalid hybridization-restriction\t!\n(check valency)");
    }
    // Counts atoms that suit at least one record, each atom once. If two of three atoms fit, a
    // minimum of 3 cannot be met.
    int c = 0;
    for (int k = 1; k <= size; ++k) {
      bool fits = false;
      for (int r = 1; r <= h.X1Used() && !fits; ++r) fits = set_has_valency(sub_sets(KPOS, i, k), RecordSum(h, r));
      if (fits) ++c;
    }
    if (hybr_min(KPOS, i, j) > c) return RestrWarn(who + "): invalid hybridization-restriction !\n");
  }
  // 3. Outside neighbour classes.
  for (int j = 1; i <= ext_types.X1Used() && j <= ext_types.X2Used(KPOS, i); ++j) {
    const ARRAY<ATOMTYP_H>& T = ext_types(KPOS, i, j);
    const ARRAY<ATOMTYP_H>& D = dock_types(KPOS, i, j);
    if (TypeListHasTwin(T)) return RestrWarn(who + "):\tinvalid\trestriction for\tneighboured atomtypes !\n");
    // Only a member that must occur needs the formula to supply each listed type. Without a
    // formula, such a member fails as soon as a type is listed.
    if (substr_min > 0)
      for (int k = 1; k <= T.x1_used; ++k)
        if (formula == nullptr || !formula->HasTyp(T(KPOS, k), 1))
          return RestrWarn(who + "):\tinvalid\tatomtypes used for neighboured atomtypes !\n");
    VEK_2D<int8_t>& eh = ext_hybr(KPOS, i, j);
    if (SortAndFindTwin(eh)) return RestrWarn(who + "):\tinvalid\trestriction for\tneighboured atomtypes !\n");
    for (int r = 1; r <= eh.X1Used(); ++r)
      if (!TypeListHasNameOrValency(T, RecordSum(eh, r)))
        return RestrWarn(who + "): invalid hybridization for\tneighboured atoms !\n");
    if (TypeListHasTwin(D))
      return RestrWarn(at + "doppelter Eintrag in dock_types(" + RestrNum(i) + "," + RestrNum(j) + ") !\n");
    // The same rule as for the outside neighbour types: a member that need not occur may list
    // types the formula lacks.
    if (substr_min > 0)
      for (int k = 1; k <= D.x1_used; ++k)
        if (formula == nullptr || !formula->HasTyp(D(KPOS, k), 1))
          return RestrWarn(at + "dock_types(" + RestrNum(i) + "," + RestrNum(j) + ")(" + RestrNum(k) +
                           ") kann nicht moeglich\tsein !\n");
    VEK_2D<int8_t>& dh = dock_hybr(KPOS, i, j);
    if (SortAndFindTwin(dh))
      return RestrWarn(at + "doppelter Eintrag in dock_hybr(" + RestrNum(i) + "," + RestrNum(j) + ") !\n");
    for (int r = 1; r <= dh.X1Used(); ++r)
      if (!TypeListHasNameOrValency(D, RecordSum(dh, r)))
        return RestrWarn(at + "dock_hybr(" + RestrNum(i) + "," + RestrNum(j) + ")(" + RestrNum(r) +
                         ") ist nicht moeglich !\n");
    if (NoMultiplicity(ext_bonds(KPOS, i, j)))
      return RestrWarn(at + "falsche Belegung von ext_bonds(" + RestrNum(i) + "," + RestrNum(j) + ") !\n");
    // Adds up how many atoms the formula can supply for each type, raising m until HasTyp refuses.
    // If one type is granted up to 2 and another up to 3, c is 5 and a minimum of 6 cannot be met.
    // Without a formula c stays 0.
    int c = 0;
    for (int k = 1; k <= T.x1_used && formula != nullptr; ++k)
      for (int m = 1; formula->HasTyp(T(KPOS, k), m); ++m) ++c;
    if (ext_anz_min(KPOS, i, j) > c) {
      if (substr_min > 0)
        return RestrWarn(at + "ext_anz_min(" + RestrNum(i) + "," + RestrNum(j) + ")\tist zu gross !\n");
      // If the member need not occur, an unreachable minimum is no input error; it just means that
      // the pattern cannot appear.
      possible = false;
    }
  }
  // 4. Bond conditions.
  for (int j = 1; i <= bond_vielf.X1Used() && j <= bond_vielf.X2Used(KPOS, i); ++j) {
    const BITVEK& bits = bond_vielf(KPOS, i, j);
    if (NoMultiplicity(bits))
      return RestrWarn(at + "falsche Belegung von bond_vielf(" + RestrNum(i) + "," + RestrNum(j) + ") !\n");
    // An upper limit for the bonds at the set: each atom contributes the largest valence among its
    // alternatives.
    int v = 0;
    for (int k = 1; k <= size; ++k) {
      const int a = sub_sets(KPOS, i, k);
      int best = 0;
      for (int t = 1; t <= atoms.X2Used(KPOS, a); ++t) best = std::max<int>(best, atoms(KPOS, a, t).valence);
      v += best;
    }
    // The smallest multiplicity allowed gives the weakest demand. With valences 4 and 3 the limit
    // is 7, so four bonds of at least multiplicity 2 need 8 and are refused. The final 3 is
    // certain because an empty set was rejected above.
    const int m = bits(KPOS, 1) ? 1 : (bits(KPOS, 2) ? 2 : 3);
    if (bond_min(KPOS, i, j) * m > v)
      return RestrWarn(at + "bond_min(" + RestrNum(i) + "," + RestrNum(j) + ") ist zu gross !\n");
  }
  // 5. Nested substructures.
  if (i <= static_cast<int>(sub_res_testers.size())) {
    auto& row = sub_res_testers[static_cast<std::size_t>(i - 1)];
    // Sets beyond the rows of sub_res_data have no nested substructures, and the steps below then
    // do nothing.
    const int m = i <= sub_res_data.X1Used() ? sub_res_data.X2Used(KPOS, i) : 0;
    for (int j = 1; j <= m; ++j)
      if (!row[static_cast<std::size_t>(j - 1)]->TestFormula(formula, 1, false))
        return RestrWarn(at + "sub_res(" + RestrNum(i) + "," + RestrNum(j) +
                         ") ist unvertraeglich mit BRUTTO_WEICH !\n");
    // A separate pass, so that every nested pattern has been through TestFormula before its
    // neighbour lists are read.
    for (int j = 1; j <= m; ++j) {
      SUBSTR_TESTER& t = *row[static_cast<std::size_t>(j - 1)];
      CONNECT_TEST connect;
      if (!connect.IsConnected(t.neighbours))
        return RestrWarn(who + "): neighboured substructures must be connected !\n");
    }
    if (m > 0) {
      if (NoMultiplicity(sub_bonds(KPOS, i)))
        return RestrWarn(at + "falsche Belegung von sub_bonds(" + RestrNum(i) + ") !\n");
      // An overlap cannot be larger than the set or than the smallest nested substructure: a set
      // of 4 with nested sizes 6 and 3 allows at most 3 shared atoms.
      int k = size;
      for (int j = 1; j <= m; ++j) k = std::min(k, row[static_cast<std::size_t>(j - 1)]->AtomCount());
      if (sub_overlap_min(KPOS, i) > k) return RestrWarn(at + "sub_overlap_min(" + RestrNum(i) + ") ist zu gross !\n");
      // A maximum of 0 is accepted and means that no atom is shared; for branches below the
      // maximum must be at least 1.
      if (sub_overlap_max(KPOS, i) < 0) return RestrWarn(at + "sub_overlap_max(" + RestrNum(i) + ") ist zu klein !\n");
    }
  }
  // 6. Branches.
  const int nb = i <= branches.X1Used() ? branches.X2Used(KPOS, i) : 0;
  // Each branch is checked on its own before branches are compared; no further message is added
  // here when one fails.
  for (int j = 1; j <= nb; ++j)
    if (!branches(KPOS, i, j).TesteInput()) return false;
  for (int j = 1; j <= nb; ++j)
    for (int k = j + 1; k <= nb; ++k)
      if (branches(KPOS, i, j) == branches(KPOS, i, k))
        return RestrWarn(at + "doppelter Eintrag in branches(" + RestrNum(i) + ") !\n");
  if (nb > 0) {
    if (NoMultiplicity(branch_bonds(KPOS, i)))
      return RestrWarn(at + "falsche Belegung von branch_bonds(" + RestrNum(i) + ") !\n");
    // The same limit as for nested substructures, with the entry count of each branch in place of
    // its atom count.
    int k = size;
    for (int j = 1; j <= nb; ++j) k = std::min(k, branches(KPOS, i, j).EntryCount());
    if (branch_ovlap_min(KPOS, i) > k) return RestrWarn(at + "branch_ovlap_min(" + RestrNum(i) + ") ist zu gross !\n");
    if (branch_ovlap_max(KPOS, i) < 1) return RestrWarn(at + "branch_ovlap_max(" + RestrNum(i) + ") ist zu klein !\n");
  }
  return true;
}
