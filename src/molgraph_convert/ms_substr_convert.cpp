/*
 * Converts a substructure record into a pattern graph, with bond problems refused before the first
 * atom is added. Each atom's list of alternatives decides which atom type it gets, and the allowed
 * multiplicities of a pair are merged into one bit set. The check and the bond loop both use
 * BondBits, so they agree on which pairs count as bonds.
 */
#include "molgraph_convert/ms_substr_convert.h"

#include <string>

#include "kernel/foundation/messages.h"
#include "molgraph/karven_err.h"

namespace {

[[noreturn]] void RefuseSubstr(const std::string& why) {
  throw karven4_exception::KarvenErr("error in MsSubstrConvert(): " + why + " !!\n");
}

karven4::Atom AtomOf(const ATOMTYP& t) {
  return karven4::Atom(std::string(t.name.c_str()), t.radical != 0 ? 1 : 0, t.charge);
}

int BondBitOf(int multiplicity) {
  switch (multiplicity) {
    case 1:
      return karven4::BondType::kSingle;
    case 2:
      return karven4::BondType::kDouble;
    case 3:
      return karven4::BondType::kTriple;
    default:
      return 0;
  }
}

// Combines the allowed multiplicities by OR: the values 1 and 2 give kSingle | kDouble. Values
// outside 1..3 add nothing, and a result of 0 means that the pair has no bond.
int BondBits(const SUBSTR_INP_BASE& s, int j, int k) {
  int bits = 0;
  const int values = s.adj.X3Used(KPOS, j, k);
  for (int v = 1; v <= values; ++v) bits |= BondBitOf(s.adj(KPOS, j, k, v));
  return bits;
}

}  // namespace

void MsSubstrConvert(const SUBSTR_INP_BASE& s, karven4::MolecularGraph<karven4::AtomType, karven4::BondType>& g) {
  if (g.AtomCount() != 0) RefuseSubstr("target graph not empty");
  const int n = s.AtomCount();
  const int rows = s.adj.x1_used;
  // The graph's own indices are not range-checked: a bond to an atom the
  // record does not have is refused before anything is added.
  for (int j = 1; j <= rows; ++j) {
    const int len = s.adj.X2Used(KPOS, j);
    // Starting at j + 1 reads only the upper half of the table, so each pair is handled once and
    // the diagonal is skipped.
    for (int k = j + 1; k <= len; ++k) {
      if ((j > n || k > n) && BondBits(s, j, k) != 0) RefuseSubstr("bond to an atom the substructure does not have");
    }
  }
  g.SetName(s.name.c_str());
  g.Reserve(n);
  for (int i = 1; i <= n; ++i) {
    const int alternatives = s.atoms.X2Used(KPOS, i);
    // Only the first alternative is tested for "A"; further alternatives after it are ignored.
    if (alternatives >= 1 && s.atoms(KPOS, i, 1).name == "A") {
      g.AddAtom(karven4::AtomTypeAny());
    } else if (alternatives != 1) {
      // This branch also takes an atom with no alternatives, which becomes an empty list type.
      karven4::AtomTypeMulti multi;
      for (int j = 1; j <= alternatives; ++j) multi.Append(AtomOf(s.atoms(KPOS, i, j)));
      g.AddAtom(multi);
    } else {
      g.AddAtom(karven4::AtomTypeStd(AtomOf(s.atoms(KPOS, i, 1))));
    }
  }
  for (int j = 1; j <= rows; ++j) {
    const int len = s.adj.X2Used(KPOS, j);
    for (int k = j + 1; k <= len; ++k) {
      const int bits = BondBits(s, j, k);
      if (bits != 0) g.AddBond(j - 1, k - 1, karven4::BondType(bits));
    }
  }
}
