/*
 * Splits a graph into connected components, lays each one out in its own run and joins the results
 * into one pair of coordinate arrays. LayoutGraph numbers the atoms of each component locally, and
 * RunComponent uses those numbers to build the compact tables that LayoutRun reads. The
 * coordinates come back in local order, are shifted into a row and are written to the slots of the
 * original atoms and their hydrogens. Both steps judge bonds with the same Usable test, so a
 * neighbour put in the tables belongs to the same component.
 */
#include "layout/layout.h"

#include <algorithm>
#include <cstring>

#include "layout/layout_run.h"

namespace layout {

// Both vectors grow together, so an atom's number is valid in each of them.
uint32_t PlainGraph::AddAtom(uint32_t hydrogens) {
  neighbours_.emplace_back();
  hydrogens_.push_back(hydrogens);
  return static_cast<uint32_t>(neighbours_.size() - 1);
}

// Both atoms must exist already. Repeated bonds and self bonds are stored as given; Usable passes
// over them when the graph is laid out.
void PlainGraph::AddBond(uint32_t a, uint32_t b) {
  neighbours_[a].push_back(b);
  neighbours_[b].push_back(a);
}

namespace {

// Points beyond this are not a molecule anyone draws.
constexpr uint64_t kMaxPoints = 50000000;
// Space between components set side by side, in bond lengths.
constexpr double kComponentGap = 1.5;

bool Lists(const LayoutSource& g, uint32_t a, uint32_t b) {
  const uint32_t d = g.Degree(a);
  for (uint32_t k = 0; k < d; ++k) {
    if (g.Neighbour(a, k) == b) return true;
  }
  return false;
}

// A neighbour counts once, and only when the bond is listed from both ends.
bool Usable(const LayoutSource& g, uint32_t a, uint32_t k, uint32_t n) {
  const uint32_t b = g.Neighbour(a, k);
  if (b >= n || b == a) return false;
  for (uint32_t j = 0; j < k; ++j) {
    if (g.Neighbour(a, j) == b) return false;
  }
  return Lists(g, b, a);
}

struct Component {
  std::vector<uint32_t> atoms;  // ascending
  uint32_t hydrogens = 0;
};

// One run over one component: pools opened and closed, the compact tables
// built from the graph, coordinates into local x, y.
int RunComponent(const LayoutSource& g, const Component& comp, const std::vector<uint32_t>& local, uint32_t n_all,
                 std::vector<double>& x, std::vector<double>& y) {
  // Owns the memory behind the tables and out, so the results are copied into x and y before it
  // goes out of scope.
  LayoutArena arena;
  arena.arena_open(kRunPool);
  arena.arena_open(kScratchPool);
  const uint32_t n = static_cast<uint32_t>(comp.atoms.size());
  const uint32_t points = n + comp.hydrogens;
  try {
    const double* sin_table = nullptr;
    if (layout_make_sin_table(&sin_table, arena, kRunPool) != 1) throw ArenaExhausted{};
    uint64_t entries = 0;
    for (const uint32_t a : comp.atoms) {
      for (uint32_t k = 0; k < g.Degree(a); ++k) entries += Usable(g, a, k, n_all) ? 1 : 0;
    }
    // Hydrogen counts, then the neighbour index right behind them.
    auto* block = static_cast<uint32_t*>(arena.arena_alloc(kRunPool, (2ull * n + 1 + entries) * sizeof(uint32_t)));
    if (block == nullptr) throw ArenaExhausted{};
    uint32_t* counts = block;
    uint32_t* index = block + n;
    uint32_t at = n + 1;
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t a = comp.atoms[i];
      counts[i] = g.Hydrogens(a);
      index[i] = at;
      for (uint32_t k = 0; k < g.Degree(a); ++k) {
        // Must be the same test as in the counting loop above, or the lists would not fit the
        // block.
        if (Usable(g, a, k, n_all)) index[at++] = local[g.Neighbour(a, k)];
      }
    }
    index[n] = at;
    auto* out = static_cast<double*>(arena.arena_alloc(kRunPool, 2ull * points * sizeof(double)));
    if (out == nullptr) throw ArenaExhausted{};
    LayoutRun run(arena, index, counts, n, sin_table);
    const int result = run.Run(out, out + points, points);
    // The other results of Run, 3 and 5, have the same values in LayoutResult and pass through
    // unchanged.
    if (result != 1) return result;
    x.assign(out, out + points);
    y.assign(out + points, out + 2ull * points);
  } catch (const ArenaExhausted&) {
    return kLayoutOutOfMemory;
  }
  return kLayoutStored;
}

}  // namespace

int LayoutGraph(const LayoutSource& graph, LayoutPoints& points) {
  const uint32_t n = graph.HeavyAtoms();
  if (n == 0) return kLayoutNoAtoms;
  uint64_t total = n;
  std::vector<uint32_t> h_start(n);
  for (uint32_t i = 0; i < n; ++i) {
    // Hydrogen points follow all the heavy atoms: two atoms with 3 and 1 hydrogens start theirs at
    // 2 and 5, for 6 points in total. The limit is checked at each step, so the sum stays within
    // 32 bits for the next cast.
    h_start[i] = static_cast<uint32_t>(total);
    total += graph.Hydrogens(i);
    if (total > kMaxPoints) return kLayoutOutOfMemory;
  }

  // Components breadth first, each numbered in ascending atom order.
  std::vector<Component> comps;
  std::vector<uint32_t> comp_of(n, UINT32_MAX);
  std::vector<uint32_t> local(n, 0);
  for (uint32_t start = 0; start < n; ++start) {
    if (comp_of[start] != UINT32_MAX) continue;
    const auto c = static_cast<uint32_t>(comps.size());
    comps.emplace_back();
    std::vector<uint32_t>& atoms = comps.back().atoms;
    atoms.push_back(start);
    comp_of[start] = c;
    // The atom list doubles as the search queue, which is why it is sorted only once the search
    // has ended.
    for (size_t head = 0; head < atoms.size(); ++head) {
      const uint32_t a = atoms[head];
      for (uint32_t k = 0; k < graph.Degree(a); ++k) {
        if (!Usable(graph, a, k, n)) continue;
        const uint32_t b = graph.Neighbour(a, k);
        if (comp_of[b] != UINT32_MAX) continue;
        comp_of[b] = c;
        atoms.push_back(b);
      }
    }
    std::sort(atoms.begin(), atoms.end());
    for (uint32_t i = 0; i < atoms.size(); ++i) {
      local[atoms[i]] = i;
      comps.back().hydrogens += graph.Hydrogens(atoms[i]);
    }
  }

  std::vector<double> all_x(total);
  std::vector<double> all_y(total);
  std::vector<double> x;
  std::vector<double> y;
  double right = 0.0;
  double middle = 0.0;
  for (size_t c = 0; c < comps.size(); ++c) {
    const Component& comp = comps[c];
    const int result = RunComponent(graph, comp, local, n, x, y);
    if (result != kLayoutStored) return result;
    double min_x = x[0];
    double max_x = x[0];
    double min_y = y[0];
    double max_y = y[0];
    for (size_t p = 1; p < x.size(); ++p) {
      min_x = std::min(min_x, x[p]);
      max_x = std::max(max_x, x[p]);
      min_y = std::min(min_y, y[p]);
      max_y = std::max(max_y, y[p]);
    }
    double shift_x = 0.0;
    double shift_y = 0.0;
    if (c == 0) {
      middle = (min_y + max_y) / 2;
    } else {
      // Puts the left edge one gap beyond the right edge so far: with right at 2 and a component
      // spanning -1 to 1, the shift is 4.5 and it lands on 3.5 to 5.5. The vertical shift centres
      // it on the first component.
      shift_x = right + kComponentGap - min_x;
      shift_y = middle - (min_y + max_y) / 2;
    }
    right = max_x + shift_x;
    const auto size = static_cast<uint32_t>(comp.atoms.size());
    // Runs through the hydrogen points of the whole component, which come after its heavy atoms in
    // ascending atom order, so it is not reset for each atom.
    uint32_t next = size;
    for (uint32_t i = 0; i < size; ++i) {
      const uint32_t a = comp.atoms[i];
      all_x[a] = x[i] + shift_x;
      all_y[a] = y[i] + shift_y;
      for (uint32_t t = 0; t < graph.Hydrogens(a); ++t, ++next) {
        all_x[h_start[a] + t] = x[next] + shift_x;
        all_y[h_start[a] + t] = y[next] + shift_y;
      }
    }
  }
  points.x = std::move(all_x);
  points.y = std::move(all_y);
  return kLayoutStored;
}

}  // namespace layout
