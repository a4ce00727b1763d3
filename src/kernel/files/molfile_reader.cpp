#include "kernel/files/molfile_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <istream>
#include <limits>
#include <string_view>

#include "kernel/files/molfile.h"
#include "kernel/foundation/regular_file.h"

namespace {

constexpr int kMaxRecordCount = 255;  // atoms and bonds of a record
constexpr std::size_t kSymbolColumns = 3;
// Coordinates beyond this are no drawing; they would also break the scaling.
constexpr double kMaxCoordinate = 1e15;
// A total valence must fit the 8-bit per-atom fields of the molecule.
constexpr int kMaxValence = std::numeric_limits<int8_t>::max();

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Scanning of a line as "%d", "%lf" and "%s" scan it in the C locale: each
// skips leading white space; a conversion fails without taking anything.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  bool Int(int& value) {
    SkipBlanks();
    const char* p = p_;
    bool negative = false;
    if (p < end_ && (*p == '+' || *p == '-')) negative = *p++ == '-';
    const char* digits = p;
    long long v = 0;
    while (p < end_ && *p >= '0' && *p <= '9') {
      v = v * 10 + (*p++ - '0');
      if (v > std::numeric_limits<int>::max()) return false;  // does not fit its field
    }
    if (p == digits) return false;
    value = static_cast<int>(negative ? -v : v);
    p_ = p;
    return true;
  }

  bool Double(double& value) {
    SkipBlanks();
    const char* p = p_;
    if (p < end_ && *p == '+') {  // from_chars takes no plus sign
      ++p;
      if (p < end_ && *p == '-') return false;
    }
    double v = 0;
    const auto r = std::from_chars(p, end_, v, std::chars_format::general);
    if (r.ec != std::errc() || !std::isfinite(v)) return false;
    value = v;
    p_ = r.ptr;
    return true;
  }

  bool Word(std::string& word) {
    SkipBlanks();
    const char* p = p_;
    while (p < end_ && !IsBlank(*p)) ++p;
    if (p == p_) return false;
    word.assign(p_, p);
    p_ = p;
    return true;
  }

 private:
  void SkipBlanks() {
    while (p_ < end_ && IsBlank(*p_)) ++p_;
  }
  const char* p_;
  const char* end_;
};

// "%d" on a fixed column field (columns counted from 1).
bool IntField(const std::string& line, std::size_t first_column, std::size_t width, int& value) {
  if (line.size() < first_column - 1 + width) return false;
  return Scanner(std::string_view(line).substr(first_column - 1, width)).Int(value);
}

bool DoubleField(const std::string& line, std::size_t first_column, std::size_t width, double& value) {
  return Scanner(std::string_view(line).substr(first_column - 1, width)).Double(value) &&
         std::fabs(value) <= kMaxCoordinate;
}

bool StartsWithSeparator(const std::string& line) { return line.compare(0, 3, "$$$") == 0; }

// What the three columns of an atom symbol can hold; no control character
// (a NUL included) is part of a symbol.
bool IsSymbol(const std::string& symbol) {
  if (symbol.size() > kSymbolColumns) return false;
  for (const char c : symbol)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  return true;
}

int DefaultValence(const std::string& symbol) {
  if (symbol == "C") return 4;
  if (symbol == "N") return 3;
  if (symbol == "O") return 2;
  if (symbol == "S") return 4;
  if (symbol == "P") return 4;
  return 1;
}

}  // namespace

bool MolfileReader::ReadLine() {
  line_.clear();
  if (!in_.good()) return false;
  std::streambuf* buf = in_.rdbuf();
  while (line_.size() < kMaxLine) {
    const int c = buf->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      in_.setstate(std::ios::eofbit);
      // A last line without its line feed still counts.
      if (line_.empty()) return false;
      break;
    }
    if (c == '\n') break;
    line_.push_back(static_cast<char>(c));
  }
  if (line_.size() < kMaxLine && !line_.empty() && line_.back() == '\r') line_.pop_back();
  return true;
}

bool MolfileReader::ReadHeader() {
  if (!ReadLine()) return false;
  name_ = line_;
  return ReadLine() && ReadLine();
}

namespace {

// The version stamp of a counts line stands behind its first 33 columns.
bool CountsLineIsV3000(const std::string& line) {
  return line.size() > 33 && line.find("V3000", 33) != std::string::npos;
}

}  // namespace

bool MolfileReader::ReadCounts() {
  if (!ReadLine() || line_.size() < 6) return false;
  // An extended record keeps its atoms in blocks this reader does not know:
  // its counts line says 0 atoms, which must not read as an empty molecule.
  if (CountsLineIsV3000(line_)) return false;
  if (!IntField(line_, 1, 3, n_) || !IntField(line_, 4, 3, b_)) return false;
  return n_ >= 0 && n_ <= kMaxRecordCount && b_ >= 0 && b_ <= kMaxRecordCount;
}

bool MolfileReader::ReadAtoms() {
  const std::size_t size = static_cast<std::size_t>(n_) + 1;
  x_.assign(size, 0.0), y_.assign(size, 0.0), z_.assign(size, 0.0);
  symbols_.assign(size, std::string());
  valence_.assign(size, 0);
  for (int k = 0; k < 3; ++k) {
    min_[k] = std::numeric_limits<double>::infinity();
    max_[k] = -std::numeric_limits<double>::infinity();
  }
  for (int a = 1; a <= n_; ++a) {
    if (!ReadLine() || line_.size() < 30) return false;
    double p[3];
    if (!DoubleField(line_, 1, 10, p[0]) || !DoubleField(line_, 11, 10, p[1]) || !DoubleField(line_, 21, 10, p[2]))
      return false;
    Scanner rest(std::string_view(line_).substr(30));
    if (!rest.Word(symbols_[a]) || !IsSymbol(symbols_[a])) return false;
    // Mass difference, charge, parity, hydrogens + 1, care box, valence.
    int fields[6];
    int converted = 0;
    while (converted < 6 && rest.Int(fields[converted])) ++converted;
    if (converted == 6) {
      if (fields[5] < 0 || fields[5] > kMaxValence) return false;
      valence_[a] = fields[5];
    }
    x_[a] = p[0], y_[a] = p[1], z_[a] = p[2];
    for (int k = 0; k < 3; ++k) {
      min_[k] = std::min(min_[k], p[k]);
      max_[k] = std::max(max_[k], p[k]);
    }
  }
  return true;
}

void MolfileReader::IndexHeavyAtoms() {
  heavy_number_.assign(static_cast<std::size_t>(n_) + 1, 0);
  file_number_.assign(1, 0);
  heavy_ = 0;
  file_hydrogens_ = 0;
  for (int a = 1; a <= n_; ++a) {
    if (symbols_[a] == "H" || symbols_[a] == "h") {
      ++file_hydrogens_;
      continue;
    }
    heavy_number_[a] = ++heavy_;
    file_number_.push_back(a);
  }
}

void MolfileReader::SetDefaultValences() {
  for (int a = 1; a <= n_; ++a)
    if (!IsHydrogen(a) && valence_[a] == 0) valence_[a] = DefaultValence(symbols_[a]);
}

bool MolfileReader::ReadBonds() {
  h_partner_.assign(static_cast<std::size_t>(n_) + 1, 0);
  bonds_.clear();
  bonded_.assign(static_cast<std::size_t>(n_) * static_cast<std::size_t>(n_), 0);
  for (int k = 1; k <= b_; ++k) {
    if (!ReadLine()) return false;
    if (StartsWithSeparator(line_)) {
      ended_by_separator_ = true;
      return true;
    }
    int a = 0, b = 0, type = 0;
    if (line_.size() < 9 || !IntField(line_, 1, 3, a) || !IntField(line_, 4, 3, b) || !IntField(line_, 7, 3, type))
      return false;
    if (a > b) std::swap(a, b);
    if (a < 1 || b > n_ || a == b || type < 1 || type > 3) return false;
    uint8_t& seen = bonded_[static_cast<std::size_t>(a - 1) * n_ + (b - 1)];
    if (seen) return false;  // the same pair twice
    seen = 1;
    if (!IsHydrogen(a) && !IsHydrogen(b)) {
      bonds_.push_back({static_cast<int16_t>(heavy_number_[a]), static_cast<int16_t>(heavy_number_[b]),
                        static_cast<int8_t>(type)});
    } else if (!IsHydrogen(a)) {
      h_partner_[b] = heavy_number_[a];
    } else {
      h_partner_[a] = heavy_number_[b];  // 0 when both are hydrogens
    }
  }
  return true;
}

bool MolfileReader::BuildMolecule() {
  // Everything that can refuse the record comes before the molecule is touched.
  hydrogens_.assign(static_cast<std::size_t>(heavy_) + 1, 0);
  bond_sum_.assign(static_cast<std::size_t>(heavy_) + 1, 0);
  std::vector<int> drawn(static_cast<std::size_t>(heavy_) + 1, 0);
  for (int a = 1; a <= n_; ++a)
    if (IsHydrogen(a) && h_partner_[a] != 0) ++drawn[h_partner_[a]];
  for (const HeavyBond& bond : bonds_) {
    bond_sum_[bond.a] += bond.type;
    bond_sum_[bond.b] += bond.type;
  }
  int total_hydrogens = 0;
  bool every_hydrogen_drawn = true;
  for (int h = 1; h <= heavy_; ++h) {
    const int valence = std::max(valence_[file_number_[h]], drawn[h] + bond_sum_[h]);
    if (valence > kMaxValence) return false;
    hydrogens_[h] = valence - bond_sum_[h];
    total_hydrogens += hydrogens_[h];
    if (hydrogens_[h] != drawn[h]) every_hydrogen_drawn = false;
  }

  mol_.ReAlloc(static_cast<int16_t>(heavy_ + total_hydrogens), static_cast<int16_t>(total_hydrogens));
  if (!mol_.ok) return false;
  mol_.name = "";
  mol_.with_2d = false;
  mol_.with_3d = false;
  mol_.xy.X1Used() = 0;
  mol_.h_xy.X1Used() = 0;
  mol_.xyz.X1Used() = 0;
  mol_.h_xyz.X1Used() = 0;
  mol_.extra_lists.X1Used() = 0;
  mol_.charge = 0;
  mol_.with_charges = false;
  mol_.with_radicals = false;
  mol_.max_valenz = 0;
  mol_.max_bond = 0;
  mol_.charges.Clear();
  mol_.radicals.Clear();

  for (int h = 1; h <= heavy_; ++h) {
    mol_.atom_names(KPOS, h) = symbols_[file_number_[h]].c_str();
    mol_.valenz(KPOS, h) = static_cast<int8_t>(bond_sum_[h]);
    mol_.hanz(KPOS, h) = static_cast<int8_t>(hydrogens_[h]);
    mol_.max_valenz = std::max<int16_t>(mol_.max_valenz, static_cast<int16_t>(bond_sum_[h]));
    mol_.nb.X2Used(KPOS, h) = 0;
    mol_.mult.X2Used(KPOS, h) = 0;
  }
  for (const HeavyBond& bond : bonds_) {
    const int k = ++mol_.nb.X2Used(KPOS, bond.a);
    mol_.mult.X2Used(KPOS, bond.a) = k;
    mol_.nb(KPOS, bond.a, k) = bond.b;
    mol_.mult(KPOS, bond.a, k) = bond.type;
    mol_.max_bond = std::max<int16_t>(mol_.max_bond, bond.type);
  }

  // Valence distribution by total valence; the hydrogens count in entry 1.
  int largest = 1;
  for (int h = 1; h <= heavy_; ++h) largest = std::max(largest, hydrogens_[h] + bond_sum_[h]);
  mol_.valence_hist.FREE();
  mol_.valence_hist.ReAlloc(KPOS, largest);
  if (!mol_.valence_hist.ok) {
    mol_.ok = false;
    return false;
  }
  mol_.valence_hist.Clear();
  mol_.valence_hist.x1_used = largest;
  for (int h = 1; h <= heavy_; ++h)
    if (const int v = hydrogens_[h] + bond_sum_[h]; v > 0) ++mol_.valence_hist(KPOS, v);
  mol_.valence_hist(KPOS, 1) = static_cast<int16_t>(mol_.valence_hist(KPOS, 1) + total_hydrogens);

  // Coordinates only when every hydrogen is drawn and sits on its own heavy
  // atom, so that the hydrogen rows match the counts.
  if (every_hydrogen_drawn && total_hydrogens == file_hydrogens_ && n_ > 0) {
    if (min_[2] != max_[2]) {
      TakeCoordinates(true);
    } else if (min_[0] != max_[0] || min_[1] != max_[1]) {
      TakeCoordinates(false);
    }
    if (!mol_.ok) return false;
  }

  mol_.name = name_.c_str();
  return true;
}

void MolfileReader::TakeCoordinates(bool three_d) {
  const int axes = three_d ? 3 : 2;
  VEK_2D<int16_t>& heavy = three_d ? mol_.xyz : mol_.xy;
  VEK_2D<int16_t>& hydrogen = three_d ? mol_.h_xyz : mol_.h_xy;
  const int total_hydrogens = mol_.h_anz;
  heavy = VEK_2D<int16_t>();
  hydrogen = VEK_2D<int16_t>();
  heavy.REALLOC(KPOS, heavy_, axes);
  hydrogen.REALLOC(KPOS, total_hydrogens, axes);
  if (!heavy.ok || !hydrogen.ok) return void(mol_.ok = false);

  // Every axis is scaled by itself into 0..5000.
  auto put = [&](VEK_2D<int16_t>& table, int row, int a) {
    const double p[3] = {x_[a], y_[a], z_[a]};
    for (int d = 0; d < axes; ++d) {
      double v = p[d];
      ScaleCoordinate(min_[d], max_[d], 0.0, 5000.0, v);
      table(KPOS, row, d + 1) = static_cast<int16_t>(v);
    }
    table.X2Used(KPOS, row) = axes;
  };
  int row = 0;
  for (int h = 1; h <= heavy_; ++h) {
    put(heavy, h, file_number_[h]);
    for (int a = 1; a <= n_; ++a)
      if (IsHydrogen(a) && h_partner_[a] == h) put(hydrogen, ++row, a);
  }
  heavy.X1Used() = heavy_;
  hydrogen.X1Used() = total_hydrogens;
  if (three_d) {
    mol_.with_3d = true;
  } else {
    mol_.with_2d = true;
  }
}

void MolfileReader::ReadProperties() {
  bool charges_read = false;
  bool radicals_read = false;
  for (int k = 0; k < 2; ++k) {
    if (!ReadLine()) return;
    Scanner scan(line_);
    std::string m, what;
    if (!scan.Word(m) || m != "M" || !scan.Word(what)) return;
    const bool is_charge = what == "CHG";
    if (!is_charge && what != "RAD") return;
    // A second line of the same kind adds to the first.
    if (is_charge && !charges_read) {
      mol_.with_charges = true;
      mol_.charges.Clear();
      charges_read = true;
    } else if (!is_charge && !radicals_read) {
      mol_.with_radicals = true;
      mol_.radicals.Clear();
      radicals_read = true;
    }
    // Pairs that are no numbers end the line; pairs naming no heavy atom of
    // the record, or charges beyond 8 bits, are passed over.
    int count = 0;
    if (!scan.Int(count)) continue;
    for (int p = 0; p < count; ++p) {
      int atom = 0, value = 0;
      if (!scan.Int(atom) || !scan.Int(value)) break;
      if (atom < 1 || atom > n_ || IsHydrogen(atom)) continue;
      const int h = heavy_number_[atom];
      if (is_charge) {
        if (value < std::numeric_limits<int8_t>::min() || value > std::numeric_limits<int8_t>::max()) continue;
        mol_.charges(KPOS, h) = static_cast<int8_t>(value);
      } else if (value >= 1 && value <= 3) {
        // Singlet, doublet and triplet are radicals; 0 is none.
        mol_.radicals.Set(KPOS, h);
      }
    }
  }
}

bool MolfileReader::Read() {
  if (!ReadHeader() || !ReadCounts() || !ReadAtoms()) return false;
  IndexHeavyAtoms();
  SetDefaultValences();
  if (!ReadBonds() || !BuildMolecule()) return false;
  // A bond block cut short by "$$$$" ends the record: what follows belongs
  // to the next one.
  if (!ended_by_separator_) ReadProperties();
  mol_.symmetry_group = "";
  return true;
}

bool ReadMolfileStream(MOLECULE& mol, std::istream& in) { return MolfileReader(mol, in).Read(); }

bool ReadMolfile(MOLECULE& mol, const char* path, int64_t offset) {
  kernel::RegularFileIn in(path != nullptr ? path : "");
  if (!in || offset < 0) return false;
  in.seekg(offset);
  if (!in) return false;
  return ReadMolfileStream(mol, in);
}

bool IsV3000Molfile(const char* path, int64_t offset) {
  kernel::RegularFileIn in(path != nullptr ? path : "");
  if (!in || offset < 0) return false;
  in.seekg(offset);
  std::string line;
  for (int k = 0; k < 4; ++k) {
    line.clear();
    // Lines are taken in bounded pieces: a file without line ends costs no more.
    char c;
    while (line.size() < 1000 && in.get(c) && c != '\n') line.push_back(c);
    if (!in) return k == 3 && CountsLineIsV3000(line);
    if (line.size() >= 1000) return false;
  }
  return CountsLineIsV3000(line);
}

int IndexSDFile(const char* path, VEK_1D<int32_t>& positions) {
  positions.FREE();
  positions.x1_used = 0;
  kernel::RegularFileIn in(path != nullptr ? path : "");
  if (!in) return 0;
  std::streambuf* buf = in.rdbuf();
  positions.ReAlloc(KPOS, 1000);
  if (!positions.ok) return 0;

  // Lines are taken in pieces of at most 997 characters; a piece that
  // begins with "$$$" ends a record.
  constexpr int kPiece = 997;
  int64_t offset = 0;
  int record = 1;
  bool separator_seen = false;
  for (;;) {
    if (record > positions.x1_dim) {
      positions.ReAlloc(KPOS, positions.x1_dim + 100);
      if (!positions.ok) return 0;
    }
    if (offset > std::numeric_limits<int32_t>::max()) return 0;  // beyond what the index holds
    positions(KPOS, record) = static_cast<int32_t>(offset);
    bool at_end = false;
    for (;;) {
      char head[3] = {0, 0, 0};
      int length = 0;
      int c = 0;
      while ((c = buf->sbumpc()) != std::char_traits<char>::eof()) {
        ++offset;
        if (length < 3) head[length] = static_cast<char>(c);
        ++length;
        if (c == '\n' || length == kPiece) break;
      }
      if (c == std::char_traits<char>::eof() && length == 0) {
        at_end = true;
        break;
      }
      if (length >= 3 && std::memcmp(head, "$$$", 3) == 0) {
        separator_seen = true;
        break;
      }
      if (c == std::char_traits<char>::eof()) {
        at_end = true;
        break;
      }
    }
    if (at_end) break;
    ++record;
  }
  in.close();
  if (!separator_seen) return 0;
  MOLECULE first;
  if (!ReadMolfile(first, path, positions(KPOS, 1))) return 0;
  positions.x1_used = record - 1;
  return record - 1;
}
