#include "kernel/access/aromat_base.h"

#include "kernel/foundation/messages.h"

namespace {

constexpr int8_t kAromaticMark = 7;

// Valence electrons of the aromatic-capable elements, 0 for any other name.
int ValenceElectrons(const STRING_TG& e) {
  if (e == "C" || e == "Si") return 4;
  if (e == "N" || e == "P") return 5;
  if (e == "O" || e == "S" || e == "Se") return 6;
  return 0;
}

}  // namespace

void AROMAT_BASE::Init(MOLECULE* m) { MOL_ACCESS_MOL::Init(m); }

bool AROMAT_BASE::AromatElement(const STRING_TG& e) { return ValenceElectrons(e) != 0; }

int AROMAT_BASE::FreieElektronenpaare(const STRING_TG& element, int bonds, int charge, int radical) {
  // An element outside the table counts its radical flag as its electrons,
  // which leaves it without lone pairs in practice.
  const int v = AromatElement(element) ? ValenceElectrons(element) : radical;
  return (v - bonds - charge - (radical != 0 ? 1 : 0)) / 2;
}

int AROMAT_BASE::FreieElektronenpaare(int atom) {
  const int bonds = VALENZ(KPOS, atom) + HANZ(KPOS, atom);
  return FreieElektronenpaare(AtomName(KPOS, atom), bonds, LADUNG(KPOS, atom), RADIKAL(KPOS, atom) ? 1 : 0);
}

void AROMAT_BASE::CacheAtoms() {
  const int n = MolDim(KPOS);
  lone_pairs_.ReAlloc(KPOS, n);
  lone_pairs_.x1_used = n;
  capable_.ReAlloc(KPOS, n);
  capable_.Clear();
  for (int x = 1; x <= n; ++x) {
    lone_pairs_(KPOS, x) = static_cast<int8_t>(FreieElektronenpaare(x));
    if (AromatElement(AtomName(KPOS, x))) capable_.Set(KPOS, x);
  }
}

bool AROMAT_BASE::HueckelRegel(const VEK_1D<int16_t>& list, int m) {
  VEK_2D<uint8_t>& adj = ADJ(KPOS);
  // Two electrons for every double bond inside the list, and two for every
  // other atom with a lone pair.
  int electrons = 0;
  for (int i = 1; i <= m; ++i) {
    const int a = list(KPOS, i);
    bool in_double = false;
    for (int j = 1; j <= m; ++j) {
      if (j == i) continue;
      if (adj(KPOS, a, list(KPOS, j)) == 2) {
        in_double = true;
        if (j > i) electrons += 2;
      }
    }
    if (!in_double && lone_pairs_(KPOS, a) != 0) electrons += 2;
  }
  return electrons > 0 && electrons % 4 == 2;
}

bool AROMAT_BASE::DoubleBondInto(int x, const BITVEK& set) {
  VEK_2D<int16_t>& nb = NB(KPOS);
  VEK_2D<uint8_t>& adj = ADJ(KPOS);
  const int deg = nb.X2Used(KPOS, x);
  for (int k = 1; k <= deg; ++k) {
    const int y = nb(KPOS, x, k);
    if (adj(KPOS, x, y) == 2 && set(KPOS, y)) return true;
  }
  return false;
}

bool AROMAT_BASE::DoubleBondElsewhere(int x, int except) {
  VEK_2D<int16_t>& nb = NB(KPOS);
  VEK_2D<uint8_t>& adj = ADJ(KPOS);
  const int deg = nb.X2Used(KPOS, x);
  for (int k = 1; k <= deg; ++k) {
    const int y = nb(KPOS, x, k);
    if (y != except && adj(KPOS, x, y) == 2) return true;
  }
  return false;
}

// The step searches, depth first, for a path of new atoms that leaves the
// system at a root atom and returns to another system atom (for the first
// ring: to the start atom), obeying the alternation rules. The atom before
// the first path atom, where the rules look back past the path, is the root
// itself: that is the atom the new ring is bonded through.
int AROMAT_BASE::ErweitereRingsystem(VEK_1D<int32_t>& prio) {
  const int p = ring_system.x1_used;
  if (p < 1) return 0;
  VEK_2D<int16_t>& nb = NB(KPOS);
  VEK_2D<uint8_t>& adj = ADJ(KPOS);
  const int n = MolDim(KPOS);
  auto S = [&](int k) -> int { return ring_system(KPOS, k); };
  auto A = [&](int x, int y) -> int { return adj(KPOS, x, y); };
  auto LP = [&](int x) -> bool { return lone_pairs_(KPOS, x) != 0; };

  grown_.ReAlloc(KPOS, n);
  grown_.Clear();
  for (int k = 1; k <= p; ++k) grown_.Set(KPOS, S(k));
  kernel::access_detail::AssignBits(entry_system_, grown_);
  step_index(KPOS, p) = 0;

  for (int e = 1; e <= p; ++e) {
    const int root = S(e);
    const int R = root;
    int i = p;
    step_index(KPOS, p) = 0;
    while (i >= p) {
      const int tried = ++step_index(KPOS, i);
      const int z = (i == p) ? root : S(i);
      if (tried > nb.X2Used(KPOS, z)) {
        grown_.Reset(KPOS, i == p ? R : S(i));
        --i;
        continue;
      }
      const int w = nb(KPOS, z, tried);
      const bool closes = entry_system_(KPOS, w);
      if (!closes &&
          !(A(z, w) < 3 && !grown_(KPOS, w) && allowed(KPOS, w) && capable_(KPOS, w)))
        continue;
      if (i > p + 1 && w == S(i - 1)) continue;
      if (i == p + 1 && (w == root || w == R)) continue;
      if (i == p && closes) continue;

      if (closes) {
        // Closing the ring onto system atom w from path atom z = S(i).
        if (p > 1 && A(z, root) > 0) continue;  // C1
        bool flag = true;
        for (int k = p + 2; k <= i - 1 && flag; ++k)  // C2
          if (A(S(k), root) > 0) flag = false;
        if (A(z, w) == 2) {  // C3
          const int y = (i > p + 1) ? S(i - 1) : R;
          if (DoubleBondElsewhere(w, z) || A(y, z) == 2) flag = false;
        }
        if (LP(z) && LP(w)) {  // C4
          const int count = (DoubleBondInto(z, grown_) ? 1 : 0) + (DoubleBondInto(w, grown_) ? 1 : 0);
          if (count == 2) flag = false;
        }
        if (p == 1 && A(S(1), z) == 1) {  // C5
          const int count = ((LP(z) || A(S(i - 1), z) == 2) ? 1 : 0) + ((LP(S(1)) || A(S(1), S(2)) == 2) ? 1 : 0);
          if (count < 2) flag = false;
        }
        if (p == 1 && A(S(1), S(2)) == 1) {  // C6
          const int count = ((LP(S(1)) || A(z, S(1)) == 2) ? 1 : 0) + ((LP(S(2)) || A(S(2), S(3)) == 2) ? 1 : 0);
          if (count < 2) continue;
        }
        if (flag && HueckelRegel(ring_system, i)) {  // C7
          const int t = TesteGeometrie(ring_system, i, prio);
          if (t > 0) {
            ring_system.x1_used = i;
            return t;
          }
        }
        continue;
      }

      // Extending the path from z by w.
      bool flag = true;
      for (int k = p + 1; k <= i - 1 && flag; ++k)  // E1
        if (A(w, S(k)) > 0) flag = false;
      if (i > p) {  // E2
        const int y = (i > p + 1) ? S(i - 1) : R;
        if (A(y, z) == 2 && A(z, w) == 2) flag = false;
      }
      if (i == p && p > 1 && A(R, w) == 2 && DoubleBondElsewhere(R, w)) flag = false;  // E3
      {
        const int x = (i > p) ? S(i) : R;  // E4
        if (LP(x) && LP(w)) {
          const int count = (DoubleBondInto(x, grown_) ? 1 : 0) + (DoubleBondInto(w, grown_) ? 1 : 0);
          if (count == 2) flag = false;
        }
      }
      if (i > p + 1 && A(S(i - 1), z) == 1) {  // E5
        const int y2 = (i > p + 2) ? S(i - 2) : R;
        const int count = ((LP(S(i - 1)) || A(y2, S(i - 1)) == 2) ? 1 : 0) + ((LP(z) || A(w, z) == 2) ? 1 : 0);
        if (count < 2) continue;
      }
      if (flag) {  // E6
        ++i;
        const int old = S(i);
        if (old != 0) grown_.Reset(KPOS, old);
        ring_system(KPOS, i) = static_cast<int16_t>(w);
        grown_.Set(KPOS, w);
        if (i < n) ring_system(KPOS, i + 1) = 0;
        step_index(KPOS, i) = 0;
      }
    }
  }
  return 0;
}

bool AROMAT_BASE::MarkiereAromaten(VEK_2D<int8_t>& mult, const VEK_2D<int16_t>& caller_nb) {
  has_hetero = false;
  several_rings = false;
  ring_count = 0;
  const int n = MolDim(KPOS);
  atom_prio.ReAlloc(KPOS, n);
  atom_prio.x1_used = n;
  atom_prio.Clear();

  VEK_2D<uint8_t>& adj = ADJ(KPOS);
  bond_marks.REALLOC(KPOS, n, n);
  bond_marks.X1Used() = n;
  for (int i = 1; i <= n; ++i) {
    bond_marks.X2Used(KPOS, i) = n;
    for (int j = 1; j <= n; ++j) bond_marks(KPOS, i, j) = adj(KPOS, i, j);
  }
  allowed.ReAlloc(KPOS, n);
  allowed.Clear();
  allowed.Invert();
  CacheAtoms();

  bool marked = false;
  for (int a = 1; a <= n; ++a) {
    if (!allowed(KPOS, a) || !capable_(KPOS, a)) continue;
    ring_system.ReAlloc(KPOS, n);
    ring_system.Clear();
    ring_system.x1_used = 1;
    ring_system(KPOS, 1) = static_cast<int16_t>(a);
    step_index.ReAlloc(KPOS, n);
    step_index.x1_used = n;
    int t = ErweitereRingsystem(atom_prio);
    if (t != 1) continue;
    int steps = 0;
    // A step that returns 2 still adds its atoms but ends the growth.
    while (t == 1) {
      ++ring_count;
      ++steps;
      t = ErweitereRingsystem(atom_prio);
    }
    if (steps > 1) several_rings = true;
    const int size = ring_system.x1_used;
    if (size <= 1) continue;
    // Only the system's own atoms leave the allowed set: an aromatic ring
    // bonded to this one (biphenyl) is still found and marked, whichever of
    // the two is numbered first.
    for (int k = 1; k <= size; ++k) {
      const int x = ring_system(KPOS, k);
      if (AtomName(KPOS, x) != "C") has_hetero = true;
      allowed.Reset(KPOS, x);
    }
    for (int k = 1; k <= size; ++k) {
      const int x = ring_system(KPOS, k);
      for (int l = k + 1; l <= size; ++l) {
        const int y = ring_system(KPOS, l);
        if (bond_marks(KPOS, x, y) > 0) {
          bond_marks(KPOS, x, y) = kAromaticMark;
          bond_marks(KPOS, y, x) = kAromaticMark;
        }
      }
    }
    marked = true;
  }

  for (int i = 1; i <= n; ++i) {
    const int deg = caller_nb.X2Used(KPOS, i);
    for (int k = 1; k <= deg; ++k) mult(KPOS, i, k) = bond_marks(KPOS, i, caller_nb(KPOS, i, k));
  }
  return marked;
}

int AROMAT_BASE::TesteRing(const VEK_1D<int16_t>& ring, VEK_1D<int32_t>& prio) {
  const int size = ring.x1_used;
  if (size < 3) return 0;
  const int n = MolDim(KPOS);
  prio.ReAlloc(KPOS, n);
  prio.x1_used = n;
  prio.Clear();
  allowed.ReAlloc(KPOS, n);
  allowed.Clear();
  for (int k = 1; k <= size; ++k) allowed.Set(KPOS, ring(KPOS, k));
  ring_system.ReAlloc(KPOS, n);
  ring_system.Clear();
  ring_system.x1_used = 1;
  ring_system(KPOS, 1) = ring(KPOS, 1);
  step_index.ReAlloc(KPOS, n);
  step_index.x1_used = n;
  if (!AromatElement(AtomName(KPOS, ring(KPOS, 1)))) return 0;
  CacheAtoms();

  bool provisional = false;
  for (int t = ErweitereRingsystem(prio); t != 0; t = ErweitereRingsystem(prio))
    if (t == 2) provisional = true;
  if (ring_system.x1_used < size) return 0;
  return provisional ? 2 : 1;
}
