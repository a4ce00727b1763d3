/*
 * Runs the breadth-first environment walk on the partial structure by wrapping its atom table and
 * its bonds in a small adapter, which answers the questions the walk asks. A second entry point
 * chooses between this and the counterpart for a finished molecule. The work containers are passed
 * through untouched in both cases.
 */
#include "kernel/partial/atom_environment.h"

#include "kernel/molecule/atom_environment_mol.h"
#include "kernel/molecule/atom_environment_walk.h"

namespace {

// Holds only references and copies nothing, so it must not outlive the atoms and structure it was
// made from; here it lives for a single Walk call.
class PartialGraph {
 public:
  PartialGraph(const Z_BESCHR& atoms, const ACTUAL_FILL& structure) : atoms_(atoms), structure_(structure) {}
  int Atoms() const { return atoms_.atomCount; }
  // Goes through the accessor rather than the table, so lists left behind by PushLean or PopLean
  // are rebuilt before the walk reads them.
  const VEK_2D<int16_t>& Neighbours() const { return structure_.Neighbours(); }
  int Hydrogens(int x) const { return atoms_.hydrogens(KPOS, x); }
  // Strictly less: with capacity 4, a bond-order sum of 3 can still grow and a sum of 4 cannot.
  bool CanGrow(int x) const { return structure_.bondOrderSum(KPOS, x) < atoms_.capacities(KPOS, x); }

 private:
  const Z_BESCHR& atoms_;
  const ACTUAL_FILL& structure_;
};

}  // namespace

void AtomEnvironmentGen(const VEK_1D<int16_t>& start, int firstListed, int maxSphere, bool& open,
                        VEK_1D<int16_t>& result, VEK_2D<int16_t>* predecessors, BITVEK& visited,
                        VEK_2D<int16_t>& spheres, VEK_1D<int16_t>& hydrogensUsed, const Z_BESCHR& atoms,
                        const ACTUAL_FILL& structure) {
  atom_environment_detail::Walk(start, firstListed, maxSphere, open, result, predecessors, visited, spheres,
                                hydrogensUsed, PartialGraph(atoms, structure));
}

void AtomEnvironment(const VEK_1D<int16_t>& start, int firstListed, int maxSphere, bool& open,
                     VEK_1D<int16_t>& result, VEK_2D<int16_t>* predecessors, BITVEK& visited,
                     VEK_2D<int16_t>& spheres, VEK_1D<int16_t>& hydrogensUsed, const Z_BESCHR& atoms,
                     const ACTUAL_FILL& structure, const MOLECULE* molecule, const VEK_2D<int16_t>* molecule_nb) {
  // `molecule_nb` is dereferenced whenever `molecule` is given, so the two must be passed
  // together; `atoms` and `structure` are then not read.
  if (molecule != nullptr) {
    AtomEnvironmentMol(start, firstListed, maxSphere, open, result, predecessors, visited, spheres, hydrogensUsed,
                       *molecule, *molecule_nb);
    return;
  }
  AtomEnvironmentGen(start, firstListed, maxSphere, open, result, predecessors, visited, spheres, hydrogensUsed,
                     atoms, structure);
}
