// Kernel molecules as graphs of the graph library, for display and for the
// fragment generator.
#pragma once

#include "kernel/molecule/molecule.h"
#include "molgraph/molecular_graph.h"

// Heavy atom i (1-based) becomes graph atom i - 1; the hydrogens follow all
// heavy atoms and are handed out to them in atom order. g must be empty.
// Throws karven4_exception::KarvenErr, leaving g as it was, for a molecule
// with aromatic marks (bond value 7: the library has no such bond), for
// neighbour and hydrogen tables that do not describe a graph, and for a g
// that is not empty. An atom the library cannot hold (unknown element, charge
// outside -3..3) throws from the atom constructor with g partly filled.
void MsMoleculeConvert(const MOLECULE& m, karven4::MolecularGraph<karven4::Atom, karven4::Bond>& g);
