/*
 * Parses the first V2000 record of a file by fixed columns and turns it into a molecule.
 * OpenSdImport fills first_ through ReadMolfileRecord; ReadSdImport then feeds that record to a
 * MolfileTable, which settles valences and hydrogens, and it fails unless the open succeeded.
 * Parsing keeps the file's 1-based atom numbers in the bonds, and the import converts them.
 */
#include "viewer/sd_file.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>

#include "gui/user_messages.h"
#include "kbf/kbf_molecule.h"
#include "kernel/foundation/regular_file.h"
#include "viewer/molfile_table.h"

namespace {

// Files with CRLF line ends leave a '\r' behind getline; if it stayed, the comparison with "$$$$"
// would fail and the next record would be read as part of this one.
bool ReadLine(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// The columns [begin, begin + width) of a line, without blanks at either end; empty past the line's end.
std::string_view Field(std::string_view line, size_t begin, size_t width) {
  // substr throws when begin lies beyond the end, and lines may stop before their optional
  // columns.
  if (begin >= line.size()) return {};
  std::string_view f = line.substr(begin, width);
  while (!f.empty() && (f.front() == ' ' || f.front() == '\t')) f.remove_prefix(1);
  while (!f.empty() && (f.back() == ' ' || f.back() == '\t')) f.remove_suffix(1);
  return f;
}

// A whole field as an integer; an empty field is 0.
bool IntField(std::string_view f, int& value) {
  value = 0;
  if (f.empty()) return true;
  // from_chars accepts a minus sign but no plus.
  if (f.front() == '+') f.remove_prefix(1);
  auto [end, ec] = std::from_chars(f.data(), f.data() + f.size(), value);
  // The end test refuses trailing characters: "12a" stops after 12 and fails.
  return ec == std::errc() && end == f.data() + f.size();
}

bool FloatField(std::string_view f, float& value) {
  // Unlike an integer column, a coordinate may not be left blank.
  if (f.empty()) return false;
  if (f.front() == '+') f.remove_prefix(1);
  auto [end, ec] = std::from_chars(f.data(), f.data() + f.size(), value);
  return ec == std::errc() && end == f.data() + f.size();
}

// The charge column: 1, 2, 3 for +3, +2, +1; 5, 6, 7 for -1, -2, -3; 4 (doublet radical) and others none.
int ColumnCharge(int code) {
  // Code 1 gives 4 - 1 = 3, and code 7 gives 4 - 7 = -3.
  if (code >= 1 && code <= 3) return 4 - code;
  if (code >= 5 && code <= 7) return 4 - code;
  return 0;
}

bool ReadAtomLine(const std::string& line, MolfileRecord::AtomLine& atom) {
  int charge_code = 0, valence = 0, unused = 0;
  atom.symbol = std::string(Field(line, 31, 3));
  // Coordinates and symbol are required. The integer columns may be blank or past the line's end
  // and then count as 0, but garbage in them fails the line, even in the one whose value is
  // dropped.
  if (!FloatField(Field(line, 0, 10), atom.x) || !FloatField(Field(line, 10, 10), atom.y) ||
      !FloatField(Field(line, 20, 10), atom.z) || atom.symbol.empty() || !IntField(Field(line, 34, 2), unused) ||
      !IntField(Field(line, 36, 3), charge_code) || !IntField(Field(line, 48, 3), valence)) {
    return false;
  }
  atom.charge = ColumnCharge(charge_code);
  atom.valence = valence;
  return true;
}

// "M  CHG  n aaa vvv ...": the charges of the listed atoms; a record with such lines takes its charges
// from them alone.
bool ReadChargeLine(const std::string& line, std::vector<std::pair<int, int>>& charges) {
  // The caller has matched the six characters "M  CHG", so substr cannot throw here. What follows
  // is split at blanks, not by columns: "  2   1   1   4  -1" gives atom 1 charge +1 and atom 4
  // charge -1.
  std::istringstream in(line.substr(6));
  in.imbue(std::locale::classic());
  int n = 0;
  if (!(in >> n) || n < 0) return false;
  for (int k = 0; k < n; ++k) {
    int atom = 0, charge = 0;
    if (!(in >> atom >> charge)) return false;
    charges.emplace_back(atom, charge);
  }
  return true;
}

}  // namespace

bool ReadMolfileRecord(std::istream& in, MolfileRecord& record, UserMessages& messages) {
  record = MolfileRecord();
  std::string line;
  // Of the three header lines only the first, the name, is kept.
  if (!ReadLine(in, record.name) || !ReadLine(in, line) || !ReadLine(in, line)) return false;
  if (!ReadLine(in, line)) return false;
  if (line.find("V3000") != std::string::npos) {
    messages.Message("Import failed because V3000 molfiles cannot be read; save the molecule as V2000!");
    return false;
  }
  int atom_count = 0, bond_count = 0;
  // A blank bond count is 0 and passes, so a single atom can be read; a blank atom count is
  // refused.
  if (!IntField(Field(line, 0, 3), atom_count) || !IntField(Field(line, 3, 3), bond_count) || atom_count <= 0 ||
      bond_count < 0) {
    return false;
  }
  if (atom_count > MolfileTable::kMaxAtoms) {
    messages.Message("Import failed because the molecule has more than " + std::to_string(MolfileTable::kMaxAtoms) +
                     " atoms!");
    return false;
  }
  record.atoms.resize(static_cast<size_t>(atom_count));
  for (auto& atom : record.atoms) {
    if (!ReadLine(in, line) || !ReadAtomLine(line, atom)) return false;
  }
  record.bonds.resize(static_cast<size_t>(bond_count));
  for (auto& bond : record.bonds) {
    if (!ReadLine(in, line) || !IntField(Field(line, 0, 3), bond.first) ||
        !IntField(Field(line, 3, 3), bond.second) || !IntField(Field(line, 6, 3), bond.order)) {
      return false;
    }
  }
  std::vector<std::pair<int, int>> charges;
  bool charge_lines = false, properties_ended = false;
  // The end of the stream closes a record as well as "$$$$" does. Lines after "M  END" are
  // consumed but not interpreted, so data text that happens to begin with "M  CHG" changes no
  // charge.
  while (ReadLine(in, line) && line != "$$$$") {
    if (properties_ended) continue;
    if (line.rfind("M  END", 0) == 0) {
      properties_ended = true;
    } else if (line.rfind("M  CHG", 0) == 0) {
      charge_lines = true;
      if (!ReadChargeLine(line, charges)) return false;
    }
  }
  if (charge_lines) {
    // Column charges are cleared even for atoms that no charge line lists. If an atom is listed
    // twice, the later entry wins, and numbers outside the record are skipped.
    for (auto& atom : record.atoms) atom.charge = 0;
    for (auto [atom, charge] : charges) {
      if (atom >= 1 && atom <= atom_count) record.atoms[static_cast<size_t>(atom - 1)].charge = charge;
    }
  }
  return true;
}

bool ImportMolfileRecord(const MolfileRecord& record, Molecule& molecule, UserMessages& messages) {
  MolfileTable table(messages);
  // All atoms go in before the first bond, since SetBond refers to them by index.
  for (const auto& atom : record.atoms) {
    if (!table.AddAtom(atom.symbol, atom.charge, atom.valence, atom.x, atom.y, atom.z)) return false;
  }
  std::string refused;
  for (const auto& bond : record.bonds) {
    // The file counts atoms from 1, the table from 0. A refused bond does not end the import; it
    // is collected for one common message.
    if (!table.SetBond(bond.first - 1, bond.second - 1, bond.order)) {
      refused += (refused.empty() ? "" : ", ") + std::to_string(bond.first) + "-" + std::to_string(bond.second) +
                 " (order " + std::to_string(bond.order) + ")";
    }
  }
  if (!refused.empty()) {
    messages.Message("These bonds were left out because they exceed the valence of an atom or name no atom of "
                     "the molecule: " + refused);
  }
  // Check settles types and adds hydrogens, so it has to come before ToMolecule.
  if (!table.Check()) return false;
  return table.ToMolecule(molecule);
}

bool SdFile::OpenSdImport(const std::string& path) {
  // Cleared first, so that a failed open cannot leave an earlier file's record importable.
  open_ = false;
  kernel::RegularFileIn in(path);  // a FIFO or a device is refused, never waited for or read without end
  if (!in) return false;
  open_ = ReadMolfileRecord(in, first_, messages_);
  return open_;
}

bool SdFile::ReadSdImport(Molecule& molecule) {
  return open_ && ImportMolfileRecord(first_, molecule, messages_);
}
