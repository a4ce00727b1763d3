// The consistency check of a substructure's pattern before it is used.
#include <algorithm>
#include <string>
#include <vector>

#include "kernel/foundation/messages.h"
#include "kernel/substructure/substr_data.h"

namespace {

// Returns false so that a check can log its text and fail in one return statement.
bool CheckWarn(const std::string& text) {
  AppendWarningFile(text.c_str());
  return false;
}

std::string P1(const SUBSTR_DATA& d) { return std::string("SUBSTR_INP_BASE(") + d.name.Text() + ").TesteInput(): "; }
std::string P2(const SUBSTR_DATA& d) { return std::string("SUBSTR(") + d.name.Text() + "): "; }
std::string CheckNum(int v) { return std::to_string(v); }

// Values of cell (i, j); an atom pair whose cell is absent has none.
int CellCount(const SUBSTR_DATA& d, int i, int j) { return d.adj.X3Used(KPOS, i, j); }
int CellValue(const SUBSTR_DATA& d, int i, int j, int l) { return d.adj(KPOS, i, j, l); }

// Three rules on the bare pattern: alternatives of an atom are distinct, the values of a cell are
// distinct and do not mix "no bond" with a bond, and each alternative has enough valence for the
// bonds it must carry.
bool AtomsAndBonds(const SUBSTR_DATA& d) {
  const int n = d.AtomCount();
  for (int i = 1; i <= n; ++i) {
    const int alternatives = d.atoms.X2Used(KPOS, i);
    for (int a = 1; a <= alternatives; ++a) {
      const ATOMTYP& ta = d.atoms(KPOS, i, a);
      if (ta.name == "A" && alternatives > 1)
        return CheckWarn(P1(d) + "atoms(" + CheckNum(i) + "," + CheckNum(a) + ").name == 'A' and atoms.X2Used(" +
                         CheckNum(i) + ") > 1\t!!");
      for (int b = a + 1; b <= alternatives; ++b)
        if (ta == d.atoms(KPOS, i, b))
          return CheckWarn(P1(d) + "atoms(" + CheckNum(i) + "," + CheckNum(a) + ")==atoms(" + CheckNum(i) + "," +
                           CheckNum(b) + ") !\n");
    }
  }
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j) {
      const int c = CellCount(d, i, j);
      for (int a = 1; a <= c; ++a)
        for (int b = a + 1; b <= c; ++b)
          if (CellValue(d, i, j, a) == CellValue(d, i, j, b)) return CheckWarn(P2(d) + "error in adjacency-matrix !\n");
    }
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j) {
      const int c = CellCount(d, i, j);
      // A single 0 is the normal entry for an unbonded pair, so only cells with several values are
      // tested: {1, 2} passes, {0, 1} is rejected.
      if (c <= 1) continue;
      for (int a = 1; a <= c; ++a)
        if (CellValue(d, i, j, a) == 0) return CheckWarn(P2(d) + "invalid bondtype\tused !\n");
    }
  for (int i = 1; i <= n; ++i) {
    int sum = 0;
    for (int j = 1; j <= n; ++j) {
      if (j == i) continue;
      const int c = CellCount(d, i, j);
      // The smallest value of each cell gives the least valence the atom must supply: cells {1,
      // 2}, {2} and {0} add up to 1 + 2 + 0 = 3. A cell without values adds 1000, which no
      // ordinary valence covers, so unbonded pairs need an explicit 0.
      int smallest = 1000;
      for (int l = 1; l <= c; ++l) smallest = std::min(smallest, CellValue(d, i, j, l));
      sum += smallest;
    }
    const int alternatives = d.atoms.X2Used(KPOS, i);
    // Every alternative must reach the sum, not just one of them; with a sum of 3, the
    // alternatives of valence 4 and 2 together are rejected because of the 2.
    for (int a = 1; a <= alternatives; ++a)
      if (d.atoms(KPOS, i, a).valence < sum)
        return CheckWarn(P2(d) + "invalid atomtype(s) for atom " + CheckNum(i) + " !\n");
  }
  return true;
}

// Tells whether the atom can count towards restriction k; one matching alternative is enough.
bool AnyAlternativeMatches(const SUBSTR_DATA& d, int atom, int k) {
  const int types = d.typ_types.X2Used(KPOS, k);
  for (int a = 1; a <= d.atoms.X2Used(KPOS, atom); ++a)
    for (int b = 1; b <= types; ++b)
      if (d.atoms(KPOS, atom, a).Matches(d.typ_types(KPOS, k, b))) return true;
  return false;
}

// Tells whether the atom can stay out of restriction k, that is, has an alternative matching none
// of its types. An atom with mixed alternatives gives true here and in AnyAlternativeMatches.
bool SomeAlternativeMatchesNone(const SUBSTR_DATA& d, int atom, int k) {
  const int types = d.typ_types.X2Used(KPOS, k);
  for (int a = 1; a <= d.atoms.X2Used(KPOS, atom); ++a) {
    bool any = false;
    for (int b = 1; b <= types && !any; ++b) any = d.atoms(KPOS, atom, a).Matches(d.typ_types(KPOS, k, b));
    if (!any) return true;
  }
  return false;
}

// For each restriction, first rejects duplicates, which would distort the counts, then types that
// fit no atom of the set, and last limits that no choice of alternatives can meet.
bool TypeRestrictions(const SUBSTR_DATA& d) {
  const int m = d.typ_sets.X1Used();
  for (int k = 1; k <= m; ++k) {
    const int c = d.typ_sets.X2Used(KPOS, k);
    for (int a = 1; a <= c; ++a)
      for (int b = a + 1; b <= c; ++b)
        if (d.typ_sets(KPOS, k, a) == d.typ_sets(KPOS, k, b))
          return CheckWarn(P1(d) + "typ_sets(" + CheckNum(k) + ") enthaelt doppelte Eintraege !\n");
    const int t = d.typ_types.X2Used(KPOS, k);
    for (int a = 1; a <= t; ++a)
      for (int b = a + 1; b <= t; ++b)
        if (d.typ_types(KPOS, k, a) == d.typ_types(KPOS, k, b))
          return CheckWarn(P1(d) + "typ_types(" + CheckNum(k) + ") enthaelt doppelte Eintraege !\n");
    for (int b = 1; b <= t; ++b) {
      const ATOMTYP& type = d.typ_types(KPOS, k, b);
      bool found = false;
      for (int s = 1; s <= c && !found; ++s) {
        const int atom = d.typ_sets(KPOS, k, s);
        for (int a = 1; a <= d.atoms.X2Used(KPOS, atom) && !found; ++a) found = d.atoms(KPOS, atom, a).Matches(type);
      }
      if (!found)
        return CheckWarn(P1(d) + "typ_types(" + CheckNum(k) + "," + CheckNum(b) +
                         ") ist mit keinem Atom kompatibel !\n");
    }
    // can bounds from above how many atoms may match, can_not how many may stay unmatched. With 4
    // atoms and typ_max 1, at least 4 - 1 = 3 must be able to stay out, so can_not = 2 is
    // rejected; can = 2 likewise fails a typ_min of 3.
    int can = 0;
    int can_not = 0;
    for (int s = 1; s <= c; ++s) {
      const int atom = d.typ_sets(KPOS, k, s);
      if (AnyAlternativeMatches(d, atom, k)) ++can;
      if (SomeAlternativeMatchesNone(d, atom, k)) ++can_not;
    }
    if (can < d.typ_min(KPOS, k)) return CheckWarn(P1(d) + "typ_min(" + CheckNum(k) + ") ist zu gross !\n");
    if (can_not < c - d.typ_max(KPOS, k)) return CheckWarn(P1(d) + "typ_max(" + CheckNum(k) + ") ist zu klein !\n");
  }
  return true;
}

// Compares the limits on single, double and triple bonds with what the cells of the listed pairs
// allow. Pairs are compared as stored, and a repeated one is rejected before counting.
bool EdgeRestrictions(const SUBSTR_DATA& d) {
  const int e = d.edge_sets.X1Used();
  for (int k = 1; k <= e; ++k) {
    const int c = d.edge_sets.X2Used(KPOS, k);
    for (int a = 1; a <= c; ++a)
      for (int b = a + 1; b <= c; ++b)
        if (d.edge_sets(KPOS, k, a) == d.edge_sets(KPOS, k, b))
          return CheckWarn(P1(d) + "edge_sets(" + CheckNum(k) + "," + CheckNum(a) + ")==edge_sets(" + CheckNum(k) +
                           "," + CheckNum(b) + ") !\n");
    // Both arrays are indexed by the cell value, which must therefore lie between 0 and 3.
    // possible counts the cells that allow a value, fixed those that allow nothing else.
    int possible[4] = {0, 0, 0, 0};
    int fixed[4] = {0, 0, 0, 0};
    for (int a = 1; a <= c; ++a) {
      const INT_PAIR& p = d.edge_sets(KPOS, k, a);
      const int values = CellCount(d, p.x, p.y);
      for (int l = 1; l <= values; ++l) ++possible[CellValue(d, p.x, p.y, l)];
      if (values == 1) ++fixed[CellValue(d, p.x, p.y, 1)];
    }
    // Cells {1, 2}, {2} and {2} give possible[2] = 3 and fixed[2] = 2, so an edge2_min of 4 or an
    // edge2_max of 1 contradicts the pattern.
    if (possible[1] < d.edge1_min(KPOS, k) || possible[2] < d.edge2_min(KPOS, k) || possible[3] < d.edge3_min(KPOS, k))
      return CheckWarn(P1(d) + "Widerspruch mit edgex_min(" + CheckNum(k) + ") !\n");
    if (fixed[1] > d.edge1_max(KPOS, k) || fixed[2] > d.edge2_max(KPOS, k) || fixed[3] > d.edge3_max(KPOS, k))
      return CheckWarn(P1(d) + "Widerspruch mit edgex_max(" + CheckNum(k) + ") !\n");
  }
  return true;
}

// The embedding search starts every connected part of the pattern at an
// atom that may lie on a structure atom; a part made only of hydrogens has
// none, and could only be found as phantom occurrences.
bool HeavyInEveryPart(const SUBSTR_DATA& d) {
  const int n = d.AtomCount();
  // Holds for each atom the lowest atom number of its connected part, 0 while it is unvisited.
  // Marking an atom when it is queued keeps it from entering the queue twice in a ring.
  std::vector<int> part(static_cast<std::size_t>(n) + 1, 0);
  std::vector<int> queue;
  for (int i = 1; i <= n; ++i) {
    if (part[static_cast<std::size_t>(i)] != 0) continue;
    bool heavy = false;
    queue.assign(1, i);
    part[static_cast<std::size_t>(i)] = i;
    // The queue grows during the walk, so it is read by index; push_back may invalidate iterators.
    // The walk goes on after a heavy atom is found, because an atom left unmarked would later
    // start a part of its own and could fail wrongly.
    for (std::size_t h = 0; h < queue.size(); ++h) {
      const int x = queue[h];
      for (int t = 1; t <= d.atoms.X2Used(KPOS, x) && !heavy; ++t) heavy = !(d.atoms(KPOS, x, t).name == "H");
      for (int k = 1; k <= d.neighbours.X2Used(KPOS, x); ++k) {
        const int y = d.neighbours(KPOS, x, k);
        if (part[static_cast<std::size_t>(y)] != 0) continue;
        part[static_cast<std::size_t>(y)] = i;
        queue.push_back(y);
      }
    }
    if (!heavy)
      return CheckWarn(P2(d) + "atom " + CheckNum(i) + " and the atoms bonded to it can only be hydrogens !\n");
  }
  return true;
}

}  // namespace

// The neighbour lists must be built first, since HeavyInEveryPart walks them. The && chain stops
// at the first failing check, so a rejected pattern leaves one warning.
bool SUBSTR_DATA::TesteInput() {
  BuildNeighbours();
  return AtomsAndBonds(*this) && TypeRestrictions(*this) && EdgeRestrictions(*this) && HeavyInEveryPart(*this);
}
