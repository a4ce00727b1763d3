// MOL_READ: the one place where a generator input record becomes the state of
// a run.
//
// At the start of every run the driver attaches its formula, its restriction
// manager and itself, and Read copies every item of the record across: the
// run settings into the driver, the formula items into the formula, the
// restriction items into the manager, whose switches are cleared first and
// then set by the items that are switched on. Nothing reads the record again
// during the run.
//
// ATOM_ANZ and EDGE_ANZ bounds that do not fit the formula's 16-bit counts,
// and a listed substructure file that cannot be loaded, are named in
// "karven.wrn" of the run folder and clear `ok`, so the run does not start.
#pragma once

#include <cstdint>

#include "kernel/foundation/vek_1d.h"

class BRUTTO_WEICH;
class INPUTFILE40;
class RESTR_MANAGER;

// The run settings of a record, as the run's driver holds them.
struct GEN_RUN_SETTINGS {
  VEK_1D<int16_t> isopoints_in;  // ISOPOINTS of the input
  uint8_t gen_method = 1;        // 1 orderly generation, 2 canonical labelling
  int32_t comp_max = 0;
  int32_t save_max = 0;
};

class MOL_READ {
 public:
  bool ok = true;  // cleared by a refused item; the transfer never sets it back
  BRUTTO_WEICH* formula = nullptr;
  RESTR_MANAGER* restrictions = nullptr;
  GEN_RUN_SETTINGS* driver = nullptr;  // the run's driver

  void Init(BRUTTO_WEICH& formulaIn, RESTR_MANAGER& restrictionsIn, GEN_RUN_SETTINGS& driverIn);
  // ClearSwitches, then TransferInput; the caller tests ok afterwards.
  void Read(const INPUTFILE40& input);
  void ClearSwitches();
  void TransferInput(const INPUTFILE40& input);
  // Loads every listed substructure file by its absolute path into the
  // manager's list; false after naming the first file that fails.
  bool TransferSubstructures(const INPUTFILE40& input);
  // One warning per SPRUNE_TYPES entry that the run leaves out of force.
  void WarnIgnoredSpruneTypes(const INPUTFILE40& input);
};
