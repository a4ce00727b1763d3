/*
 * Copies one generator input record into the objects a run works with: the settings holder, the
 * formula and the restriction manager. Init attaches these three and resets `ok`, so it has to
 * come before Read, which goes through the stored pointers. Read first puts the manager's switches
 * out and then transfers item by item, each enabled item setting its own switch. Refusals do not
 * break off the transfer; they only clear `ok`, which the caller tests at the end. Substructure
 * files are the one part that is loaded from disk here, and they come last.
 */
#include "kernel/generator/mol_read.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <limits>
#include <string>

#include "kernel/foundation/messages.h"
#include "kernel/generator/restr_manager.h"
#include "kernel/input/brutto_transfer.h"
#include "kernel/input/brutto_weich.h"
#include "kernel/input/inputfile40.h"
#include "kernel/substructure/substr_list.h"

namespace {

// Tests a 32-bit bound before it is narrowed: 32767 passes, while 40000 is refused because as an
// int16_t it would read -25536.
bool Fits16(int32_t v) {
  return v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max();
}

}  // namespace

void MOL_READ::Init(BRUTTO_WEICH& formulaIn, RESTR_MANAGER& restrictionsIn, GEN_RUN_SETTINGS& driverIn) {
  formula = &formulaIn;
  restrictions = &restrictionsIn;
  driver = &driverIn;
  ok = true;  // a refused record of the last run does not hold up this one
}

void MOL_READ::Read(const INPUTFILE40& input) {
  // Has to come first: most blocks of TransferInput only ever set a switch to true, so without
  // this a restriction of the previous run would stay in force.
  ClearSwitches();
  TransferInput(input);
}

void MOL_READ::ClearSwitches() {
  RESTR_MANAGER& r = *restrictions;
  r.chargeSplittingOn = false;
  r.aromaticFilterOn = false;
  r.spruneOn = false;
  r.ringCountsOn = false;
  r.bondRestrOn = false;
  r.fixedOn = false;
  r.substrListOn = false;
  r.subformelOn = false;
  r.hybridOn = false;
  r.aromaticBondsOn = false;
}

void MOL_READ::TransferInput(const INPUTFILE40& in) {
  GEN_RUN_SETTINGS& d = *driver;
  RESTR_MANAGER& r = *restrictions;

  // The run settings.
  d.isopoints_in = in.isopoints;
  d.gen_method = in.gen_method;
  d.comp_max = in.comp_max;
  d.save_max = in.save_max;

  // Bounds that the formula's 16-bit counts cannot hold would change their
  // meaning if they were cut down: refused.
  if (in.with_atom_anz && (!Fits16(in.atom_min) || !Fits16(in.atom_max))) {
    AppendWarningFile("ATOM_ANZ\tbounds out of range !\n");
    ok = false;
  }
  if (in.with_edge_anz && (!Fits16(in.kant_min) || !Fits16(in.kant_max))) {
    AppendWarningFile("EDGE_ANZ\tbounds out of range !\n");
    ok = false;
  }

  // The formula items, with the defaults of the items switched off.
  TransferFormula(in, *formula);
  r.chargeSplittingOn = in.with_charge_splitting;
  r.maxBond = static_cast<uint8_t>(in.max_bond);

  // The restriction modules. Those this program has not got refuse the run.
  if (in.with_hybrid) {
    HYBRID& h = r.hybridisation;
    r.hybridOn = true;
    // Points into the manager itself, so the manager keeps ownership and nothing is to be freed
    // through this pointer.
    r.hybrid = &h;
    h.hybrid_namen = in.hybrid_namen;
    h.hybrid = in.hybrid;
    h.hybrid_h_anz = in.hybrid_h_anz;
    h.hybrid_min = in.hybrid_min;
    h.hybrid_max = in.hybrid_max;
  }
  RING_CYCLE_ANZ& rings = r.ringCounts;
  // Emptied even when both items are off, since the object outlives the run. Ring and cycle
  // entries share it and either item sets ringCountsOn, so clearing between the two blocks would
  // lose the ring entries.
  rings.ClearEntries();
  if (in.with_ring_anz) {
    r.ringCountsOn = true;
    // The used count of the lower limits governs the loop; the other three vectors are read at the
    // same indices and must be at least as long.
    for (int j = 1; j <= in.ring_limits_min.x1_used; ++j)
      rings.AddRingEntry(in.ring_limits_min(KPOS, j), in.ring_limits_max(KPOS, j), in.ring_anz_min(KPOS, j),
                         in.ring_anz_max(KPOS, j));
  }
  if (in.with_cycle_anz) {
    r.ringCountsOn = true;
    for (int j = 1; j <= in.cycle_limits_min.x1_used; ++j)
      rings.AddCycleEntry(in.cycle_limits_min(KPOS, j), in.cycle_limits_max(KPOS, j), in.cycle_anz_min(KPOS, j),
                          in.cycle_anz_max(KPOS, j));
  }
  if (in.with_bond_anz) {
    BondRestr& b = r.bondCounts;
    r.bondRestrOn = true;
    r.bondRestr = &b;
    b.test_abst = in.bondtest_abst;
    b.test_faktor = in.bondtest_faktor;
    b.bond_sets_x = in.bond_sets_x;
    b.bond_sets_y = in.bond_sets_y;
    b.SetGroups(in.b_min, in.b_max, in.b_mult, in.b_type);
  }
  // subformulae owns the objects and subformeln holds plain pointers to them, so the two are
  // emptied together; otherwise the second would point at destroyed objects.
  r.subformulae.clear();
  r.subformeln.clear();
  if (in.with_subformel_names) {
    r.subformelOn = true;
    for (int b = 1; b <= in.subf_names.X1Used(); ++b) {
      auto s = std::make_unique<SUBFORMEL>();
      SUBF_INP& e = s->input;
      const int len = in.subf_names.X2Used(KPOS, b);
      // The two flags tell which pair of vectors is filled: namen with na_anz here, typen with
      // typ_anz in the block for types below.
      e.name_flag = true;
      e.typ_flag = false;
      // An empty row still asks for one element, but its used count stays 0, so no entry counts as
      // present.
      e.namen.ReAlloc(KPOS, std::max(len, 1));
      e.na_anz.ReAlloc(KPOS, std::max(len, 1));
      e.namen.x1_used = len;
      e.na_anz.x1_used = len;
      for (int k = 1; k <= len; ++k) {
        e.namen(KPOS, k) = in.subf_names(KPOS, b, k);
        e.na_anz(KPOS, k) = in.subf_names_anz(KPOS, b, k);
      }
      s->occ_min = in.subf_names_min(KPOS, b);
      s->occ_max = in.subf_names_max(KPOS, b);
      r.subformulae.push_back(std::move(s));
    }
  }
  if (in.with_subformel_types) {
    r.subformelOn = true;
    for (int b = 1; b <= in.subf_types.X1Used(); ++b) {
      auto s = std::make_unique<SUBFORMEL>();
      SUBF_INP& e = s->input;
      const int len = in.subf_types.X2Used(KPOS, b);
      e.name_flag = false;
      e.typ_flag = true;
      e.typen.ReAlloc(KPOS, std::max(len, 1));
      e.typ_anz.ReAlloc(KPOS, std::max(len, 1));
      e.typen.x1_used = len;
      e.typ_anz.x1_used = len;
      for (int k = 1; k <= len; ++k) {
        e.typen(KPOS, k) = in.subf_types(KPOS, b, k);
        e.typ_anz(KPOS, k) = in.subf_types_anz(KPOS, b, k);
      }
      s->occ_min = in.subf_types_min(KPOS, b);
      s->occ_max = in.subf_types_max(KPOS, b);
      r.subformulae.push_back(std::move(s));
    }
  }
  // Built once both blocks are through, so the pointers follow the order of the owners:
  // subformulae given by names first, then those given by types.
  for (const auto& s : r.subformulae) r.subformeln.push_back(s.get());
  SPRUNE& sp = r.symmetryClasses;
  r.sprune = &sp;
  if (in.with_sprune_names) {
    r.spruneOn = true;
    sp.sprune_names = in.sprune_names;
    sp.sprune_names_bahn_min = in.sprune_names_bahn_min;
    sp.sprune_names_bahn_max = in.sprune_names_bahn_max;
    sp.sprune_names_test_abst = in.sprune_names_test_abst;
  } else {
    // This must stay ahead of the WITH_AUT_ORDER block, which may switch spruneOn on again; placed
    // after it, a run with only the group order restricted would lose its restriction.
    r.spruneOn = false;
    // Used counts of 0 keep the entries of an earlier run from being read as entries of this one.
    sp.sprune_names.x1_used = 0;
    sp.sprune_names_bahn_min.x1_used = 0;
    sp.sprune_names_bahn_max.x1_used = 0;
  }
  if (in.with_sprune_types) {
    sp.sprune_types = in.sprune_types;
    sp.sprune_types_bahn_min = in.sprune_types_bahn_min;
    sp.sprune_types_bahn_max = in.sprune_types_bahn_max;
    sp.sprune_types_test_abst = in.sprune_types_test_abst;
  } else {
    sp.sprune_types.x1_used = 0;
    sp.sprune_types_bahn_min.x1_used = 0;
    sp.sprune_types_bahn_max.x1_used = 0;
  }
  if (in.with_aut_order) {
    r.spruneOn = true;
    sp.aut_order_on = true;
    sp.aut_order_min = in.aut_order_min;
    sp.aut_order_max = in.aut_order_max;
  } else {
    sp.aut_order_on = false;
  }
  // Type entries alone do not switch the signal counts on; say so, so that
  // an entry the run ignores is not taken for one it met.
  if (in.with_sprune_types && !r.spruneOn) WarnIgnoredSpruneTypes(in);
  if (in.filter_aromatic_doublettes) r.aromaticFilterOn = true;
  if (in.with_arom_bond_anz) {
    r.aromaticBondsOn = true;
    r.aromaticBondsMin = in.arom_bond_min;
    r.aromaticBondsMax = in.arom_bond_max;
  }
  // The files are touched only when the item is on. A failure clears `ok`, but success never sets
  // it, so an earlier refusal stands.
  if (in.with_substr_list && !TransferSubstructures(in)) ok = false;
}

void MOL_READ::WarnIgnoredSpruneTypes(const INPUTFILE40& in) {
  for (int i = 1; i <= in.sprune_types.x1_used; ++i) {
    const ATOMTYP& t = in.sprune_types(KPOS, i);
    const std::string text = "SPRUNE_TYPES line " + std::to_string(i) + " (" + t.name.Text() + ", valence " +
                             std::to_string(t.valence) + ", " + std::to_string(in.sprune_types_bahn_min(KPOS, i)) +
                             " to " + std::to_string(in.sprune_types_bahn_max(KPOS, i)) +
                             " signals) is ignored: it is in force only with WITH_SPRUNE_NAMES or WITH_AUT_ORDER YES !\n";
    AppendWarningFile(text.c_str());
  }
}

// Each row of substr_files becomes one group with its own minimum and maximum, and each file in
// the row becomes one member with its own limits.
bool MOL_READ::TransferSubstructures(const INPUTFILE40& in) {
  RESTR_MANAGER& r = *restrictions;
  SUBSTR_LIST& list = r.substructures.list;
  const int groups = in.substr_files.X1Used();
  list.Resize(groups);
  for (int g = 1; g <= groups; ++g) {
    list.group_min(KPOS, g) = in.min_aus_zeile(KPOS, g);
    list.group_max(KPOS, g) = in.max_aus_zeile(KPOS, g);
    // Groups count from 1 but `members` from 0, so group 1 is members[0].
    auto& row = list.members[static_cast<std::size_t>(g - 1)];
    for (int j = 1; j <= in.substr_files.X2Used(KPOS, g); ++j) {
      const DIR_ENTRY_TG& entry = in.substr_files(KPOS, g, j);
      const STRING_TG path = entry.abs_fl ? entry.GetAbs() : entry.path;
      auto member = std::make_unique<SUBSTR>();
      int8_t kind = kSubstrFileAny;
      if (!Lese_SUBSTR(*member, path, kind, 1, -1)) {
        // Drops the groups read so far, so no partly loaded list remains. Returning here also
        // skips the lines that set substrListOn, which ClearSwitches has left false.
        list.Resize(0);
        AppendWarningFile((std::string("Couldn't load the substructure file '") + path.Text() + "' !\n").c_str());
        return false;
      }
      member->substr_min = in.substr_min(KPOS, g, j);
      member->substr_max = in.substr_max(KPOS, g, j);
      member->substr_test_abst = in.substr_test_abst(KPOS, g, j);
      member->is_makro = in.is_makro(KPOS, g, j);
      if (in.closed_substructures) MarkSubstr(*member);
      // The row takes over ownership, so `member` must not be used after this; the limits and the
      // marking are therefore set before.
      row.push_back(std::move(member));
    }
  }
  r.substrList = &r.substructures;
  // An item that is switched on but lists no groups leaves the restriction off and still counts as
  // success.
  r.substrListOn = groups > 0;
  return true;
}
