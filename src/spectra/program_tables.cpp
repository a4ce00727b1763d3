/*
 * Gives the three process-wide tables their storage, default-constructed until start-up fills
 * them.
 */
#include "spectra/program_tables.h"

ChElemSet program_elements;
atomtab program_atoms;
sfrestrictions program_restrictions;
