// The molecule record of KBF molecule lists, shared by the main program, the
// 2D editor and the 3D viewer: atom types with counts, heavy atoms with their
// hydrogen and free-valence counts, a triangular connection table, optional 2D
// and 3D points, a name and an energy. Plain arrays only, so that the editor
// and the viewer can use it without the kernel.
//
// Points: the first atom-capacity entries are the heavy atoms; behind them
// the hydrogens and free valences, heavy atom by heavy atom: its hydrogens,
// then its free valences.
#pragma once

#include <cstdint>
#include <memory>

#include "kbf/atom_type.h"

// One heavy atom: type index, hydrogen count, free-valence count.
struct Atom {
  uint8_t type = 0;
  uint8_t h = 0;
  uint8_t fv = 0;

  // 1 and stored when every value fits a byte (0 to 255); else 0 and no change.
  int set(int32_t type_index, int32_t hydrogens, int32_t free_valences);
};
static_assert(sizeof(Atom) == 3, "an atom is three unsigned bytes");

// One entry of the connection table; order 0 means not bonded.
struct Bond {
  uint32_t order = 0;
};

struct AtomXY {
  int16_t x = 0;
  int16_t y = 0;
  void set(int16_t x_in, int16_t y_in) {
    x = x_in;
    y = y_in;
  }
};

struct AtomXYZ {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  void set(float x_in, float y_in, float z_in) {
    x = x_in;
    y = y_in;
    z = z_in;
  }
};

class Molecule {
 public:
  static constexpr int kNameSize = 24;
  static constexpr int kMaxNameLength = 20;
  // The atom and H/FV counts are 16-bit.
  static constexpr int kMaxCount = 65535;

  Molecule();
  ~Molecule();
  Molecule(const Molecule& other);
  // Deep copy; self-assignment does nothing. When memory is short the target
  // is left as it was (use copyFrom to see that).
  Molecule& operator=(const Molecule& other);
  // 1 on success; 0 when memory is short, the target unchanged.
  int copyFrom(const Molecule& other);

  // Sets every count in use to 0, empties the name, makes a type list of
  // `types` empty entries, drops the points when the total of atoms and H/FV
  // slots changes, and makes a zeroed atom array and connection table when the
  // atom capacity changes. 1 on success, 0 when memory is short or a count is
  // negative or beyond 65535.
  int allocate(int types, int atoms, int hfv);

  // Counts in use; each refuses (0, no change) a count beyond its capacity.
  // Hydrogens and free valences share the H/FV capacity.
  int setTypeC(int n);
  int setAtomC(int n);
  int setHC(int n);
  int setFVC(int n);
  unsigned typeC() const { return types_.count(); }
  unsigned atomC() const { return atom_count_; }
  unsigned hydrogenC() const { return h_count_; }
  unsigned freeValC() const { return fv_count_; }
  unsigned atomCapacity() const { return atom_capacity_; }
  unsigned hfvCapacity() const { return hfv_capacity_; }

  // Every table entry of the atoms in use becomes "not bonded".
  void clearCtab();

  AtomTypeList& typeList() { return types_; }
  const AtomTypeList& typeList() const { return types_; }
  AtomType& atomType(int t) { return types_[t]; }
  const AtomType& atomType(int t) const { return types_[t]; }
  // The type heavy atom i refers to; a zeroed spare entry when i or its type
  // index is out of range.
  AtomType& TypeOfAtom(int i);
  const AtomType& TypeOfAtom(int i) const;
  // Heavy atom i below the atom count; else a zeroed spare atom.
  Atom& atom(int i);
  const Atom& atom(int i) const;
  // The one entry of the pair, whichever index comes first. For i == j or an
  // index outside the atoms in use: the empty bond, zeroed on every such call
  // so that a write through it never shows up elsewhere.
  Bond& Ctab(int i, int j);
  const Bond& Ctab(int i, int j) const;

  // Points: entry i for a heavy atom below the atom count, entry
  // atom capacity + k for H/FV slot k below hydrogens + free valences; else
  // the spare point, zeroed on every such call.
  AtomXY& atom2D(int i);
  AtomXY& HFV2D(int k);
  AtomXYZ& atom3D(int i);
  AtomXYZ& HFV3D(int k);
  const AtomXY& atom2D(int i) const;
  const AtomXY& HFV2D(int k) const;
  const AtomXYZ& atom3D(int i) const;
  const AtomXYZ& HFV3D(int k) const;

  // Keep existing points, else make zeroed ones for every atom and H/FV slot
  // of the capacities; 1 on success, 0 when memory is short.
  int init2D();
  int init3D();
  void clear2D();
  void clear3D();
  bool has2D() const { return pos2d_ != nullptr; }
  bool has3D() const { return pos3d_ != nullptr; }

  const char* molName() const { return name_; }
  // Keeps at most 20 characters; a null text empties the name. Always 1.
  int setMolName(const char* text);

  float getEnergy() const { return energy_; }
  void setEnergy(float value) { energy_ = value; }

 private:
  bool hasPair(int i, int j) const;
  static size_t PairIndex(int i, int j);

  AtomTypeList types_;
  std::unique_ptr<Atom[]> atoms_;
  uint16_t atom_count_ = 0;
  uint16_t h_count_ = 0;
  uint16_t fv_count_ = 0;
  uint16_t atom_capacity_ = 0;
  uint16_t hfv_capacity_ = 0;
  std::unique_ptr<Bond[]> ctab_;
  Bond empty_bond_;
  char name_[kNameSize] = {};
  float energy_ = -1.0f;
  std::unique_ptr<AtomXY[]> pos2d_;
  uint32_t pos2d_size_ = 0;
  AtomXY spare2d_;
  std::unique_ptr<AtomXYZ[]> pos3d_;
  uint32_t pos3d_size_ = 0;
  AtomXYZ spare3d_;
  Atom spare_atom_;
  AtomType spare_type_;
};
