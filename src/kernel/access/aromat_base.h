// AROMAT_BASE: aromatic ring systems of a molecule, and the aromatic bond marks.
//
// A system grows ring by ring from an atom of an aromatic-capable element. Each
// new ring is closed by a path whose bonds alternate (every single bond flanked
// by a double bond or a lone pair, no atom with two double bonds), the whole
// system must hold 4n+2 electrons, and a drawing of the system in the plane
// must agree with the paths that join its atoms outside it (TesteGeometrie).
//
// MarkiereAromaten marks every bond inside an aromatic system with 7, the
// aromatic bond mark of the whole kernel (real multiplicities are 1 to 3);
// TesteRing says whether one given ring is aromatic. Over a partial structure
// (through MOL_ACCESS_GEN) atoms with free valences near a system make the
// answer provisional (2) and are reported with priorities.
//
// Every working table is a member, reused from call to call.
#pragma once

#include <cstdint>

#include "kernel/foundation/bitvek.h"
#include "kernel/foundation/vek_1d.h"
#include "kernel/foundation/vek_2d.h"
#include "kernel/access/ring_cycle_search_mol.h"

class AROMAT_BASE : public virtual RING_CYCLE_SEARCH_MOL {
 public:
  VEK_1D<int32_t> atom_prio;   // priorities of unsaturated atoms noted by MarkiereAromaten
  VEK_2D<int8_t> bond_marks;   // working copy of ADJ; 7 inside a marked system
  BITVEK allowed;              // atoms that may still join a system
  VEK_1D<int16_t> ring_system; // 1..used: the system; beyond: the path being built
  VEK_1D<int16_t> step_index;  // per position, the neighbour tried last

  // The drawing and the outside paths of the distance test.
  VEK_2D<int8_t> in_system;       // 1 for every pair of atoms of the system under test
  VEK_2D<int16_t> outside_nb;     // neighbours except those sharing the system with the atom
  VEK_2D<int16_t> outside_levels; // breadth-first levels of AussenWeg
  double bond_length = 10.0;
  VEK_2D<int16_t> rings;          // one row per drawn ring, atoms in ring order
  VEK_1D<double> centre_x, centre_y;
  VEK_2D<double> atom_x, atom_y;  // position of every ring position

  bool has_hetero = false;    // a marked system holds an atom other than "C"
  bool several_rings = false; // some marked system grew by two or more steps
  int32_t ring_count = 0;     // growth steps with result 1 in the last MarkiereAromaten

  AROMAT_BASE() = default;
  virtual ~AROMAT_BASE() = default;

  // Attaches the molecule; needed again whenever the molecule changes.
  void Init(MOLECULE* m);

  // Whether `ring` (its used length is the size) is aromatic: 0 no, 1 yes,
  // 2 yes while unsaturated atoms lie within reach. `prio` is resized to the
  // atom count and cleared; for 2 it holds the priorities of those atoms.
  virtual int TesteRing(const VEK_1D<int16_t>& ring, VEK_1D<int32_t>& prio);

  // Marks the bonds inside every aromatic system and writes entry (i, k) of
  // `mult` as the mark of the bond from i to neighbour k of `nb` (7, or the
  // unchanged multiplicity). `nb` and `mult` have the caller's storage shape.
  // True when some system was marked.
  bool MarkiereAromaten(VEK_2D<int8_t>& mult, const VEK_2D<int16_t>& nb);

  // Lone pairs of an atom: (valence electrons - bond orders incl. hydrogens
  // - charge - radical) / 2, truncated toward zero.
  int FreieElektronenpaare(int atom);
  static int FreieElektronenpaare(const STRING_TG& element, int bonds, int charge, int radical);
  static bool AromatElement(const STRING_TG& element);

  // Distance test of the system at list positions 1..m: 0 rejected, 1
  // plausible, 2 plausible with unsaturated atoms noted in `prio`.
  int TesteGeometrie(const VEK_1D<int16_t>& list, int m, VEK_1D<int32_t>& prio);
  // Draws the system as fused regular polygons; false when some atom lies on
  // no ring that shares two atoms with the rings taken before it.
  bool ErstelleRingsystem(const VEK_1D<int16_t>& list, int m);
  void ZeichneRing(int r, bool counter_clockwise);
  int Abstand(int a, int b);
  int Umweg(int a, int b);
  bool InnerhalbRing(double x, double y);
  int AussenWeg(int a, int b, int limit, int& value, int& atom, bool hetero);

 protected:
  // The growth step and the electron count read the per-atom facts that
  // MarkiereAromaten and TesteRing cache on entry.
  //
  // One growth step of the system held in ring_system: 0 nothing added, 1 a
  // ring added, 2 a ring added while unsaturated atoms lie within reach.
  int ErweitereRingsystem(VEK_1D<int32_t>& prio);
  // 4n+2 electrons over list positions 1..m.
  bool HueckelRegel(const VEK_1D<int16_t>& list, int m);
  // Per-atom facts read once per call instead of once per candidate.
  void CacheAtoms();

 private:
  void DrawRings();
  void Position(int atom, double& x, double& y, int& ring);
  // AussenWeg's first step: an open valence at a, else at b, noted with 100.
  void OpenEnds(int a, int b, int& value, int& atom);
  void UpdateRadius(int r);
  bool DoubleBondInto(int x, const BITVEK& set);
  bool DoubleBondElsewhere(int x, int except);

  VEK_1D<int8_t> lone_pairs_;   // LP of each atom
  BITVEK capable_;              // atoms of aromatic-capable elements
  BITVEK grown_;                // the system and the path (f of the growth rules)
  BITVEK entry_system_;         // the system as it was on entry to the step (g)
  BITVEK covered_, system_mask_, all_sizes_, no_sizes_, placed_;
  VEK_1D<int8_t> counter_clockwise_;
  VEK_1D<double> ring_radius_;  // distance of each drawn ring's first position from its centre
  BITVEK visited_, through_;
};
