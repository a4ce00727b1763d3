// Molfiles of atom-type graphs: the fixed-column connection table plus two
// private property lines for atom types beyond one element and for bond types
// that admit several multiplicities.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "molgraph/molecular_graph.h"

namespace karven4 {

// Reads up to the next line feed and drops one carriage return at its end.
std::istream& ReadLine(std::istream& is, std::string& line);
// True for a whole line; at the end of the stream the state is cleared and a
// partial line is put back.
bool TryReadLine(std::istream& is, std::string& line);
// Moves back over a line just read and its line end (CR LF included).
bool UngetLine(const std::string& line, std::istream& is);

// Name (cut to 80, "?" when it holds a file separator), program line, empty
// comment line.
bool WriteMolfileHeader(const MolecularGraph<AtomType, BondType>& graph, std::ostream& os);

class MolfileIODrafoSubstr {
 public:
  using Graph = MolecularGraph<AtomType, BondType>;
  MolfileIODrafoSubstr() = default;
  virtual ~MolfileIODrafoSubstr() = default;

  // Everything after the header, "M  END" included; false for 0 or more than
  // 255 atoms, more than 255 bonds or a failing stream.
  virtual bool Write(const Graph& graph, std::ostream& os);
  // Header to the end of the property block; the target is replaced only on
  // success.
  bool Read(Graph& target, std::istream& is);

 protected:
  virtual bool ReadProperties(std::istream& is);

 private:
  bool ReadHeader(std::istream& is);
  bool ReadCounts(std::istream& is);
  bool ReadAtoms(std::istream& is);
  bool ReadBonds(std::istream& is);
  void SkipAtomLists(std::istream& is);
  void SkipTexts(std::istream& is);
  bool ReadChargeLine(const std::string& line);
  bool ReadRadicalLine(const std::string& line);
  bool ReadBondTypeLine(const std::string& line);
  bool ReadAtomTypeLine(const std::string& line);
  bool SkipLines(const std::string& line, std::istream& is);
  bool MapAtom(int fileNumber, int& index) const;

  int32_t bondCount_ = 0;
  int32_t atomCount_ = 0;
  Graph work_;
  std::vector<int32_t> atomMap_;
  bool chargesReset_ = false;
};

}  // namespace karven4
