// The choice of the substructures a run lays down as fixed blocks: required
// single substructures, largest first, macros always, the others when they
// cannot overlap one already chosen and have few concrete variants.
#include <memory>
#include <utility>
#include <vector>

#include "kernel/generator/gen_driver.h"
#include "kernel/generator/substr_fix_entry.h"
#include "kernel/substructure/substr_fix.h"

namespace {

bool HasOnlyAnyAtom(const SUBSTR& s) {
  const int n = s.AtomCount();
  for (int i = 1; i <= n; ++i)
    if (s.atoms.X2Used(KPOS, i) == 1 && s.atoms(KPOS, i, 1).name == "A") return true;
  return false;
}

void Append(ARRAY_BASE<SUBSTR>& list, const SUBSTR& s) {
  if (list.x1_used >= list.x1_dim) list.ReAlloc(KPOS, list.x1_used + 4);
  if (!list.ok) return;
  list(KPOS, ++list.x1_used) = s;
}

}  // namespace

bool GEN_DRIVER::FewVariants(const SUBSTR& s, int limit) {
  // Runs before any formula is known: no list of types for "A" atoms.
  auto target = std::make_unique<SUBSTR_FIX>();
  SUBSTR_FIX_ENTRY entry;
  entry.Start(s, *target, SUBSTR_FIX_ENTRY::kNoPruning);
  int count = 0;
  while (entry.Next(s, *target))
    if (++count > limit) return false;
  return true;
}

void GEN_DRIVER::SelectFixedSubstr() {
  if (!restr.substrListOn || gen_method != 2) return;
  restr.fixedInputs.x1_used = 0;
  SUBSTR_LIST& list = restr.substructures.list;
  const int groups = list.Groups();

  std::vector<int> candidates;
  for (int g = 1; g <= groups; ++g)
    if (list.GroupSize(g) == 1 && list.Member(g, 1).substr_min >= 1 && list.group_min(KPOS, g) > 0)
      candidates.push_back(g);
  auto atoms_of = [&](int g) { return list.Member(g, 1).AtomCount(); };
  // Largest first; among equals the group order stays for the first of them.
  for (std::size_t a = 0; a < candidates.size(); ++a) {
    std::size_t best = a;
    for (std::size_t m = a + 1; m < candidates.size(); ++m)
      if (atoms_of(candidates[m]) > atoms_of(candidates[best])) best = m;
    if (best != a) std::swap(candidates[a], candidates[best]);
  }

  std::vector<bool> remove(static_cast<std::size_t>(groups) + 1, false);
  auto fix = [&](int g) {
    const SUBSTR& member = list.Member(g, 1);
    restr.fixedOn = true;
    Append(restr.fixedInputs, member);
    if (member.substr_min == 1 && member.substr_max == SUBSTR::kUnbounded) remove[static_cast<std::size_t>(g)] = true;
  };
  for (int g : candidates)
    if (list.Member(g, 1).is_makro != 0) fix(g);
  for (int g : candidates) {
    const SUBSTR& member = list.Member(g, 1);
    if (member.is_makro != 0 || HasOnlyAnyAtom(member)) continue;
    bool overlaps = false;
    for (int k = 1; k <= restr.fixedInputs.x1_used && !overlaps; ++k)
      overlaps = SubstrOverlap(restr.fixedInputs(KPOS, k), member);
    if (!overlaps && FewVariants(member, 100)) fix(g);
  }

  // The kept groups, renumbered in their old order.
  std::vector<std::vector<std::unique_ptr<SUBSTR>>> kept;
  std::vector<std::pair<int16_t, int16_t>> bounds;
  for (int g = 1; g <= groups; ++g) {
    if (remove[static_cast<std::size_t>(g)]) continue;
    kept.push_back(std::move(list.members[static_cast<std::size_t>(g - 1)]));
    bounds.emplace_back(list.group_min(KPOS, g), list.group_max(KPOS, g));
  }
  list.members = std::move(kept);
  const int left = list.Groups();
  list.group_min.x1_used = left;
  list.group_max.x1_used = left;
  for (int g = 1; g <= left; ++g) {
    list.group_min(KPOS, g) = bounds[static_cast<std::size_t>(g - 1)].first;
    list.group_max(KPOS, g) = bounds[static_cast<std::size_t>(g - 1)].second;
  }
  if (left == 0) restr.substrListOn = false;
  fixed_base = restr.fixedInputs;
}
