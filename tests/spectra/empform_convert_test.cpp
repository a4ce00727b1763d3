// The formula of a graph of the molecular graph library, checked against RDKit's formulas and exact masses
// of the structures of the real EI spectra.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <fstream>
#include <locale>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "formula_fixture.h"
#include "molgraph/atom.h"
#include "molgraph/bond.h"
#include "molgraph/molecular_graph.h"
#include "spectra/empform.h"
#include "spectra_graph/empform_convert.h"

namespace {

using Graph = karven4::MolecularGraph<karven4::Atom, karven4::Bond>;

// One structure from the data file: atoms holds element symbols, and each bond holds two
// zero-based positions in atoms followed by the bond order.
struct GraphCase {
  std::string ident, hill;
  double exactMass = 0.0;
  std::vector<std::string> atoms;
  std::vector<std::array<int, 3>> bonds;
};

// An M line opens a new structure, and the A and B lines after it append to the latest one; before
// the first M line they are ignored. A bond item such as 0-1-2 becomes {0, 1, 2}. The classic
// locale keeps the point as decimal separator for the mass. A file that cannot be opened gives an
// empty list, so callers must check the size.
std::vector<GraphCase> ReadGraphs() {
  std::ifstream in(KARVEN_TEST_DATA "/graph_formulas.txt");
  std::vector<GraphCase> out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    f.imbue(std::locale::classic());
    std::string tag, item;
    f >> tag;
    if (tag == "M") {
      out.emplace_back();
      f >> out.back().ident >> out.back().hill >> out.back().exactMass;
    } else if (tag == "A" && !out.empty()) {
      while (f >> item) out.back().atoms.push_back(item);
    } else if (tag == "B" && !out.empty()) {
      while (f >> item) {
        std::array<int, 3> b{};
        char dash = 0;
        std::istringstream t(item);
        t >> b[0] >> dash >> b[1] >> dash >> b[2];
        out.back().bonds.push_back(b);
      }
    }
  }
  return out;
}

// "C12H15ClO3" -> {C:12, H:15, Cl:1, O:3}; a symbol without a count stands for one atom.
std::map<std::string, unsigned> HillCounts(const std::string& hill) {
  std::map<std::string, unsigned> out;
  size_t i = 0;
  while (i < hill.size()) {
    std::string symbol(1, hill[i++]);
    while (i < hill.size() && std::islower(static_cast<unsigned char>(hill[i]))) symbol += hill[i++];
    // The flag separates a missing count from a written zero: "O" adds 1 while "O0" adds 0. Adding
    // into the map also sums a symbol that occurs twice.
    unsigned n = 0;
    bool digits = false;
    while (i < hill.size() && std::isdigit(static_cast<unsigned char>(hill[i]))) {
      n = n * 10 + static_cast<unsigned>(hill[i++] - '0');
      digits = true;
    }
    out[symbol] += digits ? n : 1;
  }
  return out;
}

// The index vector maps a position in the file to the index AddAtom returned, since leaving out
// hydrogens can shift later atoms. A left-out hydrogen keeps -1, and a bond that touches it is
// dropped. The bonds must therefore be added after all the atoms.
Graph Build(const GraphCase& c, bool withHydrogens) {
  Graph g;
  std::vector<int> index(c.atoms.size(), -1);
  for (size_t i = 0; i < c.atoms.size(); ++i)
    if (withHydrogens || c.atoms[i] != "H") index[i] = g.AddAtom(karven4::Atom(c.atoms[i], 0, 0));
  for (const auto& b : c.bonds) {
    const int i = index[static_cast<size_t>(b[0])], j = index[static_cast<size_t>(b[1])];
    if (i >= 0 && j >= 0) g.AddBond(i, j, karven4::Bond(b[2]));
  }
  return g;
}

class EmpFormConvertTest : public formula_testing::FormulaTest {};

TEST_F(EmpFormConvertTest, RealStructuresGiveRdkitFormulaAndMass) {
  const auto cases = ReadGraphs();
  // Also catches a missing or shortened data file, for which the loop below would pass with little
  // or nothing checked.
  ASSERT_GE(cases.size(), 130u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ident + " " + c.hill);
    const auto expected = HillCounts(c.hill);
    for (const bool withHydrogens : {true, false}) {
      // Counts left from an earlier formula must not survive.
      EmpForm f(rd, "C99H99O9");
      MsEmpFormConvert(Build(c, withHydrogens), f);
      ASSERT_TRUE(f.IsValid());
      for (unsigned e = 1; e <= rd.count; ++e) {
        const std::string& symbol = rd.symbol[e];
        auto it = expected.find(symbol);
        unsigned want = it == expected.end() ? 0 : it->second;
        if (symbol == "H" && !withHydrogens) want = 0;  // no hydrogens the graph does not hold
        EXPECT_EQ(f.CountAt(e), want) << symbol << (withHydrogens ? "" : " (heavy atoms only)");
      }
      if (withHydrogens) {
        // The loop above visits only elements of the table, so a symbol of the reference formula
        // that the table lacks would go unnoticed there. The atom total covers that case.
        EXPECT_EQ(f.NumAtoms(), c.atoms.size());
        EXPECT_NEAR(f.ExactMass(), c.exactMass, 1e-4);
        // CalcMass derives the nominal mass from the counts, to be compared with the mass the text
        // parser gets for the same formula. WithOnes is needed because the parser adds nothing for
        // a symbol without a count.
        f.CalcMass();
        EXPECT_EQ(f.mass, EmpForm(rd, formula_testing::WithOnes(c.hill).c_str()).mass);
      }
    }
  }
}

TEST_F(EmpFormConvertTest, ElementsTheTableLacksAreLoggedPerAtom) {
  Graph g;
  const int c = g.AddAtom(karven4::Atom("C", 0, 0));
  const int na1 = g.AddAtom(karven4::Atom("Na", 0, 0));
  const int o = g.AddAtom(karven4::Atom("O", 0, 0));
  const int na2 = g.AddAtom(karven4::Atom("Na", 0, 0));
  g.AddBond(c, o, karven4::Bond(2));
  g.AddBond(o, na1, karven4::Bond(1));
  g.AddBond(c, na2, karven4::Bond(1));
  EmpForm f(rd);
  MsEmpFormConvert(g, f);
  // One unknown atom is enough to make the form invalid, yet conversion goes on: oxygen is added
  // after the first sodium and is still counted.
  EXPECT_FALSE(f.IsValid());
  // The known atoms still count, and nothing of sodium lands in another element's slot.
  EXPECT_EQ(f.CountOf("C"), 1u);
  EXPECT_EQ(f.CountOf("O"), 1u);
  EXPECT_EQ(f.NumAtoms(), 2u);
  const std::string log = ErrorLog();
  const std::string line = "undefined elementsymbol Na requested\n";
  const size_t first = log.find(line);
  ASSERT_NE(first, std::string::npos) << log;
  // The search resumes behind the first match, so it succeeds only if the line was logged a second
  // time.
  EXPECT_NE(log.find(line, first + line.size()), std::string::npos) << "one line per atom: " << log;
}

TEST_F(EmpFormConvertTest, EmptyGraphAndHydrogenOnlyGraph) {
  EmpForm f(rd, "C6H6");
  // Converting a graph without atoms has to clear the benzene counts and still leave a valid form.
  MsEmpFormConvert(Graph(), f);
  EXPECT_TRUE(f.IsValid());
  EXPECT_EQ(f.NumAtoms(), 0u);

  Graph h2;
  // The two AddAtom calls may run in either order, which does not matter here because both atoms
  // are hydrogen.
  h2.AddBond(h2.AddAtom(karven4::Atom("H", 0, 0)), h2.AddAtom(karven4::Atom("H", 0, 0)), karven4::Bond(1));
  MsEmpFormConvert(h2, f);
  EXPECT_EQ(f.CountOf("H"), 2u);
  EXPECT_EQ(f.NumAtoms(), 2u);
  EXPECT_TRUE(f.IsValid());
  EXPECT_EQ(ErrorLog(), "");
}

}  // namespace
