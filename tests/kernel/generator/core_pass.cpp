/*
 * Runs one generation pass of the core by hand: atom states go in, the search steps through
 * complete structures, and each is copied out as a symmetric matrix. SetUp joins the atom table,
 * manager, partial structure and core by pointers to the members of the same CorePass, so it has
 * to succeed first and the object must not be moved afterwards. From there a test either walks the
 * search with NextStructure and FromMolecule, or lays bonds down with PlaceRows and reads them
 * with Current.
 */
#include "core_pass.h"

#include <gtest/gtest.h>

#include <sstream>

namespace core_test {

std::vector<AtomState> EqualAtoms(int n, int capacity) {
  AtomState s;
  s.capacity = capacity;
  // Hydrogens fill the atom up to four: capacity 3 gets one, capacity 4 or more gets none.
  s.hydrogens = 4 - capacity > 0 ? 4 - capacity : 0;
  return std::vector<AtomState>(static_cast<std::size_t>(n), s);
}

std::string Describe(const Structure& s) {
  std::ostringstream out;
  for (int i = 1; i <= s.n; ++i)
    for (int j = i + 1; j <= s.n; ++j)
      if (s(i, j) > 0) out << i << "-" << j << "=" << s(i, j) << " ";
  return out.str();
}

// Searches from atom 1 and compares the atoms reached with n. Atoms are marked when pushed, so
// none is counted twice. The early return also keeps seen[1] in range for an empty structure.
bool IsConnected(const Structure& s) {
  if (s.n <= 1) return true;
  std::vector<int> seen(static_cast<std::size_t>(s.n + 1), 0);
  std::vector<int> stack{1};
  seen[1] = 1;
  int reached = 1;
  while (!stack.empty()) {
    const int a = stack.back();
    stack.pop_back();
    for (int b = 1; b <= s.n; ++b) {
      if (s(a, b) == 0 || seen[static_cast<std::size_t>(b)] != 0) continue;
      seen[static_cast<std::size_t>(b)] = 1;
      ++reached;
      stack.push_back(b);
    }
  }
  return reached == s.n;
}

bool CorePass::SetUp(const std::vector<AtomState>& states, const PassOptions& options) {
  const int n = static_cast<int>(states.size());
  atoms.Init(n);
  int capacitySum = 0;
  int hydrogenSum = 0;
  for (int a = 1; a <= n; ++a) {
    const AtomState& s = states[static_cast<std::size_t>(a - 1)];
    atoms.names(KPOS, a) = s.name.c_str();
    atoms.charges(KPOS, a) = static_cast<int8_t>(s.charge);
    if (s.radical)
      atoms.radicals.Set(KPOS, a);
    else
      atoms.radicals.Reset(KPOS, a);
    atoms.capacities(KPOS, a) = static_cast<uint8_t>(s.capacity);
    atoms.hydrogens(KPOS, a) = static_cast<uint8_t>(s.hydrogens);
    capacitySum += s.capacity;
    hydrogenSum += s.hydrogens;
  }
  atoms.names.x1_used = n;
  atoms.charges.x1_used = n;
  atoms.capacities.x1_used = n;
  atoms.hydrogens.x1_used = n;

  manager.maxBond = static_cast<uint8_t>(options.maxBond);
  // The bare search: the manager's own pruning would drop the disconnected
  // structures that the brute-force comparisons count.
  manager.options.ownRules = false;
  manager.Init(&atoms, &partial, nullptr);

  // A sum of bond orders, not of bonded pairs, since each order uses one unit of capacity at both
  // ends: four atoms of capacity 3 give 12 / 2 = 6.
  const int bonds = capacitySum / 2;
  core.atomStates = &atoms;
  core.partial = &partial;
  core.manager = &manager;
  core.atomCount = n;
  core.hydrogenCount = hydrogenSum;
  core.method = static_cast<uint8_t>(options.method);
  core.collectAutomorphisms = options.collectAutomorphisms;
  core.options.skipCanonicity = options.skipCanonicity;
  core.options.connectedOnly = options.connectedOnly;
  core.options.earlyTestOrders = options.earlyTestOrders;
  core.options.lookAhead = options.lookAhead;
  core.options.exchangeTests = options.exchangeTests;
  core.options.exchangeNewAtomOnly = options.exchangeNewAtomOnly;
  core.options.twinRows = options.twinRows;
  core.options.twinAutomorphisms = options.twinAutomorphisms;
  core.options.passedLookAhead = options.passedLookAhead;
  core.options.canonicalOnly = options.canonicalOnly;
  core.blockSizes.ReAlloc(KPOS, static_cast<int>(options.blockSizes.size()));
  core.blockSizes.x1_used = static_cast<int>(options.blockSizes.size());
  for (std::size_t k = 0; k < options.blockSizes.size(); ++k)
    core.blockSizes(KPOS, static_cast<int>(k) + 1) = static_cast<int16_t>(options.blockSizes[k]);
  core.maxBond = static_cast<int16_t>(options.maxBond);
  core.totalOrders = static_cast<int16_t>(bonds);
  core.checkPositions.ReAlloc(KPOS, bonds);
  core.checkPositions.Clear();
  // Positions outside 1..bonds are dropped, because the set was sized for that range; with 6
  // orders, position 8 has no effect.
  for (int p : options.checkPositions)
    if (p >= 1 && p <= bonds) core.checkPositions.Set(KPOS, p);
  core.Init();
  if (!core.ok) return false;
  interimFlag = false;
  interimReturns = 0;
  // Without the flag's address interimFlag stays false, and NextStructure then returns at the
  // first success.
  core.interim = options.interimReturns ? &interimFlag : nullptr;
  partial.Init(n, bonds);
  return partial.ok;
}

// A true from the core may be an interim return, told apart only by interimFlag; those are counted
// and the search resumed.
bool CorePass::NextStructure() {
  for (;;) {
    if (!core.Next()) return false;
    if (!interimFlag) return true;
    ++interimReturns;
  }
}

// Each first atom gets its own level. For (1,2,1), (1,3,1), (2,4,1) the first two bonds go in at
// level 1, atom 1 is refined into level 2, and the third goes in at level 2.
void CorePass::PlaceRows(const std::vector<std::tuple<int, int, int>>& bonds) {
  core.InitClasses();
  int level = 1;
  int current = std::get<0>(bonds.front());
  for (const auto& [i, j, m] : bonds) {
    if (i != current) {
      // The finished row is refined before the next row's first bond is pushed.
      core.RefineClasses(level + 1, current);
      core.levelLimit = static_cast<int16_t>(++level);
      current = i;
    }
    partial.PushBond(i, j, m, level, 0);
  }
  // No change of atom follows the last row, so it is closed here; in the example this refines atom
  // 2 into level 3.
  core.RefineClasses(level + 1, current);
  core.levelLimit = static_cast<int16_t>(level + 1);
}

Structure CorePass::Current() const {
  Structure s;
  s.n = core.atomCount;
  s.a.assign(static_cast<std::size_t>(s.n * s.n), 0);
  for (int i = 1; i <= s.n; ++i)
    for (int j = 1; j <= s.n; ++j)
      s.a[static_cast<std::size_t>((i - 1) * s.n + (j - 1))] = partial.multiplicity(KPOS, i, j);
  return s;
}

Structure CorePass::FromMolecule() const {
  Structure s;
  s.n = core.atomCount;
  s.a.assign(static_cast<std::size_t>(s.n * s.n), 0);
  const MOLECULE& mol = core.molecule;
  for (int i = 1; i <= s.n; ++i) {
    for (int k = 1; k <= mol.nb.X2Used(KPOS, i); ++k) {
      const int j = mol.nb(KPOS, i, k);
      const int m = mol.mult(KPOS, i, k);
      // Both triangles are assigned, not added to, so a bond gives the same matrix whether listed
      // at one end or both.
      s.a[static_cast<std::size_t>((i - 1) * s.n + (j - 1))] = static_cast<uint8_t>(m);
      s.a[static_cast<std::size_t>((j - 1) * s.n + (i - 1))] = static_cast<uint8_t>(m);
    }
  }
  return s;
}

std::vector<Structure> CorePass::RunAll() {
  std::vector<Structure> out;
  while (NextStructure()) out.push_back(FromMolecule());
  return out;
}

PassOutcome RunWholePass(const std::vector<AtomState>& states, const PassOptions& options) {
  CorePass pass;
  PassOutcome r;
  EXPECT_TRUE(pass.SetUp(states, options));
  r.structures = pass.RunAll();
  // NextStructure ends with a bare false, so ok is asked for separately.
  EXPECT_TRUE(pass.core.ok);
  r.counts = pass.core.statistics;
  return r;
}

}  // namespace core_test
