// Graphs for the layout tests: the RDKit-read molecule list, small builders,
// and a run whose phases can be stepped one by one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "layout/arena.h"
#include "layout/layout.h"
#include "layout/layout_run.h"

namespace layout_test {

struct FixtureMolecule {
  std::string name;
  uint32_t n = 0;
  std::vector<uint32_t> hydrogens;
  std::vector<std::pair<uint32_t, uint32_t>> bonds;
  uint32_t cycle_basis = 0;   // networkx: independent rings
  uint32_t rdkit_rings = 0;   // CalcNumRings
  std::vector<uint32_t> ring_atoms;  // Atom.IsInRing
  layout::PlainGraph Graph() const;
};

// tests/layout/data/quality_graphs.txt
const std::vector<FixtureMolecule>& QualityMolecules();
const FixtureMolecule& Molecule(const std::string& name);

layout::PlainGraph Chain(uint32_t n, bool with_hydrogens = true);
layout::PlainGraph Ring(uint32_t n);
// Two n-rings joined rung by rung: 2n atoms, n + 1 independent rings.
layout::PlainGraph Prism(uint32_t n);

// One connected graph set up as a layout run sets it up; phases are called
// by the test.
class SteppedRun {
 public:
  explicit SteppedRun(const layout::LayoutSource& g);
  ~SteppedRun();
  layout::LayoutRun& run() { return *run_; }
  // The phases from the ring closures through the kinds of the ring systems;
  // the result of the last one.
  int ThroughKinds();
  // The whole run into x and y; its result.
  int All();
  std::vector<double> x, y;

 private:
  layout::LayoutArena arena_;
  std::vector<uint32_t> block_;
  const double* sin_ = nullptr;
  std::unique_ptr<layout::LayoutRun> run_;
  uint32_t points_ = 0;
};

double Distance(const layout::LayoutPoints& p, uint32_t a, uint32_t b);

}  // namespace layout_test
