// The substructure list: member verdicts combined group by group; a group is
// no longer asked once its outcome is certain, because every question may run
// an embedding search.
#include "kernel/substructure/substr_list.h"

#include "kernel/partial/actual_fill.h"
#include "kernel/partial/z_beschr.h"

namespace {

// An atom with several alternative types has no definite type, so the counting tests below leave
// it out.
bool Single(const SUBSTR& s, int a) { return s.atoms.X2Used(KPOS, a) == 1; }
const ATOMTYP& TypeOf(const SUBSTR& s, int a) { return s.atoms(KPOS, a, 1); }
bool IsHydrogenType(const ATOMTYP& t) { return t.name == "H"; }

// Whether the formula's atoms can host member `s` (counts only, no search).
bool Hosted(const SUBSTR& s, Z_BESCHR& z) {
  // Every test here is a necessary condition: false rules the member out, while true does not
  // prove that it can be embedded.
  const int n = s.AtomCount();
  const int atoms = z.atomCount;
  for (int l = 1; l <= n; ++l) {
    // Explicit hydrogens are not matched against formula atoms; they count later as hydrogens of
    // the atom they are bonded to.
    if (Single(s, l) && IsHydrogenType(TypeOf(s, l))) continue;
    bool any = false;
    for (int k = 1; k <= s.atoms.X2Used(KPOS, l) && !any; ++k)
      for (int a = 1; a <= atoms && !any; ++a) any = z.AtomtypKomp(a, s.atoms(KPOS, l, k));
    if (!any) return false;
  }
  // Sized n + 1 because atoms are numbered from 1; entry 0 stays unused.
  std::vector<bool> seen(static_cast<std::size_t>(n) + 1);
  // Splits the single-type, non-hydrogen atoms into classes by same() and compares each class size
  // with count() of its first atom. Three pattern atoms in one class need at least three matching
  // formula atoms; with two the member is refused.
  auto groups = [&](auto same, auto count) {
    std::fill(seen.begin(), seen.end(), false);
    for (int m = 1; m <= n; ++m) {
      if (seen[static_cast<std::size_t>(m)] || !Single(s, m) || IsHydrogenType(TypeOf(s, m))) continue;
      seen[static_cast<std::size_t>(m)] = true;
      int k = 1;
      for (int x = m + 1; x <= n; ++x)
        if (!seen[static_cast<std::size_t>(x)] && Single(s, x) && same(m, x)) {
          seen[static_cast<std::size_t>(x)] = true;
          ++k;
        }
      if (count(m) < k) return false;
    }
    return true;
  };
  // Equal types.
  if (!groups([&](int m, int x) { return TypeOf(s, x) == TypeOf(s, m); },
              [&](int m) {
                int c = 0;
                for (int a = 1; a <= atoms; ++a) c += z.AtomtypKomp(a, TypeOf(s, m)) ? 1 : 0;
                return c;
              }))
    return false;
  // Equal names.
  auto name_count = [&](const STRING_TG& name, int h_least) {
    int c = 0;
    for (int a = 1; a <= atoms; ++a)
      if ((name == "A" || z.names(KPOS, a) == name) && z.hydrogens(KPOS, a) >= h_least) ++c;
    return c;
  };
  if (!groups([&](int m, int x) { return TypeOf(s, x).name == TypeOf(s, m).name; },
              [&](int m) { return name_count(TypeOf(s, m).name, 0); }))
    return false;
  // Equal names and hydrogens.
  std::vector<int> h(static_cast<std::size_t>(n) + 1, 0);
  for (int w = 1; w <= n; ++w) {
    if (!Single(s, w) || IsHydrogenType(TypeOf(s, w))) continue;
    for (int x = 1; x <= n; ++x)
      if (x != w && IsHydrogenType(TypeOf(s, x)) && s.adj.X3Used(KPOS, w, x) > 0 && s.adj(KPOS, w, x, 1) == 1)
        ++h[static_cast<std::size_t>(w)];
  }
  // Two pattern atoms named C with two explicit hydrogens each need two formula atoms named C that
  // carry at least two hydrogens.
  return groups(
      [&](int m, int x) {
        return TypeOf(s, x).name == TypeOf(s, m).name && h[static_cast<std::size_t>(x)] == h[static_cast<std::size_t>(m)];
      },
      [&](int m) { return name_count(TypeOf(s, m).name, h[static_cast<std::size_t>(m)]); });
}

}  // namespace

// The bound arrays get room for at least one entry even when there are no groups, while x1_used
// holds the true number. The groups start without members, and no bound values are assigned here.
void SUBSTR_LIST::Resize(int groups) {
  members.clear();
  members.resize(static_cast<std::size_t>(groups));
  group_min.ReAlloc(KPOS, std::max(groups, 1));
  group_min.x1_used = groups;
  group_max.ReAlloc(KPOS, std::max(groups, 1));
  group_max.x1_used = groups;
}

// Reaches only members already in the list, so it belongs after filling it. TestFormula
// dereferences atom_states and TestPartial dereferences fill, so both need this call first.
void SUBSTR_LIST::SetRefs(ACTUAL_FILL* partial, BRUTTO_WEICH* brutto, Z_BESCHR* atoms) {
  fill = partial;
  formula = brutto;
  atom_states = atoms;
  for (auto& row : members)
    for (auto& s : row) s->AttachGenerator(partial, brutto, atoms);
}

// Stops at the first member that fails. Only a lone member that must occur is checked as required,
// because in a larger group another member may satisfy the bounds.
bool SUBSTR_LIST::TesteInput() {
  for (int g = 1; g <= Groups(); ++g)
    for (int j = 1; j <= GroupSize(g); ++j) {
      // A group whose minimum is 0 holds in every structure, so even a lone
      // member with a minimum of its own is not required of the formula.
      const bool required = GroupSize(g) == 1 && Member(g, 1).substr_min > 0 && group_min(KPOS, g) > 0;
      if (!Member(g, j).TesteInput(required)) return false;
    }
  return true;
}

bool SUBSTR_LIST::TestFormula() {
  for (int g = 1; g <= Groups(); ++g) {
    if (group_min(KPOS, g) <= 0) continue;
    int hosted = 0, required = 0;
    for (int j = 1; j <= GroupSize(g); ++j) {
      SUBSTR& s = Member(g, j);
      // A member without a positive minimum can hold by being absent, so the formula cannot rule
      // it out.
      if (s.substr_min <= 0) continue;
      ++required;
      if (Hosted(s, *atom_states)) ++hosted;
    }
    // The group is refused only if all its members need an occurrence. With three such members, a
    // group minimum of 2 and one hosted member, the formula fails; if one of the three may be
    // absent, no verdict is given here.
    if (required == GroupSize(g) && hosted < group_min(KPOS, g)) return false;
  }
  return true;
}

void SUBSTR_LIST::Init() {
  for (auto& row : members)
    for (auto& s : row) s->Init();
}

void SUBSTR_LIST::ResetSearches() {
  for (auto& row : members)
    for (auto& s : row) {
      s->search.ResetPrepared();
      s->ResetSearches();
    }
}

// Only a strictly greater weight replaces the choice, so ties keep the earlier member, and atom 1
// remains when no weight is above 0.
int SUBSTR_LIST::ChooseAtom() {
  pref_atom = 1;
  start_weight = 0;
  for (int g = 1; g <= Groups(); ++g)
    for (int j = 1; j <= GroupSize(g); ++j) {
      SUBSTR& s = Member(g, j);
      const int a = s.ChooseAtom();
      if (s.start_weight > start_weight) {
        start_weight = s.start_weight;
        pref_atom = a;
      }
    }
  return pref_atom;
}

// A verdict of 1 counts as held and as open, 2 only as open, and anything else as neither. The
// group fails when too many members hold or too few are still open.
bool SUBSTR_LIST::TestPartial() {
  const int d = fill->bondCount;
  for (int g = 1; g <= Groups(); ++g) {
    const int m = GroupSize(g);
    int held = 0, open = 0;
    for (int j = 1; j <= m; ++j) {
      const uint8_t v = Member(g, j).TestPartial();
      if (v == 1) {
        ++held;
        ++open;
      } else if (v == 2) {
        ++open;
      }
      // Asking stops when the maximum is already exceeded, or when enough members are open and the
      // maximum equals the group size and so cannot be exceeded. For three members with bounds
      // 1..3, a first verdict of 2 settles the group.
      if (held > group_max(KPOS, g) || (open >= group_min(KPOS, g) && group_max(KPOS, g) == m)) {
        for (int k = j + 1; k <= m; ++k) Member(g, k).SetState(d, 2);
        break;
      }
    }
    if (open < group_min(KPOS, g) || held > group_max(KPOS, g)) {
      // Members of later groups were not asked either; they get state 2 for this bond count, as
      // the skipped members of a settled group do.
      for (int h = g + 1; h <= Groups(); ++h)
        for (int k = 1; k <= GroupSize(h); ++k) Member(h, k).SetState(d, 2);
      return false;
    }
  }
  return true;
}

// A member's priority is divided by its group size, so 12 in a group of four counts as 3. If no
// share is above 0, pref_atom keeps its earlier value.
int SUBSTR_LIST::Priority() {
  pref_value = 0;
  for (int g = 1; g <= Groups(); ++g)
    for (int j = 1; j <= GroupSize(g); ++j) {
      SUBSTR& s = Member(g, j);
      const double v = static_cast<double>(s.Priority()) / GroupSize(g);
      if (pref_value < v) {
        pref_value = static_cast<int>(v);
        pref_atom = s.pref_atom;
      }
    }
  return pref_value;
}

// On a finished structure only members that hold count; there is no open state. A group with
// minimum 1 and maximum equal to its size is settled by the first member that holds.
bool SUBSTR_LIST::TestFinal() {
  for (int g = 1; g <= Groups(); ++g) {
    const int m = GroupSize(g);
    int held = 0;
    for (int j = 1; j <= m; ++j) {
      if (Member(g, j).TestFinal()) ++held;
      if (held > group_max(KPOS, g)) return false;
      if (held >= group_min(KPOS, g) && group_max(KPOS, g) == m) break;
    }
    if (held < group_min(KPOS, g)) return false;
  }
  return true;
}
