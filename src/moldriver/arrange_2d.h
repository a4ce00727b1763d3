// The 2D arrangement of a KBF record for the editor and the list viewer: a
// whole new layout, or new points for the hydrogens and free valences of a
// drawing whose atoms stay where they are.
#pragma once

class Molecule;

namespace moldriver {

// Half the side of the square a new layout fits into: inside the editor's
// -7000..7000 and below the title band that the structure drawing keeps
// above 6000.
constexpr int kDisplayHalfSpan = 6000;
// Bond length of a new layout in record units, unless the drawing would not
// fit the square: then everything is shrunk alike.
constexpr double kDisplayBond = 1000.0;
// Hydrogen and free-valence points lie this many bond lengths from their atom
// where they are placed by the driver itself, as far as the layout puts them.
constexpr double kAttachedRadius = 1.0;
// The editor's drawing square.
constexpr int kEditorHalfSpan = 7000;

// Lays out the record anew: heavy atoms, then per atom its hydrogens and free
// valences, centred on 0, one scale for x and y, inside
// -kDisplayHalfSpan..kDisplayHalfSpan. Components lie side by side. Atom
// types play no part. Where the layout draws some bonds much longer or
// shorter than the rest, the bonds are evened out; hydrogen and free-valence
// points that the layout puts on or next to another point are moved to where
// their atom has room. When the layout gives up, the atoms go on a circle and
// their hydrogens and free valences around them; `gave_up` tells the caller.
// 1 when the points are set; 0 when the record has no atoms or memory is short.
int DisplayRecord(Molecule& record, bool& gave_up);

// Keeps every heavy atom's point and places the hydrogen and free-valence
// points around their atoms, away from the atoms' bonds. A record without
// 2D points is laid out anew. 1 when the points are set; 0 when the record has
// no atoms or memory is short.
int AdjustRecord(Molecule& record, bool& gave_up);

}  // namespace moldriver
