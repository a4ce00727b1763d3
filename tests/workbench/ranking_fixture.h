// The ranking tests: an installation with the program's atom table whose fragments and reaction folders
// are the test data's, the isomers of a formula from the generator, their identity as canonical graphs,
// the RDKit answer of the fragment files for C5H10O, and spectra made of isotope patterns.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "workbench/workbench_fixture.h"
#include "handover/msgeninp.h"
#include "kernel/foundation/ms_paths.h"
#include "molgraph/canonical_labelling.h"
#include "molgraph_convert/ms_molecule_convert.h"
#include "spectra/cluster.h"
#include "spectra/empform.h"
#include "spectra/program_tables.h"
#include "spectra/transpec.h"

namespace ranking_testing {

using Graph = karven4::MolecularGraph<karven4::Atom, karven4::Bond>;

// The canonical string of a graph: equal for isomorphic graphs only.
inline std::string Canonical(const Graph& g) {
  karven4::CanonicalLabeller labeller;
  labeller.Compute(g);
  Graph out;
  labeller.ApplyTo(out);
  std::ostringstream text;
  out.Serialize(text);
  return text.str();
}

inline std::string Canonical(const MOLECULE& m) {
  Graph g;
  MsMoleculeConvert(m, g);
  return Canonical(g);
}

// One isomer of the RDKit fixture: its SMILES, the fragment files found in it, its canonical string.
struct FixtureIsomer {
  std::string smiles;
  std::vector<std::string> names;
  std::string canonical;
};

inline std::vector<FixtureIsomer> ReadIsomerFixture() {
  std::ifstream in(KARVEN_WORKBENCH_TEST_DATA "/c5h10o_fragments.txt");
  std::vector<FixtureIsomer> out;
  std::vector<Graph> graphs;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string tag;
    fields >> tag;
    if (tag == "S") {
      FixtureIsomer f;
      int atoms = 0, bonds = 0;
      fields >> f.smiles >> atoms >> bonds;
      for (std::string n; fields >> n;) f.names.push_back(n);
      out.push_back(std::move(f));
      graphs.emplace_back();
    } else if (tag == "A") {
      std::string symbol;
      fields >> symbol;
      graphs.back().AddAtom(karven4::Atom(symbol, 0, 0));
    } else if (tag == "B") {
      int i = 0, j = 0, order = 0;
      fields >> i >> j >> order;
      graphs.back().AddBond(i, j, karven4::Bond(order));
    }
  }
  for (std::size_t k = 0; k < out.size(); ++k) out[k].canonical = Canonical(graphs[k]);
  return out;
}

class RankingTest : public workbench_testing::WorkbenchTest {
 protected:
  void SetUp() override {
    WorkbenchTest::SetUp();
    ms_paths.fragments_dir = KARVEN_WORKBENCH_TEST_DATA "/fragments/";
    ms_paths.rxn_dir = KARVEN_WORKBENCH_TEST_DATA "/rxn/";
  }

  // The generator's isomers of a formula, newest first as a result list holds them.
  static std::vector<MOLECULE> Isomers(const char* formula) {
    std::vector<MOLECULE> made;
    msgeninp h;
    EXPECT_TRUE(h.run(EmpForm(program_atoms, formula), program_atoms));
    MOLECULE m;
    while (h.next_molecule(m)) made.push_back(m);
    return {made.rbegin(), made.rend()};
  }

  // The generator's isomer whose canonical graph is the fixture's isomer of that SMILES.
  static const MOLECULE* BySmiles(const std::vector<MOLECULE>& isomers, const std::vector<FixtureIsomer>& fixture,
                                  const std::string& smiles) {
    for (const FixtureIsomer& f : fixture)
      if (f.smiles == smiles)
        for (const MOLECULE& m : isomers)
          if (Canonical(m) == f.canonical) return &m;
    return nullptr;
  }

  // A spectrum made of the isotope patterns of the formulas, the pattern of formula k scaled to weight k.
  static TranSpec PatternSpectrum(const std::vector<std::pair<const char*, float>>& parts) {
    std::map<int, float> sum;
    for (const auto& [text, weight] : parts) {
      const cluster pattern(EmpForm(program_atoms, text));
      for (unsigned m = pattern.first; m <= pattern.last; ++m) sum[static_cast<int>(m)] += weight * pattern.value(m);
    }
    VEK_1D<int32_t> masses;
    VEK_1D<float> values;
    const int n = static_cast<int>(sum.size());
    masses.ReAlloc(KPOS, n);
    values.ReAlloc(KPOS, n);
    masses.x1_used = values.x1_used = n;
    int i = 0;
    for (const auto& [m, v] : sum) {
      ++i;
      masses(KPOS, i) = m;
      values(KPOS, i) = v;
    }
    TranSpec t;
    t.SetPeaks(1, masses, values, 1, static_cast<uint32_t>(n));
    return t;
  }
};

}  // namespace ranking_testing
