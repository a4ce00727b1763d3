// Written molfiles against independent readers (RDKit, Open Babel) run
// through the system python; skipped when it or a module is missing.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "molgraph/drafo_substr.h"
#include "search_test_helpers.h"

namespace karven4 {
namespace {

// Prints one line per toolkit as name|atoms|bonds. Each bond is written with its lower index first
// and the list is sorted, so the order in which a reader stores bonds has no effect. Hydrogens are
// kept, or the atom numbers would no longer match the pattern. A failed import prints MISSING and
// exits with 0, so the exit status alone does not reveal it.
constexpr const char* kScript = R"PY(
import sys
path = sys.argv[1]
text = open(path).read()
try:
    from rdkit import Chem
    from openbabel import pybel
except ImportError:
    print("MISSING")
    sys.exit(0)
m = Chem.MolFromMolBlock(text, sanitize=False, removeHs=False)
atoms = " ".join("%s%+d" % (a.GetSymbol(), a.GetFormalCharge()) for a in m.GetAtoms())
bonds = " ".join(sorted("%d-%d:%d" % (min(b.GetBeginAtomIdx(), b.GetEndAtomIdx()), max(b.GetBeginAtomIdx(), b.GetEndAtomIdx()), int(b.GetBondTypeAsDouble())) for b in m.GetBonds()))
print("rdkit|" + atoms + "|" + bonds)
ob = pybel.readstring("mol", text)
oatoms = " ".join("%s%+d" % (pybel.ob.GetSymbol(a.atomicnum), a.formalcharge) for a in ob.atoms)
obonds = []
for b in pybel.ob.OBMolBondIter(ob.OBMol):
    i, j = b.GetBeginAtomIdx() - 1, b.GetEndAtomIdx() - 1
    obonds.append("%d-%d:%d" % (min(i, j), max(i, j), b.GetBondOrder()))
print("obabel|" + oatoms + "|" + " ".join(sorted(obonds)))
)PY";

std::string RunOracle(const std::string& molfile) {
  const std::string dir = ::testing::TempDir();
  const std::string molPath = dir + "/oracle_pattern.mol";
  const std::string scriptPath = dir + "/oracle_read.py";
  // The temporary streams are closed at the end of each statement, so both files are complete
  // before Python starts. Standard error is merged into the output, so that a traceback shows up
  // in the failure message.
  std::ofstream(molPath) << molfile;
  std::ofstream(scriptPath) << kScript;
  const std::string command = "/usr/bin/python3 " + scriptPath + " " + molPath + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "MISSING";
  std::string out;
  char buf[512];
  while (fgets(buf, sizeof buf, pipe) != nullptr) out += buf;
  const int status = pclose(pipe);
  // 127: no python at all; any other failure is a finding.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return "MISSING";
  return out;
}

// Builds the text that the script should print after the toolkit name, so any change of format has
// to be made on both sides.
std::string Expected(const DrafoSubstr& p) {
  std::string atoms;
  for (int i = 0; i < p.AtomCount(); ++i) {
    if (i > 0) atoms += ' ';
    char buf[16];
    // %+d always writes a sign, as Python does: a neutral carbon is C+0 and a charged oxygen O-1.
    std::snprintf(buf, sizeof buf, "%s%+d", p.GetAtom(i).Symbol(), p.GetAtom(i).Charge());
    atoms += buf;
  }
  std::vector<std::string> bonds;
  for (int i = 0; i < p.AtomCount(); ++i) {
    for (int j : p.Neighbours(i)) {
      // Each bond is listed in the rows of both its atoms; keeping only j > i reports it once,
      // lower index first.
      if (j < i) continue;
      const int bits = p.GetBond(i, j).Bits();
      // Bits is a mask, so 4 means order 3. A mask with several bits would also end up as 3, so
      // the patterns need bonds of a single type.
      const int order = bits == 1 ? 1 : bits == 2 ? 2 : 3;
      bonds.push_back(std::to_string(i) + "-" + std::to_string(j) + ":" + std::to_string(order));
    }
  }
  // Sorted as text, like the script's lists: 0-10:1 comes before 0-2:1.
  std::sort(bonds.begin(), bonds.end());
  std::string joined;
  for (size_t k = 0; k < bonds.size(); ++k) joined += (k ? " " : "") + bonds[k];
  return atoms + "|" + joined;
}

TEST(MolfileOracle, PlainPatternsReadTheSameInRdkitAndOpenBabel) {
  using testing::BondSpec;
  std::vector<DrafoSubstr> patterns;
  patterns.push_back(testing::Pattern({"C", "C", "O", "N", "Cl"}, {{0, 1, 1}, {1, 2, 2}, {0, 3, 4}, {0, 4, 1}}));
  DrafoSubstr charged = testing::Pattern({"N", "O", "O", "C", "H"}, {{0, 1, 2}, {0, 2, 1}, {0, 3, 1}, {3, 4, 1}});
  // The pattern is built from symbols alone, so the charges come in by replacing atoms 0 and 2.
  // The bonds stay as they are.
  charged.SetAtom(AtomTypeStd("N", 0, 1), 0);
  charged.SetAtom(AtomTypeStd("O", 0, -1), 2);
  patterns.push_back(charged);
  patterns.push_back(testing::Pattern({"S"}, {}));
  for (const DrafoSubstr& p : patterns) {
    std::ostringstream os;
    p.Write(os);
    ASSERT_TRUE(os.good());
    const std::string out = RunOracle(os.str());
    // Tests for a prefix, since only a match at position 0 counts. The skip ends the whole test,
    // not just this pattern.
    if (out.rfind("MISSING", 0) == 0) GTEST_SKIP() << "python3 with RDKit and Open Babel unavailable: " << out;
    const std::string expected = Expected(p);
    // The search tolerates warnings printed around the line, while the closing newline rejects a
    // reader that reports extra bonds after the expected ones.
    EXPECT_NE(out.find("rdkit|" + expected + "\n"), std::string::npos) << out << "\nexpected " << expected;
    EXPECT_NE(out.find("obabel|" + expected + "\n"), std::string::npos) << out << "\nexpected " << expected;
  }
}

}  // namespace
}  // namespace karven4
