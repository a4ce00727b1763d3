// Display coordinates of a kernel molecule.
//
// Each connected component is handed to the layout step as a KBF record; its
// positions (-5000..5000) come back scaled into a 0..1000 cell with y growing
// downwards. Components of two or more atoms get a cell each of a grid over
// the whole box, shrunk alike in x and y so that their drawings keep their
// shape; all single atoms share its last cell, inside which they form
// a grid of their own with their hydrogens on a circle around them. Any
// number of components fits: the grids only grow finer.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "kbf/kbf_molecule.h"
#include "kernel/convert/display_grid.h"
#include "kbf_layout/layout_2d.h"
#include "kernel/molecule/molecule.h"

namespace {

// Read-back scales: atoms land in 150..850, hydrogen points in 100..900.
constexpr double kAtomScale = 0.7;
constexpr double kHydrogenScale = 0.8;
constexpr int kLayoutOffset = 5000;
constexpr int kLayoutDivisor = 10;
constexpr int kCellCentre = 500;
constexpr int kBoxSide = 1000;
constexpr int kCircleRadius = 400;
// A full turn as the drawing has always used it: 6.28 in single precision.
constexpr double kFullTurn = static_cast<double>(6.28f);
constexpr double kPullToAtom = 0.5;

int Truncate(double v) { return static_cast<int>(v); }

// A layout position (-5000..5000) in the 0..1000 cell, y reversed.
int16_t CellX(int x, double scale) {
  return static_cast<int16_t>((Truncate(scale * x) + kLayoutOffset) / kLayoutDivisor);
}
int16_t CellY(int y, double scale) {
  return static_cast<int16_t>(-((Truncate(scale * y) - kLayoutOffset) / kLayoutDivisor));
}

// One cell of a grid of `columns` by `rows` over the whole box.
struct Cell {
  int columns, rows, u, v;
  int16_t X(int x) const { return static_cast<int16_t>(x / columns + u * (kBoxSide / columns)); }
  int16_t Y(int y) const { return static_cast<int16_t>(y / rows + v * (kBoxSide / rows)); }
  // y shrunk as much as x about the cell's middle, so that a drawing keeps
  // its shape; a grid never has more rows than columns, so it still fits.
  int16_t YAsX(int y) const {
    return static_cast<int16_t>((y - kCellCentre) / columns + kCellCentre / rows + v * (kBoxSide / rows));
  }
};

Cell GridCell(int items, int number) {
  const int columns = display_grid::Columns(items);
  return Cell{columns, display_grid::Rows(items), number % columns, number / columns};
}

// Work data of one call, indexed by heavy atom (1..n).
struct Layout {
  std::vector<int> order;       // atoms, component after component, each in discovery order
  std::vector<int> comp_start;  // where each component starts in `order`; one more entry at the end
  std::vector<int> position;    // 1-based position of an atom in its component
  std::vector<int16_t> x, y;    // atom positions, cell-local until the grid step
  std::vector<int> h_first;     // first hydrogen point of an atom in hx, hy
  std::vector<int> h_count;     // hydrogen and open-valence points of an atom
  std::vector<int16_t> hx, hy;  // those points, cell-local until the grid step

  int ComponentSize(int c) const { return comp_start[c + 1] - comp_start[c]; }
  int ComponentCount() const { return static_cast<int>(comp_start.size()) - 1; }
};

}  // namespace

void MOLECULE::Calc2DCoordinates() {
  const int n = HeavyAtoms();
  xy = VEK_2D<int16_t>();
  xy.REALLOC(KPOS, n, 2);  // a hydrogen count above the atom count stops here
  xy.X1Used() = n;
  for (int i = 1; i <= n; ++i) xy.X2Used(KPOS, i) = 2;

  // Every bond in the rows of both atoms, with its multiplicity.
  VEK_1D<int32_t> degree;
  degree.ReAlloc(KPOS, n);
  for (int i = 1; i <= n; ++i) {
    for (int k = 1; k <= nb.X2Used(KPOS, i); ++k) {
      ++degree(KPOS, i);
      ++degree(KPOS, nb(KPOS, i, k));
    }
  }
  VEK_2D<int16_t> sym;
  VEK_2D<int8_t> sym_mult;
  sym.ReAlloc(KPOS, n);
  sym_mult.ReAlloc(KPOS, n);
  for (int i = 1; i <= n; ++i) {
    sym.ReAlloc(KPOS, i, degree(KPOS, i));
    sym_mult.ReAlloc(KPOS, i, degree(KPOS, i));
  }
  const auto append = [&](int a, int b, int8_t q) {
    const int k = ++sym.X2Used(KPOS, a);
    sym(KPOS, a, k) = static_cast<int16_t>(b);
    sym_mult(KPOS, a, k) = q;
  };
  for (int i = 1; i <= n; ++i) {
    for (int k = 1; k <= nb.X2Used(KPOS, i); ++k) {
      const int a = nb(KPOS, i, k);
      const int8_t q = mult(KPOS, i, k);
      append(i, a, q);
      append(a, i, q);
    }
  }

  // Components, breadth first from the lowest-numbered atom not yet reached.
  const size_t slots = static_cast<size_t>(n) + 1;
  Layout lay;
  lay.order.reserve(static_cast<size_t>(n));
  lay.position.assign(slots, 0);
  std::vector<char> visited(slots, 0);
  for (int start = 1; start <= n; ++start) {
    if (visited[start]) continue;
    lay.comp_start.push_back(static_cast<int>(lay.order.size()));
    lay.order.push_back(start);
    visited[start] = 1;
    for (size_t head = lay.order.size() - 1; head < lay.order.size(); ++head) {
      const int a = lay.order[head];
      for (int k = 1; k <= sym.X2Used(KPOS, a); ++k) {
        const int b = sym(KPOS, a, k);
        if (visited[b]) continue;
        visited[b] = 1;
        lay.order.push_back(b);
      }
    }
  }
  lay.comp_start.push_back(static_cast<int>(lay.order.size()));
  lay.x.assign(slots, 0);
  lay.y.assign(slots, 0);
  lay.h_first.assign(slots, 0);
  lay.h_count.assign(slots, 0);

  // Each component through the layout step.
  std::vector<int> atoms;
  std::vector<int> open;
  std::vector<int> type_of;
  std::vector<int> type_first;
  std::vector<int> type_count;
  struct LocalBond {
    int p, r, q;
  };
  std::vector<LocalBond> bonds;
  char type_name[64];
  for (int c = 0; c < lay.ComponentCount(); ++c) {
    const int s = lay.ComponentSize(c);
    // atoms[p], p = 1..s: the component's atoms by position.
    atoms.assign(1, 0);
    atoms.insert(atoms.end(), lay.order.begin() + lay.comp_start[c], lay.order.begin() + lay.comp_start[c + 1]);
    for (int p = 1; p <= s; ++p) lay.position[atoms[p]] = p;

    // Open valences; an isolated bare atom counts one, so that it has a point.
    open.assign(static_cast<size_t>(s) + 1, 0);
    bonds.clear();
    for (int p = 1; p <= s; ++p) {
      const int a = atoms[p];
      open[p] = (hanz(KPOS, a) == 0 && valenz(KPOS, a) == 0) ? 1 : valenz(KPOS, a);
    }
    for (int p = 1; p <= s; ++p) {
      const int a = atoms[p];
      for (int k = 1; k <= sym.X2Used(KPOS, a); ++k) {
        const int r = lay.position[sym(KPOS, a, k)];
        if (r <= p) continue;
        const int q = sym_mult(KPOS, a, k);
        open[p] -= q;
        open[r] -= q;
        bonds.push_back({p, r, q});
      }
    }

    // One type per atom name and total valence, in the order of first use.
    type_of.assign(static_cast<size_t>(s) + 1, 0);
    type_first.clear();
    type_count.clear();
    for (int p = 1; p <= s; ++p) {
      const int a = atoms[p];
      const int total = hanz(KPOS, a) + valenz(KPOS, a);
      size_t t = 0;
      for (; t < type_first.size(); ++t) {
        const int f = atoms[type_first[t]];
        if (atom_names(KPOS, f) == atom_names(KPOS, a) && hanz(KPOS, f) + valenz(KPOS, f) == total) break;
      }
      if (t == type_first.size()) {
        type_first.push_back(p);
        type_count.push_back(0);
      }
      type_of[p] = static_cast<int>(t);
      ++type_count[t];
    }

    int hydrogens = 0;
    int free_valences = 0;
    for (int p = 1; p <= s; ++p) {
      hydrogens += hanz(KPOS, atoms[p]);
      free_valences += open[p];
    }
    const int types = static_cast<int>(type_first.size());
    Molecule record;
    record.allocate(types, s, hydrogens + free_valences);
    record.setTypeC(types);
    record.setAtomC(s);
    record.setHC(hydrogens);
    record.setFVC(free_valences);
    record.setEnergy(-1.0f);
    record.setMolName("");
    for (int t = 0; t < types; ++t) {
      const int p = type_first[static_cast<size_t>(t)];
      const int a = atoms[p];
      const int total = hanz(KPOS, a) + valenz(KPOS, a);
      std::snprintf(type_name, sizeof type_name, "%s_%d", atom_names(KPOS, a).c_str(), total);
      record.atomType(t).set(type_name, total + open[p], 0, static_cast<uint32_t>(type_count[static_cast<size_t>(t)]));
    }
    for (int p = 1; p <= s; ++p) record.atom(p - 1).set(type_of[p], hanz(KPOS, atoms[p]), open[p]);
    for (const LocalBond& b : bonds) record.Ctab(b.p - 1, b.r - 1).order = static_cast<uint32_t>(b.q);

    layout2D(record);

    for (int p = 1; p <= s; ++p) {
      const AtomXY& pt = record.atom2D(p - 1);
      lay.x[atoms[p]] = CellX(pt.x, kAtomScale);
      lay.y[atoms[p]] = CellY(pt.y, kAtomScale);
    }
    int k = 0;
    for (int p = 1; p <= s; ++p) {
      const int a = atoms[p];
      const bool bare = hanz(KPOS, a) == 0 && valenz(KPOS, a) == 0;
      const int count = bare ? 0 : hanz(KPOS, a) + open[p];
      lay.h_first[a] = static_cast<int>(lay.hx.size());
      lay.h_count[a] = count > 0 ? count : 0;
      for (int i = 0; i < count; ++i, ++k) {
        const AtomXY& pt = record.HFV2D(k);
        lay.hx.push_back(CellX(pt.x, kHydrogenScale));
        lay.hy.push_back(CellY(pt.y, kHydrogenScale));
      }
    }
  }

  // Single atoms: a grid of their own, each with its points on a circle.
  int singles = 0;
  for (int c = 0; c < lay.ComponentCount(); ++c) singles += lay.ComponentSize(c) == 1 ? 1 : 0;
  for (int c = 0, j = 0; c < lay.ComponentCount(); ++c) {
    if (lay.ComponentSize(c) != 1) continue;
    const Cell cell = GridCell(singles, j++);
    const int a = lay.order[static_cast<size_t>(lay.comp_start[c])];
    lay.x[a] = cell.X(kCellCentre);
    lay.y[a] = cell.Y(kCellCentre);
    const int h = lay.h_count[a];
    for (int i = 1; i <= h; ++i) {
      const double angle = static_cast<double>(i - 1) / h * kFullTurn;
      const size_t at = static_cast<size_t>(lay.h_first[a] + i - 1);
      lay.hx[at] = cell.X(kCellCentre + Truncate(kCircleRadius * std::cos(angle)));
      lay.hy[at] = cell.Y(kCellCentre + Truncate(kCircleRadius * std::sin(angle)));
    }
  }

  // The main grid: a cell per component of two or more atoms, the last for
  // all single atoms.
  const int cells = lay.ComponentCount() - singles + 1;
  for (int c = 0, next = 0; c < lay.ComponentCount(); ++c) {
    const bool single = lay.ComponentSize(c) == 1;
    const Cell cell = GridCell(cells, single ? cells - 1 : next++);
    const auto y_in_cell = [&](int y) { return single ? cell.Y(y) : cell.YAsX(y); };
    for (int i = lay.comp_start[c]; i < lay.comp_start[c + 1]; ++i) {
      const int a = lay.order[static_cast<size_t>(i)];
      lay.x[a] = cell.X(lay.x[a]);
      lay.y[a] = y_in_cell(lay.y[a]);
      for (int t = lay.h_first[a]; t < lay.h_first[a] + lay.h_count[a]; ++t) {
        lay.hx[static_cast<size_t>(t)] = cell.X(lay.hx[static_cast<size_t>(t)]);
        lay.hy[static_cast<size_t>(t)] = y_in_cell(lay.hy[static_cast<size_t>(t)]);
      }
    }
  }

  // Atom positions, and the hydrogen points atom by atom, each pulled
  // halfway towards its atom.
  h_xy = VEK_2D<int16_t>();
  h_xy.REALLOC(KPOS, static_cast<int>(lay.hx.size()), 2);
  h_xy.X1Used() = 0;
  for (int a = 1; a <= n; ++a) {
    const int ax = lay.x[static_cast<size_t>(a)];
    const int ay = lay.y[static_cast<size_t>(a)];
    xy(KPOS, a, 1) = static_cast<int16_t>(ax);
    xy(KPOS, a, 2) = static_cast<int16_t>(ay);
    for (int t = lay.h_first[a]; t < lay.h_first[a] + lay.h_count[a]; ++t) {
      const int hx = lay.hx[static_cast<size_t>(t)];
      const int hy = lay.hy[static_cast<size_t>(t)];
      const int row = ++h_xy.X1Used();
      h_xy(KPOS, row, 1) = static_cast<int16_t>(Truncate(hx + (ax - hx) * kPullToAtom));
      h_xy(KPOS, row, 2) = static_cast<int16_t>(Truncate(hy + (ay - hy) * kPullToAtom));
      h_xy.X2Used(KPOS, row) = 2;
    }
  }
  with_2d = true;
}
