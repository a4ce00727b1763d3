// Pass set-up of a generator run: the levels between two concrete formulas
// and the core, and the numbering of the atoms of a pass.
#include <malloc.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kernel/generator/gen_driver.h"

int GEN_DRIVER::BondOrders() const {
  int sum = 0;
  for (int a = 1; a <= z_beschr.atomCount; ++a) sum += z_beschr.capacities(KPOS, a);
  return sum / 2;
}

bool GEN_DRIVER::TestFormulaRings() { return !restr.ringCountsOn || restr.ringCounts.TesteFormel(); }

bool GEN_DRIVER::NextAtomAssignment() {
  if (restr.fixedOn) return NextFixedAssignment();
  if (!first_assign) return false;
  first_assign = false;
  const int kinds = brutto.atomtypen_h.x1_used;
  int total = 0;
  for (int t = 1; t <= kinds; ++t) total += brutto.atomtypen_h_anz(KPOS, t);
  // A formula of hydrogens alone has no atom to build on.
  if (total < 1) return false;
  z_beschr.Init(total);
  if (!z_beschr.ok) {
    ok = false;
    return false;
  }
  OrderAtomTypes();
  int a = 0;
  for (int k = 1; k <= type_order.x1_used; ++k) {
    const int t = type_order(KPOS, k);
    const ATOMTYP_H& typ = brutto.atomtypen_h(KPOS, t);
    for (int c = brutto.atomtypen_h_anz(KPOS, t); c > 0; --c) SetPassAtom(++a, typ);
  }
  return true;
}

void GEN_DRIVER::SetPassAtom(int a, const ATOMTYP_H& typ) {
  z_beschr.names(KPOS, a) = typ.name;
  z_beschr.charges(KPOS, a) = typ.charge;
  if (typ.radical != 0)
    z_beschr.radicals.Set(KPOS, a);
  else
    z_beschr.radicals.Reset(KPOS, a);
  z_beschr.capacities(KPOS, a) = static_cast<uint8_t>(typ.valence);
  z_beschr.hydrogens(KPOS, a) = static_cast<uint8_t>(typ.h_count);
}

void GEN_DRIVER::OrderAtomTypes() {
  const int kinds = brutto.atomtypen_h.x1_used;
  // Names that required single substructures ask for are numbered first, so
  // that their atoms are bonded early and the list decides sooner; a small
  // forbidden substructure pulls its names forward a little.
  std::vector<const STRING_TG*> names;
  std::vector<int> weight;
  std::vector<int> name_of(static_cast<std::size_t>(kinds) + 1, 0);
  for (int t = 1; t <= kinds; ++t) {
    const STRING_TG& name = brutto.atomtypen_h(KPOS, t).name;
    std::size_t k = 0;
    while (k < names.size() && !(*names[k] == name)) ++k;
    if (k == names.size()) {
      names.push_back(&name);
      weight.push_back(0);
    }
    name_of[static_cast<std::size_t>(t)] = static_cast<int>(k);
  }
  if (restr.substrListOn) {
    SUBSTR_LIST& list = restr.substructures.list;
    for (int g = 1; g <= list.Groups(); ++g) {
      if (list.GroupSize(g) != 1) continue;
      const SUBSTR& member = list.Member(g, 1);
      const int atoms = member.atoms.X1Used();
      int contribution = 0;
      if (member.substr_max != 0 && member.substr_min > 0)
        contribution = 20 * atoms;
      else if (member.substr_max == 0 && atoms < 10)
        contribution = 5 * (10 - atoms);
      if (contribution == 0) continue;
      for (std::size_t k = 0; k < names.size(); ++k)
        for (int a = 1; a <= atoms; ++a)
          if (member.atoms.X2Used(KPOS, a) == 1 && member.atoms(KPOS, a, 1).name == *names[k]) {
            weight[k] += contribution;
            break;
          }
    }
  }
  std::vector<double> value(static_cast<std::size_t>(kinds) + 1, 0.0);
  for (int t = 1; t <= kinds; ++t) {
    const int count = brutto.atomtypen_h_anz(KPOS, t);
    const int w = weight[static_cast<std::size_t>(name_of[static_cast<std::size_t>(t)])];
    value[static_cast<std::size_t>(t)] = count > 0 ? static_cast<double>(w) / count : 0.0;
  }
  std::vector<int> order;
  order.reserve(static_cast<std::size_t>(kinds));
  for (int t = 1; t <= kinds; ++t)
    if (brutto.atomtypen_h(KPOS, t).valence > 1) order.push_back(t);
  const auto bonding_end = static_cast<std::ptrdiff_t>(order.size());
  for (int t = 1; t <= kinds; ++t)
    if (brutto.atomtypen_h(KPOS, t).valence <= 1) order.push_back(t);
  const auto by_value = [&value](int x, int y) {
    return value[static_cast<std::size_t>(x)] > value[static_cast<std::size_t>(y)];
  };
  std::stable_sort(order.begin(), order.begin() + bonding_end, by_value);
  std::stable_sort(order.begin() + bonding_end, order.end(), by_value);
  type_order.ReAlloc(KPOS, kinds);
  type_order.x1_used = kinds;
  for (int k = 1; k <= kinds; ++k) type_order(KPOS, k) = static_cast<int16_t>(order[static_cast<std::size_t>(k - 1)]);
  if (!type_order.ok) ok = false;
}

void GEN_DRIVER::ResetSubstrSearches() {
  // Only the substructure list and fixed substructures keep searches; a new
  // formula may change the atom count they were prepared for.
  if (restr.substrListOn) restr.substructures.list.ResetSearches();
  if (restr.fixedOn)
    for (const std::unique_ptr<SUBSTR_FIX_MODULE>& f : restr.fixedConcrete) f->fix.ResetSearches();
}

void GEN_DRIVER::SetIsoPoints() {
  const int b = BondOrders();
  if (isopoints_in.x1_used > 0) {
    isopoints = isopoints_in;
    if (!isopoints.ok) ok = false;
    return;
  }
  if (restr.fixedOn) {
    // The block bonds come first and are not compared; with conditions on
    // the surroundings of a fixed part nothing is.
    int c = 0;
    if (!FixedHasExtConditions()) {
      for (const std::unique_ptr<SUBSTR_FIX_MODULE>& f : restr.fixedConcrete) {
        const SUBSTR_FIX& s = f->fix;
        const int n = s.AtomCount();
        for (int i = 1; i <= n; ++i)
          for (int j = i + 1; j <= n; ++j)
            if (s.atoms(KPOS, i, 1).name != "H" && s.atoms(KPOS, j, 1).name != "H" && s.adj.X3Used(KPOS, i, j) > 0 &&
                s.adj(KPOS, i, j, 1) > 0)
              ++c;
      }
    }
    const double last = (b - c) * 0.6 + c;
    isopoints.ReAlloc(KPOS, std::max(b / 6 + 1, 1));
    if (!isopoints.ok) {
      ok = false;
      return;
    }
    isopoints.x1_used = 0;
    if (!FixedHasExtConditions())
      for (int p = c + 6; p <= last; p += 6) isopoints(KPOS, ++isopoints.x1_used) = static_cast<int16_t>(p);
    return;
  }
  const int count = static_cast<int>(b * 0.6) / 6;
  isopoints.ReAlloc(KPOS, std::max(count, 1));
  if (!isopoints.ok) {
    ok = false;
    return;
  }
  isopoints.x1_used = 0;
  for (int p = 6; p <= b * 0.6; p += 6) isopoints(KPOS, ++isopoints.x1_used) = static_cast<int16_t>(p);
}

bool GEN_DRIVER::TestFormula() {
  if (restr.bondRestrOn && !restr.bondRestr->TestFormula()) return false;
  if (restr.subformelOn)
    for (RESTR_MODULE* s : restr.subformeln)
      if (!s->TestFormula()) return false;
  if (restr.spruneOn && !restr.sprune->TestFormula()) return false;
  if (restr.substrListOn && !restr.substrList->TestFormula()) return false;
  if (restr.hybridOn && !restr.hybrid->TestFormula()) return false;
  return true;
}

bool GEN_DRIVER::NextHybridDistribution() {
  if (restr.hybridOn) return restr.hybrid->NextDistribution();
  if (!once) return false;
  once = false;
  return true;
}

void GEN_DRIVER::ConfigureCore() {
  ++pass_serial_;
  const int n = z_beschr.atomCount;
  int hydrogens = 0;
  for (int a = 1; a <= n; ++a) hydrogens += z_beschr.hydrogens(KPOS, a);
  core.hybridMarks = false;
  core.atomStates = &z_beschr;
  core.partial = &actual_fill;
  core.manager = &restr;
  core.atomCount = n;
  core.hydrogenCount = hydrogens;
  // Small structures are generated orderly: the canonicity test beats the
  // store of canonical forms there.
  core.method = (!restr.fixedOn && n <= 13) ? 1 : gen_method;
  core.collectAutomorphisms = restr.spruneOn;
  if (!restr.fixedOn && restr.hybridOn) {
    // Atoms of one state that the distribution of the pass gives different
    // hybridisations are no longer interchangeable.
    core.hybridMarks = true;
    core.hybridAtoms = &restr.hybridisation.assigned;
    core.hybridValues = &restr.hybridisation.atom_record;
  }
  // The final test refuses every disconnected structure.
  core.options.connectedOnly = true;
  core.blockSizes.x1_used = 0;
  if (restr.fixedOn) {
    // One block per concrete fixed substructure: its atoms placed in the structure.
    const int blocks = static_cast<int>(restr.fixedConcrete.size());
    core.blockSizes.ReAlloc(KPOS, std::max(blocks, 1));
    if (!core.blockSizes.ok) {
      ok = false;
      return;
    }
    for (int k = 1; k <= blocks; ++k) {
      const SUBSTR_FIX& s = restr.fixedConcrete[static_cast<std::size_t>(k - 1)]->fix;
      int placed = 0;
      for (int i = 1; i <= s.map.x1_used; ++i)
        if (s.map(KPOS, i) != 0) ++placed;
      core.blockSizes(KPOS, k) = static_cast<int16_t>(placed);
    }
    core.blockSizes.x1_used = blocks;
  }
  core.maxBond = brutto.max_bond;
  const int b = BondOrders();
  core.totalOrders = static_cast<int16_t>(b);
  core.checkPositions.ReAlloc(KPOS, std::max(b, 1));
  if (!core.checkPositions.ok) {
    ok = false;
    return;
  }
  core.checkPositions.Clear();
  // Positions from the input that no structure of the pass reaches are no positions.
  for (int k = 1; k <= isopoints.x1_used; ++k) {
    const int p = isopoints(KPOS, k);
    if (p >= 1 && p <= b) core.checkPositions.Set(KPOS, p);
  }
  // The whole pass, unless a worker shares it.
  core.options.subtreeDepth = 0;
  core.options.resumeAfter.clear();
  core.options.resumeEnd = 0;
}

void GEN_DRIVER::SetUpCore() {
  ConfigureCore();
  if (ok) InitCore();
}

bool GEN_DRIVER::HoldCoreTables(int atoms) {
  if (sink_ == nullptr) return true;
  const std::size_t bytes = GEN_CORE::TableBytes(atoms);
  if (!sink_->TracksTables(bytes) || bytes <= sink_->TablesHeld()) return true;
  // Larger tables wait for room in full: the smaller ones go first.
  DropCoreTables();
  // Units in the order the consumer reads them; a part right after its share.
  const int64_t order = part_unit_ != 0 ? 2 * static_cast<int64_t>(part_position_) + 1
                                        : 2 * static_cast<int64_t>(own_unit_ != 0 ? own_unit_ : claimed_unit_);
  return sink_->HoldTables(bytes, order, own_unit_ != 0 ? own_unit_ : claimed_unit_);
}

void GEN_DRIVER::DropCoreTables() {
  if (sink_ == nullptr || sink_->TablesHeld() == 0) return;
  core.ReleaseTables();
  actual_fill.ReleaseTables();
  // The pages go back to the system now: the worker that makes its tables
  // next takes them from an arena of its own.
  malloc_trim(0);
  sink_->DropTables();
}

void GEN_DRIVER::InitCore() {
  const int n = z_beschr.atomCount;
  const int b = core.totalOrders;
  if (!HoldCoreTables(n)) return;
  core.Init();
  if (core.ok) {
    core.interim = &interim;
    actual_fill.Init(n, b);
  }
  if (!core.ok || !actual_fill.ok) ok = false;
}
