/*
 * Ignores the molecule it is given and returns 1 unconditionally.
 */
#include "kernel/molecule/layout_2d.h"

#include "kbf/molecule.h"

int layout2D(Molecule& /*component*/) { return 1; }
