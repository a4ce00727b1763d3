#include <cstdio>
#include <string>
#include <vector>

#include "kernel/files/molfile.h"
#include "kernel/files/number_text.h"

using kernel::number_text::AppendFixed;
using kernel::number_text::AppendInt;

namespace {

constexpr int kMaxAtoms = 255;
constexpr int kMaxBonds = 255;
constexpr double kRangeStart = 1000000.0;
constexpr int kSymbolWidth = 3;
// "M  RAD" value of a radical atom: a doublet (1 would be a singlet, a carbene).
constexpr int kDoublet = 2;

// What the record is built from, checked once before anything is written.
struct Layout {
  int heavy = 0;
  int hydrogens = 0;  // sum of the per-atom counts
  int bonds = 0;      // stored heavy-atom bonds
  std::vector<int> open_valences;  // per heavy atom, index 1..heavy
};

bool CheckMolecule(const MOLECULE& mol, Layout& layout) {
  const int n = mol.HeavyAtoms();
  if (n < 0 || n > kMaxAtoms) return false;
  layout.heavy = n;
  layout.open_valences.assign(static_cast<std::size_t>(n) + 1, 0);
  for (int i = 1; i <= n; ++i) {
    // A name must fit the three symbol columns and read back as one word.
    const STRING_TG& name = mol.atom_names(KPOS, i);
    const int len = name.Length();
    if (len < 1 || len > kSymbolWidth) return false;
    for (int c = 0; c < len; ++c) {
      const unsigned char ch = static_cast<unsigned char>(name.Text()[c]);
      if (ch <= 0x20 || ch == 0x7f) return false;
    }
    const int h = mol.hanz(KPOS, i);
    if (h < 0) return false;
    layout.hydrogens += h;
    layout.open_valences[i] += mol.valenz(KPOS, i);
    if (mol.with_charges) {
      const int q = mol.charges(KPOS, i);
      if (q < -3 || q > 3) return false;
    }
  }
  for (int i = 1; i <= n; ++i) {
    const int used = mol.nb.X2Used(KPOS, i);
    layout.bonds += used;
    for (int k = 1; k <= used; ++k) {
      const int j = mol.nb(KPOS, i, k);
      const int m = mol.mult(KPOS, i, k);
      if (j < 1 || j > n || j == i || m < 1 || m > 3) return false;
      layout.open_valences[i] -= m;
      layout.open_valences[j] -= m;
    }
  }
  return true;
}

// The coordinate tables in use: 2D first, else 3D, else none.
struct Coordinates {
  const VEK_2D<int16_t>* heavy = nullptr;
  const VEK_2D<int16_t>* hydrogen = nullptr;
  int axes = 0;
  double lo = kRangeStart;
  double hi = -kRangeStart;

  // A table without a row for every atom, hydrogen and open valence is no
  // drawing of this molecule: the record is written without coordinates.
  Coordinates(const MOLECULE& mol, int heavy_atoms, int hydrogen_rows) {
    if (mol.with_2d) {
      heavy = &mol.xy, hydrogen = &mol.h_xy, axes = 2;
    } else if (mol.with_3d) {
      heavy = &mol.xyz, hydrogen = &mol.h_xyz, axes = 3;
    }
    if (axes != 0 && (heavy->X1Dim() < heavy_atoms || hydrogen->X1Dim() < hydrogen_rows)) axes = 0;
    for (int i = 1; axes != 0 && i <= heavy_atoms; ++i)
      if (heavy->X2Dim(KPOS, i) < axes) axes = 0;
    for (int r = 1; axes != 0 && r <= hydrogen_rows; ++r)
      if (hydrogen->X2Dim(KPOS, r) < axes) axes = 0;
  }
  bool present() const { return axes != 0; }

  // Raw row values; z stays 0 for a 2D table.
  void Heavy(int i, double p[3]) const { Row(*heavy, i, p); }
  void Hydrogen(int r, double p[3]) const { Row(*hydrogen, r, p); }
  void Take(const double p[3]) {
    for (int d = 0; d < axes; ++d) {
      if (p[d] < lo) lo = p[d];
      if (p[d] > hi) hi = p[d];
    }
  }
  // A 2D drawing keeps z at 0: readers take a record with any other z as 3D.
  void Scale(double p[3]) const {
    for (int d = 0; d < axes; ++d) ScaleCoordinate(lo, hi, 0.0, 5000.0, p[d]);
  }

 private:
  void Row(const VEK_2D<int16_t>& table, int row, double p[3]) const {
    p[0] = p[1] = p[2] = 0.0;
    for (int d = 0; d < axes; ++d) p[d] = table(KPOS, row, d + 1);
  }
};

// Calls f(heavy atom, row) for every hydrogen row of the hydrogen table,
// passing over the rows of open valences that follow each atom's hydrogens.
template <class F>
void ForEachHydrogenRow(const MOLECULE& mol, const Layout& layout, F f) {
  int row = 0;
  for (int i = 1; i <= layout.heavy; ++i) {
    const int h = mol.hanz(KPOS, i);
    for (int k = 1; k <= h; ++k) f(i, ++row);
    if (layout.open_valences[i] > 0) row += layout.open_valences[i];
  }
}

void AppendPoint(std::string& out, const double p[3]) {
  AppendFixed(out, p[0], 9, 3);
  out += ' ';
  AppendFixed(out, p[1], 9, 3);
  out += ' ';
  AppendFixed(out, p[2], 9, 3);
  out += "  ";
}

void AppendBond(std::string& out, int a, int b, int type) {
  AppendInt(out, a, 3);
  AppendInt(out, b, 3);
  AppendInt(out, type, 3);
  out += "  0  0  0  0\n";
}

// " %3d %3d" pairs behind "M  CHG%3d" / "M  RAD%3d", all on one line.
void AppendPropertyLine(std::string& out, const char* head, const std::vector<std::pair<int, int>>& pairs) {
  out += head;
  AppendInt(out, static_cast<long long>(pairs.size()), 3);
  for (const auto& [atom, value] : pairs) {
    out += ' ';
    AppendInt(out, atom, 3);
    out += ' ';
    AppendInt(out, value, 3);
  }
  out += '\n';
}

bool RenderRecord(const MOLECULE& mol, bool explicit_h, std::string& out) {
  Layout layout;
  if (!CheckMolecule(mol, layout)) return false;
  const int atoms = layout.heavy + (explicit_h ? layout.hydrogens : 0);
  const int bonds = layout.bonds + (explicit_h ? layout.hydrogens : 0);
  if (atoms > kMaxAtoms || bonds > kMaxBonds) return false;

  out.reserve(static_cast<std::size_t>(100 + 70 * atoms + 23 * bonds + 8 * layout.heavy));
  out += mol.name.Text();
  out += "\nGenerated by KARVEN - 4\n\n";
  AppendInt(out, atoms, 3);
  AppendInt(out, bonds, 3);
  out += "  0  0  0  0  0  0  0  0999 V2000\n";

  // One range for all axes keeps the molecule's proportions. Hydrogen rows
  // count in both hydrogen modes.
  int hydrogen_rows = 0;
  ForEachHydrogenRow(mol, layout, [&](int, int row) { hydrogen_rows = row; });
  Coordinates coords(mol, layout.heavy, hydrogen_rows);
  double p[3];
  if (coords.present()) {
    for (int i = 1; i <= layout.heavy; ++i) {
      coords.Heavy(i, p);
      coords.Take(p);
    }
    ForEachHydrogenRow(mol, layout, [&](int, int row) {
      coords.Hydrogen(row, p);
      coords.Take(p);
    });
  }

  for (int i = 1; i <= layout.heavy; ++i) {
    p[0] = p[1] = p[2] = 0.0;
    if (coords.present()) {
      coords.Heavy(i, p);
      coords.Scale(p);
    }
    AppendPoint(out, p);
    const char* symbol = mol.atom_names(KPOS, i).Text();
    out += symbol;
    for (std::size_t len = std::char_traits<char>::length(symbol); len < 3; ++len) out += ' ';
    const int hydrogens = mol.hanz(KPOS, i);
    out += " 0  0  0";
    AppendInt(out, (explicit_h ? 0 : hydrogens) + 1, 3);
    out += "  0";
    AppendInt(out, hydrogens + mol.valenz(KPOS, i), 3);
    out += "  0  0  0  0  0  0\n";
  }
  if (explicit_h) {
    ForEachHydrogenRow(mol, layout, [&](int, int row) {
      p[0] = p[1] = p[2] = 0.0;
      if (coords.present()) {
        coords.Hydrogen(row, p);
        coords.Scale(p);
      }
      AppendPoint(out, p);
      out += "H   0  0  0  1  0  1  0  0  0  0  0  0\n";
    });
  }

  for (int i = 1; i <= layout.heavy; ++i) {
    const int used = mol.nb.X2Used(KPOS, i);
    for (int k = 1; k <= used; ++k) AppendBond(out, i, mol.nb(KPOS, i, k), mol.mult(KPOS, i, k));
  }
  if (explicit_h) {
    int h = layout.heavy;
    for (int i = 1; i <= layout.heavy; ++i) {
      const int count = mol.hanz(KPOS, i);
      for (int k = 1; k <= count; ++k) AppendBond(out, i, ++h, 1);
    }
  }

  // An empty "M  CHG" or "M  RAD" line is no valid property line for other
  // readers, so atoms without charge or radical leave the line out.
  if (mol.with_charges) {
    std::vector<std::pair<int, int>> charged;
    for (int i = 1; i <= layout.heavy; ++i)
      if (const int q = mol.charges(KPOS, i); q != 0) charged.emplace_back(i, q);
    if (!charged.empty()) AppendPropertyLine(out, "M  CHG", charged);
  }
  if (mol.with_radicals) {
    std::vector<std::pair<int, int>> radicals;
    const int bits = mol.radicals.Dim();
    for (int i = 1; i <= layout.heavy && i <= bits; ++i)
      if (mol.radicals(KPOS, i)) radicals.emplace_back(i, kDoublet);
    if (!radicals.empty()) AppendPropertyLine(out, "M  RAD", radicals);
  }
  out += "M  END\n$$$$\n";
  return true;
}

}  // namespace

void ScaleCoordinate(double a, double b, double c, double d, double& x) {
  if (a == b) {
    x = (c + d) / 2;
    return;
  }
  x = c + (x - a) / (b - a) * (d - c);
}

bool WriteMolfile(const MOLECULE& mol, const char* path, STRING_TG& text, bool explicit_h) {
  std::string record;
  if (!RenderRecord(mol, explicit_h, record)) return false;
  if (path == nullptr) {
    text = record.c_str();
    return text.ok;
  }
  std::FILE* file = std::fopen(path, "a");
  if (file == nullptr) return false;
  const std::size_t written = std::fwrite(record.data(), 1, record.size(), file);
  const bool closed = std::fclose(file) == 0;
  return written == record.size() && closed;
}
