/*
 * Enumerates the concrete formulas of a description by plain exhaustion, as a reference for the
 * real enumeration. BruteForceFormulas nests three levels: atom counts per name, their split over
 * types, and hydrogens on the heavy atoms. Each level drops what breaks a restriction before the
 * next one starts. Survivors are collected with a sort key and put into order at the very end, so
 * the search itself may run in any order. The effort grows quickly with the ranges, so it suits
 * small formulas only.
 */
#include "formula_oracle.h"

#include <algorithm>
#include <functional>
#include <numeric>

namespace input_testing {

namespace {

bool IsHydrogen(const NameSpec& n) { return n.name == "H"; }

// A connected multigraph (simple graph with `simple`) on these degrees may
// exist: even sum, enough bond ends for the largest degree and for n - 1
// bonds, and the Erdos-Gallai inequalities for simple graphs.
bool Graphical(std::vector<int> d, bool simple) {
  // Decreasing order puts the largest degree at d[0] and makes the running sums below cover the k
  // largest degrees.
  std::sort(d.begin(), d.end(), std::greater<int>());
  const long sum = std::accumulate(d.begin(), d.end(), 0L);
  if (sum % 2 != 0) return false;
  const long e = sum / 2;
  const long n = static_cast<long>(d.size());
  // The bonds of the largest atom must all end on others. Degrees 4, 1, 1 give e = 3, which is
  // less than 4, so they are refused.
  if (n > 0 && e < d[0]) return false;
  // Connecting n atoms takes n - 1 bonds: four atoms of degree 1 have e = 2 and fall short of 3.
  // An empty list passes.
  if (e < n - 1) return false;
  if (simple) {
    long head = 0;
    // Example with degrees 3, 3, 1, 1: at k = 2 the head is 6 while the tail is 2 + 1 + 1 = 4, so
    // no simple graph exists, although the checks for multigraphs pass.
    for (long k = 1; k <= n; ++k) {
      head += d[k - 1];
      long tail = k * (k - 1);
      for (long j = k; j < n; ++j) tail += std::min<long>(d[j], k);
      if (head > tail) return false;
    }
  }
  return true;
}

bool In(long v, long lo, long hi) { return v >= lo && v <= hi; }

struct Candidate {
  Concrete c;
  // Holds the numbers that define the order; keys are compared lexicographically.
  std::vector<int> key;  // compared decreasingly
};

// All vectors x with lo[k] <= x[k] <= hi[k] and the given sum (any order).
void Compositions(const std::vector<int>& lo, const std::vector<int>& hi, int sum,
                  std::vector<std::vector<int>>& out) {
  std::vector<int> x(lo.size());
  // Fills x from left to right and stops a position at the remaining sum, which is valid because
  // the bounds are not negative. For ranges 0..2 and 0..1 with sum 2 it yields (1,1) and (2,0). An
  // empty range yields nothing.
  std::function<void(size_t, int)> rec = [&](size_t k, int rest) {
    if (k == lo.size()) {
      if (rest == 0) out.push_back(x);
      return;
    }
    for (int v = lo[k]; v <= hi[k] && v <= rest; ++v) {
      x[k] = v;
      rec(k + 1, rest - v);
    }
  };
  rec(0, sum);
}

// Non-increasing sequences of `n` values in 0..top.
void Multisets(int n, int top, std::vector<std::vector<int>>& out) {
  std::vector<int> x(n);
  // Atoms of one type are interchangeable, so each value is capped by the one before it and every
  // distribution appears once. Two atoms with top 2 give 22, 21, 20, 11, 10 and 00.
  std::function<void(int, int)> rec = [&](int k, int cap) {
    if (k == n) {
      out.push_back(x);
      return;
    }
    for (int v = cap; v >= 0; --v) {
      x[k] = v;
      rec(k + 1, v);
    }
  };
  rec(0, top);
}

}  // namespace

// Charge and radical appear only when set: name N, charge 1, valence 3, one hydrogen and count 2
// give "N(1)/3/1x2". Both sides of the comparison build their text here, so the format can change
// without making them disagree.
std::string KindText(const std::string& name, int charge, int radical, int valence, int h, int count) {
  std::string s = name;
  if (charge != 0) s += "(" + std::to_string(charge) + ")";
  if (radical != 0) s += "*";
  return s + "/" + std::to_string(valence) + "/" + std::to_string(h) + "x" + std::to_string(count);
}

std::string Describe(const Concrete& c) {
  std::string s;
  for (const std::string& k : c.kinds) s += k + " ";
  s += "| names";
  for (int v : c.name_anz) s += " " + std::to_string(v);
  return s;
}

std::vector<Concrete> BruteForceFormulas(const FormulaSpec& f) {
  const int n = static_cast<int>(f.names.size());
  std::vector<Candidate> found;

  // Level of names: every count vector.
  std::vector<int> lo(n), hi(n);
  for (int i = 0; i < n; ++i) {
    lo[i] = f.names[i].lo;
    hi[i] = f.names[i].hi;
  }
  std::vector<std::vector<int>> count_vectors;
  for (int total = 0; total <= std::accumulate(hi.begin(), hi.end(), 0); ++total)
    Compositions(lo, hi, total, count_vectors);

  for (const std::vector<int>& c : count_vectors) {
    const int total = std::accumulate(c.begin(), c.end(), 0);
    if (f.with_atom_anz && !In(total, f.atom_min, f.atom_max)) continue;
    bool groups_ok = true;
    for (const Group& g : f.name_groups) {
      int s = 0;
      for (int m : g.members) s += c[m - 1];
      groups_ok = groups_ok && In(s, g.lo, g.hi);
    }
    if (!groups_ok) continue;

    // Every type split, name by name.
    std::vector<std::vector<std::vector<int>>> splits(n);
    for (int i = 0; i < n; ++i) {
      std::vector<int> tlo, thi;
      for (const TypeSpec& t : f.names[i].types) {
        tlo.push_back(t.lo);
        // Charged types need a charged formula and radical types a radical one. Barring sets the
        // upper bound to 0; if the type's lower bound is 1, its range becomes empty and the
        // formula has no results at all.
        const bool barred = (t.charge != 0 && f.charge == 0) || (t.radical != 0 && f.radikal == 0);
        thi.push_back(barred ? 0 : t.hi);
      }
      Compositions(tlo, thi, c[i], splits[i]);
    }
    std::vector<std::vector<int>> typ(n);
    // Backtracks over the names, overwriting the shared typ as it goes. If a name has no valid
    // split, the loop runs zero times and the count vector is dropped. A return further down gives
    // up this split only.
    std::function<void(int)> per_name = [&](int i) {
      if (i < n) {
        for (const std::vector<int>& s : splits[i]) {
          typ[i] = s;
          per_name(i + 1);
        }
        return;
      }
      // A complete type split.
      long bond_ends = 0;
      std::vector<int> degrees;
      int charge = 0, charged = 0, radicals = 0;
      bool positive = false, negative = false;
      for (int a = 0; a < n; ++a) {
        for (size_t b = 0; b < typ[a].size(); ++b) {
          const TypeSpec& t = f.names[a].types[b];
          const int k = typ[a][b];
          bond_ends += static_cast<long>(t.valence) * k;
          for (int x = 0; x < k; ++x) degrees.push_back(t.valence);
          charge += t.charge * k;
          if (t.charge != 0) charged += k;
          if (t.charge > 0 && k > 0) positive = true;
          if (t.charge < 0 && k > 0) negative = true;
          if (t.radical != 0) radicals += k;
        }
      }
      // An odd number of bond ends cannot be paired into bonds, so it is refused before the halved
      // number is compared with the range.
      if (f.with_edge_anz && (bond_ends % 2 != 0 || !In(bond_ends / 2, f.kant_min, f.kant_max))) return;
      for (const TypeGroup& g : f.type_groups) {
        int s = 0;
        for (auto [x, y] : g.members) s += typ[x - 1][y - 1];
        if (!In(s, g.lo, g.hi)) return;
      }
      if (!Graphical(degrees, f.max_bond == 1)) return;
      if (charge != f.charge) return;
      // With charge splitting, opposite charges may occur together as long as the charged atoms
      // stay within the limit. Without it, a split containing both signs is refused even if the
      // sum is right.
      if (f.with_charge_splitting && charged > f.max_charge_atoms) return;
      if (radicals != f.radikal) return;
      if (!f.with_charge_splitting && positive && negative) return;

      int heavy = 0, hydrogens = 0;
      for (int a = 0; a < n; ++a) (IsHydrogen(f.names[a]) ? hydrogens : heavy) += c[a];
      if (heavy == 0) return;

      // The carriers and every way to put hydrogens on their atoms.
      struct Carrier {
        // i and j count from 0, unlike the numbers used in groups. most is the largest number of
        // hydrogens one atom of this type may carry.
        int i, j, atoms, most;
        std::vector<std::vector<int>> choices;
      };
      std::vector<Carrier> carriers;
      for (int a = 0; a < n; ++a) {
        if (IsHydrogen(f.names[a])) continue;
        for (size_t b = 0; b < typ[a].size(); ++b) {
          if (typ[a][b] == 0) continue;
          const int v = f.names[a].types[b].valence;
          // A lone heavy atom may bind hydrogens with its full valence, 4 for carbon in CH4. Next
          // to other heavy atoms it must keep one bond for the skeleton, which leaves 3.
          Carrier car{a, static_cast<int>(b), typ[a][b], heavy > 1 ? std::max(v - 1, 0) : v, {}};
          Multisets(car.atoms, car.most, car.choices);
          carriers.push_back(std::move(car));
        }
      }
      std::vector<int> pick(carriers.size());
      std::function<void(size_t, int)> per_carrier = [&](size_t s, int rest) {
        if (s < carriers.size()) {
          for (size_t k = 0; k < carriers[s].choices.size(); ++k) {
            const std::vector<int>& atoms = carriers[s].choices[k];
            const int sum = std::accumulate(atoms.begin(), atoms.end(), 0);
            // Skips rather than stops, since the choices are not ordered by sum: 3,0 comes before
            // 2,2.
            if (sum > rest) continue;
            pick[s] = static_cast<int>(k);
            per_carrier(s + 1, rest - sum);
          }
          return;
        }
        if (rest != 0) return;
        // Hydrogens per (type, h) and per name.
        Concrete out;
        out.name_anz = c;
        out.typ_anz = typ;
        out.h_atoms.resize(n);
        for (int a = 0; a < n; ++a) {
          for (const TypeSpec& t : f.names[a].types) out.h_atoms[a].push_back(std::vector<int>(t.valence + 1, 0));
        }
        std::vector<int> name_hydrogens(n, 0);
        // Indexed by hydrogens per atom, so neither a carrier nor a rule entry may use a number
        // above 15.
        std::vector<std::vector<int>> name_atoms_with(n, std::vector<int>(16, 0));
        for (size_t s2 = 0; s2 < carriers.size(); ++s2) {
          const Carrier& car = carriers[s2];
          const std::vector<int>& atoms = car.choices[pick[s2]];
          int type_hydrogens = 0;
          for (int h : atoms) {
            out.h_atoms[car.i][car.j][h] += 1;
            name_atoms_with[car.i][h] += 1;
            type_hydrogens += h;
          }
          name_hydrogens[car.i] += type_hydrogens;
          // Per-type restrictions bind the types present.
          if (!f.h_pro_typ.empty() && !In(type_hydrogens, f.h_pro_typ[car.i][car.j].first,
                                          f.h_pro_typ[car.i][car.j].second))
            return;
          if (!f.typ_h.empty()) {
            for (const HEntry& e : f.typ_h[car.i][car.j]) {
              // An entry beyond what an atom can carry counts as 0 atoms, so it fails if its lower
              // bound is above 0. The test also keeps the index inside the row.
              const int with = e.h <= car.most ? out.h_atoms[car.i][car.j][e.h] : 0;
              if (!In(with, e.lo, e.hi)) return;
            }
          }
        }
        for (int a = 0; a < n; ++a) {
          // Applies to each name, including names without atoms and hydrogen itself, whose sum
          // here stays 0.
          if (!f.h_pro_name.empty() && !In(name_hydrogens[a], f.h_pro_name[a].first, f.h_pro_name[a].second)) return;
          if (f.name_h.empty()) continue;
          // Every entry binds, the one for atoms without hydrogens too,
          // whatever the number of types of the name.
          for (const HEntry& e : f.name_h[a])
            if (!In(name_atoms_with[a][e.h], e.lo, e.hi)) return;
        }
        // The skeleton of heavy atoms with their lowered valences.
        std::vector<int> skeleton;
        for (size_t s2 = 0; s2 < carriers.size(); ++s2) {
          const Carrier& car = carriers[s2];
          const int v = f.names[car.i].types[car.j].valence;
          // Each hydrogen uses up one bond. Two carbons with 3 hydrogens each leave 1 and 1, which
          // can be joined; with 3 and 1 they leave 1 and 3, which cannot.
          for (int h : car.choices[pick[s2]]) skeleton.push_back(v - h);
        }
        if (!Graphical(skeleton, f.max_bond == 1)) return;

        Candidate cand;
        for (const Carrier& car : carriers) {
          const TypeSpec& t = f.names[car.i].types[car.j];
          const std::vector<int>& by_h = out.h_atoms[car.i][car.j];
          // Kinds are listed from one hydrogen upward, with the atoms without hydrogens last. The
          // order matters, because the lists are compared element by element.
          for (int h = 1; h <= car.most; ++h) {
            if (by_h[h] > 0) out.kinds.push_back(KindText(t.name, t.charge, t.radical, t.valence - h, h, by_h[h]));
          }
          if (by_h[0] > 0) out.kinds.push_back(KindText(t.name, t.charge, t.radical, t.valence, 0, by_h[0]));
        }
        // Order: total, counts per name, counts per type, hydrogens per
        // carrier, then each carrier's atoms from the most hydrogens down.
        cand.key.push_back(total);
        cand.key.insert(cand.key.end(), c.begin(), c.end());
        // Keys that agree up to the type counts also have the same carriers, so the parts that
        // follow line up position by position.
        for (const std::vector<int>& row : typ) cand.key.insert(cand.key.end(), row.begin(), row.end());
        for (size_t s2 = 0; s2 < carriers.size(); ++s2) {
          const std::vector<int>& atoms = carriers[s2].choices[pick[s2]];
          cand.key.push_back(std::accumulate(atoms.begin(), atoms.end(), 0));
        }
        for (size_t s2 = 0; s2 < carriers.size(); ++s2) {
          const std::vector<int>& atoms = carriers[s2].choices[pick[s2]];
          cand.key.insert(cand.key.end(), atoms.begin(), atoms.end());
        }
        // Moved only now, since the kinds and the references into out above still needed it.
        cand.c = std::move(out);
        found.push_back(std::move(cand));
      };
      per_carrier(0, hydrogens);
    };
    per_name(0);
  }

  // The key fixes the counts, the split and the hydrogens of each atom, so no two candidates share
  // one and the unstable sort has a single outcome, largest key first.
  std::sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) { return a.key > b.key; });
  std::vector<Concrete> result;
  for (Candidate& cand : found) result.push_back(std::move(cand.c));
  return result;
}

}  // namespace input_testing
