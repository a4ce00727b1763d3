// KBF record into kernel molecule.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "kernel/convert/kbf_convert.h"
#include "kernel/files/molfile.h"

namespace {

constexpr int kMaxMultiplicity = 3;
constexpr int kMaxTypeValence = 255;
constexpr int kMaxPerAtom = 127;  // hanz and valenz are 8-bit
constexpr int kMaxAtoms = 32767;  // atom_anz is 16-bit
// An atom named "A" stands for any atom; its valence is taken as this.
constexpr int kAnyAtomValence = 10;
// 3D points are scaled together into this range.
constexpr double kScaleLow = -5000.0;
constexpr double kScaleHigh = 5000.0;
constexpr double kFarLow = 1000000.0;
constexpr double kFarHigh = -1000000.0;

bool IsAnyAtom(const char* name) { return std::strcmp(name, "A") == 0; }

// Cut toward zero into 16 bits; a point that is not a number becomes 0.
int16_t ToCoordinate(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
}

template <class T>
void Empty(VEK_2D<T>& t) {
  t = VEK_2D<T>();
  t.X1Used() = 0;
}

// A table of `rows` rows of `axes` values each, all in use.
bool SizeTable(VEK_2D<int16_t>& t, int rows, int axes) {
  Empty(t);
  t.REALLOC(KPOS, rows, axes);
  if (!t.ok) return false;
  t.X1Used() = rows;
  for (int r = 1; r <= rows; ++r) t.X2Used(KPOS, r) = axes;
  return true;
}

}  // namespace

bool Konvert_Molecule_to_MOLECULE(const Molecule& record, MOLECULE& mol) {
  const int n = static_cast<int>(record.atomC());
  const size_t atoms = static_cast<size_t>(n);

  // Everything the molecule could not hold is refused before it is touched.
  std::vector<int> bond_ends(atoms, 0);
  std::vector<int> valenz(atoms, 0);
  int hydrogens = 0;
  int largest_valence = 0;
  for (int j = 1; j < n; ++j) {
    for (int i = 0; i < j; ++i) {
      const uint32_t m = record.Ctab(i, j).order;
      if (m > kMaxMultiplicity) return false;
      bond_ends[static_cast<size_t>(i)] += static_cast<int>(m);
      bond_ends[static_cast<size_t>(j)] += static_cast<int>(m);
    }
  }
  for (int i = 0; i < n; ++i) {
    const Atom& a = record.atom(i);
    if (a.type >= record.typeC() || a.h > kMaxPerAtom) return false;
    const AtomType& type = record.atomType(a.type);
    if (type.valence < 0 || type.valence > kMaxTypeValence) return false;
    const int v = (IsAnyAtom(type.name()) ? kAnyAtomValence : type.valence) - a.h;
    if (v < 0 || v > kMaxPerAtom || bond_ends[static_cast<size_t>(i)] > v) return false;
    valenz[static_cast<size_t>(i)] = v;
    hydrogens += a.h;
    largest_valence = std::max(largest_valence, static_cast<int>(type.valence));
  }
  if (n + hydrogens > kMaxAtoms) return false;

  mol.ReAlloc(static_cast<int16_t>(n + hydrogens), static_cast<int16_t>(hydrogens));
  if (!mol.ok) return false;
  mol.name = record.molName();

  // By the valence of each atom's type; the hydrogens in entry 1, which a
  // molecule with hydrogens always has.
  const int hist_size = std::max(largest_valence, hydrogens > 0 ? 1 : 0);
  mol.valence_hist.FREE();
  mol.valence_hist.ReAlloc(KPOS, hist_size);
  if (!mol.valence_hist.ok) return mol.ok = false;
  mol.valence_hist.x1_used = hist_size;
  mol.valence_hist.Clear();
  for (int i = 0; i < n; ++i) {
    const int v = record.TypeOfAtom(i).valence;
    if (v != 0) ++mol.valence_hist(KPOS, v);
  }
  if (hydrogens > 0) mol.valence_hist(KPOS, 1) = static_cast<int16_t>(mol.valence_hist(KPOS, 1) + hydrogens);

  mol.charge = 0;
  mol.with_charges = false;
  mol.with_radicals = false;
  mol.charges.Clear();
  mol.radicals.Clear();
  mol.max_valenz = 0;
  for (int i = 1; i <= n; ++i) {
    const Atom& a = record.atom(i - 1);
    mol.atom_names(KPOS, i) = record.TypeOfAtom(i - 1).name();
    if (!mol.atom_names(KPOS, i).ok) return mol.ok = false;
    mol.valenz(KPOS, i) = static_cast<int8_t>(valenz[static_cast<size_t>(i - 1)]);
    mol.hanz(KPOS, i) = static_cast<int8_t>(a.h);
    mol.max_valenz = std::max<int16_t>(mol.max_valenz, mol.valenz(KPOS, i));
    mol.nb.X2Used(KPOS, i) = 0;
    mol.mult.X2Used(KPOS, i) = 0;
  }
  Empty(mol.extra_lists);
  mol.max_bond = 0;
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      const uint32_t m = record.Ctab(i, j).order;
      if (m == 0) continue;
      const int k = ++mol.nb.X2Used(KPOS, i + 1);
      mol.mult.X2Used(KPOS, i + 1) = k;
      mol.nb(KPOS, i + 1, k) = static_cast<int16_t>(j + 1);
      mol.mult(KPOS, i + 1, k) = static_cast<int8_t>(m);
      mol.max_bond = std::max<int16_t>(mol.max_bond, static_cast<int16_t>(m));
    }
  }
  mol.symmetry_group = "";

  // Points: heavy atoms, then per atom its hydrogens and open valences.
  int slots = 0;
  for (int i = 0; i < n; ++i)
    slots += record.atom(i).h + valenz[static_cast<size_t>(i)] - bond_ends[static_cast<size_t>(i)];
  mol.with_2d = false;
  mol.with_3d = false;
  Empty(mol.xy);
  Empty(mol.h_xy);
  Empty(mol.xyz);
  Empty(mol.h_xyz);
  if (record.has2D()) {
    if (!SizeTable(mol.xy, n, 2) || !SizeTable(mol.h_xy, slots, 2)) return mol.ok = false;
    for (int i = 0; i < n; ++i) {
      mol.xy(KPOS, i + 1, 1) = record.atom2D(i).x;
      mol.xy(KPOS, i + 1, 2) = record.atom2D(i).y;
    }
    for (int k = 0; k < slots; ++k) {
      mol.h_xy(KPOS, k + 1, 1) = record.HFV2D(k).x;
      mol.h_xy(KPOS, k + 1, 2) = record.HFV2D(k).y;
    }
    mol.with_2d = true;
  }
  if (record.has3D()) {
    if (!SizeTable(mol.xyz, n, 3) || !SizeTable(mol.h_xyz, slots, 3)) return mol.ok = false;
    // One scale for all three axes keeps the molecule's proportions.
    const auto point = [&](int p) -> const AtomXYZ& { return p < n ? record.atom3D(p) : record.HFV3D(p - n); };
    double lo = kFarLow;
    double hi = kFarHigh;
    for (int p = 0; p < n + slots; ++p) {
      for (const float v : {point(p).x, point(p).y, point(p).z}) {
        lo = std::min<double>(lo, v);
        hi = std::max<double>(hi, v);
      }
    }
    for (int p = 0; p < n + slots; ++p) {
      VEK_2D<int16_t>& table = p < n ? mol.xyz : mol.h_xyz;
      const int row = p < n ? p + 1 : p - n + 1;
      const float values[3] = {point(p).x, point(p).y, point(p).z};
      for (int d = 0; d < 3; ++d) {
        double v = values[d];
        ScaleCoordinate(lo, hi, kScaleLow, kScaleHigh, v);
        table(KPOS, row, d + 1) = ToCoordinate(v);
      }
    }
    mol.with_3d = true;
  }
  return true;
}
