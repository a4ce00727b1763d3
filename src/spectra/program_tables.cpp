#include "spectra/program_tables.h"

ChElemSet program_elements;
atomtab program_atoms;
