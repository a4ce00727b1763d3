// A generated candidate structure with what the ranking computations attach to it: its rank in a result
// list, a rating value, the substructures found in it and their fragment formulas. Result lists keep it
// by value and order it by rating, the smallest first.
#pragma once

#include <cstdint>
#include <memory>

#include "kernel/foundation/bitvek.h"
#include "kernel/foundation/lists.h"
#include "kernel/foundation/string_tg.h"
#include "kernel/molecule/molecule.h"
#include "spectra/empform.h"

// The names of the substructures found; an assignment of the whole structure carries the read position
// over, so that a copy in a result list reads on where the original stood.
class SubstructureNameList : public OrdList<STRING_TG> {
 public:
  using OrdList<STRING_TG>::operator=;
  // The other's names, and the read cursor on the same position (past the end where the other's is).
  void CopyWithCursor(const SubstructureNameList& other);
};

class MOLECULE_MM {
 public:
  int32_t rank = 0;
  float value = 0.0f;
  BITVEK substructureBits;  // bit i: substructure i of the current set was found
  OrdList<int32_t> integers;
  OrdList<EmpForm> fragmentFormulas;
  SubstructureNameList substructureNames;

  MOLECULE_MM() = default;
  // As the assignment: the lists build their copies by default construction and assignment, and a copy
  // made any other way must not differ from theirs.
  MOLECULE_MM(const MOLECULE_MM& other) { *this = other; }
  ~MOLECULE_MM() = default;

  // Molecule, rank, value and substructure names (with their read position). The substructure bits, the
  // integers and the fragment formulas stay the target's own: they belong to the rating of the target's
  // list. A source without a molecule leaves the target without one.
  MOLECULE_MM& operator=(const MOLECULE_MM& other);

  // Rank, value, substructure names and molecules (two structures without a molecule agree on it); the
  // bits, integers and fragment formulas play no part.
  bool operator==(const MOLECULE_MM& other) const;
  bool operator!=(const MOLECULE_MM& other) const { return !(*this == other); }
  static bool IsEqual(const MOLECULE_MM& a, const MOLECULE_MM& b) { return a == b; }
  // The rating alone orders result lists.
  bool operator<(const MOLECULE_MM& other) const { return value < other.value; }
  bool operator<=(const MOLECULE_MM& other) const { return value <= other.value; }

  // The held molecule becomes a copy of `m`; when no copy can be made an error line is logged and the
  // structure holds no molecule.
  void SetMolecule(const MOLECULE& m);
  // The structure holds no molecule any more; everything else stays.
  void ClearMolecule() { molecule_.reset(); }
  // The molecule, or null with an error line in the program's error log when there is none.
  MOLECULE* GetMolecule();
  const MOLECULE* Molecule() const;
  bool HasMolecule() const { return molecule_ != nullptr; }

 private:
  std::unique_ptr<MOLECULE> molecule_;
};
