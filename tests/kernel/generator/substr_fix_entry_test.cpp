// The variant enumerator: its order (bonds outside, types inside), its tests
// of valences and restrictions, its prunings, and a brute-force comparison on
// random substructures with open choices.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "kernel/generator/substr_fix_entry.h"
#include "kernel/substructure/pattern_builder.h"

namespace {

using substr_test::BuildPattern;
using substr_test::PatternBond;

// Drives the variant enumerator over small substructures with open atom types and bond
// multiplicities and compares what it writes, as text, with expected lists. Helpers fill the
// formula's types and the restrictions; Enumerate calls Start once and then Next until it fails,
// and Describe renders each target. The hand-written tests pin order, skipping and copying, while
// the random test holds the same strings against an independent nested odometer. Start has to come
// before Next, and the types given by SetAny stay with the enumerator across later Starts.
ATOMTYP Type(const std::string& name, int valence) {
  ATOMTYP t;
  t.name = name.c_str();
  t.valence = static_cast<int8_t>(valence);
  return t;
}

// Gives the enumerator the formula's types and how many atoms of each there are. The order
// matters, because an "A" atom tries the types in list order.
void SetAny(SUBSTR_FIX_ENTRY& e, const std::vector<std::pair<std::string, int>>& types) {
  ARRAY<ATOMTYP> list;
  VEK_1D<int16_t> counts;
  const int k = static_cast<int>(types.size());
  // At least one slot is allocated even for an empty list; the used length still says zero.
  list.ReAlloc(KPOS, std::max(k, 1));
  counts.ReAlloc(KPOS, std::max(k, 1));
  list.x1_used = k;
  counts.x1_used = k;
  for (int i = 1; i <= k; ++i) {
    const auto& [name, count] = types[static_cast<std::size_t>(i - 1)];
    list(KPOS, i) = Type(name, substr_test::UsualValence(name));
    counts(KPOS, i) = static_cast<int16_t>(count);
  }
  e.SetAnyTypes(list, counts);
}

void AddTypeRestr(SUBSTR_DATA& s, const std::vector<int>& atoms, const std::vector<std::string>& types, int lo,
                  int hi) {
  // Each call appends one more restriction, so several can be stacked. It bounds how many of the
  // listed atoms, numbered from 1, have one of the listed types.
  const int e = s.typ_sets.X1Used() + 1;
  s.typ_sets.ReAlloc(KPOS, e);
  s.typ_sets.X1Used() = e;
  s.typ_sets.ReAlloc(KPOS, e, static_cast<int>(atoms.size()));
  s.typ_sets.X2Used(KPOS, e) = static_cast<int>(atoms.size());
  for (std::size_t k = 0; k < atoms.size(); ++k) s.typ_sets(KPOS, e, static_cast<int>(k) + 1) = static_cast<int16_t>(atoms[k]);
  s.typ_types.ReAlloc(KPOS, e);
  s.typ_types.X1Used() = e;
  s.typ_types.ReAlloc(KPOS, e, static_cast<int>(types.size()));
  s.typ_types.X2Used(KPOS, e) = static_cast<int>(types.size());
  for (std::size_t k = 0; k < types.size(); ++k)
    s.typ_types(KPOS, e, static_cast<int>(k) + 1) = Type(types[k], substr_test::UsualValence(types[k]));
  s.typ_min.ReAlloc(KPOS, e);
  s.typ_max.ReAlloc(KPOS, e);
  s.typ_min.x1_used = s.typ_max.x1_used = e;
  s.typ_min(KPOS, e) = static_cast<int16_t>(lo);
  s.typ_max(KPOS, e) = static_cast<int16_t>(hi);
}

// Bounds {min, max} for single, double and triple bonds among `bonds`.
void AddEdgeRestr(SUBSTR_DATA& s, const std::vector<std::pair<int, int>>& bonds, const std::vector<std::pair<int, int>>& b) {
  // Appends a restriction like AddTypeRestr does. The two atoms of a pair may be given in either
  // order, and b must hold three bounds, for single, double and triple.
  const int e = s.edge_sets.X1Used() + 1;
  s.edge_sets.ReAlloc(KPOS, e);
  s.edge_sets.X1Used() = e;
  s.edge_sets.ReAlloc(KPOS, e, static_cast<int>(bonds.size()));
  s.edge_sets.X2Used(KPOS, e) = static_cast<int>(bonds.size());
  for (std::size_t k = 0; k < bonds.size(); ++k) s.edge_sets(KPOS, e, static_cast<int>(k) + 1) = {bonds[k].first, bonds[k].second};
  // Minimum and maximum alternate, so k / 2 picks the multiplicity and k % 2 the side: k = 3
  // writes b[1].second, the upper bound for double bonds, into edge2_max.
  VEK_1D<int16_t>* v[6] = {&s.edge1_min, &s.edge1_max, &s.edge2_min, &s.edge2_max, &s.edge3_min, &s.edge3_max};
  for (int k = 0; k < 6; ++k) {
    v[k]->ReAlloc(KPOS, e);
    v[k]->x1_used = e;
    const auto& bound = b[static_cast<std::size_t>(k / 2)];
    (*v[k])(KPOS, e) = static_cast<int16_t>(k % 2 == 0 ? bound.first : bound.second);
  }
}

// A concrete variant as text: the atom names, then the multiplicity of every bonded pair.
std::string Describe(const SUBSTR_INP& t) {
  std::string s;
  const int n = t.AtomCount();
  for (int i = 1; i <= n; ++i) {
    // A finished variant has exactly one type left per atom; more would mean a choice was left
    // open.
    EXPECT_EQ(t.atoms.X2Used(KPOS, i), 1) << "atom " << i << " is not concrete";
    s += t.atoms(KPOS, i, 1).name.c_str();
  }
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j) {
      // Unbonded pairs leave no trace in the text, so "CCO 1 2" does not say which pairs are
      // bonded. Strings are comparable only between variants of one source, where the bonded pairs
      // are fixed.
      if (t.adj(KPOS, i, j, 1) == 0) continue;
      EXPECT_EQ(t.adj.X3Used(KPOS, i, j), 1);
      // The matrix stores each bond in both directions while the loop visits i < j, so the
      // mirrored entry is checked here or not at all.
      EXPECT_EQ(t.adj.X3Used(KPOS, j, i), 1);
      EXPECT_EQ(t.adj(KPOS, i, j, 1), t.adj(KPOS, j, i, 1));
      s += " " + std::to_string(t.adj(KPOS, i, j, 1));
    }
  return s;
}

// The enumerator comes in by reference and is left exhausted, with its formula types intact, so a
// test can use it again. The limit bounds the open valences a variant may have; the default is
// high enough to prune nothing.
std::vector<std::string> Enumerate(SUBSTR_FIX_ENTRY& e, const SUBSTR_INP& source, int limit = 100000) {
  SUBSTR_INP target;
  e.Start(source, target, limit);
  std::vector<std::string> out;
  while (e.Next(source, target)) out.push_back(Describe(target));
  EXPECT_FALSE(e.Next(source, target)) << "an exhausted enumeration stays exhausted";
  return out;
}

using Strings = std::vector<std::string>;

TEST(SubstrFixEntry, WithoutChoicesGivesTheSourceOnce) {
  SUBSTR_INP s;
  BuildPattern(s, {{"C"}, {"C"}, {"O"}}, {{1, 2, {1}}, {2, 3, {2}}});
  SUBSTR_FIX_ENTRY e;
  SUBSTR_INP target;
  e.Start(s, target, 100000);
  ASSERT_TRUE(e.Next(s, target));
  EXPECT_EQ(Describe(target), "CCO 1 2");
  // Covers the diagonal and the unbonded pair 1-3 too, which Describe passes over: the target must
  // be a full copy of the source matrix.
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      ASSERT_EQ(target.adj.X3Used(KPOS, i, j), 1);
      EXPECT_EQ(target.adj(KPOS, i, j, 1), s.adj(KPOS, i, j, 1));
    }
  EXPECT_FALSE(e.Next(s, target));
  EXPECT_FALSE(e.Next(s, target));
}

TEST(SubstrFixEntry, BondAlternativesSingleFirstAndOverValencedSkipped) {
  SUBSTR_INP cc;
  BuildPattern(cc, {{"C"}, {"C"}}, {{1, 2, {1, 2}}});
  SUBSTR_FIX_ENTRY e;
  EXPECT_EQ(Enumerate(e, cc), (Strings{"CC 1", "CC 2"}));
  // An oxygen between two carbons takes one double bond at most; both double
  // would exceed its valence of 2, and so would one double and one single.
  SUBSTR_INP coc;
  BuildPattern(coc, {{"C"}, {"O"}, {"C"}}, {{1, 2, {1, 2}}, {2, 3, {1, 2}}});
  EXPECT_EQ(Enumerate(e, coc), (Strings{"COC 1 1"}));
}

TEST(SubstrFixEntry, TypesInnerOdometerBondsOuter) {
  SUBSTR_INP s;
  BuildPattern(s, {{"C", "N"}, {"C", "O"}}, {{1, 2, {1, 2}}});
  SUBSTR_FIX_ENTRY e;
  SetAny(e, {{"C", 2}, {"N", 1}, {"O", 1}});
  // Two multiplicities times two types on each atom give eight variants. The last atom changes
  // fastest and the bond slowest, and none drops out, since even N=O keeps within valences 3 and
  // 2.
  EXPECT_EQ(Enumerate(e, s), (Strings{"CC 1", "CO 1", "NC 1", "NO 1", "CC 2", "CO 2", "NC 2", "NO 2"}));
}

TEST(SubstrFixEntry, AnyAtomTakesTheFormulaTypesInTurn) {
  SUBSTR_INP s;
  BuildPattern(s, {{"A"}, {"C"}}, {{1, 2, {1}}});
  SUBSTR_FIX_ENTRY e;
  SetAny(e, {{"C", 3}, {"O", 1}, {"H", 8}});
  // Hydrogen in the formula list is tried like any other type, hence "HC 1" at the end.
  EXPECT_EQ(Enumerate(e, s), (Strings{"CC 1", "OC 1", "HC 1"}));
  // Without a list of formula types the "A" atom is one choice and stays "A".
  SUBSTR_FIX_ENTRY bare;
  EXPECT_EQ(Enumerate(bare, s), (Strings{"AC 1"}));
  // An "A" atom's bonds are not held against any valence.
  SUBSTR_INP heavy;
  BuildPattern(heavy, {{"A"}, {"C"}}, {{1, 2, {3}}});
  // The carbon is still checked, but three bonds fit its valence of 4.
  EXPECT_EQ(Enumerate(bare, heavy), (Strings{"AC 3"}));
}

TEST(SubstrFixEntry, TypeCountCheckSkipsTheLaterAtomsOfAnImpossibleStart) {
  // One N in the formula: once atoms 1 and 2 are both N, the choices of atom 3
  // are skipped up to its last one, which is still written (the check only
  // prunes), so N N C never appears while N N N does.
  SUBSTR_INP s;
  BuildPattern(s, {{"C", "N"}, {"C", "N"}, {"C", "N"}}, {{1, 2, {1}}, {2, 3, {1}}});
  SUBSTR_FIX_ENTRY e;
  SetAny(e, {{"C", 3}, {"N", 1}});
  // CNN and NCN ask for two nitrogens as well and are still written: the shortage shows only at
  // the last atom, where no later choices remain to be skipped. Callers must therefore not take a
  // written variant as fitting the formula.
  EXPECT_EQ(Enumerate(e, s), (Strings{"CCC 1 1", "CCN 1 1", "CNC 1 1", "CNN 1 1", "NCC 1 1", "NCN 1 1", "NNN 1 1"}));
}

TEST(SubstrFixEntry, TypeAndEdgeRestrictionsSelectVariants) {
  SUBSTR_INP s;
  BuildPattern(s, {{"C", "N"}, {"C", "N"}, {"C", "N"}}, {{1, 2, {1}}, {2, 3, {1}}});
  AddTypeRestr(s, {1, 2, 3}, {"N"}, 1, 1);
  SUBSTR_FIX_ENTRY e;
  // Three nitrogens are supplied so that the count check prunes nothing and the restriction alone
  // cuts the eight choices to three.
  SetAny(e, {{"C", 3}, {"N", 3}});
  EXPECT_EQ(Enumerate(e, s), (Strings{"CCN 1 1", "CNC 1 1", "NCC 1 1"}));

  SUBSTR_INP chain;
  BuildPattern(chain, {{"C"}, {"C"}, {"C"}, {"C"}}, {{1, 2, {1, 2}}, {2, 3, {1, 2}}, {3, 4, {1, 2}}});
  // Among the three bonds there must be exactly one double and no triple. The pair {3, 2} is
  // reversed on purpose of the check that orientation is irrelevant.
  AddEdgeRestr(chain, {{1, 2}, {3, 2}, {3, 4}}, {{0, 3}, {1, 1}, {0, 0}});
  // The supply of three carbons is still set, yet the four-carbon chain is enumerated: with one
  // type per atom there are no choices for the count check to skip.
  EXPECT_EQ(Enumerate(e, chain), (Strings{"CCCC 1 1 2", "CCCC 1 2 1", "CCCC 2 1 1"}));
}

TEST(SubstrFixEntry, FixedBondsAgainstAnEdgeRestrictionGiveNoVariant) {
  // No varied bond, but a type choice: the fixed triple bond breaks the
  // substructure's own edge restriction for every type choice.
  SUBSTR_INP s;
  BuildPattern(s, {{"N", "C"}, {"N"}}, {{1, 2, {3}}});
  // A triple bond fits both N and C on atom 1 and the N on atom 2, so valences reject nothing and
  // the empty result can come only from the bound of zero triples.
  AddEdgeRestr(s, {{2, 1}}, {{0, 1}, {0, 1}, {0, 0}});
  SUBSTR_FIX_ENTRY e;
  EXPECT_TRUE(Enumerate(e, s).empty());
}

TEST(SubstrFixEntry, AtomWithoutTypesHasNoVariant) {
  SUBSTR_INP s;
  BuildPattern(s, {{"C"}, {"C"}}, {{1, 2, {1, 2}}});
  // Emptied after building, so the atom has zero choices. The enumeration must then end at once
  // instead of writing a variant with an untyped atom.
  s.atoms.X2Used(KPOS, 2) = 0;
  SUBSTR_FIX_ENTRY e;
  EXPECT_TRUE(Enumerate(e, s).empty());
}

TEST(SubstrFixEntry, CopyContinuesAndStartRestarts) {
  SUBSTR_INP s;
  BuildPattern(s, {{"C", "N"}, {"C", "O"}, {"C", "N", "O"}}, {{1, 2, {1, 2}}, {2, 3, {1, 2}}});
  SUBSTR_FIX_ENTRY e;
  SetAny(e, {{"C", 3}, {"N", 3}, {"O", 3}});
  const Strings all = Enumerate(e, s);
  // Three variants are consumed before the copy, so this leaves at least three for the two
  // remainders to be compared on.
  ASSERT_GE(all.size(), 6u);
  SUBSTR_INP target;
  e.Start(s, target, 100000);
  for (int k = 0; k < 3; ++k) ASSERT_TRUE(e.Next(s, target));
  // The original runs to its end before the copy takes a step. A position shared between the two
  // would leave rest_copy empty. The copy also writes to its own target, so neither run disturbs
  // the other's.
  SUBSTR_FIX_ENTRY copy(e);
  SUBSTR_INP copy_target(target);
  Strings rest_original, rest_copy;
  while (e.Next(s, target)) rest_original.push_back(Describe(target));
  while (copy.Next(s, copy_target)) rest_copy.push_back(Describe(copy_target));
  EXPECT_EQ(rest_original, Strings(all.begin() + 3, all.end()));
  EXPECT_EQ(rest_copy, rest_original);
  const SUBSTR_FIX_ENTRY& self = e;
  e = self;  // self-assignment changes nothing
  EXPECT_FALSE(e.Next(s, target));
  // Start must rewind an exhausted enumerator, and the formula types have to survive both
  // exhaustion and the self-assignment.
  EXPECT_EQ(Enumerate(e, s), all);
}

// ---- brute force on random substructures ----

struct Random {
  // Entry i - 1 holds the alternatives of atom i, whereas the bonds number their atoms from 1.
  std::vector<std::vector<std::string>> types;
  std::vector<PatternBond> bonds;
};

const std::vector<std::string> kNames = {"C", "N", "O", "S", "Cl"};

// Appends to r, so it needs an empty record.
void RandomRecord(std::mt19937& rng, Random& r) {
  const int n = std::uniform_int_distribution<int>(1, 5)(rng);
  for (int i = 0; i < n; ++i) {
    std::vector<std::string> names = kNames;
    std::shuffle(names.begin(), names.end(), rng);
    // Cutting a shuffled list gives one to three different names in random order, so the
    // enumerator cannot rely on alternatives being sorted.
    names.resize(static_cast<std::size_t>(std::uniform_int_distribution<int>(1, 3)(rng)));
    r.types.push_back(names);
  }
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j) {
      // Leaves out about one pair in three; the structure may therefore fall into unconnected
      // parts.
      if (std::uniform_int_distribution<int>(0, 2)(rng) == 0) continue;
      std::vector<int> mults = {1, 2, 3};
      std::shuffle(mults.begin(), mults.end(), rng);
      mults.resize(static_cast<std::size_t>(std::uniform_int_distribution<int>(1, 3)(rng)));
      // Lower multiplicities are expected first, and BruteForce walks the list as stored, so an
      // unsorted list would upset the order comparison.
      std::sort(mults.begin(), mults.end());
      r.bonds.push_back({i, j, mults});
    }
}

// Random records with at most a few thousand combinations, so that the brute force stays quick.
Random MakeRandom(std::mt19937& rng) {
  // Draws anew until the record is small enough. Five atoms with ten bonds and three choices
  // everywhere would make 3^15, over 14 million combinations, while a single atom has at most
  // three, so an acceptable record turns up sooner or later.
  for (;;) {
    Random r;
    RandomRecord(rng, r);
    long long combinations = 1;
    for (const auto& t : r.types) combinations *= static_cast<long long>(t.size());
    for (const PatternBond& b : r.bonds) combinations *= static_cast<long long>(b.mults.size());
    if (combinations <= 3000) return r;
  }
}

// Every combination that respects valences and restrictions, in bond-major,
// last-fastest order, with its text form and its open valences (least valence
// of each atom minus its bond sum).
struct Expected {
  std::string text;
  int deficit;
};

std::vector<Expected> BruteForce(const Random& r, const SUBSTR_DATA& s) {
  const int n = static_cast<int>(r.types.size());
  const int nb = static_cast<int>(r.bonds.size());
  std::vector<Expected> out;
  // The chosen multiplicity index of each bond, forming the outer odometer; tc below is the inner
  // one for the types.
  std::vector<int> bc(static_cast<std::size_t>(nb), 0);
  for (;;) {
    std::vector<int> sum(static_cast<std::size_t>(n) + 1, 0);
    for (int b = 0; b < nb; ++b) {
      const PatternBond& pb = r.bonds[static_cast<std::size_t>(b)];
      const int m = pb.mults[static_cast<std::size_t>(bc[static_cast<std::size_t>(b)])];
      sum[static_cast<std::size_t>(pb.a)] += m;
      sum[static_cast<std::size_t>(pb.b)] += m;
    }
    bool edges_ok = true;
    for (int e = 1; e <= s.edge_sets.X1Used(); ++e) {
      // Indexed by multiplicity, so slot 0 stays unused.
      int c[4] = {0, 0, 0, 0};
      for (int k = 1; k <= s.edge_sets.X2Used(KPOS, e); ++k) {
        const INT_PAIR p = s.edge_sets(KPOS, e, k);
        for (int b = 0; b < nb; ++b) {
          const PatternBond& pb = r.bonds[static_cast<std::size_t>(b)];
          // Random bonds are stored with a < b, so a listed pair has to be sorted before it is
          // compared.
          if (std::min(p.x, p.y) == pb.a && std::max(p.x, p.y) == pb.b)
            ++c[pb.mults[static_cast<std::size_t>(bc[static_cast<std::size_t>(b)])]];
        }
      }
      edges_ok = edges_ok && c[1] >= s.edge1_min(KPOS, e) && c[1] <= s.edge1_max(KPOS, e) &&
                 c[2] >= s.edge2_min(KPOS, e) && c[2] <= s.edge2_max(KPOS, e) && c[3] >= s.edge3_min(KPOS, e) &&
                 c[3] <= s.edge3_max(KPOS, e);
    }
    std::vector<int> tc(static_cast<std::size_t>(n), 0);
    // If the bond choice breaks an edge restriction, the type loop is not entered at all and the
    // next bond choice follows.
    for (bool more_types = edges_ok; more_types;) {
      bool ok = true;
      int deficit = 0;
      std::string text;
      for (int i = 1; i <= n; ++i) {
        const auto& alts = r.types[static_cast<std::size_t>(i - 1)];
        const std::string& name = alts[static_cast<std::size_t>(tc[static_cast<std::size_t>(i - 1)])];
        text += name;
        if (sum[static_cast<std::size_t>(i)] > substr_test::UsualValence(name)) ok = false;
        int least = 1000;
        // Taken over all alternatives of the atom, not the chosen one, so the deficit depends on
        // the bonds alone. An atom open to C or O with bond sum 1 has least valence 2 and adds 1,
        // even in the variants where it is C.
        for (const std::string& a : alts) least = std::min(least, substr_test::UsualValence(a));
        // Clamped at zero so that an atom bonded beyond its least valence does not offset the open
        // valences of another.
        deficit += std::max(0, least - sum[static_cast<std::size_t>(i)]);
      }
      for (int e = 1; e <= s.typ_sets.X1Used(); ++e) {
        int c = 0;
        for (int k = 1; k <= s.typ_sets.X2Used(KPOS, e); ++k) {
          const int a = s.typ_sets(KPOS, e, k);
          const std::string& name =
              r.types[static_cast<std::size_t>(a - 1)][static_cast<std::size_t>(tc[static_cast<std::size_t>(a - 1)])];
          for (int t = 1; t <= s.typ_types.X2Used(KPOS, e); ++t)
            if (name == s.typ_types(KPOS, e, t).name.c_str()) {
              ++c;
              // Counts an atom once even if the restriction lists its type twice.
              break;
            }
        }
        ok = ok && c >= s.typ_min(KPOS, e) && c <= s.typ_max(KPOS, e);
      }
      if (ok) {
        for (int b = 0; b < nb; ++b)
          text += " " + std::to_string(r.bonds[static_cast<std::size_t>(b)]
                                           .mults[static_cast<std::size_t>(bc[static_cast<std::size_t>(b)])]);
        out.push_back({text, deficit});
      }
      // Finds the last atom with an alternative left, advances it and resets those after it: two
      // atoms with two choices each run 00, 01, 10, 11. No such atom ends the type loop.
      int i = n - 1;
      while (i >= 0 && tc[static_cast<std::size_t>(i)] + 1 >= static_cast<int>(r.types[static_cast<std::size_t>(i)].size())) --i;
      if (i < 0) break;
      ++tc[static_cast<std::size_t>(i)];
      for (int k = i + 1; k < n; ++k) tc[static_cast<std::size_t>(k)] = 0;
    }
    // The same step for the bonds. Without bonds b starts at -1 and the loop ends after one pass,
    // so the type choices are still listed once.
    int b = nb - 1;
    while (b >= 0 && bc[static_cast<std::size_t>(b)] + 1 >= static_cast<int>(r.bonds[static_cast<std::size_t>(b)].mults.size())) --b;
    if (b < 0) break;
    ++bc[static_cast<std::size_t>(b)];
    for (int k = b + 1; k < nb; ++k) bc[static_cast<std::size_t>(k)] = 0;
  }
  return out;
}

TEST(SubstrFixEntry, MatchesBruteForceOnRandomSubstructures) {
  // A fixed seed makes a failing round repeatable. The distributions and the shuffle are left to
  // the standard library, so another library may draw different records.
  std::mt19937 rng(20261217);
  int with_variants = 0;
  for (int round = 0; round < 300; ++round) {
    const Random r = MakeRandom(rng);
    SUBSTR_INP s;
    BuildPattern(s, r.types, r.bonds);
    const int n = static_cast<int>(r.types.size());
    // Rounds rotate by remainder: 0 has no restriction, 1 may get one on types, 2 may get one on
    // bonds.
    if (round % 3 == 1) {
      std::vector<int> atoms;
      for (int i = 1; i <= n; ++i)
        if (std::uniform_int_distribution<int>(0, 1)(rng) == 1) atoms.push_back(i);
      if (!atoms.empty()) {
        const int lo = std::uniform_int_distribution<int>(0, 1)(rng);
        AddTypeRestr(s, atoms, {"C", "O"}, lo, lo + std::uniform_int_distribution<int>(0, 2)(rng));
      }
    }
    if (round % 3 == 2 && !r.bonds.empty()) {
      std::vector<std::pair<int, int>> listed;
      for (const PatternBond& b : r.bonds)
        if (std::uniform_int_distribution<int>(0, 1)(rng) == 1) listed.push_back({b.b, b.a});
      // Among the listed bonds up to five may be single, at most one double and none triple. They
      // were listed with their atoms swapped, which must make no difference.
      if (!listed.empty()) AddEdgeRestr(s, listed, {{0, 5}, {0, 1}, {0, 0}});
    }
    const std::vector<Expected> expected = BruteForce(r, s);
    Strings expected_text;
    for (const Expected& x : expected) expected_text.push_back(x.text);

    // Enough of every type in the formula: nothing is pruned, the order is
    // bond-major and last-fastest.
    SUBSTR_FIX_ENTRY e;
    // Nine of each type outnumber the at most five atoms, so the count check cannot interfere.
    SetAny(e, {{"C", 9}, {"N", 9}, {"O", 9}, {"S", 9}, {"Cl", 9}});
    auto text_of = [&](const Strings& got) {
      std::string t;
      for (const std::string& g : got) t += g + "|";
      return t;
    };
    // The enumerator writes the multiplicities of bonded pairs, which are the random bonds in pair order.
    const Strings got = Enumerate(e, s);
    ASSERT_EQ(got, expected_text) << "round " << round << ": " << text_of(got);
    EXPECT_EQ(Enumerate(e, s, 100000 + round), expected_text) << "limits of 100000 and above never prune";
    if (!expected.empty()) ++with_variants;

    // With a limit, every variant kept is admissible, and no variant whose
    // open valences stay within the limit is lost.
    const int limit = std::uniform_int_distribution<int>(0, 3)(rng);
    const Strings pruned = Enumerate(e, s, limit);
    const std::set<std::string> all(expected_text.begin(), expected_text.end());
    const std::set<std::string> kept(pruned.begin(), pruned.end());
    EXPECT_EQ(kept.size(), pruned.size()) << "no variant twice";
    for (const std::string& p : pruned) EXPECT_TRUE(all.count(p)) << p;
    for (const Expected& x : expected) {
      // The limit works in one direction only: variants above it may be kept or dropped, those
      // within it must be present. With limit 1, a variant with deficit 2 is not asked for.
      if (x.deficit <= limit) {
        EXPECT_TRUE(kept.count(x.text)) << "round " << round << " lost " << x.text;
      }
    }

    // Scarce types: every variant written is admissible, every admissible one
    // whose types the formula supplies is written.
    SUBSTR_FIX_ENTRY scarce;
    SetAny(scarce, {{"C", 1}, {"N", 1}, {"O", 2}, {"S", 1}, {"Cl", 1}});
    const Strings few = Enumerate(scarce, s);
    const std::set<std::string> few_set(few.begin(), few.end());
    EXPECT_EQ(few_set.size(), few.size());
    for (const std::string& f : few) EXPECT_TRUE(all.count(f)) << f;
    for (const std::string& x : expected_text) {
      // Without bonds the text has no space; find then gives npos and substr takes the whole
      // string.
      const std::string atoms = x.substr(0, x.find(' '));
      int c = 0, nn = 0, o = 0, sulfur = 0, cl = 0;
      for (std::size_t k = 0; k < atoms.size(); ++k) {
        // Chlorine is tested before carbon and its second letter skipped, since its C would
        // otherwise be counted as a carbon. In "CCl" position 0 reads "CC" and counts as carbon,
        // position 1 as chlorine.
        if (atoms.compare(k, 2, "Cl") == 0) {
          ++cl;
          ++k;
        } else if (atoms[k] == 'C') {
          ++c;
        } else if (atoms[k] == 'N') {
          ++nn;
        } else if (atoms[k] == 'O') {
          ++o;
        } else if (atoms[k] == 'S') {
          ++sulfur;
        }
      }
      // These bounds repeat the counts given to scarce above and must change with them. Variants
      // beyond them are not checked for absence, as the count check may let some through.
      if (c <= 1 && nn <= 1 && o <= 2 && sulfur <= 1 && cl <= 1) {
        EXPECT_TRUE(few_set.count(x)) << "lost " << x;
      }
    }
  }
  // Over half of the 300 rounds must yield variants; otherwise the comparisons would mostly match
  // empty lists with empty lists.
  EXPECT_GT(with_variants, 150);
}

}  // namespace
