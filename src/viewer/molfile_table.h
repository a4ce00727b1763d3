// The connection table that an imported molfile record passes through on its way to a `Molecule`: it checks
// every bond against the valences of its atoms, gives unknown elements the valence of their bonds, refuses
// molecules in pieces or without a multivalent atom, and completes every atom with hydrogens.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class Molecule;
class UserMessages;

struct MolfileAtomType {
  std::string name;
  int32_t valence = 0;
};

class MolfileTable {
 public:
  static constexpr int kMaxAtoms = 2000;
  // Element symbols beyond the built-in ones that one record may bring.
  static constexpr int kMaxNewSymbols = 10;
  // The most bonds an atom "X" of an unknown element can take.
  static constexpr int kMaxUnknownBonds = 28;

  // Messages to the user go to `messages`, which must outlive the table.
  explicit MolfileTable(UserMessages& messages);

  // Appends an atom of the file. `symbol` as written ("*" is a free valence, two-letter symbols in any case);
  // `valence_field` is the file's valence column (0 = the element's standard valence, 15 = none). False, with
  // a message, for a 2001st atom and for an eleventh symbol that is not built in.
  bool AddAtom(std::string_view symbol, int charge, int valence_field, float x, float y, float z);

  // Joins atoms a and b (0-based) with `order` unless one of them would exceed the valence it can have;
  // false and no change when refused or when the pair or order is impossible.
  bool SetBond(int a, int b, int order);
  int Bond(int a, int b) const;
  int BondSum(int a) const;

  // Settles every atom's type, then refuses a molecule in pieces or without multivalent atoms (each with
  // its message) and adds the missing hydrogens. False when refused.
  bool Check();
  bool IsConnected() const;
  bool HasMultivalentAtoms() const;

  // The checked table as a molecule with 3D points: heavy atoms in table order, then per heavy atom its
  // hydrogens and its free valences. False when the molecule cannot hold it.
  bool ToMolecule(Molecule& molecule) const;

  int atomCount() const { return static_cast<int>(atoms_.size()); }
  // Type of atom i after Check.
  const MolfileAtomType& TypeOfAtom(int i) const { return types_[atoms_[i].type]; }

 private:
  enum class ValenceKind { kFixed, kStandard, kOpen };
  struct TableAtom {
    std::string symbol;
    ValenceKind kind = ValenceKind::kFixed;
    std::vector<int> valences;  // kFixed: one entry; kStandard: rising choices; kOpen: none
    int type = -1;              // index into types_ once settled
    float x = 0, y = 0, z = 0;
    std::vector<std::pair<int, int>> bonds;  // neighbour, order
  };

  int Capacity(const TableAtom& atom) const;
  int SelectType(const std::string& name, int32_t valence);
  bool SettleTypes();
  void AddHydrogens();

  UserMessages& messages_;
  std::vector<MolfileAtomType> types_;
  std::vector<TableAtom> atoms_;
  std::vector<std::string> new_symbols_;
};
