/*
 * Holds one molecule in arrays sized by allocate: atoms, a triangular bond table, and optional 2D
 * and 3D points. Capacities fix the layout, while the counts set afterwards decide which entries
 * the accessors hand out. The expected order is allocate, then the counts, then clearCtab and
 * init2D or init3D, then filling through the accessors. An index out of range never reaches the
 * arrays: the writable accessors return a spare member and the const ones a shared constant.
 * Functions returning int give 1 for success and 0 for refusal or lack of memory.
 */
#include "kbf/kbf_molecule.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Returned by the const accessors for a bad index, so reading needs no spare member and changes no
// state.
const Atom kNoAtom{};
const Bond kNoBond{};
const AtomXY kNoPoint2D{};
const AtomXYZ kNoPoint3D{};
const AtomType kNoAtomType{};

bool FitsByte(int32_t v) { return v >= 0 && v <= 255; }

// Number of unordered pairs of n atoms, the length of the bond table: 4 atoms have 6 pairs.
size_t PairCount(size_t n) { return n < 2 ? 0 : n * (n - 1) / 2; }

// Copies n elements into a new array; true with an empty pointer for n == 0.
template <class T>
bool CloneArray(const std::unique_ptr<T[]>& from, size_t n, std::unique_ptr<T[]>& to) {
  to.reset();
  // A missing array stays missing in the copy and counts as success. An existing array gets at
  // least one element, so it stays non-null and init2D or init3D still finds it present.
  if (!from) return true;
  to.reset(new (std::nothrow) T[n == 0 ? 1 : n]);
  if (!to) return false;
  std::copy(from.get(), from.get() + n, to.get());
  return true;
}

}  // namespace

int Atom::set(int32_t type_index, int32_t hydrogens, int32_t free_valences) {
  // All three are checked before any is stored, so a refused call, say with 256 hydrogens, leaves
  // the atom unchanged.
  if (!FitsByte(type_index) || !FitsByte(hydrogens) || !FitsByte(free_valences)) return 0;
  type = static_cast<uint8_t>(type_index);
  h = static_cast<uint8_t>(hydrogens);
  fv = static_cast<uint8_t>(free_valences);
  return 1;
}

Molecule::Molecule() = default;

Molecule::~Molecule() {
  atoms_.reset();
  ctab_.reset();
  pos2d_.reset();
  pos3d_.reset();
  types_.allocate(0);
}

// The result of copyFrom is not passed on here or in the assignment; a caller that has to know
// about a failed allocation calls copyFrom itself.
Molecule::Molecule(const Molecule& other) { copyFrom(other); }

Molecule& Molecule::operator=(const Molecule& other) {
  copyFrom(other);
  return *this;
}

// Everything is built in locals first and moved in only when all allocations have succeeded, so a
// return of 0 leaves this molecule as it was.
int Molecule::copyFrom(const Molecule& other) {
  if (&other == this) return 1;
  AtomTypeList types;
  if (!types.copyFrom(other.types_)) return 0;
  std::unique_ptr<Atom[]> atoms;
  std::unique_ptr<Bond[]> ctab;
  std::unique_ptr<AtomXY[]> pos2d;
  std::unique_ptr<AtomXYZ[]> pos3d;
  // Copied by capacity, not by count, because the H/FV points lie behind atom_capacity_ atom
  // slots.
  if (!CloneArray(other.atoms_, other.atom_capacity_, atoms) ||
      !CloneArray(other.ctab_, PairCount(other.atom_capacity_), ctab) ||
      !CloneArray(other.pos2d_, other.pos2d_size_, pos2d) ||
      !CloneArray(other.pos3d_, other.pos3d_size_, pos3d)) {
    return 0;
  }
  types_.swap(types);
  atoms_ = std::move(atoms);
  ctab_ = std::move(ctab);
  pos2d_ = std::move(pos2d);
  pos3d_ = std::move(pos3d);
  atom_count_ = other.atom_count_;
  h_count_ = other.h_count_;
  fv_count_ = other.fv_count_;
  atom_capacity_ = other.atom_capacity_;
  hfv_capacity_ = other.hfv_capacity_;
  pos2d_size_ = other.pos2d_size_;
  pos3d_size_ = other.pos3d_size_;
  empty_bond_ = Bond{};
  std::memcpy(name_, other.name_, sizeof name_);
  energy_ = other.energy_;
  return 1;
}

// Sets the capacities and leaves all counts at 0. Arguments out of range are refused before
// anything changes; a later failure has already cleared the counts and the name.
int Molecule::allocate(int types, int atoms, int hfv) {
  if (types < 0 || atoms < 0 || atoms > kMaxCount || hfv < 0 || hfv > kMaxCount) return 0;
  atom_count_ = 0;
  h_count_ = 0;
  fv_count_ = 0;
  name_[0] = '\0';
  types_.setCount(0);
  if (!types_.allocate(static_cast<uint32_t>(types))) return 0;
  types_.setCount(0);
  // A point array has atoms + hfv slots, so going from 10 + 5 to 9 + 6 keeps the arrays, with
  // their old coordinates. Any other total drops them, and init2D or init3D must make them again.
  if (atoms + hfv != atom_capacity_ + hfv_capacity_) {
    clear2D();
    clear3D();
  }
  hfv_capacity_ = static_cast<uint16_t>(hfv);
  // With the same atom capacity the old atoms and bonds stay in memory, which is why a reused
  // molecule needs clearCtab.
  if (atoms == atom_capacity_) return 1;
  ctab_.reset();
  atoms_.reset();
  // Zero until both new arrays exist, so that a failure never leaves a capacity without storage.
  atom_capacity_ = 0;
  if (atoms == 0) return 1;
  // One atom has no pairs but still gets an array of one bond, which keeps the null test below a
  // test for memory alone.
  ctab_.reset(new (std::nothrow) Bond[std::max<size_t>(PairCount(atoms), 1)]());
  atoms_.reset(new (std::nothrow) Atom[atoms]());
  if (!ctab_ || !atoms_) {
    ctab_.reset();
    atoms_.reset();
    hfv_capacity_ = 0;
    return 0;
  }
  atom_capacity_ = static_cast<uint16_t>(atoms);
  return 1;
}

int Molecule::setTypeC(int n) { return n >= 0 && types_.setCount(static_cast<uint32_t>(n)); }

int Molecule::setAtomC(int n) {
  // Entries that become visible by raising the count are not reset here.
  if (n < 0 || n > atom_capacity_) return 0;
  atom_count_ = static_cast<uint16_t>(n);
  return 1;
}

int Molecule::setHC(int n) {
  // Hydrogens and free valences share hfv_capacity_. With room for 5 and 2 free valences set, at
  // most 3 hydrogens fit; when one count grows at the expense of the other, lower that one first.
  if (n < 0 || n + fv_count_ > hfv_capacity_) return 0;
  h_count_ = static_cast<uint16_t>(n);
  return 1;
}

int Molecule::setFVC(int n) {
  if (n < 0 || n + h_count_ > hfv_capacity_) return 0;
  fv_count_ = static_cast<uint16_t>(n);
  return 1;
}

// Clears only the pairs among the current atoms, so it must follow setAtomC; right after allocate
// the count is 0 and nothing would be cleared.
void Molecule::clearCtab() {
  empty_bond_ = Bond{};
  const size_t n = PairCount(atom_count_);
  for (size_t k = 0; k < n; ++k) ctab_[k] = Bond{};
}

AtomType& Molecule::TypeOfAtom(int i) {
  // The type byte is checked as well, since an atom may hold an index beyond the current type
  // list.
  if (i >= 0 && i < atom_count_ && atoms_[i].type < types_.count()) return types_[atoms_[i].type];
  // The spare is reset at each bad access, so what a caller wrote into it does not show up in the
  // next one.
  spare_type_ = AtomType{};
  return spare_type_;
}

const AtomType& Molecule::TypeOfAtom(int i) const {
  if (i >= 0 && i < atom_count_ && atoms_[i].type < types_.count()) return types_[atoms_[i].type];
  return kNoAtomType;
}

Atom& Molecule::atom(int i) {
  if (i >= 0 && i < atom_count_) return atoms_[i];
  spare_atom_ = Atom{};
  return spare_atom_;
}

const Atom& Molecule::atom(int i) const {
  if (i >= 0 && i < atom_count_) return atoms_[i];
  return kNoAtom;
}

bool Molecule::hasPair(int i, int j) const {
  return i != j && i >= 0 && j >= 0 && i < atom_count_ && j < atom_count_;
}

// Order of i and j does not matter: (0,1), (0,2), (1,2), (0,3) map to 0, 1, 2, 3. The index does
// not depend on the atom count, so bonds keep their places when it changes. i and j must differ,
// which hasPair ensures.
size_t Molecule::PairIndex(int i, int j) {
  const size_t a = static_cast<size_t>(std::min(i, j));
  const size_t b = static_cast<size_t>(std::max(i, j));
  return a + b * (b - 1) / 2;
}

Bond& Molecule::Ctab(int i, int j) {
  if (hasPair(i, j)) return ctab_[PairIndex(i, j)];
  empty_bond_ = Bond{};
  return empty_bond_;
}

const Bond& Molecule::Ctab(int i, int j) const {
  if (hasPair(i, j)) return ctab_[PairIndex(i, j)];
  return kNoBond;
}

AtomXY& Molecule::atom2D(int i) {
  if (pos2d_ && i >= 0 && i < atom_count_) return pos2d_[i];
  spare2d_ = AtomXY{};
  return spare2d_;
}

// k counts hydrogens and free valences together. The slot starts at atom_capacity_, not
// atom_count_: with capacity 10 and 8 atoms, k = 2 is slot 12. A negative k wraps in slot, but the
// test of k comes before any use of it.
AtomXY& Molecule::HFV2D(int k) {
  const size_t slot = static_cast<size_t>(atom_capacity_) + static_cast<size_t>(k);
  if (pos2d_ && k >= 0 && k < h_count_ + fv_count_ && slot < pos2d_size_) return pos2d_[slot];
  spare2d_ = AtomXY{};
  return spare2d_;
}

AtomXYZ& Molecule::atom3D(int i) {
  if (pos3d_ && i >= 0 && i < atom_count_) return pos3d_[i];
  spare3d_ = AtomXYZ{};
  return spare3d_;
}

// Same layout and checks as HFV2D, on the 3D array.
AtomXYZ& Molecule::HFV3D(int k) {
  const size_t slot = static_cast<size_t>(atom_capacity_) + static_cast<size_t>(k);
  if (pos3d_ && k >= 0 && k < h_count_ + fv_count_ && slot < pos3d_size_) return pos3d_[slot];
  spare3d_ = AtomXYZ{};
  return spare3d_;
}

const AtomXY& Molecule::atom2D(int i) const {
  if (pos2d_ && i >= 0 && i < atom_count_) return pos2d_[i];
  return kNoPoint2D;
}

const AtomXY& Molecule::HFV2D(int k) const {
  const size_t slot = static_cast<size_t>(atom_capacity_) + static_cast<size_t>(k);
  if (pos2d_ && k >= 0 && k < h_count_ + fv_count_ && slot < pos2d_size_) return pos2d_[slot];
  return kNoPoint2D;
}

const AtomXYZ& Molecule::atom3D(int i) const {
  if (pos3d_ && i >= 0 && i < atom_count_) return pos3d_[i];
  return kNoPoint3D;
}

const AtomXYZ& Molecule::HFV3D(int k) const {
  const size_t slot = static_cast<size_t>(atom_capacity_) + static_cast<size_t>(k);
  if (pos3d_ && k >= 0 && k < h_count_ + fv_count_ && slot < pos3d_size_) return pos3d_[slot];
  return kNoPoint3D;
}

// Sized from the capacities, so it belongs after allocate. Points already present are kept with
// their values; clear2D first gives fresh ones.
int Molecule::init2D() {
  if (pos2d_) return 1;
  const uint32_t n = uint32_t{atom_capacity_} + hfv_capacity_;
  pos2d_.reset(new (std::nothrow) AtomXY[n == 0 ? 1 : n]());
  if (!pos2d_) return 0;
  pos2d_size_ = n;
  return 1;
}

int Molecule::init3D() {
  if (pos3d_) return 1;
  const uint32_t n = uint32_t{atom_capacity_} + hfv_capacity_;
  pos3d_.reset(new (std::nothrow) AtomXYZ[n == 0 ? 1 : n]());
  if (!pos3d_) return 0;
  pos3d_size_ = n;
  return 1;
}

// The size goes to 0 with the array, since HFV2D checks its slot against it.
void Molecule::clear2D() {
  pos2d_.reset();
  pos2d_size_ = 0;
}

void Molecule::clear3D() {
  pos3d_.reset();
  pos3d_size_ = 0;
}

int Molecule::setMolName(const char* text) {
  // Through a copy: the text may be this record's own name.
  char copy[kNameSize] = {};
  // A longer text is cut at kMaxNameLength and a null one gives an empty name. The copy starts as
  // zeros and is written back whole, so no bytes of an older, longer name remain.
  if (text != nullptr) std::memcpy(copy, text, strnlen(text, kMaxNameLength));
  std::memcpy(name_, copy, sizeof name_);
  return 1;
}
