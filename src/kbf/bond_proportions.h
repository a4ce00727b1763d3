// The 2D form of a KBF list scales each axis of a molecule on its own, so a drawing comes back stretched to
// a square. These functions find the y scale that makes the molecule's bond lengths most uniform again -
// layouts draw the bonds between heavy atoms at one length and the hydrogen and free-valence points at
// another - and apply it. The files themselves stay as they are.
#pragma once

class Molecule;

// The factor for y (relative to x) under which the lengths of the bonds between heavy atoms, and separately
// those of the hydrogen and free-valence points to their atoms, vary least (the spread of their logarithms
// within each kind); 1 when the bonds cannot tell (fewer than two of a kind, or none with a y extent).
double UniformBondYFactor(const Molecule& molecule);

// Scales the y coordinates of the 2D points by UniformBondYFactor about the middle of their box, then both
// axes alike so that the box keeps its middle and its larger side is no longer than before the y scaling.
// Returns the factor applied to y.
double RestoreBondProportions(Molecule& molecule);
