// The formula of a graph of the molecular graph library over the atom table of the spectra code.
#pragma once

#include "molgraph/atom.h"
#include "molgraph/bond.h"
#include "molgraph/molecular_graph.h"

class EmpForm;

// Sets every count of `formula` to 0, then counts each atom of the graph under its element. Hydrogens
// count only where the graph holds them as atoms. An element the formula's table lacks is logged
// ("undefined elementsymbol %s requested") and leaves the formula invalid; the other atoms still count.
// The cached mass and the ion type are left as they were: callers compute the mass when they need it.
void MsEmpFormConvert(const karven4::MolecularGraph<karven4::Atom, karven4::Bond>& graph, EmpForm& formula);
