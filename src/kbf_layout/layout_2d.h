// The 2D structure layout of a KBF record.
#pragma once

#include "layout/layout.h"

class Molecule;

// Lays out the record's heavy atoms (with their hydrogens and free valences
// as the points to spread around each) and the bonds of its connection
// table. Atom types play no part. The points come in bond-length units,
// heavy atoms first, then per atom its hydrogens and free valences; several
// components lie side by side. False when the layout gives up; the points
// are then left as they were.
bool LayoutRecord(const Molecule& record, layout::LayoutPoints& points);

// Given a KBF record of one component (types named "<atom name>_<total
// valence>", atoms with their type, hydrogen and free-valence counts, the
// bond table, no 2D points), fills its 2D points, atoms first, then per atom
// its hydrogens and free valences, from the 2D structure layout: one scale
// for x and y (y upwards), centred on 0, the longer side of the drawing
// spanning -4999..4999. When the layout gives up, the record keeps no points
// and the component is drawn at the centre of its cell. Returns 1; the caller
// does not use the result.
int layout2D(Molecule& component);
