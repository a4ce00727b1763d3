// The layout step of one connected component for the display coordinates.
#pragma once

class Molecule;

// Given a KBF record of one component (types named "<atom name>_<total
// valence>", atoms with their type, hydrogen and free-valence counts, the
// bond table, no 2D points), a layout fills its 2D points, atoms first, then
// per atom its hydrogens and free valences, in -5000..5000. This system has
// no layout of its own: the step places nothing, the record keeps no points
// and every component is drawn at the centre of its cell. Returns 1; the
// caller does not use the result.
int layout2D(Molecule& component);
