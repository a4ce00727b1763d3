/*
 * Lets the shared breadth-first walk run on a finished molecule: a small view answers the walk's
 * questions from the molecule and its neighbour lists. The view only holds references and lives
 * for one call.
 */
#include "kernel/molecule/atom_environment_mol.h"

#include "kernel/molecule/atom_environment_walk.h"

namespace {

class MoleculeGraph {
 public:
  MoleculeGraph(const MOLECULE& mol, const VEK_2D<int16_t>& nb) : mol_(mol), nb_(nb) {}
  // atom_anz includes the hydrogens: 9 atoms with 6 hydrogens give 3.
  int Atoms() const { return mol_.atom_anz - mol_.h_anz; }
  const VEK_2D<int16_t>& Neighbours() const { return nb_; }
  int Hydrogens(int x) const { return mol_.hanz(KPOS, x); }
  bool CanGrow(int) const { return false; }

 private:
  const MOLECULE& mol_;
  const VEK_2D<int16_t>& nb_;
};

}  // namespace

void AtomEnvironmentMol(const VEK_1D<int16_t>& set, int r, int maxd, bool& flag, VEK_1D<int16_t>& env,
                        VEK_2D<int16_t>* pred, BITVEK& visited, VEK_2D<int16_t>& spheres, VEK_1D<int16_t>& hcount,
                        const MOLECULE& mol, const VEK_2D<int16_t>& nb) {
  atom_environment_detail::Walk(set, r, maxd, flag, env, pred, visited, spheres, hcount, MoleculeGraph(mol, nb));
}
