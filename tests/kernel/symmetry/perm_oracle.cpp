/*
 * Builds small permutation groups and graph automorphisms by plain enumeration. A permutation is a
 * vector whose entry k is the image of point k; points count from 1 and slot 0 is filler. Closure
 * composes generators with After and tells elements apart by Key; Stabiliser and Orbit then scan a
 * finished element list. RandomSymmetricGraph makes graphs that have a known automorphism built
 * in.
 */
#include "kernel/symmetry/perm_oracle.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace perm_oracle {

Perm Identity(int n) {
  Perm p(static_cast<size_t>(n) + 1);
  for (int k = 0; k <= n; ++k) p[static_cast<size_t>(k)] = k;
  return p;
}

Perm After(const Perm& q, const Perm& p) {
  Perm r(p.size());
  for (size_t k = 1; k < p.size(); ++k) r[k] = q[static_cast<size_t>(p[k])];
  return r;
}

// Packs the images as base-16 digits: {0, 2, 1, 3} gives 0x213. Keys are unique only for n up to
// 15, since an image of 16 would carry into the next digit.
uint64_t Key(const Perm& p) {
  uint64_t key = 0;
  for (size_t k = 1; k < p.size(); ++k) key = key * 16 + static_cast<uint64_t>(p[k]);
  return key;
}

std::vector<Perm> Closure(int n, const std::vector<Perm>& gens) {
  std::vector<Perm> elements{Identity(n)};
  std::unordered_set<uint64_t> seen{Key(elements[0])};
  // The list is also the work queue, so it is indexed because push_back may reallocate it.
  // Inverses in a finite group are powers, so multiplying by the generators alone reaches every
  // element.
  for (size_t i = 0; i < elements.size(); ++i) {
    for (const Perm& g : gens) {
      Perm h = After(g, elements[i]);
      if (seen.insert(Key(h)).second) elements.push_back(std::move(h));
    }
  }
  return elements;
}

std::vector<Perm> Stabiliser(const std::vector<Perm>& group, const std::vector<int>& fixed) {
  std::vector<Perm> out;
  for (const Perm& g : group) {
    bool fixes = true;
    for (int p : fixed) fixes = fixes && g[static_cast<size_t>(p)] == p;
    if (fixes) out.push_back(g);
  }
  return out;
}

// Needs the whole group, not just generators, which would give only one-step images.
std::set<int> Orbit(const std::vector<Perm>& group, int point) {
  std::set<int> out;
  for (const Perm& g : group) out.insert(g[static_cast<size_t>(point)]);
  return out;
}

std::vector<Perm> Automorphisms(const Graph& g, size_t limit) {
  std::vector<Perm> out;
  Perm p(static_cast<size_t>(g.n) + 1, 0);
  std::vector<bool> used(static_cast<size_t>(g.n) + 1, false);
  auto rec = [&](auto& self, int k) -> void {
    if (k > g.n) {
      out.push_back(p);
      return;
    }
    for (int v = 1; v <= g.n && out.size() < limit; ++v) {
      if (used[static_cast<size_t>(v)] || g.colour[static_cast<size_t>(v)] != g.colour[static_cast<size_t>(k)])
        continue;
      bool fits = g.adj[k][k] == g.adj[v][v];
      // Checks k against the points already placed, so a bad prefix is dropped before it is
      // extended.
      for (int j = 1; j < k && fits; ++j) fits = g.adj[j][k] == g.adj[p[static_cast<size_t>(j)]][v];
      if (!fits) continue;
      p[static_cast<size_t>(k)] = v;
      used[static_cast<size_t>(v)] = true;
      self(self, k + 1);
      used[static_cast<size_t>(v)] = false;
    }
  };
  rec(rec, 1);
  return out;
}

Perm RandomPerm(int n, std::mt19937& rng) {
  Perm p = Identity(n);
  std::shuffle(p.begin() + 1, p.end(), rng);
  return p;
}

Graph RandomSymmetricGraph(int n, std::mt19937& rng) {
  Graph g(n);
  const Perm pi = RandomPerm(n, rng);
  std::uniform_int_distribution<int> coin(0, 99);
  const int density = std::uniform_int_distribution<int>(10, 60)(rng);
  for (int a = 1; a <= n; ++a) {
    for (int b = a + 1; b <= n; ++b) {
      if (coin(rng) >= density || g.adj[a][b] != 0) continue;
      // the whole orbit of the pair under <pi>
      int x = a, y = b;
      do {
        g.Edge(x, y);
        x = pi[static_cast<size_t>(x)];
        // The pair is unordered, so meeting it swapped also ends the cycle: if pi exchanges 1 and
        // 2, the pair (1, 2) adds one edge.
        y = pi[static_cast<size_t>(y)];
      } while (!(x == a && y == b) && !(x == b && y == a));
    }
  }
  return g;
}

}  // namespace perm_oracle
