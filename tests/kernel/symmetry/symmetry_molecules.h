// Kernel molecules for the symmetry tests: built from atom and bond lists the
// way the generator fills a MOLECULE, read from the RDKit fixture, and
// renumbered at random.
#pragma once

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/molecule/molecule.h"

namespace symmetry_molecules {

struct Atom {
  std::string name;
  int h = 0;
  int charge = 0;
  int radical = 0;
};

struct Bond {
  int a = 0, b = 0;
  int order = 1;  // 1..3, or 7 for aromatic
};

struct Spec {
  std::string name;
  long long aut_order = 0;  // from the fixture's oracle; 0 when unknown
  std::vector<Atom> atoms;
  std::vector<Bond> bonds;
};

// Fills M as the generator does: bonds at their lower atom in the given
// order, valenz the valence spent on heavy atoms (an aromatic bond counts
// 1.5, rounded down over the atom), charges and radicals flagged when
// present, the valence distribution counting hydrogens under 1.
inline void Fill(const Spec& s, MOLECULE& M) {
  const int n = static_cast<int>(s.atoms.size());
  int h_total = 0;
  for (const Atom& a : s.atoms) h_total += a.h;
  M.ReAlloc(static_cast<int16_t>(n + h_total), static_cast<int16_t>(h_total));
  M.name = s.name.c_str();
  std::vector<int> twice_valenz(static_cast<size_t>(n) + 1, 0);
  for (int i = 1; i <= n; ++i) M.nb.X2Used(KPOS, i) = M.mult.X2Used(KPOS, i) = 0;
  int max_bond = 0;
  for (const Bond& b : s.bonds) {
    const int lo = std::min(b.a, b.b), hi = std::max(b.a, b.b);
    int& len = M.nb.X2Used(KPOS, lo);
    ++len;
    M.nb(KPOS, lo, len) = static_cast<int16_t>(hi);
    M.mult(KPOS, lo, len) = static_cast<int8_t>(b.order);
    M.mult.X2Used(KPOS, lo) = len;
    const int spent = b.order == 7 ? 3 : 2 * b.order;
    twice_valenz[static_cast<size_t>(lo)] += spent;
    twice_valenz[static_cast<size_t>(hi)] += spent;
    max_bond = std::max(max_bond, b.order);
  }
  M.max_bond = static_cast<int16_t>(max_bond);
  int charge = 0;
  bool charged = false, radical = false;
  int max_valenz = 0;
  M.radicals.ReAlloc(KPOS, n);
  M.radicals.Clear();
  for (int i = 1; i <= n; ++i) {
    const Atom& a = s.atoms[static_cast<size_t>(i - 1)];
    M.atom_names(KPOS, i) = a.name.c_str();
    M.hanz(KPOS, i) = static_cast<int8_t>(a.h);
    const int valenz = twice_valenz[static_cast<size_t>(i)] / 2;
    M.valenz(KPOS, i) = static_cast<int8_t>(valenz);
    max_valenz = std::max(max_valenz, valenz);
    M.charges(KPOS, i) = static_cast<int8_t>(a.charge);
    charge += a.charge;
    charged = charged || a.charge != 0;
    if (a.radical) {
      M.radicals.Set(KPOS, i);
      radical = true;
    }
  }
  M.charge = static_cast<int8_t>(charge);
  M.with_charges = charged;
  M.with_radicals = radical;
  M.max_valenz = static_cast<int16_t>(max_valenz);
  M.valence_hist.ReAlloc(KPOS, std::max(max_valenz, 1));
  M.valence_hist.Clear();
  for (int i = 1; i <= n; ++i) {
    const int v = M.valenz(KPOS, i);
    if (v > 0) ++M.valence_hist(KPOS, v);
  }
  M.valence_hist(KPOS, 1) = static_cast<int16_t>(M.valence_hist(KPOS, 1) + h_total);
  M.valence_hist.x1_used = max_valenz;
}

// The same molecule with atom i renamed perm[i] (perm 1-based) and the bonds
// entered in a random order.
inline Spec Renumber(const Spec& s, const std::vector<int>& perm, std::mt19937& rng) {
  Spec r;
  r.name = s.name;
  r.aut_order = s.aut_order;
  r.atoms.resize(s.atoms.size());
  for (size_t i = 0; i < s.atoms.size(); ++i) r.atoms[static_cast<size_t>(perm[i + 1] - 1)] = s.atoms[i];
  r.bonds = s.bonds;
  for (Bond& b : r.bonds) {
    b.a = perm[static_cast<size_t>(b.a)];
    b.b = perm[static_cast<size_t>(b.b)];
    if (rng() & 1) std::swap(b.a, b.b);
  }
  std::shuffle(r.bonds.begin(), r.bonds.end(), rng);
  return r;
}

inline std::vector<int> RandomPermutation(int n, std::mt19937& rng) {
  std::vector<int> p(static_cast<size_t>(n) + 1);
  for (int i = 0; i <= n; ++i) p[static_cast<size_t>(i)] = i;
  std::shuffle(p.begin() + 1, p.end(), rng);
  return p;
}

// Reads tests/kernel/symmetry/data/canon_molecules.txt.
inline std::vector<Spec> ReadFixture(const std::string& path) {
  std::vector<Spec> out;
  std::ifstream in(path);
  std::string word;
  while (in >> word) {
    if (word != "molecule") continue;
    Spec s;
    in >> s.name >> s.aut_order;
    int n = 0, m = 0;
    in >> word >> n;
    for (int i = 0; i < n; ++i) {
      Atom a;
      in >> a.name >> a.h >> a.charge >> a.radical;
      s.atoms.push_back(a);
    }
    in >> word >> m;
    for (int i = 0; i < m; ++i) {
      Bond b;
      in >> b.a >> b.b >> b.order;
      s.bonds.push_back(b);
    }
    in >> word;  // end
    out.push_back(s);
  }
  return out;
}

inline const Spec* Find(const std::vector<Spec>& all, const std::string& name) {
  for (const Spec& s : all)
    if (s.name == name) return &s;
  return nullptr;
}

}  // namespace symmetry_molecules
