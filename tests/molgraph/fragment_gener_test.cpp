// The distinct charged fragments of molecules under reaction lists, and the
// string set that keeps them apart.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "molgraph/fragment_gener.h"
#include "search_test_helpers.h"

namespace karven4 {
namespace {

using testing::BondSpec;

// The heavy atoms keep the indices given here, which callers rely on when they replace an atom
// afterwards.
MolGraph WithH(const std::vector<std::string>& atoms, const std::vector<BondSpec>& bonds) {
  return MolGraph(testing::WithHydrogens(atoms, bonds));
}

// Isobutane ionised at its central carbon (atom 1).
MolGraph IsobutaneIon() {
  MolGraph g = WithH({"C", "C", "C", "C"}, {{0, 1, 1}, {1, 2, 1}, {1, 3, 1}});
  g.SetAtom(Atom("C", 1, 1), 1);
  // The hydrogen count stays that of isobutane: one hydrogen on the centre.
  return g;
}

// Educt and product number their atoms alike. Atom 0 is the ionised carbon and atom 1 the methyl
// carbon; the product lacks the bond 0-1, atom 0 keeps the charge and loses the radical, and atom
// 1 takes the radical. The part split off is therefore neutral.
Reaction MethylLoss() {
  DrafoSubstr educt = testing::Pattern({"C", "C", "H", "H", "H"}, {{0, 1, 1}, {1, 2, 1}, {1, 3, 1}, {1, 4, 1}});
  educt.SetAtom(AtomTypeStd("C", 1, 1), 0);
  DrafoSubstr product = testing::Pattern({"C", "C", "H", "H", "H"}, {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}});
  product.SetAtom(AtomTypeStd("C", 0, 1), 0);
  product.SetAtom(AtomTypeStd("C", 1, 0), 1);
  return Reaction(educt, product);
}

// A two-atom reaction on a single C-C bond with the given product atoms and bond.
Reaction OnCC(const Atom& a, const Atom& b, int productBits, const Atom& educt0 = Atom("C", 0, 0)) {
  DrafoSubstr educt = testing::Pattern({"C", "C"}, {{0, 1, 1}});
  educt.SetAtom(AtomTypeStd(educt0), 0);
  DrafoSubstr product;
  product.AddAtom(AtomTypeStd(a));
  product.AddAtom(AtomTypeStd(b));
  // Zero bits mean no bond between the product atoms, which turns the reaction into a cleavage.
  if (productBits != 0) product.AddBond(0, 1, BondType(productBits));
  return Reaction(educt, product);
}

// The single atom gains a radical and a positive charge, as when one electron is removed.
Reaction Ionise(const char* symbol) {
  DrafoSubstr educt = testing::Pattern({symbol}, {});
  DrafoSubstr product;
  product.AddAtom(AtomTypeStd(symbol, 1, 1));
  return Reaction(educt, product);
}

// Starts with First, so it can be called again on the same generator. The fragments are copied
// out, since Next moves Current on.
std::vector<MolGraph> AllFragments(FragmentGener& gen) {
  std::vector<MolGraph> out;
  for (gen.First(); !gen.IsDone(); gen.Next()) out.push_back(gen.Current());
  return out;
}

// Serialises the graph as it is, without renumbering. Equal fragments give equal bytes only if the
// generator has already numbered them alike.
std::string Canonical(const MolGraph& g) {
  std::ostringstream os;
  g.Serialize(os);
  return os.str();
}

int HeavyAtoms(const MolGraph& g) {
  int n = 0;
  for (int i = 0; i < g.AtomCount(); ++i) n += g.GetAtom(i).Code() != 0 ? 1 : 0;
  return n;
}

TEST(CanonicalStringSet, HashBucketsAndCounts) {
  // The sum of byte times weight: 97 * -12748 + 98 * 7 + 99 * 900001 = 87864229.
  EXPECT_EQ(CanonicalStringSet::Hash("abc"), 87864229u);
  EXPECT_EQ(CanonicalStringSet::Hash(""), 0u);
  // Bytes above 127 count as negative; byte i is weighted by entry (i + 1) mod 5.
  EXPECT_EQ(CanonicalStringSet::Hash(std::string(1, '\xff')), 12748u);
  // Both bytes count as -1, so the second one adds -1 * 7 to the 12748 of the first.
  EXPECT_EQ(CanonicalStringSet::Hash(std::string(2, '\xff')), static_cast<uint32_t>(12748 - 7));
  // Byte 4 uses weight entry 0, as the five weights repeat. The negative terms show that the sum
  // is taken modulo 2^32.
  EXPECT_EQ(CanonicalStringSet::Hash("abcdef"), static_cast<uint32_t>(87864229 + 100 * -55555 + 101 * 12345 + 102 * -12748));
  // Sums past 2^31 wrap: 2400 bytes 'z' at weight 900001 and the others.
  uint32_t wrapped = 0;
  for (int i = 0; i < 2400; ++i) {
    const int64_t weights[5] = {12345, -12748, 7, 900001, -55555};
    // The 64-bit step avoids signed overflow, and the mask also brings a negative sum into the
    // unsigned 32-bit range. Reducing at each step gives the same result as reducing once at the
    // end.
    wrapped = static_cast<uint32_t>((static_cast<int64_t>(wrapped) + 122 * weights[(i + 1) % 5]) & 0xffffffff);
  }
  EXPECT_EQ(CanonicalStringSet::Hash(std::string(2400, 'z')), wrapped);
  CanonicalStringSet set;
  set.Reset(100);
  EXPECT_EQ(set.BucketCount(), 100);
  EXPECT_EQ(CanonicalStringSet::Hash("abc") % 100, 29u);
  EXPECT_EQ(set.Contains("abc"), 0);
  set.Insert("abc");
  // The explicit length keeps the zero byte inside the string. A comparison that stopped there
  // would take it for "ab", which is checked below.
  set.Insert(std::string("ab\0c", 4));
  EXPECT_EQ(set.Contains("abc"), 1);
  EXPECT_EQ(set.Contains(std::string("ab\0c", 4)), 1);
  EXPECT_EQ(set.Contains("ab"), 0);
  EXPECT_EQ(set.Count(), 2);
  // Insert does not reject a duplicate, and Contains returns how many equal strings are stored.
  // Keeping entries distinct is left to the caller.
  set.Insert("abc");
  EXPECT_EQ(set.Contains("abc"), 2);
  set.Reset(100);
  EXPECT_EQ(set.Count(), 0);
  EXPECT_EQ(set.Contains("abc"), 0);
}

TEST(FragmentGener, ThreeEquivalentMethylLossesGiveOneFragment) {
  FragmentGener gen;
  gen.molecule = IsobutaneIon();
  gen.fragmentationReactions.push_back(MethylLoss());
  const std::vector<MolGraph> fragments = AllFragments(gen);
  ASSERT_EQ(fragments.size(), 1u);
  const MolGraph& f = fragments[0];
  // Each of the three cleavages also releases a neutral methyl radical, which is not reported; the
  // three cations are the same graph and appear once.
  EXPECT_EQ(TotalCharge(f), 1);
  EXPECT_EQ(HeavyAtoms(f), 3);
  EXPECT_EQ(f.AtomCount(), 10);  // C3H7+
  EXPECT_EQ(f.Name(), "");
  for (int i = 0; i < f.AtomCount(); ++i) EXPECT_EQ(f.GetCoord2D(i).x, 0.0);
}

TEST(FragmentGener, FragmentReachedTwiceIsReportedOnce) {
  // The same reaction twice: every product comes again by a second path.
  FragmentGener gen;
  gen.molecule = IsobutaneIon();
  gen.fragmentationReactions.push_back(MethylLoss());
  gen.fragmentationReactions.push_back(MethylLoss());
  EXPECT_EQ(AllFragments(gen).size(), 1u);
}

TEST(FragmentGener, NothingToReport) {
  FragmentGener gen;
  gen.molecule = WithH({"C", "C", "O"}, {{0, 1, 1}, {1, 2, 1}});
  gen.First();
  EXPECT_TRUE(gen.IsDone()) << "no reactions at all";

  // An ionisation that leaves everything neutral.
  gen.ionisationReactions.push_back(OnCC(Atom("C", 0, 0), Atom("C", 0, 0), 0));
  gen.First();
  EXPECT_TRUE(gen.IsDone());

  // A split into C+ and C- that stay bonded: the component is neutral.
  gen.ionisationReactions.push_back(OnCC(Atom("C", 0, 1), Atom("C", 0, -1), BondType::kSingle));
  // Both ionisation reactions are in the list by now. The first leaves no charge at all, and the
  // second gives +1 and -1 within one component, which cancel.
  gen.First();
  EXPECT_TRUE(gen.IsDone());
}

TEST(FragmentGener, TwoChargedComponentsInOrderOfTheirLowestAtom) {
  // Ethanol C0-C1-O2 cut heterolytically into C+ and C-: the part holding
  // atom 0 comes first.
  FragmentGener gen;
  gen.molecule = WithH({"C", "C", "O"}, {{0, 1, 1}, {1, 2, 1}});
  gen.ionisationReactions.push_back(OnCC(Atom("C", 0, -1), Atom("C", 0, 1), 0));
  const std::vector<MolGraph> fragments = AllFragments(gen);
  // Both orientations of the cut: CH3- then CH2OH+, and CH3+ then CH2OH-.
  ASSERT_EQ(fragments.size(), 4u);
  // Entries 0 and 1 come from one orientation and 2 and 3 from the other. Atom 0 lies in the CH3
  // part both times, so the small part leads each pair.
  const int charges[] = {-1, 1, 1, -1};
  const int heavy[] = {1, 2, 1, 2};
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(TotalCharge(fragments[k]), charges[k]) << k;
    EXPECT_EQ(HeavyAtoms(fragments[k]), heavy[k]) << k;
  }
}

TEST(FragmentGener, ChargedMoleculeStartsWithTheFragmentationList) {
  FragmentGener gen;
  gen.fragmentationReactions.push_back(MethylLoss());
  gen.ionisationReactions.push_back(Ionise("O"));
  // The ion has charge 1, so methyl loss applies at once. Starting with the ionisation list would
  // find no oxygen and give no fragment.
  gen.molecule = IsobutaneIon();
  EXPECT_EQ(AllFragments(gen).size(), 1u);
  // Neutral: only the ionisation list applies, and it finds no oxygen.
  gen.molecule = WithH({"C", "C", "C", "C"}, {{0, 1, 1}, {1, 2, 1}, {1, 3, 1}});
  EXPECT_EQ(AllFragments(gen).size(), 0u);
}

TEST(FragmentGener, FragmentsAreFragmentedFurther) {
  // Butane ionised at each carbon, then C+.-C cleaved: the ions of the
  // second step come only from fragments of the first.
  FragmentGener gen;
  gen.molecule = WithH({"C", "C", "C", "C"}, {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}});
  gen.ionisationReactions.push_back(Ionise("C"));
  // The educt needs a carbon with both radical and charge. The cation that is left has only the
  // charge, so the same reaction cannot match it again and the run comes to an end.
  gen.fragmentationReactions.push_back(OnCC(Atom("C", 0, 1), Atom("C", 1, 0), 0, Atom("C", 1, 1)));
  const std::vector<MolGraph> fragments = AllFragments(gen);
  std::set<std::string> distinct;
  std::multiset<int> sizes;
  for (const MolGraph& f : fragments) {
    distinct.insert(Canonical(f));
    sizes.insert(HeavyAtoms(f));
    EXPECT_EQ(TotalCharge(f), 1);
  }
  // Equal sizes mean that no fragment was reported twice.
  EXPECT_EQ(distinct.size(), fragments.size());
  // Two molecular ions (at an end carbon, at an inner one); CH3+ from the
  // end ion; from the inner ion the propyl and the ethyl cation.
  EXPECT_EQ(sizes, (std::multiset<int>{1, 2, 3, 4, 4}));
}

TEST(FragmentGener, ClearEmptiesListsAndSetThenRunsAgain) {
  FragmentGener gen;
  gen.molecule = IsobutaneIon();
  gen.fragmentationReactions.push_back(MethylLoss());
  ASSERT_EQ(AllFragments(gen).size(), 1u);
  ASSERT_EQ(AllFragments(gen).size(), 1u) << "First restarts from an empty set";
  gen.Clear();
  EXPECT_TRUE(gen.fragmentationReactions.empty());
  EXPECT_TRUE(gen.ionisationReactions.empty());
  EXPECT_EQ(AllFragments(gen).size(), 0u);
  gen.fragmentationReactions.push_back(MethylLoss());
  // The molecule is not set again after Clear, so this result also shows that Clear leaves it in
  // place.
  EXPECT_EQ(AllFragments(gen).size(), 1u);
}

TEST(FragmentGener, BrokenReactionGivesNothingAndTheRunGoesOn) {
  FragmentGener gen;
  gen.molecule = IsobutaneIon();
  // Built by hand with a product atom the educt lacks.
  DrafoSubstr educt = testing::Pattern({"C"}, {});
  educt.SetAtom(AtomTypeStd("C", 1, 1), 0);
  DrafoSubstr product = testing::Pattern({"C", "C"}, {});
  product.SetAtom(AtomTypeStd("C", 0, 1), 0);
  // The broken reaction stands first, so the run has to get past it to reach the methyl loss
  // behind it.
  gen.fragmentationReactions.push_back(Reaction(educt, product));
  gen.fragmentationReactions.push_back(MethylLoss());
  EXPECT_EQ(AllFragments(gen).size(), 1u);
}

// ---- the fragments of ten molecules against an enumeration of RDKit's ----

struct OracleMolecule {
  std::string smiles;
  MolGraph graph;
  std::set<std::string> fragments;
};

// The first word of a line selects its meaning, and the other lines extend the molecule opened by
// the last MOL line. A missing file gives an empty list, which the test's size check reports.
std::vector<OracleMolecule> ReadOracle() {
  std::ifstream in(KARVEN_TEST_DATA "/fragment_oracle.txt");
  std::vector<OracleMolecule> out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string key;
    ls >> key;
    if (key == "MOL") {
      out.emplace_back();
      ls >> out.back().smiles;
    } else if (key == "ATOMS") {
      std::string s;
      while (ls >> s) out.back().graph.AddAtom(Atom(s, 0, 0));
    } else if (key == "BONDS") {
      std::string b;
      while (ls >> b) {
        int i = 0, j = 0, o = 0;
        // EXPECT is used because a fatal assertion needs a function returning void. A bond is
        // written like 0-1:2, for a double bond between atoms 0 and 1.
        EXPECT_EQ(std::sscanf(b.c_str(), "%d-%d:%d", &i, &j, &o), 3);
        out.back().graph.AddBond(i, j, Bond(o));
      }
    } else if (key == "FRAGS") {
      int n = 0;
      ls >> n;
      // The n lines after FRAGS are taken from the same stream, so the outer loop resumes behind
      // them. k < n is tested first; the other order would swallow one line too many.
      for (int k = 0; k < n && std::getline(in, line); ++k) out.back().fragments.insert(line);
    }
  }
  return out;
}

// Prints one canonical CXSMILES per input line, in the same order, or only MISSING when RDKit
// cannot be imported. The hydrogens are given explicitly and SetNoImplicit keeps RDKit from adding
// its own, so charges and radicals stay as the generator left them.
constexpr const char* kCanonicalise = R"PY(
import sys
try:
    from rdkit import Chem
except ImportError:
    print("MISSING")
    sys.exit(0)
for line in open(sys.argv[1]):
    atoms, bonds = line.rstrip("\n").split("|")
    m = Chem.RWMol()
    for a in atoms.split():
        sym, charge, rad = a.split(":")
        x = Chem.Atom(sym)
        x.SetFormalCharge(int(charge))
        x.SetNumRadicalElectrons(int(rad))
        x.SetNoImplicit(True)
        m.AddAtom(x)
    for b in bonds.split():
        ij, o = b.split(":")
        i, j = ij.split("-")
        m.AddBond(int(i), int(j), {1: Chem.BondType.SINGLE, 2: Chem.BondType.DOUBLE, 3: Chem.BondType.TRIPLE}[int(o)])
    Chem.SanitizeMol(m)
    print(Chem.MolToCXSmiles(Chem.RemoveHs(m)))
)PY";

// Writes the atoms as symbol:charge:radical, a bar, then the bonds. A C+ bonded to one H becomes
// "C:1:0 H:0:0| 0-1:1". The script above parses this form, so the two have to change together.
std::string FragmentLine(const MolGraph& g) {
  std::string line;
  for (int i = 0; i < g.AtomCount(); ++i) {
    const Atom& a = g.GetAtom(i);
    line += std::string(i ? " " : "") + a.Symbol() + ":" + std::to_string(a.Charge()) + ":" + (a.IsRadical() ? "1" : "0");
  }
  line += "|";
  for (int i = 0; i < g.AtomCount(); ++i) {
    for (int j : g.Neighbours(i)) {
      // Each bond is written once, as RDKit refuses a second bond between the same two atoms.
      if (j > i) line += " " + std::to_string(i) + "-" + std::to_string(j) + ":" + std::to_string(g.GetBond(i, j).Value());
    }
  }
  return line;
}

// RDKit's canonical CXSMILES of each line, or "MISSING" alone.
std::vector<std::string> Canonicalise(const std::vector<std::string>& lines) {
  const std::string dir = ::testing::TempDir();
  const std::string dataPath = dir + "/fragments_for_rdkit.txt";
  const std::string scriptPath = dir + "/fragments_for_rdkit.py";
  {
    // The enclosing block closes the file before Python starts; otherwise buffered lines might not
    // be on disk yet.
    std::ofstream data(dataPath);
    for (const std::string& l : lines) data << l << "\n";
    std::ofstream(scriptPath) << kCanonicalise;
  }
  // Error output is merged into the pipe, so a Python traceback adds lines and shows up in the
  // caller's line count.
  FILE* pipe = popen(("/usr/bin/python3 " + scriptPath + " " + dataPath + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return {"MISSING"};
  std::vector<std::string> out;
  char buf[1024];
  std::string pending;
  while (fgets(buf, sizeof buf, pipe) != nullptr) {
    // fgets delivers at most 1023 characters at a time, so a long line arrives in pieces that are
    // joined until the newline.
    pending += buf;
    if (!pending.empty() && pending.back() == '\n') {
      pending.pop_back();
      out.push_back(pending);
      pending.clear();
    }
  }
  const int status = pclose(pipe);
  // popen succeeds even if the interpreter does not exist, because it only starts a shell; the
  // shell then reports 127.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return {"MISSING"};
  return out;
}

TEST(FragmentGener, SimpleCleavagesEqualAnIndependentEnumeration) {
  std::ifstream rxn(KARVEN_TEST_DATA "/rxn/simple_cleavage.rxn", std::ios::binary);
  FragmentGener gen;
  Reaction r;
  int read = 0;
  // Reads until the stream fails, at the end of the file or at a record it cannot parse. The count
  // of 12 below tells the two apart.
  while (rxn >> r) {
    ++read;
    if (r.IsIonisation()) gen.ionisationReactions.push_back(r);
    else if (r.IsFragmentation()) gen.fragmentationReactions.push_back(r);
  }
  ASSERT_EQ(read, 12);
  ASSERT_EQ(gen.ionisationReactions.size(), 3u);
  // 3 and 9 add up to the 12 reactions read, so none was left out of both lists.
  ASSERT_EQ(gen.fragmentationReactions.size(), 9u);

  const std::vector<OracleMolecule> molecules = ReadOracle();
  ASSERT_EQ(molecules.size(), 10u);
  std::vector<std::string> lines;
  // owner[k] is the molecule that lines[k] came from. This lets one Python run handle the
  // fragments of the ten molecules together.
  std::vector<size_t> owner;
  for (size_t m = 0; m < molecules.size(); ++m) {
    gen.molecule = molecules[m].graph;
    for (gen.First(); !gen.IsDone(); gen.Next()) {
      lines.push_back(FragmentLine(gen.Current()));
      owner.push_back(m);
    }
  }
  const std::vector<std::string> smiles = Canonicalise(lines);
  if (smiles.size() == 1 && smiles[0] == "MISSING") GTEST_SKIP() << "python3 with RDKit unavailable";
  // Results are matched to fragments by position alone, so one line more or less would assign them
  // to the wrong molecules.
  ASSERT_EQ(smiles.size(), lines.size());
  std::vector<std::multiset<std::string>> found(molecules.size());
  for (size_t k = 0; k < smiles.size(); ++k) found[owner[k]].insert(smiles[k]);
  for (size_t m = 0; m < molecules.size(); ++m) {
    SCOPED_TRACE(molecules[m].smiles);
    // Each fragment once, and the same set as RDKit's enumeration.
    const std::set<std::string> asSet(found[m].begin(), found[m].end());
    // The multiset keeps repeats and the set drops them, so a difference in size means that two
    // reported fragments are the same to RDKit.
    EXPECT_EQ(asSet.size(), found[m].size());
    EXPECT_EQ(asSet, molecules[m].fragments);
  }
}

}  // namespace
}  // namespace karven4
