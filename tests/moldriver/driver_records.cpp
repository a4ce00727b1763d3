/*
 * Builds molecule records from short lists of atoms and bonds, and measures the 2D points of a
 * record. Record sorts the atoms into types first, because the type count and the number of
 * attached points are needed before anything can be allocated, then fills atoms and bonds and
 * makes the points last. The measuring functions only read the record. Attached points share one
 * numbering, atom by atom in heavy-atom order, and OwnerOf turns such a number back into its atom.
 */
#include "driver_records.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

namespace moldriver_test {

Molecule Record(const std::vector<AtomSpec>& atoms, const std::vector<BondSpec>& bonds, const char* name) {
  std::vector<std::pair<std::string, int>> types;
  std::vector<int> type_of;
  std::vector<uint32_t> counts;
  int hfv = 0;
  int h = 0;
  int fv = 0;
  // For ethanol, two carbons of valence 4 and an oxygen of valence 2, type_of becomes 0, 0, 1 and
  // counts 2, 1.
  for (const AtomSpec& a : atoms) {
    const auto key = std::make_pair(a.type, a.valence);
    auto it = std::find(types.begin(), types.end(), key);
    if (it == types.end()) {
      types.push_back(key);
      counts.push_back(0);
      // push_back may have moved the elements, so the old iterator cannot be used any more.
      it = types.end() - 1;
    }
    const auto t = static_cast<size_t>(it - types.begin());
    type_of.push_back(static_cast<int>(t));
    ++counts[t];
    h += a.h;
    fv += a.fv;
  }
  hfv = h + fv;
  Molecule m;
  const int n = static_cast<int>(atoms.size());
  // EXPECT rather than ASSERT, since ASSERT returns void and cannot stand in a function that
  // returns a Molecule.
  EXPECT_EQ(m.allocate(static_cast<int>(types.size()), n, hfv), 1);
  m.setTypeC(static_cast<int>(types.size()));
  m.setAtomC(n);
  m.setHC(h);
  m.setFVC(fv);
  for (size_t t = 0; t < types.size(); ++t) {
    m.atomType(static_cast<int>(t)).set(types[t].first.c_str(), types[t].second, 0, counts[t]);
  }
  for (int i = 0; i < n; ++i) {
    const AtomSpec& a = atoms[static_cast<size_t>(i)];
    m.atom(i).set(type_of[static_cast<size_t>(i)], a.h, a.fv);
  }
  for (const BondSpec& b : bonds) m.Ctab(b.a, b.b).order = static_cast<uint32_t>(b.order);
  m.setMolName(name);
  EXPECT_EQ(m.init2D(), 1);
  return m;
}

const std::vector<NamedRecord>& QualityRecords() {
  static const std::vector<NamedRecord> all = ReadQualityRecords(KARVEN_LAYOUT_GRAPHS);
  return all;
}

double Distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

Point AtomPoint(const Molecule& m, int i) { return {1.0 * m.atom2D(i).x, 1.0 * m.atom2D(i).y}; }

Point AttachedPoint(const Molecule& m, int k) { return {1.0 * m.HFV2D(k).x, 1.0 * m.HFV2D(k).y}; }

std::vector<Point> AllPoints(const Molecule& m) {
  std::vector<Point> out;
  for (int i = 0; i < static_cast<int>(m.atomC()); ++i) out.push_back(AtomPoint(m, i));
  for (int k = 0; k < static_cast<int>(m.hydrogenC() + m.freeValC()); ++k) out.push_back(AttachedPoint(m, k));
  return out;
}

std::vector<std::pair<int, int>> Bonds(const Molecule& m) {
  std::vector<std::pair<int, int>> out;
  const int n = static_cast<int>(m.atomC());
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      if (m.Ctab(i, j).order != 0) out.emplace_back(i, j);
    }
  }
  return out;
}

double MedianBond(const Molecule& m) {
  std::vector<double> lengths;
  for (const auto& [a, b] : Bonds(m)) lengths.push_back(Distance(AtomPoint(m, a), AtomPoint(m, b)));
  if (lengths.empty()) return 0.0;
  std::sort(lengths.begin(), lengths.end());
  // With an even number of bonds this is the upper of the two middle lengths: of four, the third.
  return lengths[lengths.size() / 2];
}

int OwnerOf(const Molecule& m, int k) {
  for (int i = 0; i < static_cast<int>(m.atomC()); ++i) {
    const int here = m.atom(i).h + m.atom(i).fv;
    // With 3, 2 and 1 attached points, k = 4 passes atom 0, becomes 1 and falls to atom 1; k = 6
    // runs past the last atom and gives -1.
    if (k < here) return i;
    k -= here;
  }
  return -1;
}

}  // namespace moldriver_test
