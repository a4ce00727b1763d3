// Kernel molecules as graphs of the graph library.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/files/molfile.h"
#include "kernel/foundation/messages.h"
#include "molgraph/canonical_labelling.h"
#include "molgraph/karven_err.h"
#include "molgraph_convert/ms_molecule_convert.h"

namespace {

using karven4::Atom;
using karven4::Bond;
using karven4::MolGraph;

// The values go into the kernel tables unchecked, which lets the refusal tests build impossible
// bonds.
struct KBond {
  int a, b, mult;  // 1-based heavy atoms
};

// A kernel molecule: heavy atoms with their hydrogen counts, bonds stored in
// the lower atom's row.
MOLECULE Kernel(const std::vector<std::string>& names, const std::vector<int>& hydrogens,
                const std::vector<KBond>& bonds) {
  const int n = static_cast<int>(names.size());
  int h = 0;
  for (int c : hydrogens) h += c;
  MOLECULE m;
  // The first size counts all atoms, the second the hydrogens among them: acetaldehyde with 3
  // heavy atoms and 4 hydrogens asks for 7 and 4.
  m.ReAlloc(static_cast<int16_t>(n + h), static_cast<int16_t>(h));
  m.name = "kernel molecule";
  for (int i = 1; i <= n; ++i) {
    m.atom_names(KPOS, i) = names[static_cast<size_t>(i - 1)].c_str();
    m.hanz(KPOS, i) = static_cast<int8_t>(hydrogens[static_cast<size_t>(i - 1)]);
    // Both row lengths start at 0 because the bond loop counts them up.
    m.nb.X2Used(KPOS, i) = 0;
    m.mult.X2Used(KPOS, i) = 0;
  }
  for (const KBond& b : bonds) {
    // The neighbour and multiplicity rows run in parallel, so entry k of both describes one bond.
    // The bonds {1, 2, 2} and {1, 3, 2} give row 1 the neighbours 2, 3 and the multiplicities 2,
    // 2, while rows 2 and 3 stay empty.
    const int k = ++m.nb.X2Used(KPOS, b.a);
    m.mult.X2Used(KPOS, b.a) = k;
    m.nb(KPOS, b.a, k) = static_cast<int16_t>(b.b);
    m.mult(KPOS, b.a, k) = static_cast<int8_t>(b.mult);
  }
  return m;
}

TEST(MsMoleculeConvert, HeavyAtomsFirstThenHydrogensInHeavyAtomOrder) {
  // Acetaldehyde O=C(H)-CH3 numbered O1 C2 C3: C2 has one hydrogen, C3 three.
  const MOLECULE m = Kernel({"O", "C", "C"}, {0, 1, 3}, {{1, 2, 2}, {2, 3, 1}});
  MolGraph g;
  // Kernel atom i becomes graph atom i - 1, and the hydrogens follow: 3 belongs to C2, and 4, 5
  // and 6 to C3.
  MsMoleculeConvert(m, g);
  EXPECT_EQ(g.Name(), "kernel molecule");
  ASSERT_EQ(g.AtomCount(), 7);
  EXPECT_EQ(g.GetAtom(0), Atom("O", 0, 0));
  EXPECT_EQ(g.GetAtom(1), Atom("C", 0, 0));
  EXPECT_EQ(g.GetAtom(2), Atom("C", 0, 0));
  for (int i = 3; i < 7; ++i) EXPECT_EQ(g.GetAtom(i), Atom("H", 0, 0));
  EXPECT_EQ(g.BondCount(), 6);
  EXPECT_EQ(g.GetBond(0, 1).Value(), 2);
  EXPECT_EQ(g.GetBond(1, 2).Value(), 1);
  // The first heavy atom with hydrogens takes the lowest-numbered one.
  EXPECT_EQ(g.GetBond(1, 3).Value(), 1);
  for (int hAtom : {4, 5, 6}) EXPECT_EQ(g.GetBond(2, hAtom).Value(), 1);
  // Asking from the hydrogen's side shows that the bond is entered at both ends and that it is the
  // only one.
  EXPECT_EQ(g.Neighbours(3), std::vector<int>{1});
}

TEST(MsMoleculeConvert, WithoutHydrogensOnlyTheMoleculesBonds) {
  const MOLECULE m = Kernel({"C", "O", "O"}, {0, 0, 0}, {{1, 2, 2}, {1, 3, 2}});
  MolGraph g;
  MsMoleculeConvert(m, g);
  ASSERT_EQ(g.AtomCount(), 3);
  EXPECT_EQ(g.BondCount(), 2);
  EXPECT_EQ(g.GetBond(0, 2).Value(), 2);
}

TEST(MsMoleculeConvert, ChargesAndRadicalsOnlyWhereTheMoleculeCarriesThem) {
  MOLECULE m = Kernel({"N", "O", "C"}, {3, 0, 2}, {{1, 3, 1}, {2, 3, 1}});
  // Charges are stored as one number per atom, whereas radicals are marked by atom number, here
  // atom 3.
  m.charges.ReAlloc(KPOS, 3);
  m.charges(KPOS, 1) = 1;
  m.charges(KPOS, 2) = -1;
  m.radicals.ReAlloc(KPOS, 3);
  m.radicals.Set(KPOS, 3);
  // Values stored without their flags mean nothing.
  MolGraph plain;
  MsMoleculeConvert(m, plain);
  EXPECT_EQ(plain.GetAtom(0), Atom("N", 0, 0));
  EXPECT_EQ(plain.GetAtom(1), Atom("O", 0, 0));
  EXPECT_EQ(plain.GetAtom(2), Atom("C", 0, 0));
  // Only the flags change between the two conversions, so the different atoms come from them
  // alone.
  m.with_charges = true;
  m.with_radicals = true;
  MolGraph ionic;
  MsMoleculeConvert(m, ionic);
  EXPECT_EQ(ionic.GetAtom(0), Atom("N", 0, 1));
  EXPECT_EQ(ionic.GetAtom(1), Atom("O", 0, -1));
  EXPECT_EQ(ionic.GetAtom(2), Atom("C", 1, 0));
  // Without storage the flags-off molecule converts too.
  MOLECULE bare = Kernel({"C"}, {4}, {});
  // With the flag off the converter must not touch the charge table, which has no storage now. One
  // carbon and its four hydrogens make the 5 atoms.
  bare.charges.FREE();
  MolGraph methane;
  MsMoleculeConvert(bare, methane);
  EXPECT_EQ(methane.AtomCount(), 5);
}

TEST(MsMoleculeConvert, RefusedMoleculesLeaveTheGraphEmpty) {
  struct Case {
    const char* what;
    MOLECULE m;
  };
  std::vector<Case> cases;
  cases.push_back({"aromatic mark", Kernel({"C", "C"}, {2, 2}, {{1, 2, 7}})});
  cases.push_back({"multiplicity 0", Kernel({"C", "C"}, {3, 3}, {{1, 2, 0}})});
  // With 2 heavy atoms and 6 hydrogens, atom 3 exists but is a hydrogen. A check against the total
  // of 8 atoms would let this bond through.
  cases.push_back({"neighbour past the heavy atoms", Kernel({"C", "C"}, {3, 3}, {{1, 3, 1}})});
  cases.push_back({"bond to itself", Kernel({"C", "C"}, {3, 3}, {{1, 1, 1}})});
  cases.push_back({"bond twice in one row", Kernel({"C", "C"}, {3, 3}, {{1, 2, 1}, {1, 2, 1}})});
  // A bond belongs in the lower atom's row only, so an entry from each side would add the same
  // bond twice.
  cases.push_back({"bond in both rows", Kernel({"C", "C"}, {3, 3}, {{1, 2, 1}, {2, 1, 1}})});
  MOLECULE short_h = Kernel({"C"}, {4}, {});
  // The two totals agree with each other, 1 heavy atom plus 3 hydrogens being 4 atoms. Only the
  // atom's own count of 4 hydrogens contradicts them.
  short_h.h_anz = 3;
  short_h.atom_anz = 4;
  cases.push_back({"hydrogen counts disagree", short_h});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new graph for each case shows that a refusal leaves neither atoms nor a name behind.
    MolGraph g;
    EXPECT_THROW(MsMoleculeConvert(c.m, g), karven4_exception::KarvenErr);
    EXPECT_EQ(g.AtomCount(), 0);
    EXPECT_EQ(g.Name(), "");
  }
  // The loop has already required this molecule to throw, so only the wording is checked here.
  try {
    MolGraph g;
    MsMoleculeConvert(cases[0].m, g);
  } catch (const karven4_exception::KarvenErr& e) {
    EXPECT_NE(e.Message().find("aromatic"), std::string::npos) << e.Message();
  }
  // The converter fills empty graphs only. One that holds an atom is refused and keeps it, even
  // though the molecule itself is valid.
  MolGraph used;
  used.AddAtom(Atom("C", 0, 0));
  EXPECT_THROW(MsMoleculeConvert(Kernel({"C"}, {4}, {}), used), karven4_exception::KarvenErr);
  EXPECT_EQ(used.AtomCount(), 1);
}

TEST(MsMoleculeConvert, UnknownElementThrowsFromTheAtom) {
  const MOLECULE m = Kernel({"C", "Xx"}, {3, 0}, {{1, 2, 1}});
  MolGraph g;
  try {
    MsMoleculeConvert(m, g);
    FAIL() << "no exception";
  } catch (const karven4_exception::KarvenErr& e) {
    EXPECT_FALSE(e.Message().empty());
  }
}

// ---- real structures: the kernel's molfile reader, then the converter,
// against RDKit's graphs of the same structures ----

struct FixtureMolecule {
  std::string name;
  MolGraph graph;
};

// Reads records made of an M line with kind and name, A lines with symbol, charge and radical, and
// B lines with two atom indices and an order. If the file cannot be opened the result is empty,
// which the caller's size check catches.
std::vector<FixtureMolecule> ReadRealMolecules() {
  std::ifstream in(KARVEN_MOLGRAPH_DATA "/canon_molecules.txt");
  std::vector<FixtureMolecule> out;
  std::string line;
  // Carries over from an M line to the A and B lines below it, so the atoms and bonds of other
  // kinds are skipped with their header.
  bool take = false;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string key;
    ls >> key;
    if (key == "M") {
      std::string kind;
      ls >> kind;
      take = kind == "real";
      if (take) {
        out.emplace_back();
        ls >> out.back().name;
      }
    } else if (take && key == "A") {
      std::string symbol;
      int charge = 0, radical = 0;
      ls >> symbol >> charge >> radical;
      // The file gives the charge before the radical, while the constructor wants the radical
      // first.
      out.back().graph.AddAtom(Atom(symbol, radical, charge));
    } else if (take && key == "B") {
      int i = 0, j = 0, order = 0;
      ls >> i >> j >> order;
      out.back().graph.AddBond(i, j, Bond(order));
    }
  }
  return out;
}

// Writes the graph as a V2000 molfile. Its fields are found by column, so the widths in the format
// strings must not change.
std::string Molfile(const MolGraph& g) {
  std::ostringstream os;
  char buf[128];
  os << "fixture\n  test\n\n";
  std::snprintf(buf, sizeof buf, "%3d%3d  0  0  0  0  0  0  0  0999 V2000\n", g.AtomCount(), g.BondCount());
  os << buf;
  for (int i = 0; i < g.AtomCount(); ++i) {
    // The valence column holds the bond-order sum, so the reader adds no
    // hydrogens of its own to elements of several valences.
    std::snprintf(buf, sizeof buf, "%10.4f%10.4f%10.4f %-3s 0  0  0  0  0%3d  0  0  0  0  0  0\n", 1.0 * i, 0.0, 0.0,
                  g.GetAtom(i).Symbol(), g.BondOrderSum(i));
    os << buf;
  }
  for (int i = 0; i < g.AtomCount(); ++i) {
    for (size_t k = 0; k < g.Neighbours(i).size(); ++k) {
      const int j = g.Neighbours(i)[k];
      // Each bond appears in the neighbour lists of both ends; taking it only from the lower index
      // writes it once and matches the bond count in the header.
      if (j < i) continue;
      // Molfile atoms are numbered from 1, graph atoms from 0.
      std::snprintf(buf, sizeof buf, "%3d%3d%3d  0  0  0  0\n", i + 1, j + 1, g.GetBond(i, j).Value());
      os << buf;
    }
  }
  for (int i = 0; i < g.AtomCount(); ++i) {
    // The atom lines carry 0 in their charge column, so charges travel only in these lines, one
    // atom to a line.
    if (g.GetAtom(i).Charge() == 0) continue;
    std::snprintf(buf, sizeof buf, "M  CHG  1 %3d %3d\n", i + 1, g.GetAtom(i).Charge());
    os << buf;
  }
  os << "M  END\n";
  return os.str();
}

// Gives equal text for equal structures however their atoms are numbered. It is needed because the
// converter moves hydrogens to the end, so index by index the graphs may differ.
std::string CanonicalString(const MolGraph& g) {
  karven4::CanonicalLabeller labeller;
  labeller.Compute(g);
  MolGraph canonical;
  labeller.ApplyTo(canonical);
  std::ostringstream os;
  canonical.Serialize(os);
  return os.str();
}

TEST(MsMoleculeConvert, RealStructuresKeepTheirGraph) {
  const std::vector<FixtureMolecule> molecules = ReadRealMolecules();
  // Without this an unreadable data file would give an empty list and the loop would pass without
  // testing anything.
  ASSERT_GT(molecules.size(), 100u);
  int converted = 0;
  for (const FixtureMolecule& f : molecules) {
    SCOPED_TRACE(f.name);
    std::istringstream in(Molfile(f.graph));
    MOLECULE m;
    ASSERT_TRUE(ReadMolfileStream(m, in));
    MolGraph g;
    MsMoleculeConvert(m, g);
    ++converted;
    ASSERT_EQ(g.AtomCount(), f.graph.AtomCount());
    ASSERT_EQ(g.BondCount(), f.graph.BondCount());
    // Heavy atoms first, hydrogens after them.
    int heavy = 0;
    // Code 0 is hydrogen, so this counts the heavy atoms of the fixture, wherever its hydrogens
    // stand.
    for (int i = 0; i < f.graph.AtomCount(); ++i) heavy += f.graph.GetAtom(i).Code() != 0 ? 1 : 0;
    for (int i = 0; i < g.AtomCount(); ++i) EXPECT_EQ(g.GetAtom(i).Code() == 0, i >= heavy) << i;
    EXPECT_EQ(CanonicalString(g), CanonicalString(f.graph));
  }
  EXPECT_EQ(converted, static_cast<int>(molecules.size()));
}

}  // namespace
