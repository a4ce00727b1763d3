/*
 * Leaves the component's record untouched and returns a constant 1.
 */
#include "kernel/convert/layout_2d.h"

#include "kbf/kbf_molecule.h"

int layout2D(Molecule& /*component*/) { return 1; }
