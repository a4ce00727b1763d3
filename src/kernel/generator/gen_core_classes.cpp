// Classes of interchangeable atoms: the pruning both methods share.
//
// At level 1 a class holds equal atoms; each time an atom is saturated the
// classes of the next level split off the runs whose members bond equally to
// it. Members of a class cannot be told apart by anything placed so far, so
// bonds of the current atom to one class need only be tried with
// non-increasing multiplicities in class order.
#include <algorithm>

#include "kernel/foundation/one_based.h"
#include "kernel/generator/gen_core.h"
#include "kernel/partial/actual_fill.h"
#include "kernel/partial/z_beschr.h"

bool GEN_CORE::IsEquivalent(int a, int b) const {
  if (!atomStates->IsEqual(a, b)) return false;
  if (!hybridMarks) return true;
  const bool markedA = (*hybridAtoms)(KPOS, a);
  const bool markedB = (*hybridAtoms)(KPOS, b);
  if (markedA != markedB) return false;
  return !markedA || (*hybridValues)(KPOS, a) == (*hybridValues)(KPOS, b);
}

void GEN_CORE::InitClasses() {
  const int n = atomCount;
  int first = 1;
  for (int k = 1; k <= blockSizes.x1_used; ++k) first += blockSizes(KPOS, k);
  preparedRows_ = 0;
  classCount(KPOS, 1) = 0;
  for (int a = 1; a <= n; ++a) {
    classOf(KPOS, 1, a) = 0;
    classPosition(KPOS, 1, a) = 0;
  }
  int used = 0;  // slots of the level taken by the classes so far
  for (int a = first; a <= n; ++a) {
    if (classOf(KPOS, 1, a) != 0 || a == n || !IsEquivalent(a, a + 1)) continue;
    const int c = ++classCount(KPOS, 1);
    classStart(KPOS, 1, c) = static_cast<int16_t>(used);
    int size = 0;
    for (int b = a; b <= n; ++b) {
      if (b != a && (classOf(KPOS, 1, b) != 0 || !IsEquivalent(a, b))) continue;
      classMembers(KPOS, 1, used + ++size) = static_cast<int16_t>(b);
      classOf(KPOS, 1, b) = static_cast<int16_t>(c);
      classPosition(KPOS, 1, b) = static_cast<int16_t>(size);
    }
    classSize(KPOS, 1, c) = static_cast<int16_t>(size);
    classFirst_(KPOS, 1, c) = classMembers(KPOS, 1, used + 1);
    classLast_(KPOS, 1, c) = classMembers(KPOS, 1, used + size);
    used += size;
  }
  // The rows at which the canonicity test records its entries; the classes
  // are new, so no recorded entry holds.
  statesValidUpTo_ = 0;
  if (entryRow_.size() > static_cast<std::size_t>(n)) {
    for (int a = 1; a <= n; ++a) {
      const int c = classOf(KPOS, 1, a);
      entryRow_[static_cast<std::size_t>(a)] = c == 0 || classFirst_(KPOS, 1, c) == a ? 1 : 0;
    }
  }
}

void GEN_CORE::RefineClasses(int level, int atom) {
  EnsureViews();
  RefineLevel(level, atom);
}

void GEN_CORE::RefineLevel(int level, int atom) {
  // Runs for every saturated atom of the search.
  if (static_cast<uint32_t>(level) - 2u >= static_cast<uint32_t>(atomCount)) [[unlikely]]
    LevelOverflowStop(level);
  // Deep in the search most atoms stand alone: a level without classes
  // before it has none either, and when it had none the last time, there
  // is nothing to clear. The rest goes on in a function of its own, so
  // that this one needs no registers saved.
  if (classCounts_[level - 1] != 0 || classSlotsUsed_[static_cast<std::size_t>(level)] != 0) [[unlikely]]
    return SplitClasses(level, atom);
  // The level before has no classes, and neither had this one: every
  // prepared row after the level before begins reads no class, now as
  // then (the rows after it were prepared since that level was made, from
  // levels it made, which have none either), so the rows stand, wherever
  // the level now begins. Only a level limit above the level before would
  // have read rows from a level that no longer ends where it did.
  if (!options.keepClasslessRows || levelLimit < level - 1) ForgetRows(level, atom);
  if (canonViews_.savedAtoms != nullptr)
    canonViews_.savedAtoms[level] = static_cast<int16_t>(atom);
  else
    savedAtoms(KPOS, level) = static_cast<int16_t>(atom);
}

void GEN_CORE::SplitClasses(int level, int atom) {
  // Works on plain row pointers; every index is an atom in 1..n or a
  // member slot of a class.
  const int previous = level - 1;
  ForgetRows(level, atom);
  int16_t* const classAt = classOfRows_[static_cast<std::size_t>(level)];
  int16_t* const positionAt = classPositionRows_[static_cast<std::size_t>(level)];
  // Only the members of the level's previous classes carry a class number;
  // the positions are read only where the class number is set.
  {
    const std::size_t l = static_cast<std::size_t>(level);
    const int16_t* const slots = classMembersRows_[l];
    const int previouslyUsed = classSlotsUsed_[l];
    for (int s = 1; s <= previouslyUsed; ++s) classAt[slots[s]] = 0;
  }
  // The multiplicities are symmetric: the row of `atom` holds every one asked for.
  const uint8_t* const toAtom = multiplicityRows_[static_cast<std::size_t>(atom)];
  int made = 0;
  int used = 0;  // slots of this level taken by the classes made so far
  const std::size_t l = static_cast<std::size_t>(level);
  const std::size_t p = static_cast<std::size_t>(previous);
  const int count = classCounts_[previous];
  const int16_t* const previousSlots = classMembersRows_[p];
  int16_t* const levelSlots = classMembersRows_[l];
  const int16_t* const previousStart = classStartRows_[p];
  const int16_t* const previousSize = classSizeRows_[p];
  int16_t* const levelStart = classStartRows_[l];
  int16_t* const levelSize = classSizeRows_[l];
  int16_t* const levelFirst = classFirstRows_[l];
  int16_t* const levelLast = classLastRows_[l];
  for (int c = 1; c <= count; ++c) {
    const int size = previousSize[c];
    const int16_t* const members = previousSlots + previousStart[c];
    int t = 1;
    while (t <= size) {
      // The run of members bonding to `atom` like its first member, `atom`
      // left out, is copied as it is met: it becomes the next class when
      // it keeps two members at least, and a single one is taken back.
      const int m = toAtom[members[t]];
      const int nc = made + 1;
      int16_t* const into = levelSlots + used;
      int kept = 0;
      int u = t;
      do {
        const int b = members[u];
        if (b != atom) {
          into[++kept] = static_cast<int16_t>(b);
          classAt[b] = static_cast<int16_t>(nc);
          positionAt[b] = static_cast<int16_t>(kept);
        }
        ++u;
      } while (u <= size && toAtom[members[u]] == m);
      if (kept >= 2) {
        made = nc;
        levelStart[nc] = static_cast<int16_t>(used);
        levelSize[nc] = static_cast<int16_t>(kept);
        levelFirst[nc] = into[1];
        levelLast[nc] = into[kept];
        used += kept;
      } else if (kept == 1) {
        classAt[into[1]] = 0;
      }
      t = u;
    }
  }
  classCounts_[level] = static_cast<int16_t>(made);
  classSlotsUsed_[static_cast<std::size_t>(level)] = static_cast<int16_t>(used);
  if (canonViews_.savedAtoms != nullptr)
    canonViews_.savedAtoms[level] = static_cast<int16_t>(atom);
  else
    savedAtoms(KPOS, level) = static_cast<int16_t>(atom);
}
