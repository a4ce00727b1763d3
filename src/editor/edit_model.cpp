/*
 * Holds the drawn molecule as a table of atoms, a table of atom types and a packed triangle of
 * bond orders, and converts it to and from a Molecule. Atoms refer to their types by index and
 * pointer, and atom indices stay dense, so removal shifts later atoms and their bonds down. Edits
 * by hand go through checks against the valences, while loading writes bond orders directly.
 * Before conversion to a Molecule, a completeness check fixes the valences of wildcards and tests
 * the structure.
 */
#include "editor/edit_model.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <vector>

#include "gui/user_messages.h"
#include "kbf/kbf_molecule.h"

namespace {

// The built-in types 0 .. 11, then "X" with the valences 1 .. 28 for the entries 22 .. 49.
std::string TypeTableText() {
  std::string text = "H 1 C 4 O 2 N 3 Cl 1 Br 1 I 1 F 1 _ -1 _ -1 FV 1 X 500";
  for (int n = 1; n <= EditModel::kMaxWildcardBonds; ++n) text += " X " + std::to_string(n);
  return text;
}

void SetTypeName(EditAtomType& type, const char* name) {
  // Clearing the buffer and copying at most its size less one keeps the name terminated. Longer
  // names are cut, so lookups must cut the wanted name in the same way before comparing.
  std::memset(type.name, 0, sizeof type.name);
  std::memcpy(type.name, name, std::min(std::strlen(name), sizeof type.name - 1));
}

int Trunc(float v) { return static_cast<int>(v); }

}  // namespace

EditModel::EditModel(UserMessages* messages, ZUGRIFF* driver) : messages_(messages), driver_(driver) {
  InstallDriverHook();
  // InitAtomTypes jumps over these slots, so they are cleared here.
  for (int t = kBuiltInTypes; t < kBuiltInTypes + kAddedTypeSlots; ++t) types_[t] = EditAtomType{};
  InitAtomTypes();
}

void EditModel::InitAtomTypes() {
  for (int i = 0; i < kMaxAtoms; ++i) {
    atoms_[i] = EditAtom{};
    atoms_[i].type = &types_[0];
  }
  atoms_[kMaxAtoms].type = &types_[0];
  std::istringstream in(TypeTableText());
  int t = 0;
  std::string name;
  int valence = 0;
  while (t < kTypeSlots && in >> name >> valence) {
    // After the twelve built-in types the index jumps over the slots for added types, so "X 1"
    // lands at entry 22. The jump happens once, since t is then past the value tested.
    if (t == kBuiltInTypes) t += kAddedTypeSlots;
    SetTypeName(types_[t], name.c_str());
    types_[t].valence = valence;
    types_[t].marker = 0;
    ++t;
  }
  std::memset(bonds_, 0, sizeof bonds_);
  name_.clear();
  count_ = 0;
  current_type_ = kCarbon;
  // Lowering the count forgets the added types; their slots keep old contents until they are used
  // again.
  type_count_ = kBuiltInTypes;
}

void EditModel::Say(const std::string& text) const {
  // A model without a message receiver works silently; refusals still show in the return values.
  if (messages_ != nullptr) messages_->Message(text);
}

void EditModel::Beep() const {
  if (messages_ != nullptr) messages_->Beep();
}

bool EditModel::SelectAtomType(const std::string& name, int valence, uint8_t marker) {
  EditAtomType wanted;
  SetTypeName(wanted, name.c_str());
  for (int t = 0; t < type_count_; ++t) {
    // The name alone decides: asking for "C" with valence 3 selects the existing carbon with
    // valence 4. The search stops at type_count_, so the wildcards of fixed valence behind the
    // added slots are not found here.
    if (std::strcmp(types_[t].name, wanted.name) == 0) {
      current_type_ = t;
      return true;
    }
  }
  if (type_count_ >= kBuiltInTypes + kAddedTypeSlots) {
    Say("The atom type " + std::string(wanted.name) + " cannot be added\nA drawing can only hold " +
        std::to_string(kAddedTypeSlots) + " new atom types.");
    return false;
  }
  wanted.valence = valence;
  wanted.marker = marker;
  types_[type_count_] = wanted;
  current_type_ = type_count_++;
  return true;
}

void EditModel::SetCurrentType(int type_index) {
  if (type_index >= 0 && type_index < kTypeSlots) current_type_ = type_index;
}

void EditModel::SetAtomType(int i, int type_index) {
  // Index and pointer must change together: conversion counts by index, while the valence checks
  // read through the pointer.
  atoms_[i].type_index = type_index;
  atoms_[i].type = &types_[type_index];
}

bool EditModel::AddAtom(float x, float y) {
  if (count_ >= kMaxAtoms) {
    Say("A single molecule can only consist\nof " + std::to_string(kMaxAtoms) + " atoms.");
    return false;
  }
  const int i = count_++;
  atoms_[i].x = x;
  atoms_[i].y = y;
  SetAtomType(i, current_type_);
  // Clears the new atom's bonds to all earlier atoms, so that nothing left in the slots shows up
  // as a bond.
  for (int j = 0; j < i; ++j) bonds_[PairIndex(i, j)] = 0;
  return true;
}

int EditModel::PairIndex(int i, int j) {
  if (i < j) std::swap(i, j);
  // Row i of the triangle holds its pairs with 0 to i-1: pair (3,1) is at 1 + 3 = 4. Equal indices
  // must be kept out, because (3,3) would give 6, the place of (4,0).
  return j + i * (i - 1) / 2;
}

int EditModel::Bond(int i, int j) const {
  // An atom has no bond to itself, so sums may run over all indices without skipping it.
  if (i == j || i < 0 || j < 0 || i >= kAtomSlots || j >= kAtomSlots) return 0;
  return bonds_[PairIndex(i, j)];
}

void EditModel::SetBond(int i, int j, int order) {
  if (i == j || i < 0 || j < 0 || i >= kAtomSlots || j >= kAtomSlots) return;
  bonds_[PairIndex(i, j)] = static_cast<uint8_t>(std::clamp(order, 0, 255));
}

int EditModel::BondSum(int i) const {
  int sum = 0;
  for (int j = 0; j < count_; ++j) sum += Bond(i, j);
  return sum;
}

bool EditModel::SetBondChecked(int i, int j, int order) {
  const int present = Bond(i, j);
  // The present order is already in both sums and is taken off before the new one is added. An
  // atom of valence 4 with sum 4, including this double bond, refuses a triple: 3 + 4 - 2 = 5. A
  // negative order is refused too.
  const bool fits = order >= 0 && order <= 255 && order + BondSum(i) - present <= atoms_[i].type->valence &&
                    order + BondSum(j) - present <= atoms_[j].type->valence;
  if (!fits) {
    Beep();
    return false;
  }
  SetBond(i, j, order);
  return true;
}

void EditModel::RemoveAtom(int i) {
  if (i < 0 || i >= count_) return;
  for (int a = i; a < count_ - 1; ++a) {
    atoms_[a] = atoms_[a + 1];
    // Row a takes over row a+1, leaving out the column of the removed atom. With atom 1 removed,
    // (2,1) receives the old (3,2). Rows must go upwards, so that each is read before it is
    // overwritten.
    for (int b = 0; b < a; ++b) bonds_[PairIndex(a, b)] = bonds_[PairIndex(a + 1, b < i ? b : b + 1)];
  }
  const int last = count_ - 1;
  // The freed last slot is cleared and given a valid type pointer again.
  for (int b = 0; b < last; ++b) bonds_[PairIndex(last, b)] = 0;
  atoms_[last] = EditAtom{};
  atoms_[last].type = &types_[0];
  --count_;
}

void EditModel::DeleteAtom(int i) {
  if (i < 0 || i >= count_) return;
  std::vector<int> doomed{i};
  for (int j = 0; j < count_; ++j) {
    const int t = atoms_[j].type_index;
    if (j != i && (t == kHydrogen || t == kFreeValence) && Bond(i, j) == 1) doomed.push_back(j);
  }
  // Removal goes from the highest index down, so the indices still waiting in the list do not
  // shift.
  std::sort(doomed.rbegin(), doomed.rend());
  for (int k : doomed) RemoveAtom(k);
}

void EditModel::MoveAtom(int i, float x, float y) {
  if (i < 0 || i >= count_) return;
  atoms_[i].x = x;
  atoms_[i].y = y;
}

ModelPoint EditModel::AtomPosition(int i) const { return {Trunc(atoms_[i].x), Trunc(atoms_[i].y)}; }

int EditModel::HitAtom(float x, float y) const {
  for (int i = 0; i < count_; ++i) {
    const double dx = static_cast<double>(atoms_[i].x) - x, dy = static_cast<double>(atoms_[i].y) - y;
    // The first atom in index order within the radius wins, even if a later one is nearer.
    if (std::sqrt(dx * dx + dy * dy) < kAtomHitRadius) return i;
  }
  return -1;
}

std::optional<std::pair<int, int>> EditModel::HitBond(float x, float y) const {
  for (int i = 0; i < count_; ++i) {
    for (int j = 0; j < i; ++j) {
      if (Bond(i, j) <= 0) continue;
      const long long dx = Trunc(atoms_[j].x - atoms_[i].x), dy = Trunc(atoms_[j].y - atoms_[i].y);
      const long long length2 = dx * dx + dy * dy;
      if (length2 == 0) continue;
      const long long px = Trunc(atoms_[i].x - x), py = Trunc(atoms_[i].y - y);
      // With d running from atom i to atom j, -t is where the perpendicular from the point meets
      // the bond, and length2 * s * s is the squared distance from its line. For i at (0,0), j at
      // (1000,0) and the point (500,30), t is -0.5 and the distance is 30. Points beyond either
      // end do not count.
      const float t = static_cast<float>(dx * px + dy * py) / static_cast<float>(length2);
      const float s = static_cast<float>(dx * py - dy * px) / static_cast<float>(length2);
      if (t > -1.0f && t < 0.0f &&
          static_cast<float>(length2) * s * s < static_cast<float>(kBondHitDistance * kBondHitDistance)) {
        return std::make_pair(j, i);
      }
    }
  }
  return std::nullopt;
}

void EditModel::Scale(float factor) {
  float min_x = 1e33f, min_y = 1e33f, max_x = -1e33f, max_y = -1e33f;
  for (int i = 0; i < count_; ++i) {
    min_x = std::min(min_x, atoms_[i].x);
    max_x = std::max(max_x, atoms_[i].x);
    min_y = std::min(min_y, atoms_[i].y);
    max_y = std::max(max_y, atoms_[i].y);
  }
  // Nothing changes if either extent would reach 10000: a width of 6000 may grow by 1.5 but not by
  // 2. The drawing is scaled about the centre of its bounding box, which stays in place.
  if (count_ == 0 || (max_x - min_x) * factor >= 10000.0f || (max_y - min_y) * factor >= 10000.0f) return;
  const float cx = (min_x + max_x) / 2, cy = (min_y + max_y) / 2;
  for (int i = 0; i < count_; ++i) {
    atoms_[i].x = cx + factor * (atoms_[i].x - cx);
    atoms_[i].y = cy + factor * (atoms_[i].y - cy);
  }
}

bool EditModel::IsConnected() const {
  if (count_ == 0) return true;
  std::vector<char> marked(static_cast<size_t>(count_), 0), visited(static_cast<size_t>(count_), 0);
  marked[0] = 1;
  // Marks spread from atom 0 along the bonds until a pass visits no new atom; any atom left
  // unvisited belongs to a separate piece. An empty drawing counts as connected.
  for (bool progress = true; progress;) {
    progress = false;
    for (int a = 0; a < count_; ++a) {
      if (!marked[a] || visited[a]) continue;
      visited[a] = 1;
      progress = true;
      for (int b = 0; b < count_; ++b) {
        if (Bond(a, b) > 0) marked[b] = 1;
      }
    }
  }
  return std::all_of(visited.begin(), visited.end(), [](char v) { return v != 0; });
}

bool EditModel::HasMultivalentAtom() const {
  // Three or more connected atoms need one with at least two bonds, so this shortcut relies on the
  // connection check having passed.
  if (count_ > 2) return true;
  for (int i = 0; i < count_; ++i) {
    if (atoms_[i].type->valence > 1) return true;
  }
  return false;
}

bool EditModel::CheckComplete(const std::string& prefix, bool complete, int fill_type) {
  bool overbound_wildcard = false;
  for (int i = 0; i < count_; ++i) {
    if (atoms_[i].type_index != kWildcard) continue;
    const int s = BondSum(i);
    if (s > kMaxWildcardBonds) {
      overbound_wildcard = true;
    } else if (s > 0) {
      // A bonded wildcard changes to the entry whose valence is its bond sum: three bonds select
      // valence 3. It then has nothing open in the checks below. The change stays even if a later
      // check refuses the drawing.
      SetAtomType(i, kFixedWildcardBase + s);
    }
  }
  if (overbound_wildcard) {
    Say(prefix + "\nAn X atom can have at most " + std::to_string(kMaxWildcardBonds) + " bonds.");
    return false;
  }
  if (!IsConnected()) {
    Say(prefix + "\nsince it is not connected.");
    return false;
  }
  if (!HasMultivalentAtom()) {
    Say(prefix + "\nNo multivalent atoms present.");
    return false;
  }
  if (!complete) {
    for (int i = 0; i < count_; ++i) {
      if (atoms_[i].type->valence != BondSum(i)) {
        Say(prefix + "\nSome valencies are not bound.");
        return false;
      }
    }
    return true;
  }
  const int previous = current_type_;
  current_type_ = fill_type;
  // Only atoms present before the filling are completed; added ones are not visited.
  const int existing = count_;
  bool refused = false;
  for (int i = 0; i < existing && !refused; ++i) {
    // Each open valence receives one atom with a single bond. For a carbon with bond sum 2, open
    // is 2; zero or a negative number adds nothing.
    const int open = atoms_[i].type->valence - BondSum(i);
    for (int k = 0; k < open; ++k) {
      // The first refusal (the atom limit, with its message) ends the completion.
      if (!AddAtom(static_cast<float>(100 + k), static_cast<float>(100 + k))) {
        refused = true;
        break;
      }
      SetBondChecked(i, count_ - 1, 1);
    }
  }
  // The user's current type is restored after a refusal as well.
  current_type_ = previous;
  return !refused;
}

void EditModel::ToMolecule(Molecule& molecule) const {
  int per_type[kTypeSlots] = {};
  int heavy = 0, hydrogens = 0, free_valences = 0;
  for (int i = 0; i < count_; ++i) {
    const int t = atoms_[i].type_index;
    ++per_type[t];
    if (t == kHydrogen) {
      ++hydrogens;
    } else if (t == kFreeValence) {
      ++free_valences;
    } else {
      ++heavy;
    }
  }
  int number_of[kTypeSlots];
  int used = 0;
  // Only types in use get a number, in table order without gaps: with H, C and N drawn, entries 0,
  // 1 and 3 become 0, 1 and 2.
  for (int t = 0; t < kTypeSlots; ++t) number_of[t] = per_type[t] > 0 ? used++ : -1;
  molecule.allocate(used, heavy, hydrogens + free_valences);
  molecule.setTypeC(used);
  molecule.setAtomC(heavy);
  molecule.setHC(hydrogens);
  molecule.setFVC(free_valences);
  molecule.clearCtab();
  molecule.init2D();
  for (int t = 0; t < kTypeSlots; ++t) {
    if (number_of[t] < 0) continue;
    const EditAtomType& type = types_[t];
    std::string name = type.name;
    // A marked name loses its first and last character, so "(R)" is stored as "R"; a lone "("
    // becomes empty.
    if (type.marker != 0 && !name.empty() && name.front() == '(') name = name.substr(1, name.size() >= 2 ? name.size() - 2 : 0);
    molecule.atomType(number_of[t])
        .set(name.c_str(), type.valence, type.marker, static_cast<uint32_t>(per_type[t]));
  }
  std::vector<int> heavy_number(static_cast<size_t>(count_), -1);
  int m = 0, point = 0;
  for (int i = 0; i < count_; ++i) {
    const int t = atoms_[i].type_index;
    if (t == kHydrogen || t == kFreeValence) continue;
    heavy_number[i] = m;
    Atom& atom = molecule.atom(m);
    atom.type = static_cast<uint8_t>(number_of[t]);
    // Points are written for each heavy atom in turn, hydrogens before free valences. FromMolecule
    // reads them in the same order, so the two must change together.
    for (const int kind : {kHydrogen, kFreeValence}) {
      int n = 0;
      for (int j = 0; j < count_; ++j) {
        if (atoms_[j].type_index != kind || Bond(i, j) != 1) continue;
        const ModelPoint p = AtomPosition(j);
        molecule.HFV2D(point++).set(static_cast<int16_t>(p.x), static_cast<int16_t>(p.y));
        ++n;
      }
      (kind == kHydrogen ? atom.h : atom.fv) = static_cast<uint8_t>(n);
    }
    // Only earlier atoms are looked at, since they already have their heavy numbers, and so each
    // bonded pair is added once.
    for (int u = 0; u < i; ++u) {
      if (heavy_number[u] >= 0 && Bond(i, u) > 0) {
        molecule.Ctab(m, heavy_number[u]).order += static_cast<uint32_t>(Bond(i, u));
      }
    }
    const ModelPoint p = AtomPosition(i);
    molecule.atom2D(m).set(static_cast<int16_t>(p.x), static_cast<int16_t>(p.y));
    ++m;
  }
  molecule.setMolName(name_.c_str());
}

std::string EditModel::FitError(const Molecule& molecule) const {
  long long points = molecule.atomC();
  for (unsigned i = 0; i < molecule.atomC(); ++i) points += molecule.atom(static_cast<int>(i)).h + molecule.atom(static_cast<int>(i)).fv;
  // The larger of the counts stored per atom and the molecule's totals is used, so the limit holds
  // for both.
  points = std::max<long long>(points, static_cast<long long>(molecule.atomC()) + molecule.hydrogenC() + molecule.freeValC());
  if (points > kMaxAtoms) {
    return "A single molecule can only consist\nof " + std::to_string(kMaxAtoms) + " atoms.";
  }
  // Types new to the table must fit the slots for added types.
  std::vector<std::string> added;
  for (unsigned i = 0; i < molecule.atomC(); ++i) {
    EditAtomType probe;
    // The name is cut to the table's length before it is compared, so long names with the same
    // beginning count as one type.
    SetTypeName(probe, molecule.TypeOfAtom(static_cast<int>(i)).name());
    bool known = std::find(added.begin(), added.end(), probe.name) != added.end();
    for (int t = 0; t < kBuiltInTypes && !known; ++t) known = std::strcmp(types_[t].name, probe.name) == 0;
    if (!known) added.push_back(probe.name);
  }
  if (static_cast<int>(added.size()) > kAddedTypeSlots) {
    return "A drawing can only hold " + std::to_string(kAddedTypeSlots) + " new atom types.";
  }
  return {};
}

bool EditModel::FromMolecule(const Molecule& molecule) {
  // The check comes before the first change, so a molecule that does not fit leaves the drawing as
  // it was.
  if (!FitError(molecule).empty()) return false;
  const int heavy = static_cast<int>(molecule.atomC());
  count_ = heavy;
  for (int i = 0; i < heavy; ++i) {
    const AtomType& type = molecule.TypeOfAtom(i);
    EditAtomType wanted;
    SetTypeName(wanted, type.name());
    int found = -1;
    for (int t = 0; t < type_count_ && found < 0; ++t) {
      if (std::strcmp(types_[t].name, wanted.name) == 0) found = t;
    }
    if (found < 0) {
      wanted.valence = type.valence;
      wanted.marker = static_cast<uint8_t>(type.bracket != 0 ? 1 : 0);
      found = type_count_++;
      types_[found] = wanted;
      // The listener receives name, one blank and valence, and only for types that were new to the
      // table.
      if (atom_list_) atom_list_(std::string(wanted.name) + " " + std::to_string(wanted.valence));
    }
    const AtomXY& p = molecule.atom2D(i);
    atoms_[i].x = p.x;
    atoms_[i].y = p.y;
    SetAtomType(i, found);
  }
  for (int i = 0; i < heavy; ++i) {
    for (int j = 0; j < heavy; ++j) {
      // Orders above 255 are capped, because a bond is stored in one byte. They are set without a
      // valence check.
      if (j != i) SetBond(i, j, static_cast<int>(std::min<uint32_t>(molecule.Ctab(i, j).order, 255)));
    }
  }
  int point = 0;
  for (int i = 0; i < heavy; ++i) {
    const Atom& atom = molecule.atom(i);
    for (const int kind : {kHydrogen, kFreeValence}) {
      const int n = kind == kHydrogen ? atom.h : atom.fv;
      for (int k = 0; k < n; ++k) {
        const AtomXY& p = molecule.HFV2D(point++);
        // Hydrogens and free valences follow all heavy atoms, so indices below heavy match the
        // molecule's own numbering.
        const int a = count_++;
        atoms_[a].x = p.x;
        atoms_[a].y = p.y;
        SetAtomType(a, kind);
        for (int b = 0; b < a; ++b) bonds_[PairIndex(a, b)] = 0;
        SetBond(i, a, 1);
      }
    }
  }
  name_ = molecule.molName();
  return true;
}

bool EditModel::GetCheckedMolecule(const std::string& prefix, Molecule& molecule) {
  // With completion off no atoms are added, and on a refusal the caller's molecule is left
  // untouched.
  if (!CheckComplete(prefix, false, 0)) return false;
  ToMolecule(molecule);
  return true;
}
