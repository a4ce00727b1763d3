#include "kernel/generator/mol_read.h"

#include <cstdint>
#include <limits>
#include <string>

#include "kernel/foundation/messages.h"
#include "kernel/generator/gen_driver.h"
#include "kernel/input/brutto_transfer.h"
#include "kernel/input/brutto_weich.h"
#include "kernel/input/inputfile40.h"

namespace {

bool Fits16(int32_t v) {
  return v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max();
}

}  // namespace

void MOL_READ::Init(BRUTTO_WEICH& formulaIn, RESTR_MANAGER& restrictionsIn, GEN_DRIVER& driverIn) {
  formula = &formulaIn;
  restrictions = &restrictionsIn;
  driver = &driverIn;
  ok = true;  // a refused record of the last run does not hold up this one
}

void MOL_READ::Read(const INPUTFILE40& input) {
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

void MOL_READ::Refuse(const char* keyword) {
  const std::string text = std::string(keyword) + " is not available yet !\n";
  AppendWarningFile(text.c_str());
  ok = false;
}

void MOL_READ::TransferInput(const INPUTFILE40& in) {
  GEN_DRIVER& d = *driver;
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
  if (in.with_hybrid) Refuse("WITH_HYBRID");
  RING_CYCLE_ANZ& rings = r.ringCounts;
  rings.ClearEntries();
  if (in.with_ring_anz) {
    r.ringCountsOn = true;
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
  if (in.with_bond_anz) Refuse("WITH_BOND_ANZ");
  if (in.with_subformel_names) Refuse("WITH_SUBFORMEL_NAMES");
  if (in.with_subformel_types) Refuse("WITH_SUBFORMEL_TYPES");
  if (in.with_sprune_names) Refuse("WITH_SPRUNE_NAMES");
  if (in.with_sprune_types) Refuse("WITH_SPRUNE_TYPES");
  if (in.with_aut_order) Refuse("WITH_AUT_ORDER");
  if (in.filter_aromatic_doublettes) r.aromaticFilterOn = true;
  if (in.with_arom_bond_anz) {
    r.aromaticBondsOn = true;
    r.aromaticBondsMin = in.arom_bond_min;
    r.aromaticBondsMax = in.arom_bond_max;
  }
  if (in.with_substr_list) Refuse("WITH_SUBSTR_LIST");
}
