// The writers of the sections of the generator input file, in file order;
// INPUTFILE40::SchreibeFile calls them one after the other.
#pragma once

#include "kernel/input/inputfile40.h"
#include "kernel/input/inputfile_io.h"

namespace kernel::input {

// ISOPOINTS to EDGE_ANZ: the run settings.
void WriteSettings(LineWriter& w, const INPUTFILE40& r);
// ATOMNAMES, NAME_LOGIC, ATOMTYPES, TYPE_LOGIC: the formula.
void WriteFormula(LineWriter& w, const INPUTFILE40& r);
// H_PRO_NAME to H_DISTRIBUTION_TYPES.
void WriteHydrogen(LineWriter& w, const INPUTFILE40& r);
// HYBRID, RING_ANZ, CYCLE_ANZ, BOND_ANZ.
void WriteRings(LineWriter& w, const INPUTFILE40& r);
// SUBFORMEL_NAMES to AROM_BOND_ANZ.
void WriteSubformula(LineWriter& w, const INPUTFILE40& r);
// Builds the path form of every listed substructure file that the writer will
// write (absolute or relative, as `absolute_paths` says). False, with a
// message in "karven.err" of the run folder, when one of them holds '"': the quoted path
// could not be read back.
bool PrepareSubstrPaths(INPUTFILE40& r);
// SUBSTR_LIST, with the path forms PrepareSubstrPaths built.
void WriteSubstrList(LineWriter& w, const INPUTFILE40& r);

// The charge texts "3-" .. "3+" for -3..3; nullptr outside.
const char* ChargeText(int charge);

}  // namespace kernel::input
