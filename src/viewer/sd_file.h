// Import of MDL molfiles and SD files (V2000): the first record of a file becomes a `Molecule` with 3D
// points. Records are read by their columns, with or without property lines and "M  END" before "$$$$";
// a file of one molfile without "$$$$" is one record. Charges (atom column or "M  CHG") and the valence
// column decide how many bonds and hydrogens an atom takes.
#pragma once

#include <istream>
#include <string>
#include <vector>

class Molecule;
class UserMessages;

// One record as the file gives it.
struct MolfileRecord {
  struct AtomLine {
    float x = 0, y = 0, z = 0;
    std::string symbol;
    int charge = 0;
    int valence = 0;
  };
  struct BondLine {
    int first = 0, second = 0, order = 0;
  };
  std::string name;
  std::vector<AtomLine> atoms;
  std::vector<BondLine> bonds;
};

// Reads the record that starts at the stream's position, up to and including its "$$$$" line (or the end).
// False for a record that is cut short or whose counts or lines cannot be read; a V3000 record and one of
// more than 2000 atoms are refused with their message.
bool ReadMolfileRecord(std::istream& in, MolfileRecord& record, UserMessages& messages);

// Turns a record into a molecule through the checking table. Bonds that the valences refuse, or that name
// no atom of the record, are listed in one warning and left out. False, with the table's message, when the
// molecule is refused; the molecule is then unchanged.
bool ImportMolfileRecord(const MolfileRecord& record, Molecule& molecule, UserMessages& messages);

class SdFile {
 public:
  explicit SdFile(UserMessages& messages) : messages_(messages) {}

  // Opens the file and reads its first record; false when it cannot be opened or the record is refused.
  bool OpenSdImport(const std::string& path);
  // The first record as a molecule; false on any failure (the molecule is then unchanged).
  bool ReadSdImport(Molecule& molecule);

 private:
  UserMessages& messages_;
  MolfileRecord first_;
  bool open_ = false;
};
