/*
 * Instantiates the graph templates that the header declares extern.
 */
#include "molgraph/molecular_graph.h"

namespace karven4 {

template class NghbHoodList<Bond>;
template class NghbHoodList<BondType>;
template class MolecularGraph<Atom, Bond>;
template class MolecularGraph<AtomType, BondType>;

}  // namespace karven4
