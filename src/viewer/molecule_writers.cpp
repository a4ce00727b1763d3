/*
 * Builds the text of three coordinate formats from a molecule and puts it on disk through a
 * temporary file and a rename. The builders write the heavy atoms first and then the hydrogen or
 * free-valence points, whose order comes from one shared list. A position in that list is also the
 * index of the point's coordinates, and the bond loops walk it once, side by side with the heavy
 * atoms. The formats differ in which attached points they write, so each numbers them in its own
 * way, and atom and bond lines must agree on it. The KBF list is written by its store, under the
 * same rename scheme.
 */
#include "viewer/molecule_writers.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>

#include "kbf/kbf.h"
#include "kbf/kbf_molecule.h"
#include "platform/user_messages.h"

namespace {

std::string UpperCase(std::string text) {
  // toupper is undefined for negative values, which a plain char can hold, hence the cast to
  // unsigned char.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A line longer than 159 characters is cut, so text of unbounded length, such as a file name, must
// be joined on outside this function.
std::string Format(const char* format, auto... values) {
  char line[160];
  std::snprintf(line, sizeof line, format, values...);
  return line;
}

// The hydrogen and free-valence points of a molecule, heavy atom by heavy atom: the atom each belongs to and
// whether it is a free valence.
struct AttachedPoint {
  int owner;
  bool free_valence;
};

// An atom's hydrogens come before its free valences, in the order of the HFV3D points. Atom 0 with
// three hydrogens and atom 1 with one hydrogen and one free valence give the owners 0, 0, 0, 1, 1.
// The total stops the list at the number of points the molecule has, even if the counts at the
// atoms add up to more.
std::vector<AttachedPoint> AttachedPoints(const Molecule& m) {
  std::vector<AttachedPoint> out;
  const size_t total = m.hydrogenC() + m.freeValC();
  for (int i = 0; i < static_cast<int>(m.atomC()) && out.size() < total; ++i) {
    for (int k = 0; k < m.atom(i).h && out.size() < total; ++k) out.push_back({i, false});
    for (int k = 0; k < m.atom(i).fv && out.size() < total; ++k) out.push_back({i, true});
  }
  return out;
}

// A PDB atom name of four characters: a one-letter element in the second column, a longer one from the first;
// a free valence " FV ".
std::string PdbName(const std::string& element) {
  // "C" becomes " C  " and "CL" becomes "CL  ".
  std::string name = element.size() == 1 || element == "FV" ? " " + element : element.substr(0, 4);
  name.resize(4, ' ');
  return name;
}

std::string PdbAtom(int serial, const std::string& element, const AtomXYZ& p, float scale, bool with_element) {
  // PDB readers go by column, so the field widths and the blanks between them must stay as they
  // are. The name always fills four columns, and the element sits right-aligned at the end, blank
  // for a free valence.
  return Format("HETATM%5d %s HET     1    %8.3f%8.3f%8.3f%6.2f%6.2f          %2s\n", serial, PdbName(element).c_str(),
                static_cast<double>(p.x * scale), static_cast<double>(p.y * scale),
                static_cast<double>(p.z * scale), 1.0, 0.0, with_element ? element.substr(0, 2).c_str() : "");
}

}  // namespace

int VantixOrderNumber(const std::string& type_name) {
  static const std::map<std::string, int> numbers = {{"C", 6},   {"O", 8},  {"N", 7},  {"F", 9},
                                                      {"CL", 17}, {"BR", 35}, {"I", 53}, {"B", 5},
                                                      {"P", 15},  {"S", 16}, {"SI", 14}, {"NA", 11}};
  // The keys are upper case, so "Cl" is found as "CL"; a new entry must be upper case too.
  // Hydrogen needs none, as VantixText writes its number directly.
  auto it = numbers.find(UpperCase(type_name));
  return it == numbers.end() ? 0 : it->second;
}

std::string PdbText(const Molecule& m, float scale) {
  std::string text;
  const int atoms = static_cast<int>(m.atomC());
  for (int i = 0; i < atoms; ++i) text += PdbAtom(i + 1, UpperCase(m.TypeOfAtom(i).name()), m.atom3D(i), scale, true);
  const std::vector<AttachedPoint> attached = AttachedPoints(m);
  // The hydrogens, then the free valences, each in point order and numbered by their point.
  for (bool free_valence : {false, true}) {
    for (size_t k = 0; k < attached.size(); ++k) {
      // The two passes change the order of the lines, not the numbers. With two heavy atoms and
      // the points H, FV, H, the lines carry the serials 3, 5 and then 4, which the CONECT lines
      // below rely on.
      if (attached[k].free_valence != free_valence) continue;
      text += PdbAtom(atoms + static_cast<int>(k) + 1, free_valence ? "FV" : "H", m.HFV3D(static_cast<int>(k)),
                      scale, !free_valence);
    }
  }
  // k is not reset from atom to atom: the list is sorted by owner, so one walk meets each point at
  // its own atom. A bond is written once, from its lower number.
  for (int i = 0, k = 0; i < atoms; ++i) {
    for (int j = i + 1; j < atoms; ++j) {
      if (m.Ctab(i, j).order != 0) text += Format("CONECT%5d%5d\n", i + 1, j + 1);
    }
    for (; k < static_cast<int>(attached.size()) && attached[static_cast<size_t>(k)].owner == i; ++k) {
      text += Format("CONECT%5d%5d\n", i + 1, atoms + k + 1);
    }
  }
  return text + "END\n";
}

std::string VantixText(const Molecule& m, float scale, UserMessages& messages) {
  const int atoms = static_cast<int>(m.atomC());
  const std::vector<AttachedPoint> attached = AttachedPoints(m);
  std::string text = Format("vantix\n%d\n", atoms + static_cast<int>(m.hydrogenC()));
  // Coordinates are written as whole hundredths: 1.234 at scale 1 becomes 123.
  const double f = static_cast<double>(scale) * 100;
  for (int i = 0; i < atoms; ++i) {
    const std::string name = m.TypeOfAtom(i).name();
    int number = VantixOrderNumber(name);
    if (number == 0) {
      messages.Message("Order number of element " + name + " unknown.");
      number = 6;
    }
    const AtomXYZ& p = m.atom3D(i);
    text += Format("  %2d  %8.0f%8.0f%8.0f\n", number, p.x * f, p.y * f, p.z * f);
  }
  for (size_t k = 0; k < attached.size(); ++k) {
    // Left out of the file, but k still counts it, because k is the index of the point's
    // coordinates.
    if (attached[k].free_valence) continue;
    const AtomXYZ& p = m.HFV3D(static_cast<int>(k));
    text += Format("   1  %8.0f%8.0f%8.0f\n", p.x * f, p.y * f, p.z * f);
  }
  // The number of bonds stands before the bond lines, so these are gathered first.
  std::string bonds;
  int count = 0;
  int serial = atoms;
  for (int i = 0, k = 0; i < atoms; ++i) {
    for (int j = i + 1; j < atoms; ++j) {
      if (m.Ctab(i, j).order == 0) continue;
      bonds += Format("   %5d%5d%5d\n", i + 1, j + 1, static_cast<int>(m.Ctab(i, j).order));
      ++count;
    }
    for (; k < static_cast<int>(attached.size()) && attached[static_cast<size_t>(k)].owner == i; ++k) {
      if (attached[static_cast<size_t>(k)].free_valence) continue;
      // Counts the hydrogens written, not the points: two heavy atoms with H, FV, H give the
      // serials 3 and 4, matching the atom lines above.
      bonds += Format("   %5d%5d    1\n", i + 1, ++serial);
      ++count;
    }
  }
  return text + Format("  %d\n", count) + bonds;
}

// Hydrogens get no lines of their own and appear as a count at their heavy atom; free valences are
// written as "*" atoms, each with a single bond.
std::string MolfileText(const Molecule& m, float scale, const std::string& file_name, const std::tm& now) {
  const int atoms = static_cast<int>(m.atomC());
  const std::vector<AttachedPoint> attached = AttachedPoints(m);
  int bond_lines = 0;
  for (int i = 0; i < atoms; ++i) {
    for (int j = i + 1; j < atoms; ++j) bond_lines += m.Ctab(i, j).order != 0;
  }
  const int free_valences = static_cast<int>(m.freeValC());
  // The counts line has three columns for each number: 990 atoms with 10 free valences make 1000
  // and give the empty text.
  if (atoms + free_valences > 999 || bond_lines + free_valences > 999) return {};
  std::string text = "ROTASCO Structure " + file_name + "\n";
  // tm_mon counts from 0 and tm_year from 1900, so a tm_year of 125 is written as 25. The fields
  // are padded with blanks, not zeros.
  text += Format("QX*KARVEN*%2d%2d%2d%2d%2d3D\n", now.tm_mon + 1, now.tm_mday, now.tm_year % 100, now.tm_hour,
                 now.tm_min);
  text += std::string(46, '-') + " 3D placement\n";
  text += Format("%3d%3d  0  0  0  0  0  0  0  0999 V2000\n", atoms + free_valences, bond_lines + free_valences);
  auto xyz = [scale](const AtomXYZ& p) {
    return Format("%10.4f%10.4f%10.4f", static_cast<double>(p.x * scale), static_cast<double>(p.y * scale),
                  static_cast<double>(p.z * scale));
  };
  for (int i = 0; i < atoms; ++i) {
    const AtomType& type = m.TypeOfAtom(i);
    std::string symbol = std::string(type.name()).substr(0, 3);
    // Our type names are upper case; the format spells elements with one capital.
    for (size_t c = 1; c < symbol.size(); ++c) symbol[c] = static_cast<char>(std::tolower(static_cast<unsigned char>(symbol[c])));
    // The field can state valences 1 to 14; 0 leaves the valence unstated.
    const int valence = type.valence >= 1 && type.valence <= 14 ? static_cast<int>(type.valence) : 0;
    // The hydrogen field holds the count plus one, since 0 means not given: three hydrogens are
    // written as 4.
    text += xyz(m.atom3D(i)) + Format(" %-3s 0  0  0%3d  0%3d  0  0  0  0  0  0\n", symbol.c_str(), m.atom(i).h + 1, valence);
  }
  for (size_t k = 0; k < attached.size(); ++k) {
    if (attached[k].free_valence) text += xyz(m.HFV3D(static_cast<int>(k))) + " *   0  0  0  1  0  1  0  0  0  0  0  0\n";
  }
  int serial = atoms;
  for (int i = 0, k = 0; i < atoms; ++i) {
    for (int j = i + 1; j < atoms; ++j) {
      if (m.Ctab(i, j).order != 0) {
        text += Format("%3d%3d%3d  0  0  0  0\n", i + 1, j + 1, static_cast<int>(m.Ctab(i, j).order));
      }
    }
    for (; k < static_cast<int>(attached.size()) && attached[static_cast<size_t>(k)].owner == i; ++k) {
      // Hydrogens advance k but not the serial, so the numbers follow the order in which the "*"
      // lines were written.
      if (attached[static_cast<size_t>(k)].free_valence) text += Format("%3d%3d  1  0  0  0  0\n", i + 1, ++serial);
    }
  }
  return text + "M  END\n$$$$\n";
}

int ReplaceFile(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return kWriteFailed;
    out << text;
    // Closing flushes the buffer, so a full disk may show only now; the state is therefore tested
    // again before the rename.
    out.close();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return kWriteFailed;
    }
  }
  std::error_code error;
  // The temporary file lies in the target's folder, so the rename stays within one file system and
  // replaces the old file in one step.
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::filesystem::remove(temporary, error);
    return kWriteFailed;
  }
  return 0;
}

int WritePdbFile(const std::string& path, const Molecule& molecule, float scale) {
  return ReplaceFile(path, PdbText(molecule, scale));
}

int WriteVantixFile(const std::string& path, const Molecule& molecule, float scale, UserMessages& messages) {
  return ReplaceFile(path, VantixText(molecule, scale, messages));
}

int WriteMolfile3D(const std::string& path, const Molecule& molecule, float scale) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::string text = MolfileText(molecule, scale, std::filesystem::path(path).filename().string(), local);
  // An empty text means too many lines for the format; the old file is then not touched.
  return text.empty() ? kWriteFailed : ReplaceFile(path, text);
}

int SaveMoleculeKbf(const std::string& path, const Molecule& molecule) {
  const std::string temporary = path + ".tmp";
  KBF kbf;
  kbf.open(temporary, KBF::kCreate | KBF::k3D);
  if (kbf.fail() != 0) return kbf.fail();
  Molecule copy = molecule;
  kbf.addMolecule(copy);
  kbf.close();
  std::error_code error;
  // Tested after closing, so that errors from adding the molecule and from finishing the file are
  // both caught before the rename.
  if (kbf.fail() != 0) {
    std::filesystem::remove(temporary, error);
    return kbf.fail();
  }
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::filesystem::remove(temporary, error);
    return kWriteFailed;
  }
  return 0;
}
