/*
 * Checks a pattern against a formula by counting, and judges each embedding the search offers by
 * six conditions run in turn. TestEmbedding first trims the stack to the newest accepted prefix of
 * the candidate, evaluates the conditions for the next level, and pushes the candidate unless one
 * of them answers 0. The conditions store their answers per level, and the next level reads them
 * to leave out entries whose atoms were already placed. Stored answers hold for the structure they
 * were computed on, so the stack has to be emptied with ClearEmbeddings before another structure
 * is tested.
 */
#include "kernel/substructure/substr_tester.h"

#include <algorithm>
#include <string>

#include "kernel/foundation/bitvek.h"
#include "kernel/foundation/messages.h"
#include "kernel/input/brutto_weich.h"

namespace {

bool IsAny(const ATOMTYP& t) { return t.name == "A"; }

void Grow(VEK_1D<uint8_t>& history, int level) {
  history.ReAlloc(KPOS, level);
  if (history.x1_used < level) history.x1_used = level;
}

}  // namespace

bool SUBSTR_TESTER::TestFormula(const BRUTTO_WEICH* formula, int min_count, bool full_test) {
  if (!TesteInput()) return false;
  if (!full_test) return true;
  const int n = AtomCount();
  const std::string subname = name.c_str();
  for (int i = 1; i <= n; ++i) {
    const int types = atoms.X2Used(KPOS, i);
    if (types == 1 && IsAny(atoms(KPOS, i, 1))) continue;
    int present = 0;
    // With `min_count` above 0 every alternative type must occur, so the first missing one fails;
    // with 0 the atom is ruled out when none of its alternatives occurs.
    for (int t = 1; t <= types; ++t) {
      if (formula->HasTyp(atoms(KPOS, i, t), 1)) {
        ++present;
        continue;
      }
      if (min_count > 0) {
        AppendWarningFile(("SUBSTR(" + subname + "): atoms(" + std::to_string(i) + ") is not possible !\n").c_str());
        return false;
      }
    }
    if (min_count == 0 && present == 0) possible = false;
  }
  BITVEK counted;
  counted.ReAlloc(KPOS, n);
  // Pass 0 groups atoms of equal type, pass 1 atoms of equal name. Two atoms that share a name but
  // not a type are asked for once each in pass 0; pass 1 then asks for the name twice.
  for (int by_name = 0; by_name <= 1; ++by_name) {
    counted.Clear();
    for (int i = 1; i <= n; ++i) {
      // An atom with several alternative types belongs to no single group and stays out of the
      // counts.
      if (atoms.X2Used(KPOS, i) != 1 || counted(KPOS, i)) continue;
      const ATOMTYP& t = atoms(KPOS, i, 1);
      if (IsAny(t)) continue;
      counted.Set(KPOS, i);
      int same = 1;
      for (int j = i + 1; j <= n; ++j) {
        if (atoms.X2Used(KPOS, j) != 1 || counted(KPOS, j)) continue;
        const ATOMTYP& u = atoms(KPOS, j, 1);
        if (by_name ? !(u.name == t.name) : !(u == t)) continue;
        counted.Set(KPOS, j);
        ++same;
      }
      const bool fits = by_name ? formula->HasName(t.name, same) : formula->HasTyp(t, same);
      if (fits) continue;
      if (min_count > 0) {
        AppendWarningFile(("SUBSTR(" + subname + (by_name ? "): name of atoms(" : "): type of atoms(") +
                           std::to_string(i) + ") can't occur " + std::to_string(same) + "-times !\n")
                              .c_str());
        return false;
      }
      possible = false;
    }
  }
  return true;
}

SUBSTR_TESTER& SUBSTR_TESTER::operator=(const SUBSTR_TESTER& other) {
  if (&other == this) return *this;
  SUBSTR_DATA::operator=(other);
  ViewLike(other);
  return *this;
}

void SUBSTR_TESTER::ViewLike(const SUBSTR_TESTER& other) {
  if (other.mol != nullptr) {
    MOL_ACCESS_MOL::Init(other.mol);
    formula = other.formula;
  } else {
    AttachGenerator(other.fill, other.formula, other.descr);
  }
}

bool SUBSTR_TESTER::PlacedInTop(int atom) const {
  const int d = embeddings.X1Used();
  return d > 0 && embeddings(KPOS, d, atom) != -1;
}

// Pops until the top is a proper prefix of `e`: its placed atoms agree and `e` places at least one
// more. For e = (5, 8, -1) a top (5, 7, -1) differs and goes, while (5, -1, -1) stays. An
// embedding equal to `e` is popped too and so evaluated afresh.
void SUBSTR_TESTER::PopNonParts(const VEK_1D<int16_t>& e) {
  const int n = AtomCount();
  while (embeddings.X1Used() > 0) {
    const int d = embeddings.X1Used();
    bool differs = false;
    int extensions = 0;
    for (int i = 1; i <= n && !differs; ++i) {
      const int t = embeddings(KPOS, d, i);
      if (t >= 0 && e(KPOS, i) != t) differs = true;
      if (t == -1 && e(KPOS, i) >= 0) ++extensions;
    }
    if (!differs && extensions > 0) return;
    --embeddings.X1Used();
  }
}

// A rejected candidate is not pushed, and whatever it wrote at this level is overwritten by the
// next candidate there. An answer is read back only from below a pushed embedding, for which all
// six conditions have run.
uint8_t SUBSTR_TESTER::TestEmbedding(const VEK_1D<int16_t>& e, bool nested) {
  PopNonParts(e);
  const int level = embeddings.X1Used() + 1;
  uint8_t result = 1;
  // Cheapest first; the first violation ends the test.
  for (int c = 0; c < 6; ++c) {
    uint8_t r = 1;
    switch (c) {
      case 0: r = TestTypes(e, level); break;
      case 1: r = TestEdges(e, level); break;
      case 2: r = TestDistances(e, level); break;
      case 3: r = TestAromaticRings(e, level, nested); break;
      case 4: r = TestRings(e, level, nested); break;
      default: r = TestSets(e, level, nested); break;
    }
    if (r == 0) return 0;
    // Undecided does not end the loop, because a later condition may still answer 0.
    if (r == 2) result = 2;
  }
  const int n = AtomCount();
  embeddings.ReAlloc(KPOS, level);
  embeddings.ReAlloc(KPOS, level, n);
  embeddings.X2Used(KPOS, level) = n;
  for (int i = 1; i <= n; ++i) embeddings(KPOS, level, i) = e(KPOS, i);
  embeddings.X1Used() = level;
  return result;
}

// Takes the first pattern neighbour as the carrier. The result is 0 when there is none, or when it
// is unplaced or itself a hydrogen.
int SUBSTR_TESTER::Carrier(const VEK_1D<int16_t>& e, int a) const {
  if (neighbours.X2Used(KPOS, a) < 1) return 0;
  const int c = e(KPOS, neighbours(KPOS, a, 1));
  return c > 0 ? c : 0;
}

// The stored answer covers the whole condition, so a 2 one level down forces every row to be
// evaluated again. A 1 lets a row be skipped only if all its members were placed there, since
// their images are then unchanged.
bool SUBSTR_TESTER::SkipRow(const VEK_2D<int16_t>& rows, int r, const VEK_1D<uint8_t>& history, int level) const {
  if (level <= 1 || history(KPOS, level - 1) != 1) return false;
  const int members = rows.X2Used(KPOS, r);
  for (int k = 1; k <= members; ++k)
    if (!PlacedInTop(rows(KPOS, r, k))) return false;
  return true;
}

void SUBSTR_TESTER::AddVotes(const VEK_1D<int>& votes, int sign) {
  if (weight_row < 1 || weight_row > weights.X1Used()) return;
  const int n = std::min(votes.x1_used, weights.X2Used(KPOS, weight_row));
  for (int k = 1; k <= n; ++k) weights(KPOS, weight_row, k) += sign * votes(KPOS, k);
}

void SUBSTR_TESTER::VoteForMarked(const BITVEK& marked) {
  if (weight_row < 1 || weight_row > weights.X1Used()) return;
  const int n = std::min(marked.Dim(), weights.X2Used(KPOS, weight_row));
  for (int k = 1; k <= n; ++k)
    if (marked(KPOS, k)) weights(KPOS, weight_row, k) -= 1;
}

// Counts the images that match one of the entry's types, each image once. The count can only grow,
// so exceeding the maximum rejects even a partial embedding. An incomplete entry may leave a 1
// behind; it is still looked at later, because skipping needs all its members placed.
uint8_t SUBSTR_TESTER::TestTypes(const VEK_1D<int16_t>& e, int level) {
  Grow(typ_history, level);
  uint8_t result = 1;
  const int entries = typ_sets.X1Used();
  for (int r = 1; r <= entries; ++r) {
    const int members = typ_sets.X2Used(KPOS, r);
    if (level > 1 && typ_history(KPOS, level - 1) == 1) {
      bool all_placed = true;
      for (int k = 1; k <= members && all_placed; ++k) all_placed = PlacedInTop(typ_sets(KPOS, r, k));
      if (all_placed) continue;
    }
    bool complete = true;
    int count = 0;
    const int types = typ_types.X2Used(KPOS, r);
    for (int k = 1; k <= members; ++k) {
      const int img = e(KPOS, typ_sets(KPOS, r, k));
      if (img == -1) complete = false;
      if (img < 0) continue;
      for (int t = 1; t <= types; ++t) {
        const ATOMTYP& type = typ_types(KPOS, r, t);
        // Image 0 has no atom index to compare, so a hydrogen is matched by name.
        if (img == 0 ? type.name == "H" : AtomtypesKomp(KPOS, img, type)) {
          ++count;
          break;
        }
      }
      if (count > typ_max(KPOS, r)) {
        typ_history(KPOS, level) = 0;
        return 0;
      }
    }
    // An entry with atoms still to place decides nothing: the search places
    // the rest next, and an undecided answer would make it drop the
    // candidate, so that the complete occurrence were never reached.
    if (count < typ_min(KPOS, r) && complete) {
      typ_history(KPOS, level) = 0;
      return 0;
    }
  }
  typ_history(KPOS, level) = result;
  return result;
}

// Counts single, double and triple bonds between the image pairs and compares each count with its
// own range. Unbonded pairs count nowhere.
uint8_t SUBSTR_TESTER::TestEdges(const VEK_1D<int16_t>& e, int level) {
  Grow(edge_history, level);
  uint8_t result = 1;
  const int entries = edge_sets.X1Used();
  // A hydrogen image has one bond and no free valence.
  const auto open = [&](int img) { return img > 0 && ZSUMS(KPOS, img) < VALENZ(KPOS, img); };
  for (int r = 1; r <= entries; ++r) {
    const int pairs = edge_sets.X2Used(KPOS, r);
    if (level > 1 && edge_history(KPOS, level - 1) == 1) {
      bool all_placed = true;
      for (int k = 1; k <= pairs && all_placed; ++k) {
        const INT_PAIR& p = edge_sets(KPOS, r, k);
        all_placed = PlacedInTop(p.x) && PlacedInTop(p.y);
      }
      if (all_placed) continue;
    }
    bool complete = true, saturated = true;
    int k1 = 0, k2 = 0, k3 = 0;
    for (int k = 1; k <= pairs; ++k) {
      const INT_PAIR& pr = edge_sets(KPOS, r, k);
      const int p = e(KPOS, pr.x), q = e(KPOS, pr.y);
      if (p == -1 || q == -1) complete = false;
      if (open(p) || open(q)) saturated = false;
      if (p < 0 || q < 0) continue;
      if (p > 0 && q > 0) {
        const int m = ADJ(KPOS)(KPOS, p, q);
        if (m == 1) ++k1;
        if (m == 2) ++k2;
        if (m == 3) ++k3;
      } else {
        // A hydrogen image has no row in the bond matrix; its bond is taken as single.
        ++k1;
      }
      if (k1 > edge1_max(KPOS, r) || k2 > edge2_max(KPOS, r) || k3 > edge3_max(KPOS, r)) {
        edge_history(KPOS, level) = 0;
        return 0;
      }
    }
    // A shortfall is final once no end has a free valence. With edge2_min 1 and one single-bonded
    // pair, k2 is 0: an end with ZSUMS 3 and VALENZ 4 gives 2, two full ends give 0.
    if (complete && (k1 < edge1_min(KPOS, r) || k2 < edge2_min(KPOS, r) || k3 < edge3_min(KPOS, r))) {
      if (saturated) {
        edge_history(KPOS, level) = 0;
        return 0;
      }
      result = 2;
    }
  }
  edge_history(KPOS, level) = result;
  return result;
}
