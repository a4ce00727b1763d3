// Whether two substructures can share atoms in some structure. A false answer
// lets both be fixed on separate atoms, so it must never be given for a pair
// that can overlap. Every start pair is tried, so an overlap shows itself at
// a shared atom with free valence, or by matching saturated atoms level by
// level; valences are taken from above, so that "A" atoms (any element) never
// look saturated when the element they stand for would not be.
#include <algorithm>

#include "kernel/generator/gen_driver.h"

namespace {

// A valence no atom reaches: two "A" atoms may be any element.
constexpr int kAnyValence = 100;

bool IsAny(const ATOMTYP& t) { return t.name == "A"; }

bool Bonded(const SUBSTR& s, int i, int j) { return s.adj.X3Used(KPOS, i, j) >= 1 && s.adj(KPOS, i, j, 1) > 0; }

// Smallest allowed multiplicity of the pair; 100 when it has none.
int MinMult(const SUBSTR& s, int i, int j) {
  int least = 100;
  const int alternatives = s.adj.X3Used(KPOS, i, j);
  for (int k = 1; k <= alternatives; ++k) least = std::min<int>(least, s.adj(KPOS, i, j, k));
  return least;
}

// The valence an atom described by both types can have; -1 when they do not match.
int PairValence(const ATOMTYP& t, const ATOMTYP& u) {
  if (!t.Matches(u)) return -1;
  if (IsAny(t) && IsAny(u)) return kAnyValence;
  return IsAny(t) ? u.valence : t.valence;
}

int MaxValence(const SUBSTR& a, int x, const SUBSTR& b, int y) {
  int best = 0;
  const int na = a.atoms.X2Used(KPOS, x);
  const int nb = b.atoms.X2Used(KPOS, y);
  for (int k = 1; k <= na; ++k)
    for (int l = 1; l <= nb; ++l) best = std::max(best, PairValence(a.atoms(KPOS, x, k), b.atoms(KPOS, y, l)));
  return best;
}

// Largest multiplicity both pairs allow, -1 when they share none.
int CommonMult(const SUBSTR& a, int u, int x, const SUBSTR& b, int v, int y) {
  int largest = -1;
  const int na = a.adj.X3Used(KPOS, u, x);
  const int nb = b.adj.X3Used(KPOS, v, y);
  for (int k = 1; k <= na; ++k)
    for (int l = 1; l <= nb; ++l) {
      const int m = a.adj(KPOS, u, x, k);
      if (m == b.adj(KPOS, v, y, l)) largest = std::max(largest, m);
    }
  return largest;
}

void Grow(VEK_1D<int16_t>& v, int n) {
  v.ReAlloc(KPOS, std::max(n, 1));
  v.x1_used = n;
}

// The chosen multiplicities and types of the neighbours `nb` of atom `atom`:
// true when their sum stays within `maxval` and no neighbour carries more
// than its type's valence ("A" neighbours have no valence to check).
bool Admissible(const SUBSTR& s, int atom, const VEK_1D<int16_t>& nb, const VEK_1D<int16_t>& mult,
                const VEK_1D<int16_t>& type, int count, int maxval, int& sum) {
  sum = 0;
  for (int k = 1; k <= count; ++k) {
    const int x = nb(KPOS, k);
    const int m = s.adj(KPOS, atom, x, mult(KPOS, k));
    const ATOMTYP& t = s.atoms(KPOS, x, type(KPOS, k));
    if (!IsAny(t) && t.valence < m) return false;
    sum += m;
  }
  return sum <= maxval;
}

// Next choice of the odometer: multiplicities first, the last neighbour
// fastest, then the types; false when both are exhausted.
bool Advance(const SUBSTR& s, int atom, const VEK_1D<int16_t>& nb, VEK_1D<int16_t>& mult, VEK_1D<int16_t>& type,
             int count) {
  for (int k = count; k >= 1; --k) {
    if (mult(KPOS, k) < s.adj.X3Used(KPOS, atom, nb(KPOS, k))) {
      ++mult(KPOS, k);
      for (int l = k + 1; l <= count; ++l) mult(KPOS, l) = 1;
      return true;
    }
  }
  for (int k = 1; k <= count; ++k) mult(KPOS, k) = 1;
  for (int k = count; k >= 1; --k) {
    if (type(KPOS, k) < s.atoms.X2Used(KPOS, nb(KPOS, k))) {
      ++type(KPOS, k);
      for (int l = k + 1; l <= count; ++l) type(KPOS, l) = 1;
      return true;
    }
  }
  return false;
}

// Bonded partners of `atom` in increasing order, each at its first alternatives.
int StartChoices(const SUBSTR& s, int atom, VEK_1D<int16_t>& nb, VEK_1D<int16_t>& mult, VEK_1D<int16_t>& type) {
  const int n = s.AtomCount();
  Grow(nb, n);
  Grow(mult, n);
  Grow(type, n);
  int count = 0;
  for (int x = 1; x <= n; ++x) {
    if (x == atom || !Bonded(s, atom, x)) continue;
    ++count;
    nb(KPOS, count) = static_cast<int16_t>(x);
    mult(KPOS, count) = 1;
    type(KPOS, count) = 1;
  }
  return count;
}

}  // namespace

uint8_t GEN_DRIVER::CommonValence(const SUBSTR& a, int x, const SUBSTR& b, int y) const {
  return static_cast<uint8_t>(std::max(0, MaxValence(a, x, b, y)));
}

bool GEN_DRIVER::AtomsFit(const SUBSTR& a, int x, const SUBSTR& b, int y) {
  return AtomFitsInto(a, x, b, y) && AtomFitsInto(b, y, a, x);
}

bool GEN_DRIVER::AtomFitsInto(const SUBSTR& a, int x, const SUBSTR& b, int y) {
  OVERLAP_WORK& w = overlap_work;
  const int maxval = MaxValence(a, x, b, y);
  if (maxval <= 0) return false;
  // A neighbour without any type or multiplicity leaves nothing to choose.
  auto choosable = [](const SUBSTR& s, int atom, const VEK_1D<int16_t>& nb, int count) {
    for (int k = 1; k <= count; ++k)
      if (s.atoms.X2Used(KPOS, nb(KPOS, k)) < 1 || s.adj.X3Used(KPOS, atom, nb(KPOS, k)) < 1) return false;
    return true;
  };
  const int na = StartChoices(a, x, w.fit_nb_a, w.fit_mult_a, w.fit_type_a);
  if (!choosable(a, x, w.fit_nb_a, na)) return false;
  w.grouped.ReAlloc(KPOS, std::max(na, 1));
  int sum_a = 0;
  int sum_b = 0;
  do {
    if (!Admissible(a, x, w.fit_nb_a, w.fit_mult_a, w.fit_type_a, na, maxval, sum_a)) continue;
    const int nb = StartChoices(b, y, w.fit_nb_b, w.fit_mult_b, w.fit_type_b);
    if (!choosable(b, y, w.fit_nb_b, nb)) return false;
    do {
      if (!Admissible(b, y, w.fit_nb_b, w.fit_mult_b, w.fit_type_b, nb, maxval, sum_b)) continue;
      if (na == 0) return true;
      // Neighbours of x alike in multiplicity and type that y's neighbours
      // cannot take must find room in y's free valence, group by group.
      w.grouped.Clear();
      bool fits = true;
      for (int v = 1; v <= na && fits; ++v) {
        if (w.grouped(KPOS, v)) continue;
        const int m = a.adj(KPOS, x, w.fit_nb_a(KPOS, v), w.fit_mult_a(KPOS, v));
        const ATOMTYP& t = a.atoms(KPOS, w.fit_nb_a(KPOS, v), w.fit_type_a(KPOS, v));
        int c_a = 0;
        for (int u = v; u <= na; ++u) {
          if (w.grouped(KPOS, u)) continue;
          const int mu = a.adj(KPOS, x, w.fit_nb_a(KPOS, u), w.fit_mult_a(KPOS, u));
          // Equal types only: "A" matches types that do not match each other,
          // and a group joined through it would claim partners it cannot share.
          if (mu != m || !(a.atoms(KPOS, w.fit_nb_a(KPOS, u), w.fit_type_a(KPOS, u)) == t)) continue;
          w.grouped.Set(KPOS, u);
          ++c_a;
        }
        int c_b = 0;
        for (int k = 1; k <= nb; ++k) {
          const int mb = b.adj(KPOS, y, w.fit_nb_b(KPOS, k), w.fit_mult_b(KPOS, k));
          if (mb == m && b.atoms(KPOS, w.fit_nb_b(KPOS, k), w.fit_type_b(KPOS, k)).Matches(t)) ++c_b;
        }
        if (c_b < c_a && maxval - sum_b < (c_a - c_b) * m) fits = false;
      }
      if (fits) return true;
    } while (Advance(b, y, w.fit_nb_b, w.fit_mult_b, w.fit_type_b, nb));
  } while (Advance(a, x, w.fit_nb_a, w.fit_mult_a, w.fit_type_a, na));
  return false;
}

void GEN_DRIVER::AtomSpheres(const SUBSTR& s, int a, VEK_2D<int16_t>& out) {
  OVERLAP_WORK& w = overlap_work;
  const int n = s.AtomCount();
  const int dim = std::max(n, 1);
  w.neighbours.REALLOC(KPOS, dim, dim);
  w.neighbours.X1Used() = n;
  for (int i = 1; i <= n; ++i) w.neighbours.X2Used(KPOS, i) = 0;
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j) {
      if (!Bonded(s, i, j)) continue;
      int32_t& ui = w.neighbours.X2Used(KPOS, i);
      w.neighbours(KPOS, i, ++ui) = static_cast<int16_t>(j);
      int32_t& uj = w.neighbours.X2Used(KPOS, j);
      w.neighbours(KPOS, j, ++uj) = static_cast<int16_t>(i);
    }
  w.spheres.Init(w.neighbours, n);
  w.spheres.Build(a, 3);
  out.REALLOC(KPOS, 4, dim);
  out.X1Used() = 4;
  for (int r = 1; r <= 4; ++r) {
    const int size = r <= n ? w.spheres.spheres.X2Used(KPOS, r) : 0;
    for (int k = 1; k <= size; ++k) out(KPOS, r, k) = w.spheres.spheres(KPOS, r, k);
    out.X2Used(KPOS, r) = size;
  }
}

bool GEN_DRIVER::SubstrOverlap(const SUBSTR& a, const SUBSTR& b) {
  const int na = a.AtomCount();
  const int nb = b.AtomCount();
  for (int i = 1; i <= na; ++i) {
    if (!a.AtomMayBeHeavy(i)) continue;
    for (int j = 1; j <= nb; ++j)
      if (b.AtomMayBeHeavy(j) && OverlapFrom(a, i, b, j)) return true;
  }
  return false;
}

bool GEN_DRIVER::OverlapFrom(const SUBSTR& a, int a0, const SUBSTR& b, int b0) {
  OVERLAP_WORK& w = overlap_work;
  const int v0 = CommonValence(a, a0, b, b0);
  if (v0 == 0) return false;
  if (!AtomsFit(a, a0, b, b0)) return false;
  AtomSpheres(a, a0, w.spheres_a);
  AtomSpheres(b, b0, w.spheres_b);

  const int size_a = a.AtomCount();
  const int size_b = b.AtomCount();
  Grow(w.order, size_a);
  Grow(w.level, size_a);
  Grow(w.open, size_a);
  Grow(w.position, size_a);
  Grow(w.image, size_a);
  Grow(w.val, size_a);
  Grow(w.sum_a, size_a);
  Grow(w.rank, size_b);
  Grow(w.sum_b, size_b);
  w.used.ReAlloc(KPOS, std::max(size_b, 1));
  int n = 0;
  for (int r = 1; r <= 4; ++r)
    for (int k = 1; k <= w.spheres_a.X2Used(KPOS, r); ++k) {
      ++n;
      w.order(KPOS, n) = w.spheres_a(KPOS, r, k);
      w.level(KPOS, n) = static_cast<int16_t>(r - 1);
    }
  for (int i = 1; i <= size_a; ++i) w.position(KPOS, i) = 0;
  for (int k = 1; k <= n; ++k) w.position(KPOS, w.order(KPOS, k)) = static_cast<int16_t>(k);
  for (int r = 1; r <= 4; ++r)
    for (int k = 1; k <= w.spheres_b.X2Used(KPOS, r); ++k) w.rank(KPOS, w.spheres_b(KPOS, r, k)) = static_cast<int16_t>(k);

  w.used.Clear();
  w.image(KPOS, a0) = static_cast<int16_t>(b0);
  w.val(KPOS, a0) = static_cast<int16_t>(v0);
  w.used.Set(KPOS, b0);
  w.open(KPOS, 1) = static_cast<int16_t>(n);
  int start_a = 0;
  for (int x = 1; x <= size_a; ++x)
    if (x != a0 && Bonded(a, a0, x)) start_a += MinMult(a, a0, x);
  int start_b = 0;
  for (int y = 1; y <= size_b; ++y)
    if (y != b0 && Bonded(b, b0, y)) start_b += MinMult(b, b0, y);
  if (start_a < v0 || start_b < v0) w.open(KPOS, 1) = 1;

  // Atom y of the second for position p: unused, of a matching type, with a
  // common multiplicity for every pair bonded on both sides, and fitting.
  auto trial = [&](int p, int y) {
    if (w.used(KPOS, y)) return false;
    const int x = w.order(KPOS, p);
    const int vx = CommonValence(a, x, b, y);
    if (vx == 0) return false;
    w.val(KPOS, x) = static_cast<int16_t>(vx);
    int common = 0;
    for (int m = 1; m < p; ++m) {
      const int u = w.order(KPOS, m);
      const int iu = w.image(KPOS, u);
      if (!Bonded(a, u, x) || !Bonded(b, iu, y)) continue;
      const int c = CommonMult(a, u, x, b, iu, y);
      if (c < 0) return false;
      common += c;
    }
    w.sum_a(KPOS, x) = static_cast<int16_t>(common);
    return AtomsFit(a, x, b, y);
  };
  auto accept = [&](int p, int y) {
    const int x = w.order(KPOS, p);
    w.used.Set(KPOS, y);
    w.image(KPOS, x) = static_cast<int16_t>(y);
    int sa = w.sum_a(KPOS, x);
    int sb = sa;
    for (int u = 1; u <= size_a; ++u)
      if (u != x && Bonded(a, x, u) && (w.position(KPOS, u) == 0 || w.position(KPOS, u) >= p)) sa += MinMult(a, x, u);
    for (int z = 1; z <= size_b; ++z)
      if (z != y && Bonded(b, y, z) && !w.used(KPOS, z)) sb += MinMult(b, y, z);
    w.sum_a(KPOS, x) = static_cast<int16_t>(sa);
    w.sum_b(KPOS, y) = static_cast<int16_t>(sb);
    w.open(KPOS, p) = w.open(KPOS, p - 1);
    const int lv = w.level(KPOS, p);
    if ((sa < w.val(KPOS, x) || sb < w.val(KPOS, x)) && lv <= 2) {
      int e = p;
      while (e < n && w.level(KPOS, e + 1) == lv) ++e;
      w.open(KPOS, p) = static_cast<int16_t>(e);
    }
  };
  // Tries the atoms of position p's distance row from index `from` on.
  auto place = [&](int p, int from) {
    const int row = w.level(KPOS, p) + 1;
    const int size = w.spheres_b.X2Used(KPOS, row);
    for (int k = from; k <= size; ++k) {
      const int y = w.spheres_b(KPOS, row, k);
      if (trial(p, y)) {
        accept(p, y);
        return true;
      }
    }
    return false;
  };

  int depth = 1;
  for (;;) {
    if (w.open(KPOS, depth) == depth) return true;
    if (place(depth + 1, 1)) {
      ++depth;
      continue;
    }
    for (;;) {
      const int released = w.image(KPOS, w.order(KPOS, depth));
      w.used.Reset(KPOS, released);
      if (depth > 1 && place(depth, w.rank(KPOS, released) + 1)) break;
      if (depth == 1) return false;
      --depth;
    }
  }
}
