// Working state of reading one molfile record into a MOLECULE.
// ReadMolfileStream (molfile.h) builds one, runs Read() and drops it.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "kernel/molecule/molecule.h"

class MolfileReader {
 public:
  MolfileReader(MOLECULE& target, std::istream& in) : mol_(target), in_(in) {}

  // Runs the steps in order and stops at the first that fails. The molecule
  // is touched only once the whole connection table has been accepted, so a
  // refused record leaves it unchanged.
  bool Read();

  // Longest line piece; a longer line goes on as the next line.
  static constexpr std::size_t kMaxLine = 998;

 private:
  struct HeavyBond {
    int16_t a, b;  // heavy numbers, a < b
    int8_t type;
  };

  bool ReadLine();
  bool ReadHeader();
  bool ReadCounts();
  bool ReadAtoms();
  void IndexHeavyAtoms();
  void SetDefaultValences();
  bool ReadBonds();
  bool BuildMolecule();
  void ReadProperties();

  bool IsHydrogen(int file_atom) const { return heavy_number_[file_atom] == 0; }
  void TakeCoordinates(bool three_d);

  MOLECULE& mol_;
  std::istream& in_;
  std::string line_;
  std::string name_;
  int n_ = 0;  // atoms of the file
  int b_ = 0;  // bonds of the file
  int heavy_ = 0;
  // Per file atom, index 1..n_.
  std::vector<double> x_, y_, z_;
  std::vector<std::string> symbols_;
  std::vector<int> valence_;       // valence field, 0 when not given
  std::vector<int> heavy_number_;  // 1, 2, ... for heavy atoms, 0 for hydrogens
  std::vector<int> h_partner_;     // for a hydrogen: heavy number of its heavy atom
  // Per heavy atom, index 1..heavy_.
  std::vector<int> file_number_;
  std::vector<int> hydrogens_;
  std::vector<int> bond_sum_;
  std::vector<HeavyBond> bonds_;
  std::vector<uint8_t> bonded_;  // n_ x n_: pairs seen in the bond block
  bool ended_by_separator_ = false;
  int file_hydrogens_ = 0;
  double min_[3] = {0, 0, 0};
  double max_[3] = {0, 0, 0};
};
