// The passes of a formula around fixed substructures: the member of a chosen
// group of alternatives, the concrete variants of the fixed substructures,
// and the assignments of the formula's typed atoms to their atoms. The fixed
// atoms become atoms 1, 2, ... of the pass, one block per substructure, and
// the core decides the bonds inside the blocks first.
#include <algorithm>

#include "kernel/generator/gen_driver.h"
#include "kernel/generator/pass_molecule.h"

namespace {

bool IsH(const STRING_TG& name) { return name == "H"; }

// First allowed multiplicity of the pair (i, j); 0 when not bonded.
int FirstMult(const SUBSTR_DATA& s, int i, int j) {
  return s.adj.X3Used(KPOS, i, j) < 1 ? 0 : s.adj(KPOS, i, j, 1);
}

// True as soon as one atom has "A" as its single allowed type. An atom that lists several
// alternatives does not count, even if "A" is among them.
bool OnlyAny(const SUBSTR& s) {
  for (int i = 1; i <= s.AtomCount(); ++i)
    if (s.atoms.X2Used(KPOS, i) == 1 && s.atoms(KPOS, i, 1).name == "A") return true;
  return false;
}

}  // namespace

// Rebuilds the fixed list from scratch: the entries of fixed_base first, then `extra` as the last
// one. Room for base + 1 entries is reserved up front, so the append needs no second allocation. A
// null `extra` leaves the base entries alone.
void GEN_DRIVER::ResetFixedList(const SUBSTR* extra) {
  ARRAY_BASE<SUBSTR>& list = restr.fixedInputs;
  const int base = fixed_base.x1_used;
  if (list.x1_dim < base + 1) list.ReAlloc(KPOS, base + 1);
  if (!list.ok) {
    ok = false;
    return;
  }
  for (int k = 1; k <= base; ++k) list(KPOS, k) = fixed_base(KPOS, k);
  list.x1_used = base;
  if (extra != nullptr) list(KPOS, ++list.x1_used) = *extra;
}

bool GEN_DRIVER::GroupFitsFixedList(int g) {
  // A member that could share atoms with a substructure already fixed would
  // lose the structures in which it does.
  SUBSTR_LIST& list = restr.substructures.list;
  for (int k = 1; k <= list.GroupSize(g); ++k) {
    const SUBSTR& member = list.Member(g, k);
    for (int f = 1; f <= restr.fixedInputs.x1_used; ++f)
      if (SubstrOverlap(restr.fixedInputs(KPOS, f), member) || !FewVariants(member, 100)) return false;
  }
  return true;
}

// Returns true once per pass. Without group fixing, or when no group qualifies, there is a single
// pass. Otherwise there is one pass per member of the chosen group, with that member as the last
// entry of restr.fixedInputs: a group of 3 members gives 3 passes.
bool GEN_DRIVER::NextFixedGroupMember() {
  if (gen_method != 2 || !restr.substrListOn) {
    if (!first_member) return false;
    first_member = false;
    return true;
  }
  SUBSTR_LIST& list = restr.substructures.list;
  if (first_member) {
    // GroupFitsFixedList compares against restr.fixedInputs, so the list must hold the base
    // entries only while groups are judged.
    ResetFixedList(nullptr);
    chosen_group = 0;
    int chosen_b = 0;
    int chosen_size = 0;
    for (int g = 1; g <= list.Groups(); ++g) {
      const int size = list.GroupSize(g);
      // Every pass fixes one member, so the group must demand at least one. With a minimum of 0,
      // structures holding no member would be lost.
      if (size < 2 || list.group_min(KPOS, g) < 1) continue;
      bool eligible = true;
      int b = 10000;
      for (int k = 1; k <= size && eligible; ++k) {
        SUBSTR& member = list.Member(g, k);
        if (member.substr_min <= 0 || OnlyAny(member)) eligible = false;
        b = std::min(b, member.AtomCount());
      }
      if (!eligible) continue;
      // The first choice needs at least 5 atoms in its smallest member and fewer than 10 members.
      // A later group replaces it only if it is no worse in both respects: after a choice with 6
      // atoms and 3 members, 6 and 3 takes over, but 8 and 2 does not.
      const bool candidate =
          chosen_group == 0 ? (b > 4 && size < 10) : (b >= chosen_b && size >= chosen_size);
      if (!candidate || !GroupFitsFixedList(g)) continue;
      chosen_group = static_cast<int16_t>(g);
      chosen_b = b;
      chosen_size = size;
    }
    first_member = false;
    ResetFixedList(nullptr);
    group_members.clear();
    if (chosen_group != 0) {
      for (int k = 1; k <= list.GroupSize(chosen_group); ++k) {
        SUBSTR& member = list.Member(chosen_group, k);
        // The copy is taken before partial_test is cleared on the list's own member, and the later
        // passes are fed from these copies.
        group_members.push_back(std::make_unique<SUBSTR>(member));
        // Every pass holds one member already; the group is judged on the
        // finished structure only.
        member.partial_test = false;
      }
      // NextFixedVariant and IsNewFixedPlacement look at this flag; without it they would treat
      // the pass as having no fixed part.
      restr.fixedOn = true;
      ResetFixedList(group_members.front().get());
      current_member = 1;
      ++fixed_group_passes;
    }
    return true;
  }
  if (chosen_group == 0 || current_member >= static_cast<int>(group_members.size())) return false;
  ++current_member;
  // current_member counts from 1, group_members from 0.
  ResetFixedList(group_members[static_cast<std::size_t>(current_member - 1)].get());
  ++fixed_group_passes;
  return true;
}

// Keeps one concrete module per fixed input. The modules are owned by fixedConcrete, while
// fixedSubstructures only borrows pointers to them, so it must be refilled after the resize, which
// may destroy surplus modules.
void GEN_DRIVER::SizeConcreteList() {
  const std::size_t n = static_cast<std::size_t>(restr.fixedInputs.x1_used);
  while (restr.fixedConcrete.size() < n) restr.fixedConcrete.push_back(std::make_unique<SUBSTR_FIX_MODULE>());
  restr.fixedConcrete.resize(n);
  restr.fixedSubstructures.clear();
  for (const std::unique_ptr<SUBSTR_FIX_MODULE>& f : restr.fixedConcrete) restr.fixedSubstructures.push_back(f.get());
}

// A cheap necessary test before variants are enumerated: each singly typed heavy atom must find a
// typed atom of the formula. True promises no assignment, because charges, radicals and atoms with
// several types are not looked at here.
bool GEN_DRIVER::FixedAtomsFitFormula() {
  const int kinds = brutto.atomtypen_h.x1_used;
  std::vector<int> left(static_cast<std::size_t>(kinds) + 1, 0);
  for (int t = 1; t <= kinds; ++t) left[static_cast<std::size_t>(t)] = brutto.atomtypen_h_anz(KPOS, t);
  for (int f = 1; f <= restr.fixedInputs.x1_used; ++f) {
    const SUBSTR& s = restr.fixedInputs(KPOS, f);
    const int n = s.AtomCount();
    for (int i = 1; i <= n; ++i) {
      if (s.atoms.X2Used(KPOS, i) != 1) continue;
      const ATOMTYP& type = s.atoms(KPOS, i, 1);
      // An atom of any type takes whatever the formula has left, a hydrogen included: the assignment of the
      // pass finds it a typed atom or finds none.
      if (IsH(type.name) || type.name == "A") continue;
      // Explicit hydrogen neighbours, the least number of hydrogens the typed atom must carry.
      int h = 0;
      for (int j = 1; j <= n; ++j)
        if (j != i && FirstMult(s, i, j) > 0 && s.atoms.X2Used(KPOS, j) == 1 && IsH(s.atoms(KPOS, j, 1).name)) ++h;
      int best = 0;
      for (int t = 1; t <= kinds; ++t) {
        const ATOMTYP_H& typed = brutto.atomtypen_h(KPOS, t);
        if (left[static_cast<std::size_t>(t)] <= 0 || typed.name != type.name ||
            typed.valence + typed.h_count != type.valence || typed.h_count < h)
          continue;
        // Takes the fitting kind with the fewest hydrogens, which keeps the richer ones for more
        // demanding atoms. With kinds of 1 and 3 hydrogens left and atoms needing 0 and then 2,
        // the first takes the 1 and the second still gets the 3; the other way round the second
        // would fail.
        if (best == 0 || typed.h_count < brutto.atomtypen_h(KPOS, best).h_count) best = t;
      }
      if (best == 0) return false;
      --left[static_cast<std::size_t>(best)];
    }
  }
  return true;
}

// Steps through all combinations of variants, one per fixed substructure, by backtracking. Two
// substructures with 2 and 3 variants give 6 combinations: (1,1), (1,2), (1,3), (2,1) and so on.
// Without fixed parts it returns true once.
bool GEN_DRIVER::NextFixedVariant() {
  if (!restr.fixedOn) {
    if (!first_variant) return false;
    first_variant = false;
    return true;
  }
  const int n = restr.fixedInputs.x1_used;
  // A reference to the member, since the position must survive between calls: after a success it
  // stands at n, and the next call goes on from there.
  int& p = variant_pos;
  const auto start = [&](int k) {
    const std::size_t u = static_cast<std::size_t>(k - 1);
    fixed_entries[u]->Start(restr.fixedInputs(KPOS, k), restr.fixedConcrete[u]->fix, variant_limit_);
  };
  const auto next = [&](int k) {
    const std::size_t u = static_cast<std::size_t>(k - 1);
    return fixed_entries[u]->Next(restr.fixedInputs(KPOS, k), restr.fixedConcrete[u]->fix);
  };
  if (first_variant) {
    if (!FixedAtomsFitFormula()) return false;
    SizeConcreteList();
    while (static_cast<int>(fixed_entries.size()) < n) fixed_entries.push_back(std::make_unique<SUBSTR_FIX_ENTRY>());
    variant_limit_ = VariantLimit();
    // Must come after the loop that creates the entries, because it hands the types to each of
    // them, and before the first start.
    SetEntryAnyTypes();
    if (!ok) return false;
    p = 1;
    start(1);
    if (!next(1)) return false;
    // With a single substructure its first variant is already a full combination. Falling into the
    // loop below would call next again and lose it.
    if (p == n) {
      first_variant = false;
      return true;
    }
  }
  // The last fixed substructure varies fastest.
  for (;;) {
    // Positions before the last have just received a new variant, so the following substructure
    // starts over from its first one.
    if (p < n) {
      ++p;
      start(p);
    }
    while (!next(p)) {
      // The first substructure has run out as well, so every combination has been delivered.
      if (--p == 0) return false;
    }
    if (p == n) {
      first_variant = false;
      return true;
    }
  }
}

// Bound handed to the variant search. It is computed only for a single substructure with `closed`
// set whose atoms each have exactly one type; in the other cases nothing is pruned.
int GEN_DRIVER::VariantLimit() const {
  if (restr.fixedInputs.x1_used != 1) return SUBSTR_FIX_ENTRY::kNoPruning;
  const SUBSTR& s = restr.fixedInputs(KPOS, 1);
  if (s.closed == 0) return SUBSTR_FIX_ENTRY::kNoPruning;
  const int atoms = s.AtomCount();
  int v = 0;
  for (int i = 1; i <= atoms; ++i) {
    if (s.atoms.X2Used(KPOS, i) != 1) return SUBSTR_FIX_ENTRY::kNoPruning;
    v += s.atoms(KPOS, i, 1).valence;
  }
  // c sums the formula's valences towards heavy atoms and h its hydrogens. Six typed atoms of
  // valence 3 with one hydrogen each give c = 18 and h = 6; a substructure of six atoms of valence
  // 4 has v = 24, so the limit is 9 + 6 - 12 = 3.
  int c = 0, h = 0;
  for (int t = 1; t <= brutto.atomtypen_h.x1_used; ++t) {
    const ATOMTYP_H& typed = brutto.atomtypen_h(KPOS, t);
    c += typed.valence * brutto.atomtypen_h_anz(KPOS, t);
    h += typed.h_count * brutto.atomtypen_h_anz(KPOS, t);
  }
  // The bonds the rest of the formula can offer the substructure's open valences.
  return c / 2 + h - v / 2;
}

// Collects the distinct atom types an "A" atom can stand for, with their number in the formula,
// and gives them to the entries. Typed atoms that differ only in how their valence is split
// between hydrogens and other bonds become one type: two of 1 + 3 and five of 2 + 2 count as seven
// of valence 4.
void GEN_DRIVER::SetEntryAnyTypes() {
  ARRAY<ATOMTYP>& types = any_types_;
  VEK_1D<int16_t>& counts = any_counts_;
  const int kinds = brutto.atomtypen_h.x1_used;
  // At most one type per kind, plus one place for the hydrogen appended at the end.
  types.ReAlloc(KPOS, kinds + 1);
  counts.ReAlloc(KPOS, kinds + 1);
  if (!types.ok || !counts.ok) {
    ok = false;
    return;
  }
  types.x1_used = 0;
  counts.x1_used = 0;
  bool hydrogens = false;
  for (int t = 1; t <= kinds; ++t) {
    const ATOMTYP_H& typed = brutto.atomtypen_h(KPOS, t);
    hydrogens |= typed.h_count > 0;
    ATOMTYP type;
    type.name = typed.name;
    type.charge = typed.charge;
    type.radical = typed.radical;
    type.valence = static_cast<int8_t>(typed.valence + typed.h_count);
    bool seen = false;
    for (int k = 1; k <= types.x1_used && !seen; ++k) seen = types(KPOS, k) == type;
    if (seen) continue;
    int count = 0;
    for (int u = 1; u <= kinds; ++u) {
      const ATOMTYP_H& other = brutto.atomtypen_h(KPOS, u);
      if (other.name == type.name && other.valence + other.h_count == type.valence && other.charge == type.charge &&
          other.radical == type.radical)
        count += brutto.atomtypen_h_anz(KPOS, u);
    }
    types(KPOS, ++types.x1_used) = type;
    counts(KPOS, ++counts.x1_used) = static_cast<int16_t>(count);
  }
  // Hydrogens are not kinds of their own but sit in h_count, so they are added as a separate type.
  // Its count is a fixed number, not the formula's hydrogen total.
  if (hydrogens) {
    ATOMTYP h;
    h.name = "H";
    types(KPOS, ++types.x1_used) = h;
    counts(KPOS, ++counts.x1_used) = 1000;
  }
  for (const std::unique_ptr<SUBSTR_FIX_ENTRY>& e : fixed_entries) e->SetAnyTypes(types, counts);
}

// The hydrogen window applies to "A" atoms too. For radicals only presence is compared, not the
// value, whereas charges must be equal.
bool GEN_DRIVER::TypeFits(const ATOMTYP& type, const ATOMTYP_H& typed, int hmin, int hmax) const {
  if (typed.h_count < hmin || typed.h_count > hmax) return false;
  if (type.name == "A") return true;
  return typed.name == type.name && typed.valence + typed.h_count == type.valence && typed.charge == type.charge &&
         (typed.radical != 0) == (type.radical != 0);
}

// Delivers the next assignment of typed atoms to the heavy atoms of the concrete substructures.
// The entries and the backup are built only while first_assign is set, so it has to be set again
// whenever the concrete variant changes; otherwise the search would run on the old one.
bool GEN_DRIVER::NextFixedAssignment() {
  const bool forward = first_assign;
  if (first_assign) {
    first_assign = false;
    entry_substr.clear();
    entry_atom.clear();
    entry_hmin.clear();
    entry_hmax.clear();
    for (std::size_t k = 0; k < restr.fixedConcrete.size(); ++k) {
      const SUBSTR_FIX& s = restr.fixedConcrete[k]->fix;
      const int n = s.AtomCount();
      for (int i = 1; i <= n; ++i) {
        const ATOMTYP& type = s.atoms(KPOS, i, 1);
        // Hydrogens get no entry of their own; they are covered by the h_count of the typed atom
        // they are bonded to.
        if (IsH(type.name)) continue;
        int hmin = 0, heavy = 0;
        for (int j = 1; j <= n; ++j) {
          if (j == i) continue;
          const int m = FirstMult(s, i, j);
          if (IsH(s.atoms(KPOS, j, 1).name))
            hmin += m;
          else
            heavy += m;
        }
        entry_substr.push_back(static_cast<int16_t>(k));
        entry_atom.push_back(static_cast<int16_t>(i));
        entry_hmin.push_back(static_cast<int16_t>(hmin));
        // The valence not used by heavy neighbours is the most that hydrogens can fill. A valence
        // 4 atom with one explicit hydrogen and one double bond to a heavy atom gets hmin 1 and
        // hmax 4 - 2 = 2.
        entry_hmax.push_back(static_cast<int16_t>(type.valence - heavy));
      }
    }
    const int kinds = brutto.atomtypen_h.x1_used;
    int total = 0;
    for (int t = 1; t <= kinds; ++t) total += brutto.atomtypen_h_anz(KPOS, t);
    if (total < 1) return false;
    z_beschr.Init(total);
    if (!z_beschr.ok) {
      ok = false;
      return false;
    }
    // PlaceAssignment overwrites the atom types in fixedConcrete. The search reads this copy
    // instead, or an "A" atom would be tested as the element it was last given.
    fixed_backup.clear();
    for (const std::unique_ptr<SUBSTR_FIX_MODULE>& f : restr.fixedConcrete)
      fixed_backup.push_back(std::make_unique<SUBSTR_FIX>(f->fix));
    entry_typed.assign(entry_substr.size(), 0);
    // Kinds count from 1, so index 0 stays unused, and a 0 in entry_typed means not assigned.
    typed_left.assign(static_cast<std::size_t>(kinds) + 1, 0);
    for (int t = 1; t <= kinds; ++t) typed_left[static_cast<std::size_t>(t)] = brutto.atomtypen_h_anz(KPOS, t);
  }
  if (!SearchAssignment(forward)) return false;
  PlaceAssignment();
  return ok;
}

// Depth-first search over the entries, trying kinds in increasing order so that no assignment
// comes twice. With two entries and one atom each of kinds 1 and 2, both fitting, the results are
// (1,2), then (2,1), then false.
bool GEN_DRIVER::SearchAssignment(bool forward) {
  const int entries = static_cast<int>(entry_substr.size());
  const int kinds = brutto.atomtypen_h.x1_used;
  int e = 0;
  int from = 1;
  if (!forward) {
    // A fixed part without heavy atoms has its one assignment only.
    if (entries == 0) return false;
    e = entries - 1;
    const std::size_t ue = static_cast<std::size_t>(e);
    // Resuming means giving back the last entry's atom and trying the kinds after it.
    ++typed_left[static_cast<std::size_t>(entry_typed[ue])];
    from = entry_typed[ue] + 1;
    entry_typed[ue] = 0;
  }
  for (;;) {
    if (e == entries) return true;
    const std::size_t ue = static_cast<std::size_t>(e);
    const ATOMTYP& type = fixed_backup[static_cast<std::size_t>(entry_substr[ue])]->atoms(KPOS, entry_atom[ue], 1);
    int found = 0;
    for (int t = from; t <= kinds && found == 0; ++t)
      if (typed_left[static_cast<std::size_t>(t)] > 0 &&
          TypeFits(type, brutto.atomtypen_h(KPOS, t), entry_hmin[ue], entry_hmax[ue]))
        found = t;
    if (found != 0) {
      entry_typed[ue] = static_cast<int16_t>(found);
      --typed_left[static_cast<std::size_t>(found)];
      ++e;
      from = 1;
      continue;
    }
    // The first entry has no kind left to try. By now every atom taken has been returned to
    // typed_left.
    if (e == 0) return false;
    --e;
    const std::size_t back = static_cast<std::size_t>(e);
    ++typed_left[static_cast<std::size_t>(entry_typed[back])];
    from = entry_typed[back] + 1;
    entry_typed[back] = 0;
  }
}

// Writes the found assignment into the concrete substructures, numbers their heavy atoms and lays
// out the atoms of the pass: the entries first, then what is left of the formula.
void GEN_DRIVER::PlaceAssignment() {
  const std::size_t count = restr.fixedConcrete.size();
  // Starts from the backup so that nothing of the previous assignment remains.
  for (std::size_t k = 0; k < count; ++k) restr.fixedConcrete[k]->fix = *fixed_backup[k];
  for (std::size_t e = 0; e < entry_substr.size(); ++e) {
    SUBSTR_FIX& s = restr.fixedConcrete[static_cast<std::size_t>(entry_substr[e])]->fix;
    const ATOMTYP_H& typed = brutto.atomtypen_h(KPOS, entry_typed[e]);
    ATOMTYP& type = s.atoms(KPOS, entry_atom[e], 1);
    type.name = typed.name;
    type.charge = typed.charge;
    type.radical = typed.radical;
    type.valence = static_cast<int8_t>(typed.valence + typed.h_count);
    s.atoms.X2Used(KPOS, entry_atom[e]) = 1;
  }
  // The numbering runs on across substructures, and hydrogens keep 0 in the map. If the first has
  // 3 heavy atoms, the second starts at 4.
  int next = 0;
  for (std::size_t k = 0; k < count; ++k) {
    SUBSTR_FIX& s = restr.fixedConcrete[k]->fix;
    const int n = s.AtomCount();
    s.map.ReAlloc(KPOS, std::max(n, 1));
    s.map.x1_used = n;
    s.map.Clear();
    for (int i = 1; i <= n; ++i)
      if (!IsH(s.atoms(KPOS, i, 1).name)) s.map(KPOS, i) = static_cast<int16_t>(++next);
    if (!s.map.ok) ok = false;
  }
  int a = 0;
  const auto put = [&](const ATOMTYP_H& typ) { SetPassAtom(++a, typ); };
  // Entries were collected in the same order as the maps were numbered, skipping hydrogens in both
  // cases, so entry e becomes atom e + 1. Changing one order without the other would attach the
  // wrong types to the fixed bonds.
  for (std::size_t e = 0; e < entry_substr.size(); ++e) put(brutto.atomtypen_h(KPOS, entry_typed[e]));
  const int kinds = brutto.atomtypen_h.x1_used;
  for (int t = 1; t <= kinds; ++t)
    for (int c = typed_left[static_cast<std::size_t>(t)]; c > 0; --c) put(brutto.atomtypen_h(KPOS, t));
}

bool GEN_DRIVER::FixedHasExtConditions() const {
  // Conditions on how a substructure lies in the rest of the structure make
  // its placement depend on more than its own atoms and bonds.
  for (const std::unique_ptr<SUBSTR_FIX_MODULE>& f : restr.fixedConcrete) {
    const SUBSTR_FIX& s = f->fix;
    if (s.dist_sets_x.X1Used() > 0 || s.aromatic_ring_sets.X1Used() > 0 || s.ring_sets.X1Used() > 0 ||
        s.sub_sets.X1Used() > 0)
      return true;
  }
  return false;
}

// Sets the store up on first use only; later calls return at once, so earlier placements stay
// known until new_fixed_store is set again.
void GEN_DRIVER::InitFixedHash() {
  if (!new_fixed_store || gen_method != 2) return;
  fixed_store.Init(500);
  new_fixed_store = false;
  if (!fixed_store.ok) ok = false;
}

// True means the pass should be run. False means either a repeated placement or a failure, so the
// caller has to look at `ok` to tell them apart.
bool GEN_DRIVER::IsNewFixedPlacement() {
  if (!restr.fixedOn || FixedHasExtConditions()) return true;
  ++fixed_placements;
  if (!skip_repeated_placements) return true;
  InitFixedHash();
  if (!ok) return false;
  BuildFixedPartMolecule();
  if (!fixed_mol.ok) {
    ok = false;
    return false;
  }
  // The call both tests and records the placement, so a second call with the same fixed part finds
  // it.
  if (fixed_store.InsertIfNew(&fixed_mol, false)) return true;
  if (!fixed_store.ok) ok = false;
  // Takes back the count made above, so repeats show up only in fixed_placements_skipped.
  --fixed_placements;
  ++fixed_placements_skipped;
  return false;
}

// Builds the fixed part alone as a molecule for the comparison. It reads entry_typed and the maps,
// so PlaceAssignment must have run for the current assignment.
void GEN_DRIVER::BuildFixedPartMolecule() {
  const int entries = static_cast<int>(entry_substr.size());
  int hydrogens = 0;
  // At least 1, because the hydrogens are entered at valence 1 even when there are no heavy atoms.
  int largest_total = 1;
  int largest_capacity = 0;
  for (int e = 0; e < entries; ++e) {
    const ATOMTYP_H& typed = brutto.atomtypen_h(KPOS, entry_typed[static_cast<std::size_t>(e)]);
    hydrogens += typed.h_count;
    largest_total = std::max(largest_total, typed.valence + typed.h_count);
    largest_capacity = std::max<int>(largest_capacity, typed.valence);
  }
  MOLECULE& mol = fixed_mol;
  mol.ReAlloc(static_cast<int16_t>(entries + hydrogens), static_cast<int16_t>(hydrogens));
  if (!mol.ok) return;
  mol.name = "";
  mol.valence_hist.ReAlloc(KPOS, largest_total);
  // The failure is passed on through mol.ok, which IsNewFixedPlacement checks.
  if (!mol.valence_hist.ok) return void(mol.ok = false);
  mol.valence_hist.x1_used = largest_total;
  mol.valence_hist.Clear();
  // Hydrogens count as atoms of valence 1 and the entries are added on top. Two entries of valence
  // 1 + 3 give 6 at position 1 and 2 at position 4.
  mol.valence_hist(KPOS, 1) = static_cast<int16_t>(hydrogens);
  int charge = 0;
  bool any_charge = false, any_radical = false;
  for (int e = 0; e < entries; ++e) {
    const int a = e + 1;
    const ATOMTYP_H& typed = brutto.atomtypen_h(KPOS, entry_typed[static_cast<std::size_t>(e)]);
    const int total = typed.valence + typed.h_count;
    if (total > 0) ++mol.valence_hist(KPOS, total);
    mol.atom_names(KPOS, a) = typed.name;
    charge += typed.charge;
    any_charge |= typed.charge != 0;
    any_radical |= typed.radical != 0;
    mol.valenz(KPOS, a) = static_cast<int8_t>(typed.valence);
    mol.hanz(KPOS, a) = static_cast<int8_t>(typed.h_count);
    // fixed_mol is reused for every placement, so the neighbour counts of the last one must be
    // cleared before bonds are added.
    mol.nb.X2Used(KPOS, a) = 0;
    mol.mult.X2Used(KPOS, a) = 0;
  }
  mol.charge = static_cast<int8_t>(charge);
  mol.with_charges = any_charge;
  mol.with_radicals = any_radical;
  for (int e = 0; e < entries; ++e) {
    const ATOMTYP_H& typed = brutto.atomtypen_h(KPOS, entry_typed[static_cast<std::size_t>(e)]);
    mol.charges(KPOS, e + 1) = any_charge ? typed.charge : int8_t{0};
    if (any_radical && typed.radical != 0)
      mol.radicals.Set(KPOS, e + 1);
    else
      mol.radicals.Reset(KPOS, e + 1);
  }
  mol.max_valenz = static_cast<int16_t>(largest_capacity);
  // The entries are the structure atoms 1 .. E in the concrete list's order,
  // so each substructure's map gives the entry of its atoms.
  int max_bond = 0;
  for (const std::unique_ptr<SUBSTR_FIX_MODULE>& f : restr.fixedConcrete) {
    const SUBSTR_FIX& s = f->fix;
    const int n = s.AtomCount();
    for (int m = 1; m <= n; ++m)
      for (int g = m + 1; g <= n; ++g) {
        const int mult = FirstMult(s, m, g);
        const int a = s.map(KPOS, m), b = s.map(KPOS, g);
        // A map value of 0 marks a hydrogen. Its bond is left out here because it is already
        // contained in hanz.
        if (mult <= 0 || a == 0 || b == 0) continue;
        AppendPassBond(mol, a, b, mult);
        max_bond = std::max(max_bond, mult);
      }
  }
  mol.max_bond = static_cast<int16_t>(max_bond);
  mol.with_2d = false;
  mol.with_3d = false;
}
