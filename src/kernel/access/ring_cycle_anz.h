// RING_CYCLE_ANZ: the generator's restriction on the number of rings and
// cycles by size (input sections RING_ANZ and CYCLE_ANZ).
//
// Each entry names a size range and a count range; a RING_ANZ entry counts
// the chordless cycles of its sizes, a CYCLE_ANZ entry every cycle of its
// sizes. A maximum count of kUnbounded means no upper bound.
//
// The module acts at four moments of a run: the input check, a check of each
// concrete formula, the test of every bond the generator wants to add (bonds
// closing a ring below the smallest allowed size are refused at once, cycle
// maxima are held against the partial structure), and the final test of every
// complete structure (every maximum and minimum). It reads the partial
// structure through its MOL_ACCESS_GEN part and counts with a ring search
// over the same records.
#pragma once

#include <cstdint>

#include "kernel/foundation/bitvek.h"
#include "kernel/foundation/vek_1d.h"
#include "kernel/foundation/vek_2d.h"
#include "kernel/access/mol_access_gen.h"
#include "kernel/access/ring_cycle_search_gen.h"
#include "kernel/molecule/atom_spheres.h"

class RING_CYCLE_ANZ : public MOL_ACCESS_GEN {
 public:
  static constexpr int32_t kUnbounded = 10000000;

  RING_CYCLE_SEARCH_GEN ring_search;
  VEK_2D<int16_t> ring_limits;   // per RING_ANZ entry: smallest size, largest size
  VEK_2D<int32_t> ring_anz;      // per RING_ANZ entry: minimum count, maximum count
  VEK_2D<int16_t> cycle_limits;  // per CYCLE_ANZ entry: smallest size, largest size
  VEK_2D<int32_t> cycle_anz;     // per CYCLE_ANZ entry: minimum count, maximum count
  int16_t min_ring_size = 3;     // smallest ring size that may be closed
  int16_t max_ring_size = 0;     // largest size named by any remaining entry
  ATOM_SPHERES spheres;
  BITVEK ring_size_set;          // sizes covered by the RING_ANZ entries
  BITVEK cycle_size_set;         // sizes covered by the CYCLE_ANZ entries
  // Counts per entry; 32-bit, since polycyclic skeletons have more than
  // 32767 cycles.
  VEK_1D<int32_t> rings_per_entry;
  VEK_1D<int32_t> cycles_per_entry;
  int8_t max_state = 2;  // 2 not yet known, 1 every maximum unbounded, 0 some maximum bounded

  RING_CYCLE_ANZ() = default;

  // The entries, filled by the run's input transfer in input order.
  void ClearEntries();
  void AddRingEntry(int16_t smallest, int16_t largest, int32_t min_count, int32_t max_count);
  void AddCycleEntry(int16_t smallest, int16_t largest, int32_t min_count, int32_t max_count);
  int RingEntries() const { return ring_limits.X1Used(); }
  int CycleEntries() const { return cycle_limits.X1Used(); }

  // Points this module and its ring search at the run's records.
  void Init(ACTUAL_FILL* partial, BRUTTO_WEICH* brutto, Z_BESCHR* atoms);
  // Settles the smallest closable ring size and the size sets for structures
  // of at most n atoms (the formula's largest atom count). Without the bond
  // test (`bondsTested` false: finished structures are only counted, as when
  // an SD file is filtered) every entry stays for the count.
  void Prepare(int n, bool bondsTested = true);
  // False, with one warning, when the formula cannot hold the ring atoms the
  // minima demand.
  bool TesteInput();
  // Whether the current concrete formula holds enough atoms that can lie on a ring.
  bool TesteFormel();
  // Before a bond a-b is added: false when it would close a ring below the
  // smallest allowed size.
  bool TesteBindung(int a, int b);
  // After the bond was added for the test: the cycle maxima (thinned out).
  bool TesteTeilstruktur();
  // A complete structure: every maximum and minimum.
  bool TesteStruktur();

  bool ZaehleRinge(bool final);
  // Largest smallest size among the entries with a minimum above 0, else 0.
  int RequiredRingAtoms();
  void UpdateUnbounded();
};
