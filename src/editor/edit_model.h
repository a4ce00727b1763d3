// The molecule the user draws in the editor: atoms with positions and a type each, the table of atom types,
// and the bond orders between atoms. It keeps the editor's limits (120 atoms, valences), answers the hit
// tests of the drawing window, checks and completes a drawing, and converts it to and from the KBF molecule
// record. No widgets: messages and beeps go to the UserMessages given, types new to the table go to an
// optional atom-list callback, layouts to the molecule driver.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

class Molecule;
class UserMessages;
class ZUGRIFF;

struct EditAtomType {
  char name[16] = {};
  int32_t valence = -1;
  uint8_t marker = 0;  // copied from and to the type records of molecules
};

struct EditAtom {
  EditAtomType* type = nullptr;
  float x = 0.0f, y = 0.0f;
  int32_t type_index = 0;
};

struct ModelPoint {
  int x = 0, y = 0;
  bool operator==(const ModelPoint&) const = default;
};

class EditModel {
 public:
  static constexpr int kMaxAtoms = 120;
  static constexpr int kAtomSlots = 121;
  static constexpr int kTypeSlots = 50;
  static constexpr int kBondBytes = kAtomSlots * (kAtomSlots - 1) / 2;
  // Type indices with a meaning of their own.
  static constexpr int kHydrogen = 0;
  static constexpr int kCarbon = 1;
  static constexpr int kFreeValence = 10;
  static constexpr int kWildcard = 11;
  static constexpr int kBuiltInTypes = 12;
  static constexpr int kAddedTypeSlots = 10;
  // Entry kFixedWildcardBase + n is "X" with valence n, n = 1 .. kMaxWildcardBonds.
  static constexpr int kFixedWildcardBase = 21;
  static constexpr int kMaxWildcardBonds = 28;
  static constexpr float kAtomHitRadius = 200.0f;
  static constexpr int kBondHitDistance = 150;

  static constexpr const char* kCompleteFailed = "The molecule cannot be completed";
  static constexpr const char* kArrangeFailed = "The molecule cannot be arranged";
  static constexpr const char* kSaveFailed = "The molecule cannot be saved";
  static constexpr const char* kOpenFailed = "The molecule cannot be opened";

  // Receives "name valence" for each type first met in a loaded molecule (the main window's atom list).
  using AtomListAppend = std::function<void(const std::string& entry)>;

  // Both may be null: no messages, no layout. With a driver, its message hook is set to one that says nothing.
  explicit EditModel(UserMessages* messages, ZUGRIFF* driver = nullptr);
  EditModel(const EditModel&) = delete;
  EditModel& operator=(const EditModel&) = delete;

  // The empty drawing: built-in types, current type "C", no atoms, no bonds, no name. Added types stay in
  // their slots but are overwritten by the next additions.
  void InitAtomTypes();
  void SetAtomCombo(AtomListAppend append) { atom_list_ = std::move(append); }

  // The first type of that name becomes current; a new name is added with the valence given (the name cut to
  // 15 characters). When the ten slots for added types are full the type is refused with a message: false.
  bool SelectAtomType(const std::string& name, int valence, uint8_t marker = 0);
  int CurrentType() const { return current_type_; }
  void SetCurrentType(int type_index);
  int TypeCount() const { return type_count_; }
  const EditAtomType& Type(int t) const { return types_[t]; }

  // Appends an atom of the current type; the 121st is refused with a message (false).
  bool AddAtom(float x, float y);
  // Atom i with every hydrogen and free valence bonded to it by a single bond.
  void DeleteAtom(int i);
  // Atom i alone; later atoms move down with their bonds.
  void RemoveAtom(int i);
  void MoveAtom(int i, float x, float y);
  ModelPoint AtomPosition(int i) const;
  std::pair<float, float> AtomExactPosition(int i) const { return {atoms_[i].x, atoms_[i].y}; }
  const char* AtomName(int i) const { return atoms_[i].type->name; }
  int AtomTypeIndex(int i) const { return atoms_[i].type_index; }
  int AtomCount() const { return count_; }
  const std::string& Name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }

  int Bond(int i, int j) const;
  void SetBond(int i, int j, int order);
  int BondSum(int i) const;
  // Sets the order when neither atom then exceeds its valence (and the order fits a byte); else beeps and
  // returns false.
  bool SetBondChecked(int i, int j, int order);

  // The first atom nearer than 200 to the point; -1 for none.
  int HitAtom(float x, float y) const;
  // The first bonded pair (j, i), j < i, whose bond passes within 150 of the point between its atoms.
  std::optional<std::pair<int, int>> HitBond(float x, float y) const;

  // About the centre of the bounding box; nothing when the drawing would reach 10000 units.
  void Scale(float factor);
  bool IsConnected() const;
  bool HasMultivalentAtom() const;
  // Retypes bonded "X" atoms by their bond count, then checks connection, a multivalent atom and, without
  // completion, every valence bound; with completion adds atoms of `fill_type` (hydrogen or free valence)
  // for every open valence. A failure is shown as `prefix` and its reason: false.
  bool CheckComplete(const std::string& prefix, bool complete, int fill_type);

  // Behind Arrange (complete false), "+ H" and "+ FV": check, convert, lay out through the driver (ADJUST
  // after completion, DISPLAY otherwise) and take the laid-out molecule back; the current type is then "C".
  bool CompleteAndArrange(int fill_type, bool complete);

  void ToMolecule(Molecule& molecule) const;
  // Fills the model (reset just before) from the molecule; false and nothing changed when the molecule does
  // not fit the model (see FitError).
  bool FromMolecule(const Molecule& molecule);
  // Why the molecule does not fit the model, or an empty text.
  std::string FitError(const Molecule& molecule) const;
  bool GetCheckedMolecule(const std::string& prefix, Molecule& molecule);

  // One-molecule KBF files with 2D points. Failures are shown with the store's reason; a failed load leaves
  // the model as it was, a failed save leaves no file behind.
  bool LoadKbf(const std::string& path);
  bool SaveKbf(const std::string& path);

 private:
  static int PairIndex(int i, int j);
  void InstallDriverHook();
  void Say(const std::string& text) const;
  void Beep() const;
  void SetAtomType(int i, int type_index);

  EditAtom atoms_[kAtomSlots];
  EditAtomType types_[kTypeSlots];
  uint8_t bonds_[kBondBytes] = {};
  AtomListAppend atom_list_;
  std::string name_;
  int32_t count_ = 0;
  int32_t current_type_ = kCarbon;
  int32_t type_count_ = kBuiltInTypes;
  UserMessages* messages_;
  ZUGRIFF* driver_;
};
