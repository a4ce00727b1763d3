// One generation pass set up the way the run driver sets it up, for tests
// and benchmarks of the generator core.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "kernel/generator/gen_core.h"
#include "kernel/partial/actual_fill.h"
#include "kernel/partial/z_beschr.h"
#include "kernel/generator/restr_manager.h"

namespace core_test {

struct AtomState {
  std::string name = "C";
  int charge = 0;
  bool radical = false;
  int capacity = 0;
  int hydrogens = 0;
  bool operator==(const AtomState&) const = default;
};

// n equal atoms of one capacity.
std::vector<AtomState> EqualAtoms(int n, int capacity);

// A structure as its symmetric n x n multiplicity matrix, row-major, 0-based.
struct Structure {
  int n = 0;
  std::vector<uint8_t> a;
  int operator()(int i, int j) const { return a[static_cast<std::size_t>((i - 1) * n + (j - 1))]; }
  bool operator==(const Structure&) const = default;
  bool operator<(const Structure& o) const { return a < o.a; }
};

// The bonds as "i-j=m" items, i < j, in row order; for messages.
std::string Describe(const Structure& s);
bool IsConnected(const Structure& s);

struct PassOptions {
  int maxBond = 1;
  int method = 1;
  bool interimReturns = false;       // hand the core an interim flag, as the driver does
  bool collectAutomorphisms = false;
  bool skipCanonicity = false;
  bool connectedOnly = false;
  bool lookAhead = GEN_CORE_OPTIONS{}.lookAhead;  // drop saturations after which an open atom cannot be saturated
  int earlyTestOrders = GEN_CORE_OPTIONS{}.earlyTestOrders;
  bool exchangeTests = GEN_CORE_OPTIONS{}.exchangeTests;
  bool exchangeNewAtomOnly = GEN_CORE_OPTIONS{}.exchangeNewAtomOnly;
  bool twinRows = GEN_CORE_OPTIONS{}.twinRows;
  bool twinAutomorphisms = GEN_CORE_OPTIONS{}.twinAutomorphisms;
  bool passedLookAhead = GEN_CORE_OPTIONS{}.passedLookAhead;
  bool canonicalOnly = GEN_CORE_OPTIONS{}.canonicalOnly;  // method 2 in number order: the test filters
  std::vector<int> checkPositions;   // method 2: bond numbers with a partial-store check
  std::vector<int> blockSizes;
};

class CorePass {
 public:
  Z_BESCHR atoms;
  ACTUAL_FILL partial;
  RESTR_MANAGER manager;
  GEN_CORE core;
  bool interimFlag = false;
  int interimReturns = 0;

  // Fills the atom states and prepares manager, core and partial
  // structure; false when one of them failed.
  bool SetUp(const std::vector<AtomState>& states, const PassOptions& options);

  // The next complete structure, passing over interim returns; false at the end.
  bool NextStructure();

  // Lays the bonds (i, j, m) down by hand, in the core's order (by first
  // atom, then second), refining the classes at every change of the filled
  // atom as the search does. At least one bond.
  void PlaceRows(const std::vector<std::tuple<int, int, int>>& bonds);

  // The structure now standing in the partial structure.
  Structure Current() const;
  // The structure as the core wrote it into its molecule record.
  Structure FromMolecule() const;

  // Every structure of the pass, in output order.
  std::vector<Structure> RunAll();
};

// The structures of a whole pass in output order and the counts of its search.
struct PassOutcome {
  std::vector<Structure> structures;
  GEN_CORE_STATISTICS counts;
};

// Runs the pass of `states` with `options` to its end; a failed set-up or a
// core left not ok fails the calling test.
PassOutcome RunWholePass(const std::vector<AtomState>& states, const PassOptions& options);

}  // namespace core_test
