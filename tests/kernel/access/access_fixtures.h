// Readers of the committed fixtures (tools/fixtures/gen_ring_fixtures.py) and
// builders of the molecules the access tests run on.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/partial/actual_fill.h"
#include "kernel/partial/z_beschr.h"
#include "kernel/molecule/molecule.h"
#include "kernel/molecule/molecule_builder.h"

namespace access_test {

// A graph with its cycle and ring counts by size, as networkx found them.
struct GraphCase {
  std::string name;
  int n = 0;
  std::vector<std::vector<int>> nb;  // nb[a]: neighbours of atom a (1-based), fixture order
  std::map<int, long> cycles, rings;
};

inline std::vector<GraphCase> LoadGraphs() {
  std::ifstream in(std::string(KARVEN_TEST_DATA) + "/ring_counts.txt");
  EXPECT_TRUE(in.good()) << "ring_counts.txt missing";
  std::vector<GraphCase> out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string tag;
    ls >> tag;
    if (tag == "G") {
      GraphCase g;
      ls >> g.name >> g.n;
      g.nb.assign(static_cast<std::size_t>(g.n) + 1, {});
      for (int a = 1; a <= g.n; ++a) {
        std::getline(in, line);
        std::istringstream row(line);
        std::string head;
        row >> head;
        for (int b; row >> b;) g.nb[static_cast<std::size_t>(a)].push_back(b);
      }
      out.push_back(std::move(g));
    } else if (tag == "C" || tag == "R") {
      int size = 0;
      long count = 0;
      ls >> size >> count;
      (tag == "C" ? out.back().cycles : out.back().rings)[size] = count;
    }
  }
  return out;
}

// The graph as a molecule of carbon atoms with single bonds, the bonds added
// in the fixture's neighbour order.
inline void BuildGraphMolecule(MOLECULE& mol, const GraphCase& g) {
  std::vector<molecule_test::AtomSpec> atoms(static_cast<std::size_t>(g.n), {"C", 0, 0, false});
  std::vector<molecule_test::BondSpec> bonds;
  for (int a = 1; a <= g.n; ++a)
    for (int b : g.nb[static_cast<std::size_t>(a)])
      if (b > a) bonds.push_back({a, b, 1});
  molecule_test::Build(mol, g.name, atoms, bonds);
}

// A molecule in one Kekule form with RDKit's aromatic flag for each bond.
struct AromaticRecord {
  std::string name;
  std::vector<molecule_test::AtomSpec> atoms;
  std::vector<molecule_test::BondSpec> bonds;
  std::vector<bool> rdkit_aromatic;  // parallel to bonds
};

inline std::vector<AromaticRecord> LoadAromatic() {
  std::ifstream in(std::string(KARVEN_TEST_DATA) + "/aromatic_molecules.txt");
  EXPECT_TRUE(in.good()) << "aromatic_molecules.txt missing";
  std::vector<AromaticRecord> out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string tag;
    ls >> tag;
    if (tag == "M") {
      out.emplace_back();
      ls >> out.back().name;
    } else if (tag == "A") {
      molecule_test::AtomSpec a;
      ls >> a.name >> a.hydrogens >> a.charge;
      out.back().atoms.push_back(a);
    } else if (tag == "B") {
      molecule_test::BondSpec b{};
      int arom = 0;
      ls >> b.a >> b.b >> b.mult >> arom;
      out.back().bonds.push_back(b);
      out.back().rdkit_aromatic.push_back(arom != 0);
    }
  }
  return out;
}

inline const AromaticRecord& FindAromatic(const std::vector<AromaticRecord>& all, const std::string& name) {
  for (const AromaticRecord& r : all)
    if (r.name == name) return r;
  ADD_FAILURE() << "no fixture record " << name;
  static AromaticRecord none;
  return none;
}

// The generator's records of a structure under construction: atom
// descriptions and the bonds placed so far, in the order given.
struct PartialAtom {
  std::string name;
  int capacity = 0;  // bond orders the atom must reach
  int hydrogens = 0;
  int charge = 0;
  bool radical = false;
};

inline void BuildPartial(Z_BESCHR& atoms, ACTUAL_FILL& fill, const std::vector<PartialAtom>& spec,
                         const std::vector<molecule_test::BondSpec>& placed) {
  const int n = static_cast<int>(spec.size());
  atoms.Init(n);
  atoms.radicals.Clear();
  int capacity_sum = 0;
  for (int i = 1; i <= n; ++i) {
    const PartialAtom& a = spec[static_cast<std::size_t>(i - 1)];
    atoms.names(KPOS, i) = a.name.c_str();
    atoms.capacities(KPOS, i) = static_cast<uint8_t>(a.capacity);
    atoms.hydrogens(KPOS, i) = static_cast<uint8_t>(a.hydrogens);
    atoms.charges(KPOS, i) = static_cast<int8_t>(a.charge);
    if (a.radical) atoms.radicals.Set(KPOS, i);
    capacity_sum += a.capacity;
  }
  fill.Init(n, std::max({1, capacity_sum / 2, static_cast<int>(placed.size())}));
  for (const molecule_test::BondSpec& b : placed) fill.AddBond(b.a, b.b, b.mult);
}

// The partial structure of a complete molecule: every atom saturated, the
// bonds placed row by row as the molecule stores them, so that every
// neighbour list comes out in the order MOL_ACCESS_MOL builds for the molecule.
inline void PartialFromMolecule(Z_BESCHR& atoms, ACTUAL_FILL& fill, const MOLECULE& m) {
  std::vector<PartialAtom> spec;
  std::vector<molecule_test::BondSpec> bonds;
  const int n = m.atom_anz - m.h_anz;
  for (int i = 1; i <= n; ++i) {
    spec.push_back({m.atom_names(KPOS, i).c_str(), m.valenz(KPOS, i), m.hanz(KPOS, i),
                    m.with_charges ? m.charges(KPOS, i) : 0, m.with_radicals && m.radicals(KPOS, i)});
    for (int k = 1; k <= m.nb.X2Used(KPOS, i); ++k) bonds.push_back({i, m.nb(KPOS, i, k), m.mult(KPOS, i, k)});
  }
  BuildPartial(atoms, fill, spec, bonds);
}

}  // namespace access_test
