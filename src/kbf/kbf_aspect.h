// The KBF 2D form stores each axis on its own scale, so a drawing comes back from a list stretched to a
// square. After loading, y is rescaled by the factor that makes the bond lengths most uniform.
#pragma once

class Molecule;

// Rescales the 2D points of every heavy atom and every hydrogen and free-valence point in place: y by the
// factor (1/50 .. 50) under which the bond lengths vary least relative to their mean (the bonds between
// heavy atoms, or those to the hydrogens and free valences when there are none); where the lengths do not
// decide it, as in a zig-zag chain, the chain bonds (in no ring) at atoms of two or three bonds meeting at
// 120 degrees do.
// Then both axes alike, so that the larger extent stays the one the points had; the drawing stays centred
// where its box was. Returns the factor; 1 and nothing changed for a record without points or bonds, or one
// whose bonds do not decide it (all along one axis, or a single bond).
double RestoreAspect(Molecule& molecule);
