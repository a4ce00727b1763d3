/*
 * Supplies graphs to the layout tests and drives a layout run phase by phase. Molecules come from
 * a tab-separated list that is parsed once and looked up by name, while the small builders make
 * chains, rings and prisms directly. SteppedRun flattens a graph into one integer block, hands
 * pointers into it to a LayoutRun, and lets a test stop after the ring systems are classified or
 * run to the end.
 */
#include "layout_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace layout_test {

namespace {

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cell;
  std::istringstream in(s);
  while (std::getline(in, cell, sep)) out.push_back(cell);
  // getline yields no cell after a final separator, so it is added here. Without it a line with an
  // empty last column would have six cells and Load would skip the molecule.
  if (!s.empty() && s.back() == sep) out.emplace_back();
  return out;
}

// Columns are name, atom count, hydrogens per atom, bonds as "a-b", independent rings, RDKit rings
// and ring atoms. A file that cannot be opened gives an empty list, and a malformed number throws
// from stoul.
std::vector<FixtureMolecule> Load() {
  std::vector<FixtureMolecule> out;
  std::ifstream in(std::string(KARVEN_TEST_DATA) + "/quality_graphs.txt");
  std::string line;
  while (std::getline(in, line)) {
    const std::vector<std::string> c = Split(line, '\t');
    if (c.size() < 7) continue;
    FixtureMolecule m;
    m.name = c[0];
    m.n = static_cast<uint32_t>(std::stoul(c[1]));
    for (const std::string& h : Split(c[2], ',')) m.hydrogens.push_back(static_cast<uint32_t>(std::stoul(h)));
    if (!c[3].empty()) {
      for (const std::string& b : Split(c[3], ',')) {
        const size_t dash = b.find('-');
        m.bonds.emplace_back(std::stoul(b.substr(0, dash)), std::stoul(b.substr(dash + 1)));
      }
    }
    m.cycle_basis = static_cast<uint32_t>(std::stoul(c[4]));
    m.rdkit_rings = static_cast<uint32_t>(std::stoul(c[5]));
    if (!c[6].empty()) {
      for (const std::string& a : Split(c[6], ',')) m.ring_atoms.push_back(static_cast<uint32_t>(std::stoul(a)));
    }
    out.push_back(std::move(m));
  }
  return out;
}

}  // namespace

layout::PlainGraph FixtureMolecule::Graph() const {
  layout::PlainGraph g(n);
  for (uint32_t i = 0; i < n; ++i) g.SetHydrogens(i, hydrogens[i]);
  for (const auto& [a, b] : bonds) g.AddBond(a, b);
  return g;
}

const std::vector<FixtureMolecule>& QualityMolecules() {
  static const std::vector<FixtureMolecule> all = Load();
  return all;
}

// An unknown name fails the test without stopping it, and the caller goes on with an empty
// molecule. Both returned references stay valid because the objects are static.
const FixtureMolecule& Molecule(const std::string& name) {
  for (const FixtureMolecule& m : QualityMolecules()) {
    if (m.name == name) return m;
  }
  ADD_FAILURE() << "no molecule " << name << " in the fixture";
  static const FixtureMolecule none;
  return none;
}

layout::PlainGraph Chain(uint32_t n, bool with_hydrogens) {
  layout::PlainGraph g(n);
  // Written as i + 1 < n because n - 1 would wrap round for an empty chain.
  for (uint32_t i = 0; i + 1 < n; ++i) g.AddBond(i, i + 1);
  for (uint32_t i = 0; i < n && with_hydrogens; ++i) g.SetHydrogens(i, (i == 0 || i + 1 == n) ? 3 : 2);
  return g;
}

// Needs n of at least 3: one atom would be bonded to itself and two would be bonded twice.
layout::PlainGraph Ring(uint32_t n) {
  layout::PlainGraph g(n);
  for (uint32_t i = 0; i < n; ++i) g.AddBond(i, (i + 1) % n);
  return g;
}

layout::PlainGraph Prism(uint32_t n) {
  layout::PlainGraph g(2 * n);
  for (uint32_t i = 0; i < n; ++i) {
    g.AddBond(i, (i + 1) % n);
    g.AddBond(n + i, n + (i + 1) % n);
    g.AddBond(i, n + i);
  }
  return g;
}

SteppedRun::SteppedRun(const layout::LayoutSource& g) {
  arena_.arena_open(layout::kRunPool);
  arena_.arena_open(layout::kScratchPool);
  layout::layout_make_sin_table(&sin_, arena_, layout::kRunPool);
  const uint32_t n = g.HeavyAtoms();
  block_.assign(n, 0);
  std::vector<uint32_t> lists;
  std::vector<uint32_t> offsets;
  for (uint32_t i = 0; i < n; ++i) {
    block_[i] = g.Hydrogens(i);
    points_ += 1 + g.Hydrogens(i);
    offsets.push_back(static_cast<uint32_t>(lists.size()));
    for (uint32_t k = 0; k < g.Degree(i); ++k) lists.push_back(g.Neighbour(i, k));
  }
  offsets.push_back(static_cast<uint32_t>(lists.size()));
  // Offsets are counted from block_ + n, so each skips the n + 1 offsets themselves. For a chain
  // of 3 the raw offsets 0, 1, 3, 4 become 4, 5, 7, 8, and entry 4 from there is the first
  // neighbour of atom 0.
  for (uint32_t i = 0; i <= n; ++i) block_.push_back(offsets[i] + n + 1);
  block_.insert(block_.end(), lists.begin(), lists.end());
  // The run receives raw pointers into block_, so this comes after the last insertion and block_
  // must not grow afterwards.
  run_ = std::make_unique<layout::LayoutRun>(arena_, block_.data() + n, block_.data(), n, sin_);
}

SteppedRun::~SteppedRun() = default;

// Each phase works on what the earlier ones left in the run, so the order is fixed, and fast()
// selects the same family of variants for searching, building and classifying.
int SteppedRun::ThroughKinds() {
  layout::LayoutRun& r = *run_;
  r.layout_find_ring_closures();
  if (r.fast()) {
    r.layout_find_rings_many();
  } else {
    r.layout_find_rings_few();
  }
  r.layout_count_ring_membership();
  r.layout_rank_atoms();
  if (r.fast()) {
    r.layout_build_ring_systems_many();
    return r.layout_classify_ring_systems_many();
  }
  const int built = r.layout_build_ring_systems_few();
  // A build that does not return 1 ends the sequence, and its result is passed on in place of a
  // classification.
  if (built != 1) return built;
  return r.layout_classify_ring_systems_few();
}

int SteppedRun::All() {
  // One slot per heavy atom and per hydrogen, so propane needs 3 + 8 = 11.
  x.assign(points_, 0.0);
  y.assign(points_, 0.0);
  return run_->Run(x.data(), y.data(), points_);
}

double Distance(const layout::LayoutPoints& p, uint32_t a, uint32_t b) {
  return std::hypot(p.x[a] - p.x[b], p.y[a] - p.y[b]);
}

}  // namespace layout_test
