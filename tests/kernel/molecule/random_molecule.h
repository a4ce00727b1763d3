// Random MOLECULE records for round-trip tests: names from small and large
// pools (up to 127 distinct, some of 200 characters), bonds in random order
// with multiplicities 1..3 and the aromatic mark 7, hydrogens, charges,
// radicals, open valences, 2D and 3D coordinates and auxiliary rows.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "kernel/molecule/molecule.h"
#include "molecule_builder.h"

namespace molecule_test {

// The generator's valence distribution: entry v counts the heavy atoms of
// valenz v, entry 1 also the hydrogens; max(1, max_valenz) entries in use.
inline void DeriveValenceHist(MOLECULE& mol) {
  const int size = std::max<int>(1, mol.max_valenz);
  mol.valence_hist.FREE();
  mol.valence_hist.ReAlloc(KPOS, size);
  mol.valence_hist.x1_used = size;
  for (int i = 1; i <= mol.HeavyAtoms(); ++i)
    if (const int v = mol.valenz(KPOS, i); v > 0) ++mol.valence_hist(KPOS, v);
  mol.valence_hist(KPOS, 1) = static_cast<int16_t>(mol.valence_hist(KPOS, 1) + mol.h_anz);
}

inline int Uniform(std::mt19937& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
inline bool Chance(std::mt19937& rng, double p) { return std::bernoulli_distribution(p)(rng); }

inline std::string RandomName(std::mt19937& rng, int index) {
  static const char* const kElements[] = {"C", "N", "O", "S", "P", "F", "Cl", "Br", "I", "Si", "B", "Se"};
  if (index < 12) return kElements[index];
  if (index % 41 == 0) return std::string(200 - index % 7, static_cast<char>('a' + index % 26));
  std::string name = "R" + std::to_string(index);
  if (Chance(rng, 0.3)) name += static_cast<char>('a' + Uniform(rng, 0, 25));
  return name;
}

// A random molecule of `atoms` heavy atoms into `mol` (which may hold
// anything before).
inline void RandomMolecule(std::mt19937& rng, int atoms, MOLECULE& mol) {
  const int pools[] = {1, 2, 3, 5, 12, 40, 127};
  const int pool = std::min(std::max(atoms, 1), pools[Uniform(rng, 0, 6)]);
  std::vector<std::string> names;
  for (int k = 0; k < pool; ++k) names.push_back(RandomName(rng, k));

  std::vector<AtomSpec> specs(static_cast<std::size_t>(atoms));
  const double charge_p = Chance(rng, 0.4) ? 0.15 : 0.0;
  const double radical_p = Chance(rng, 0.3) ? 0.1 : 0.0;
  const int max_h = Chance(rng, 0.1) ? 100 : 4;
  for (AtomSpec& a : specs) {
    a.name = names[static_cast<std::size_t>(Uniform(rng, 0, pool - 1))];
    a.hydrogens = Uniform(rng, 0, max_h);
    if (Chance(rng, charge_p)) a.charge = Uniform(rng, -3, 3);
    a.radical = Chance(rng, radical_p);
  }

  // A random forest plus some ring bonds, each pair once, in random order.
  std::vector<BondSpec> bonds;
  std::set<std::pair<int, int>> used;
  const auto add = [&](int a, int b) {
    if (a == b || !used.insert({std::min(a, b), std::max(a, b)}).second) return;
    const int m = Chance(rng, 0.05) ? 7 : Uniform(rng, 1, 3);
    bonds.push_back({a, b, m});
  };
  for (int i = 2; i <= atoms; ++i)
    if (Chance(rng, 0.9)) add(i, Uniform(rng, 1, i - 1));
  const int extra = atoms < 2 ? 0 : Uniform(rng, 0, atoms / 2 + 1);
  for (int e = 0; e < extra; ++e) add(Uniform(rng, 1, atoms), Uniform(rng, 1, atoms));
  std::shuffle(bonds.begin(), bonds.end(), rng);

  std::string title = Chance(rng, 0.1) ? "" : "mol" + std::to_string(Uniform(rng, 0, 99999));
  if (Chance(rng, 0.02)) title = std::string(200, 'z');
  Build(mol, title, specs, bonds);

  // Open valences on some atoms, and a molecule of hydrogens only now and then.
  if (Chance(rng, 0.2)) {
    for (int i = 1; i <= atoms; ++i)
      if (Chance(rng, 0.2)) mol.valenz(KPOS, i) = static_cast<int8_t>(mol.valenz(KPOS, i) + Uniform(rng, 1, 3));
    int s = 0;
    for (int i = 1; i <= atoms; ++i) s = std::max<int>(s, mol.valenz(KPOS, i));
    mol.max_valenz = static_cast<int16_t>(s);
  }
  if (atoms == 0 && Chance(rng, 0.5)) {
    mol.atom_anz = 2;
    mol.h_anz = 2;
  }
  if (Chance(rng, 0.1)) mol.max_bond = static_cast<int16_t>(mol.max_bond + 1);  // above every multiplicity
  if (Chance(rng, 0.1)) mol.max_valenz = static_cast<int16_t>(mol.max_valenz + 2);
  DeriveValenceHist(mol);
  if (Chance(rng, 0.1)) mol.charge = static_cast<int8_t>(Uniform(rng, -128, 127));

  const auto rows = [&](int count, int axes) {
    std::vector<std::vector<int>> r(static_cast<std::size_t>(count));
    for (auto& row : r)
      for (int d = 0; d < axes; ++d) row.push_back(Uniform(rng, -32768, 32767));
    return r;
  };
  // The table a drawing uses (2D, else 3D) has a row for every hydrogen and
  // open valence, perhaps a few more; a 3D table beside a 2D one is free.
  std::vector<int> open(static_cast<std::size_t>(atoms) + 1, 0);
  for (int i = 1; i <= atoms; ++i) open[i] = mol.valenz(KPOS, i);
  for (int i = 1; i <= atoms; ++i)
    for (int k = 1; k <= mol.nb.X2Used(KPOS, i); ++k) {
      open[i] -= mol.mult(KPOS, i, k);
      open[mol.nb(KPOS, i, k)] -= mol.mult(KPOS, i, k);
    }
  int drawn = 0;
  for (int i = 1; i <= atoms; ++i) drawn += mol.hanz(KPOS, i) + std::max(open[i], 0);
  mol.with_2d = mol.with_3d = false;
  if (Chance(rng, 0.5)) SetCoordinates(mol, 2, rows(atoms, 2), rows(Uniform(rng, drawn, drawn + 3), 2));
  const int least_3d = mol.with_2d ? 0 : drawn;
  if (Chance(rng, 0.3)) SetCoordinates(mol, 3, rows(atoms, 3), rows(Uniform(rng, least_3d, std::max<int>(least_3d, mol.h_anz) + 3), 3));

  mol.extra_lists = VEK_2D<int16_t>();
  if (Chance(rng, 0.3)) {
    const int z = Uniform(rng, 1, 4);
    mol.extra_lists.ReAlloc(KPOS, z);
    mol.extra_lists.X1Used() = z;
    for (int r = 1; r <= z; ++r) {
      const int len = Uniform(rng, 0, 6);
      mol.extra_lists.ReAlloc(KPOS, r, len);
      mol.extra_lists.X2Used(KPOS, r) = len;
      for (int c = 1; c <= len; ++c) mol.extra_lists(KPOS, r, c) = static_cast<int16_t>(Uniform(rng, -32768, 32767));
    }
  }
}

}  // namespace molecule_test
