// The pattern of a kernel substructure record as a graph of atom and bond
// types, for display.
#pragma once

#include "kernel/substructure/substr_inp_base.h"
#include "molgraph/molecular_graph.h"

// Substructure atom i (1-based) becomes graph atom i - 1: "A" as its first
// alternative gives the any-atom type, several alternatives a list type, one
// a standard type; the allowed multiplicities 1, 2, 3 of a pair give the
// single, double and triple bits. g must be empty. Throws
// karven4_exception::KarvenErr for an element the library does not know, a
// charge outside -3..3 (g partly filled then), for a bond table that names
// atoms the record does not have, and for a g that is not empty.
void MsSubstrConvert(const SUBSTR_INP_BASE& s, karven4::MolecularGraph<karven4::AtomType, karven4::BondType>& g);
