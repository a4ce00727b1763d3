/*
 * Collects the atoms and bonds of an imported structure, checks them and turns them into a
 * molecule. Atoms are added first, then bonds by zero-based atom index; Check then settles a
 * valence type for each atom, tests the structure and fills open valences with hydrogens.
 * ToMolecule comes last, since it sorts atoms by the types that Check assigned. Each bond is
 * stored at both of its atoms, and atoms and types are only ever appended, so indexes stay valid
 * throughout.
 */
#include "viewer/molfile_table.h"

#include <algorithm>
#include <string>

#include "gui/user_messages.h"
#include "kbf/kbf_molecule.h"
#include "viewer/element_valences.h"

namespace {

// These do not count towards the limit on new symbols. The comparison is exact, so a symbol must
// arrive in this spelling.
constexpr std::string_view kBuiltInSymbols[] = {"H", "C", "O", "N", "Cl", "Br", "I", "F", "S", "FV", "X"};
// An atom whose valence comes from its bonds may take this many before the check.
constexpr int kOpenCapacity = 500;

bool IsBuiltIn(std::string_view name) {
  return std::find(std::begin(kBuiltInSymbols), std::end(kBuiltInSymbols), name) != std::end(kBuiltInSymbols);
}

}  // namespace

// ToMolecule addresses these two types by their positions 0 and 1, so nothing may be put before
// them.
MolfileTable::MolfileTable(UserMessages& messages) : messages_(messages) {
  // Hydrogens and free valences come first among the molecule's types when it has them.
  types_.push_back({"H", 1});
  types_.push_back({"FV", 1});
}

bool MolfileTable::AddAtom(std::string_view symbol_in, int charge, int valence_field, float x, float y, float z) {
  if (atomCount() >= kMaxAtoms) {
    messages_.Message("Import failed because the molecule has more than " + std::to_string(kMaxAtoms) + " atoms!");
    return false;
  }
  std::string symbol = symbol_in == "*" ? std::string("FV") : NormalizedSymbol(symbol_in);
  // A new symbol counts once, however many atoms carry it.
  if (!IsBuiltIn(symbol) &&
      std::find(new_symbols_.begin(), new_symbols_.end(), symbol) == new_symbols_.end()) {
    if (static_cast<int>(new_symbols_.size()) >= kMaxNewSymbols) {
      messages_.Message("Import failed because the molecule has more than " + std::to_string(kMaxNewSymbols) +
                        " element symbols besides H, C, O, N, Cl, Br, I, F and S (" + symbol + ")!");
      return false;
    }
    new_symbols_.push_back(symbol);
  }
  TableAtom atom;
  atom.symbol = symbol;
  atom.x = x;
  atom.y = y;
  atom.z = z;
  if (symbol == "X") {
    atom.kind = ValenceKind::kOpen;
  } else if (symbol == "FV") {
    atom.valences = {1};
  } else if (valence_field == 15) {
    atom.valences = {0};
  } else if (valence_field >= 1 && valence_field <= 14) {
    atom.valences = {valence_field};
  } else {
    atom.valences = StandardValences(symbol, charge);
    atom.kind = atom.valences.empty() ? ValenceKind::kOpen : ValenceKind::kStandard;
  }
  atoms_.push_back(std::move(atom));
  return true;
}

int MolfileTable::Capacity(const TableAtom& atom) const {
  if (atom.kind == ValenceKind::kOpen) return kOpenCapacity;
  // The list is in ascending order, so its last entry is the most the atom can take: 6 for {2, 4,
  // 6}.
  return atom.valences.back();
}

int MolfileTable::Bond(int a, int b) const {
  if (a < 0 || a >= atomCount()) return 0;
  for (const auto& [n, order] : atoms_[a].bonds) {
    if (n == b) return order;
  }
  return 0;
}

// Adds bond orders, not neighbours: one double and two single bonds give 4.
int MolfileTable::BondSum(int a) const {
  int sum = 0;
  for (const auto& bond : atoms_[a].bonds) sum += bond.second;
  return sum;
}

bool MolfileTable::SetBond(int a, int b, int order) {
  if (a < 0 || b < 0 || a >= atomCount() || b >= atomCount() || a == b || order < 1 || order > 3) return false;
  int current = Bond(a, b);
  for (int i : {a, b}) {
    // The bond's present order is taken off because it is replaced, not added to. With capacity 4
    // and bonds of order 2 and 1, raising the single bond to 2 gives 2 + 3 - 1 = 4 and passes;
    // raising it to 3 gives 5 and is refused. Both atoms are tested before either is changed, so a
    // refusal leaves the table as it was.
    if (order + BondSum(i) - current > Capacity(atoms_[i])) return false;
  }
  for (auto [i, j] : {std::pair{a, b}, std::pair{b, a}}) {
    auto& bonds = atoms_[i].bonds;
    auto it = std::find_if(bonds.begin(), bonds.end(), [j = j](const auto& e) { return e.first == j; });
    if (it == bonds.end()) {
      bonds.emplace_back(j, order);
    } else {
      it->second = order;
    }
  }
  return true;
}

// A type is a symbol together with a valence, so sulphur with valence 2 and with valence 6 are two
// types.
int MolfileTable::SelectType(const std::string& name, int32_t valence) {
  for (size_t t = 0; t < types_.size(); ++t) {
    if (types_[t].name == name && types_[t].valence == valence) return static_cast<int>(t);
  }
  types_.push_back({name, valence});
  return static_cast<int>(types_.size()) - 1;
}

bool MolfileTable::SettleTypes() {
  for (int i = 0; i < atomCount(); ++i) {
    TableAtom& atom = atoms_[i];
    int sum = BondSum(i);
    int valence = sum;
    if (atom.kind == ValenceKind::kFixed) {
      valence = atom.valences.front();
    } else if (atom.kind == ValenceKind::kStandard) {
      // Takes the smallest listed valence that holds the bonds: a sum of 3 with {2, 4, 6} gives 4,
      // leaving room for one hydrogen. There is always one, because SetBond keeps the sum within
      // the largest. An open atom keeps its bond sum as its valence and so gets no hydrogens.
      valence = *std::lower_bound(atom.valences.begin(), atom.valences.end(), sum);
    } else if (atom.symbol == "X" && sum > kMaxUnknownBonds) {
      messages_.Message("Import failed because atom " + std::to_string(i + 1) + " (X) has more than " +
                        std::to_string(kMaxUnknownBonds) + " bonds!");
      return false;
    }
    atom.type = SelectType(atom.symbol, valence);
  }
  return true;
}

bool MolfileTable::IsConnected() const {
  if (atoms_.empty()) return false;
  std::vector<char> reached(atoms_.size(), 0);
  std::vector<int> stack{0};
  reached[0] = 1;
  size_t count = 1;
  while (!stack.empty()) {
    int i = stack.back();
    stack.pop_back();
    for (const auto& bond : atoms_[i].bonds) {
      if (!reached[bond.first]) {
        // Marked when pushed, not when popped, so that an atom in a ring enters the stack and the
        // count once.
        reached[bond.first] = 1;
        ++count;
        stack.push_back(bond.first);
      }
    }
  }
  return count == atoms_.size();
}

bool MolfileTable::HasMultivalentAtoms() const {
  // Relies on the connection test before it: among three or more connected atoms one has two
  // neighbours. Smaller structures go by their types, so H-Cl with valences 1 and 1 fails while a
  // lone carbon of valence 4 passes.
  if (atoms_.size() > 2) return true;
  for (const TableAtom& atom : atoms_) {
    if (types_[atom.type].valence > 1) return true;
  }
  return false;
}

void MolfileTable::AddHydrogens() {
  int hydrogen = SelectType("H", 1);
  // The count is fixed before the loop, so the hydrogens appended below are not visited
  // themselves.
  int present = atomCount();
  for (int i = 0; i < present; ++i) {
    // A carbon of valence 4 with a bond sum of 2 gets two hydrogens. The first three are set off
    // along x, y and z in turn.
    int missing = types_[atoms_[i].type].valence - BondSum(i);
    for (int k = 0; k < missing; ++k) {
      TableAtom h;
      h.symbol = "H";
      h.valences = {1};
      h.type = hydrogen;
      h.x = atoms_[i].x + (k == 0 ? 0.5f : 0.0f);
      h.y = atoms_[i].y + (k == 1 ? 0.5f : 0.0f);
      h.z = atoms_[i].z + (k == 2 ? 0.5f : 0.0f);
      int index = atomCount();
      h.bonds.emplace_back(i, 1);
      atoms_.push_back(std::move(h));
      // The atom is looked up again by index, since push_back may have moved the storage and a
      // reference taken earlier would dangle.
      atoms_[i].bonds.emplace_back(index, 1);
    }
  }
}

bool MolfileTable::Check() {
  // Types come first because the later steps read them; the hydrogens come last, so a refused
  // structure is not filled up.
  if (!SettleTypes()) return false;
  if (!IsConnected()) {
    messages_.Message("Import failed because molecule is not connected!");
    return false;
  }
  if (!HasMultivalentAtoms()) {
    messages_.Message("Import failed because the molecule has no multivalent atoms!");
    return false;
  }
  AddHydrogens();
  return true;
}

bool MolfileTable::ToMolecule(Molecule& molecule) const {
  constexpr int kHydrogen = 0, kFreeValence = 1;
  std::vector<int> heavy_index(atoms_.size(), -1);
  std::vector<int> heavy;
  for (int i = 0; i < atomCount(); ++i) {
    // What counts is the type, not the symbol: an H with a stated valence other than 1 has a type
    // of its own and is treated as a heavy atom.
    if (atoms_[i].type != kHydrogen && atoms_[i].type != kFreeValence) {
      heavy_index[i] = static_cast<int>(heavy.size());
      heavy.push_back(i);
    }
  }
  // Points of hydrogens and free valences, heavy atom by heavy atom; each counted at its one heavy neighbour.
  std::vector<int> type_count(types_.size(), 0);
  int h_total = 0, fv_total = 0;
  for (int i : heavy) {
    ++type_count[atoms_[i].type];
    for (const auto& [n, order] : atoms_[i].bonds) {
      if (order != 1) continue;
      if (atoms_[n].type == kHydrogen) ++h_total;
      if (atoms_[n].type == kFreeValence) ++fv_total;
    }
  }
  type_count[kHydrogen] = h_total;
  type_count[kFreeValence] = fv_total;
  std::vector<int> molecule_type(types_.size(), -1);
  int type_total = 0;
  for (size_t t = 0; t < types_.size(); ++t) {
    // Unused types get no number and the rest close up: with H and C but no free valence, H is 0
    // and C is 1.
    if (type_count[t] > 0) molecule_type[t] = type_total++;
  }
  if (type_total > 255 || heavy.size() > static_cast<size_t>(Molecule::kMaxCount) ||
      h_total + fv_total > Molecule::kMaxCount) {
    return false;
  }
  // Built in a local and handed over at the very end, so that each false return leaves the
  // caller's molecule untouched.
  Molecule out;
  if (!out.allocate(type_total, static_cast<int>(heavy.size()), h_total + fv_total) || !out.setTypeC(type_total) ||
      !out.setAtomC(static_cast<int>(heavy.size())) || !out.setHC(h_total) || !out.setFVC(fv_total)) {
    return false;
  }
  out.clearCtab();
  if (!out.init3D()) return false;
  for (size_t t = 0; t < types_.size(); ++t) {
    if (molecule_type[t] < 0) continue;
    out.atomType(molecule_type[t]).set(types_[t].name.c_str(), types_[t].valence, 0, type_count[t]);
  }
  int point = 0;
  for (size_t k = 0; k < heavy.size(); ++k) {
    const TableAtom& atom = atoms_[heavy[k]];
    int hydrogens = 0, free_valences = 0;
    // Hydrogens before free valences at each atom is the point order that the per-atom counts
    // imply for readers such as the file writers. The point index runs on over the whole molecule.
    for (int kind : {kHydrogen, kFreeValence}) {
      for (const auto& [n, order] : atom.bonds) {
        if (order != 1 || atoms_[n].type != kind) continue;
        ++(kind == kHydrogen ? hydrogens : free_valences);
        out.HFV3D(point++).set(atoms_[n].x, atoms_[n].y, atoms_[n].z);
      }
    }
    if (!out.atom(static_cast<int>(k)).set(molecule_type[atom.type], hydrogens, free_valences)) return false;
    for (const auto& [n, order] : atom.bonds) {
      int j = heavy_index[n];
      // A bond is met from both ends and stored from the higher index; neighbours that are
      // hydrogens or free valences have index -1 and drop out.
      if (j >= 0 && j < static_cast<int>(k)) out.Ctab(static_cast<int>(k), j).order = static_cast<uint32_t>(order);
    }
    out.atom3D(static_cast<int>(k)).set(atom.x, atom.y, atom.z);
  }
  molecule = out;
  return true;
}
