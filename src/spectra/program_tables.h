// The element set, the atom table and the sum-formula restrictions of the running program, one of each per
// process. Start-up fills them; the element dialogs rebuild the atom table from a changed set. Workers only
// read them.
#pragma once

#include "spectra/atomtab.h"
#include "spectra/chem_elem.h"
#include "spectra/sfrestrictions.h"

extern ChElemSet program_elements;
extern atomtab program_atoms;
extern sfrestrictions program_restrictions;
