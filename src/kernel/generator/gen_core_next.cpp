// The depth-first search of the generator core.
//
// Order of the search: the atoms in level order; for the current atom its
// partners in the order of its open-atom row; for each partner the
// multiplicities from min(maxBond, free valence) down to 1, then no bond.
// Block pairs come first, in their pair order. Every step derives the next
// candidate from the candidate or from the newest stack entry, so nothing
// is searched from the beginning and nothing is allocated.
#include <algorithm>

#include "kernel/foundation/one_based.h"
#include "kernel/generator/gen_core.h"
#include "kernel/partial/actual_fill.h"
#include "kernel/partial/z_beschr.h"
#include "kernel/generator/restr_manager.h"

bool GEN_CORE::Next() {
  if (passOver || !ok) return false;
  const int n = atomCount;
  if (n <= 1) {
    if (n == 1 && singlePending) {
      singlePending = false;
      ++statistics.structures;
      FillMolecule();
      return true;
    }
    passOver = true;
    return false;
  }
  EnsureViews();

  // Most calls return after a few steps: the clock is read only once a call
  // has taken `sliceCheckEvery` of them, and its slice is counted from there.
  sliceSteps_ = 0;
  sliceStarted_ = false;
  Step step;
  if (interim != nullptr && *interim) {
    *interim = false;
    step = resumeStep_;
  } else if (placedOrders != 0) {
    // The previous call returned a structure: go on from its newest bond.
    hasCandidate = false;
    step = Step::kSeek;
  } else {
    StartPass();
    step = Step::kSeek;
  }

  const bool result = leanPass_ ? Search<true>(step) : Search<false>(step);
  // A share that left its root on the way to the path had nothing after it.
  if (!result) resuming_ = false;
  return result;
}

template <bool lean>
bool GEN_CORE::Search(Step step) {
  bool result = false;
  bool done = false;
  // The steps are counted on a local: the search's byte stores would make a
  // member counter a load and a store at every step.
  const bool timed = interim != nullptr;
  const int checkEvery = std::max(1, options.sliceCheckEvery);
  // Counted from -1: the first step reaches 0, below every checkEvery, so
  // the clock is never read before it.
  int steps = -1;
  for (;;) {
    // Every step leaves its whole state in the members: the search can
    // return here and resume with the step it was about to take. One step
    // at least is taken per call, so that the search goes forward.
    if (timed && ++steps >= checkEvery && (steps = 0, SliceClockRead())) [[unlikely]] {
      resumeStep_ = step;
      *interim = true;
      ++statistics.timedReturns;
      return true;
    }
    // The steps that most often follow each other run on without passing
    // the head of the loop: advancing, the next partner, the seek, the
    // evaluation and what follows a placed bond. Each ends in a state the
    // loop can resume from, so the sequence stays the same.
    switch (step) {
      case Step::kAdvance:
        step = Advance<lean>(result, done);
        if (done || step != Step::kNextPartner) break;
        [[fallthrough]];
      case Step::kNextPartner:
        step = NextPartner<lean>();
        if (step != Step::kSeek) break;
        [[fallthrough]];
      case Step::kSeek:
        while (!hasCandidate) {
          if (partial->bondCount == 0) {
            passOver = true;
            return false;
          }
          RemoveTopBond<lean>();
        }
        [[fallthrough]];
      case Step::kEvaluate:
        step = Evaluate<lean>(result, done);
        if (done || step != Step::kAfterPush) break;
        [[fallthrough]];
      case Step::kAfterPush:
        // The flag is down here: Next lowers it before it resumes, and a
        // bond that raises it returns at once.
        if (!ok) return false;
        step = placedOrders == totalOrders ? Step::kComplete : Step::kAdvance;
        break;
      case Step::kComplete:
        step = Complete(result, done);
        break;
    }
    if (done) return result;
  }
}

GEN_CORE::Step GEN_CORE::SubtreeRoot(bool& result, bool& done) {
  const int64_t root = ++subtreeRoots_;
  if (root < options.subtreeFrom) return Step::kAdvance;
  if (root < options.subtreeTo) return Step::kEvaluate;
  return EndShare(result, done);
}

GEN_CORE::Step GEN_CORE::EndShare(bool& result, bool& done) {
  // The partial structure and the manager go back to the start of the pass.
  while (partial->bondCount > 0) PopBond();
  passOver = true;
  done = true;
  result = false;
  return Step::kSeek;
}

GEN_CORE::Step GEN_CORE::ShallowCandidate(bool& result, bool& done) {
  const int height = partial->bondCount + 1;
  if (resuming_ && height > options.subtreeDepth) {
    // Inside the one root of the share, on the way to the subtree to resume
    // after: the search stands on that path's bonds so far, and every
    // candidate before the path's bond at its height is refused (as a
    // restriction refuses a bond, which leaves the search's order as it is).
    const std::vector<GEN_CORE_BOND>& path = options.resumeAfter;
    const std::size_t k = static_cast<std::size_t>(height - options.subtreeDepth - 1);
    const int order = SiblingOrder(path[k]);
    if (order < 0) return Step::kAdvance;
    if (order == 0 && k + 1 < path.size()) return Step::kEvaluate;
    // The search is past the path: the subtree of its last bond was searched
    // by another, who may also have stood on bonds this search drops (a
    // search that comes back from a failed canonicity test skips a test
    // that a refused candidate meets, and goes on below bonds that hold no
    // structure); a candidate after one of them is the first of its own.
    resuming_ = false;
    resumedPast_ = order > 0;
    subtreeEnd_ = options.resumeEnd > options.subtreeDepth ? options.resumeEnd : options.subtreeDepth;
    SetShallowWatch();
    if (order == 0) return Step::kAdvance;
  }
  // Every candidate after the subtree the search ends with stands at its
  // height or above it: the bonds below it are gone.
  if (height <= subtreeEnd_) return EndShare(result, done);
  if (height == options.subtreeDepth) return SubtreeRoot(result, done);
  return Step::kEvaluate;
}

int GEN_CORE::SiblingOrder(const GEN_CORE_BOND& b) const {
  // At one stack height below the same bonds, the search takes the atom to
  // fill, its partners in number order and each partner's multiplicities
  // from the largest down.
  if (candFirst != b.first) return candFirst < b.first ? -1 : 1;
  if (candSecond != b.second) return candSecond < b.second ? -1 : 1;
  if (candMultiplicity != b.multiplicity) return candMultiplicity > b.multiplicity ? -1 : 1;
  return 0;
}

void GEN_CORE::SetShallowWatch() {
  int watch = std::max(options.subtreeDepth, subtreeEnd_);
  if (resuming_) watch = options.subtreeDepth + static_cast<int>(options.resumeAfter.size());
  shallowWatch_ = watch;
}

GEN_CORE_BOND GEN_CORE::StackBond(int height) const {
  if (partial == nullptr || height < 1 || height > partial->bondCount || stackFirst_ == nullptr) return {};
  return GEN_CORE_BOND{stackFirst_[height], stackSecond_[height], stackMultiplicity_[height]};
}

bool GEN_CORE::MayBranchAt(int height) const {
  if (partial == nullptr || height < 1 || height > partial->bondCount || stackFirst_ == nullptr) return false;
  // The free valence of the bond's first atom before it was placed; a bond
  // of smaller multiplicity, or none, to its partner leaves more of it for
  // the later partners (as Advance decides for a refused candidate).
  const int a = stackFirst_[height];
  int before = Free(a);
  for (int k = height; k <= partial->bondCount; ++k)
    if (stackFirst_[k] == a || stackSecond_[k] == a) before += stackMultiplicity_[k];
  return before - stackMultiplicity_[height] < supplyAt_[static_cast<std::size_t>(height)];
}

void GEN_CORE::EndWithSubtree(int height) {
  if (resuming_ || height > StackHeight() || height <= options.subtreeDepth || height <= subtreeEnd_) return;
  subtreeEnd_ = height;
  SetShallowWatch();
}

bool GEN_CORE::WillFillInNumberOrder() const {
  return method == 1 || (blockSizes.x1_used == 0 && manager != nullptr && manager->FillsInNumberOrder());
}

bool GEN_CORE::WillFilterCanonical() const {
  // FiltersCanonical, with the number order the pass will have.
  return !options.skipCanonicity && (method == 1 || (WillFillInNumberOrder() && options.canonicalOnly));
}

void GEN_CORE::StartPass() {
  passStarted_ = true;
  subtreeRoots_ = 0;
  // A path to resume after lies inside the one root of a share.
  resuming_ = options.subtreeDepth > 0 && !options.resumeAfter.empty() &&
              options.subtreeTo == options.subtreeFrom + 1;
  resumedPast_ = false;
  subtreeEnd_ = 0;
  SetShallowWatch();
  if (options.connectedOnly) components_.Reset(OneBased(atomStates->capacities), atomCount);
  // Filled in number order, the search meets the structures in falling
  // order of their rows, so the first of every isomorphism class it meets
  // is the one whose rows are largest: canonical labelling then keeps the
  // same structures when it drops the bonds whose completions all lose
  // against a renumbering.
  numberOrder_ = WillFillInNumberOrder();
  // A manager that refuses nothing beyond the component test and proposes
  // no atom is not asked, in either method: canonical labelling in number
  // order then starts from atom 1 and fills the first open atom next, as
  // orderly generation does. The store's look-ups read the bond stack only.
  managerIdle_ = (method == 1 || numberOrder_) && manager->Idle(options.connectedOnly);
  CheckFastPlacing();
  leanPass_ = SearchesLean();
  // The exchange test runs where the search fills in number order and
  // orderly rules decide what is returned; the twin rule anticipates it.
  twinTests_ = leanPass_ && numberOrder_ && FiltersCanonical() && options.exchangeTests && options.twinRows;
  passedTests_ = options.lookAhead && options.passedLookAhead;
  std::fill(twinAt_.begin(), twinAt_.end(), 0);
  hasCandidate = true;
  candMultiplicity = maxBond;
  if (blockSizes.x1_used > 0 || method == 1) {
    if (firstPairFirst != 0) {
      // The block pairs are decided first, from the first pair of the first
      // block that has two atoms.
      candFirst = firstPairFirst;
      candSecond = firstPairSecond;
      return;
    }
    candFirst = 1;
    candSecond = 2;
  } else {
    candFirst = manager->ChooseStartAtom();
    candSecond = candFirst == 1 ? 2 : 1;
  }
  int32_t& used = openCounts_[1];
  int16_t* const open = openRows_[1];
  used = 0;
  for (int a = 1; a <= atomCount; ++a)
    if (a != candFirst) open[++used] = static_cast<int16_t>(a);
  candLevel = 1;
  candPosition = 1;
  supplyAfter_ = SupplyAfter(1, 1, candFirst);
  passedSum_ = 0;
  passedMost_ = 0;
  // Atom 2 stands at position 1 of the row, and the atoms after it follow.
  if (leanPass_) candPosition = candSecond;
  InitClasses();
}

template <bool lean>
[[gnu::always_inline]] inline GEN_CORE::Step GEN_CORE::Evaluate(bool& result, bool& done) {
  const int i = candFirst;
  const int j = candSecond;
  const int m = candMultiplicity;
  pushed = false;
  ++statistics.candidatesTried;
  // The partners come from the open-atom rows, the first atom also from the
  // manager's proposals: checked once here, they index the plain views. A
  // lean search asks the manager for none: its atoms come from the rows, the
  // stack and number order, all in 1..n.
  if (!lean && (static_cast<uint32_t>(i) - 1u >= static_cast<uint32_t>(atomCount) ||
                static_cast<uint32_t>(j) - 1u >= static_cast<uint32_t>(atomCount))) [[unlikely]]
    AtomOutOfRangeStop(i, j);
  // In a lean search only the candidates before the first bond can fail to
  // fit: the start candidate takes maxBond whatever the two atoms' valences,
  // and a smaller multiplicity of it follows. Every later one comes from a
  // partner's free valence, from a bond just removed, or is a smaller
  // multiplicity of one that fitted while nothing changed.
  const bool checkFit = !lean || partial->bondCount == 0;
  if ((checkFit && (i == j || m < 1 || orders_[i] + m > capacity_[i] || orders_[j] + m > capacity_[j])) ||
      !OrderlyBondAllowed<lean>() ||
      (lean ? components_.StrandsFramed(i, j, m) : options.connectedOnly && components_.Strands(i, j, m)))
    return Step::kAdvance;
  if (!lean && !managerIdle_) {
    const bool allowed = manager->TestBond(i, j, m);
    if (!manager->ok) {
      ok = false;
      done = true;
      result = false;
      return Step::kSeek;
    }
    if (!allowed) return Step::kAdvance;
  }
  if (partial->bondCount < shallowWatch_) [[unlikely]] {
    const Step s = ShallowCandidate(result, done);
    if (s != Step::kEvaluate) return s;
  }
  // After the roots of the shares are numbered, so that they are numbered
  // alike with and without it.
  if constexpr (lean) {
    if (const int twin = twinAt_[static_cast<std::size_t>(candLevel)]; twin != 0 && TwinRaised(twin, i, j, m))
      return Step::kAdvance;
  }
  accept = true;
  if (method == 2 && partial->bondCount < totalOrders && checkPositions(KPOS, partial->bondCount + 1)) {
    if (!TestPartialStore()) {
      done = true;
      result = false;
      return Step::kSeek;
    }
  }
  if (!accept) return Step::kAdvance;
  pushed = true;
  if (PlaceBond<lean>()) {
    done = true;
    result = true;
    return Step::kSeek;
  }
  if (!ok) {
    done = true;
    result = false;
    return Step::kSeek;
  }
  return Step::kAfterPush;
}

template <bool lean>
[[gnu::always_inline]] inline GEN_CORE::Step GEN_CORE::Advance(bool& result, bool& done) {
  if (!manager->ok) {
    ok = false;
    done = true;
    result = false;
    return Step::kSeek;
  }
  const int i = candFirst;
  const int j = candSecond;
  const bool block = BlockPair<lean>(i, j);
  if (!pushed && !block && Free(i) - candMultiplicity >= supplyAfter_) {
    // A smaller multiplicity, or none, leaves i short: nothing below the
    // current partial structure but this candidate's siblings.
    hasCandidate = false;
    return Step::kSeek;
  }
  if (!pushed && candMultiplicity > 1) {
    --candMultiplicity;
    hasCandidate = true;
    return Step::kSeek;
  }
  if (block) {
    if (StepBlockPairs(i, j)) return Step::kSeek;
    OpenRowOne();
    InitClasses();
    candLevel = 1;
    candPosition = 0;
    if (method == 1) {
      candFirst = openRows_[1][1];
    } else {
      manager->ChooseFirstAtom();
      candFirst = manager->proposedAtom;
    }
    supplyAfter_ = SupplyAfter(1, 0, candFirst);
    return Step::kNextPartner;
  }
  if (Free(i) == 0) {
    const int level = candLevel + 1;
    int next = -1;
    int supply = 0;
    if (lean) {
      next = NextOpenSummed(i, supply);
    } else if (managerIdle_ && !blocks_) {
      // One pass over the row makes the next level's row, its first atom the
      // next to fill, and the sums.
      next = OpenNextRowSummed(candLevel, supply);
    } else {
      if (managerIdle_) OpenNextRow(candLevel);
      if (method == 1 || managerIdle_) {
        for (int a = i + 1; a <= atomCount; ++a) {
          if (Free(a) > 0) {
            next = a;
            break;
          }
        }
      } else {
        next = manager->proposedAtom;
      }
      if (next >= 1 && !blocks_) supply = RowSupplyWithout(level, next);
    }
    // Some atom still open can never be saturated: go back before the next
    // level is set up.
    if (next >= 1 && (lean || !blocks_) && rowBlocked_) {
      hasCandidate = false;
      return Step::kSeek;
    }
    // The atoms before `next` are saturated, their rows complete: when
    // those rows already lose against a renumbering, so does every
    // completion. The rows from i on are new: an exchange of one of their
    // atoms with the atom before it is tried first, being cheap, and before
    // the classes are refined, which it does not read.
    const bool testRows = next >= 1 && numberOrder_ && pushed && (lean || !blocks_) && !options.skipCanonicity &&
                          next - 1 <= atomCount - 2;
    if (testRows && options.exchangeTests && ExchangeRaisesNewRow(i, next - 1)) {
      PopBond();
      return Step::kSeek;
    }
    RefineLevel(level, i);
    levelLimit = static_cast<int16_t>(level);
    candLevel = level;
    candPosition = 0;
    // The atoms before `next` are saturated: the walk over the atoms starts after it.
    if (lean && next >= 1) candPosition = next;
    if (next < 1) {
      // Nothing left to fill from here: only a complete structure could
      // get here, and it does not; go back.
      hasCandidate = false;
      return Step::kSeek;
    }
    if (testRows && totalOrders - placedOrders >= options.earlyTestOrders && NoCompletionCanonical(next - 1)) {
      PopBond();
      return Step::kSeek;
    }
    candFirst = next;
    supplyAfter_ = !lean && blocks_ ? SupplyAfter(level, 0, next) : supply;
    passedSum_ = 0;
    passedMost_ = 0;
    if (lean && twinTests_) SetTwin(level, next, i);
  }
  return Step::kNextPartner;
}

// Level `level` has just been opened for `atom` after `filled`, the atom
// of the level before, was saturated: `filled` is its twin when it stands
// just before it and the two lay in one class of that level. The classes
// of a level are the equal atoms split by the rows of the atoms filled
// before it, and an atom that was never filled bonds only to atoms before
// it: so every row before `filled` holds the same in both columns.
inline void GEN_CORE::SetTwin(int level, int atom, int filled) {
  const int16_t* const classAt = classOfRows_[static_cast<std::size_t>(level - 1)];
  const int c = classAt[filled];
  const bool twin = filled == atom - 1 && c != 0 && classAt[atom] == c;
  twinAt_[static_cast<std::size_t>(level)] = static_cast<int16_t>(twin ? filled : 0);
}

// Whether the bond i-j of multiplicity m makes row i larger than the row
// of its twin: the columns from i + 1 up to j are compared, those before j
// that hold no bond of i reading 0. Sets twinEqualNext_: the two rows stay
// equal up to j.
inline bool GEN_CORE::TwinRaised(int twin, int i, int j, int m) {
  const uint8_t* const row = multiplicityRows_[static_cast<std::size_t>(twin)];
  const int top = partial->bondCount;
  int from = i + 1;
  if (top > 0 && stackFirst_[top] == i) {
    // The bonds of i placed so far left the rows equal up to the newest
    // one's column, or already lower.
    if (twinEqual_[static_cast<std::size_t>(top)] == 0) {
      twinEqualNext_ = 0;
      return false;
    }
    from = stackSecond_[top] + 1;
  }
  for (int k = from; k < j; ++k) {
    if (row[k] != 0) {
      twinEqualNext_ = 0;
      return false;
    }
  }
  if (m > row[j]) return true;
  twinEqualNext_ = m == row[j] ? 1 : 0;
  return false;
}

// The partners after `position` in the level's row, each up to the largest
// multiplicity it still takes.
int GEN_CORE::SupplyAfter(int level, int position, int atom) const {
  const int size = openCounts_[level];
  const int16_t* const open = openRows_[level];
  int supply = 0;
  for (int p = position + 1; p <= size; ++p) {
    const int j = open[p];
    if (j == atom || IsBlockPair(atom, j)) continue;
    supply += std::min<int>(maxBond, Free(j));
  }
  return supply;
}

// The next level's row keeps the atoms of the level's row that still have
// free valence. Unless the manager's modules read it, it is made when the
// search goes on to that level, not when the bond that saturates the
// level's atom is placed: the last bond of every complete structure
// saturates one, and its row would never be read.
[[gnu::always_inline]] inline void GEN_CORE::OpenNextRow(int level) {
  const int size = openCounts_[level];
  const int16_t* const open = openRows_[level];
  int16_t* const next = openRows_[level + 1];
  // Written without a branch: every atom goes to the next slot, which
  // only an atom with free valence keeps.
  int used = 0;
  for (int p = 1; p <= size; ++p) {
    const int a = open[p];
    next[used + 1] = static_cast<int16_t>(a);
    used += capacity_[a] > orders_[a] ? 1 : 0;
  }
  openCounts_[level + 1] = used;
}

// Every atom with free valence but the first one filled stands in the row
// of each level (without blocks), the level's own atom among them: the sum
// needs no test per partner.
//
// Two atoms of the row hold no bond yet: every bond has an atom that was
// being filled when it was placed, and the search leaves an atom only once
// it is saturated. So each atom of the row can still take up to
// min(maxBond, free valence) from every other, and no more: one that needs
// more than that sum can never be saturated. It is enough to ask about the
// atom of the largest free valence.
[[gnu::always_inline]] inline int GEN_CORE::RowSupplyWithout(int level, int atom) {
  const int size = openCounts_[level];
  const int16_t* const open = openRows_[level];
  const uint8_t* const capacity = capacity_;
  const uint8_t* const orders = orders_;
  const int most = maxBond;
  int supply = 0;
  int largest = 0;
  for (int p = 1; p <= size; ++p) {
    const int j = open[p];
    supply += std::min(most, capacity[j] - orders[j]);
    largest = std::max(largest, capacity[j] - orders[j]);
  }
  rowBlocked_ = options.lookAhead && largest + std::min(most, largest) > supply;
  return supply - std::min(most, capacity[atom] - orders[atom]);
}

// OpenNextRow and RowSupplyWithout of the next level in one pass, for a
// pass without blocks filled in number order: every atom still open stands
// in the row in number order and the atoms before the level's own are
// saturated, so the first atom of the next row is the next to fill. Returns
// it, -1 when the row is empty; supply as RowSupplyWithout gives it.
[[gnu::always_inline]] inline int GEN_CORE::OpenNextRowSummed(int level, int& supply) {
  const int size = openCounts_[level];
  const int16_t* const open = openRows_[level];
  int16_t* const next = openRows_[level + 1];
  const uint8_t* const capacity = capacity_;
  const uint8_t* const orders = orders_;
  const int most = maxBond;
  int used = 0;
  int sum = 0;
  int largest = 0;
  for (int p = 1; p <= size; ++p) {
    const int a = open[p];
    const int f = capacity[a] - orders[a];
    next[used + 1] = static_cast<int16_t>(a);
    used += f > 0 ? 1 : 0;
    sum += std::min(most, f);
    largest = std::max(largest, f);
  }
  openCounts_[level + 1] = used;
  rowBlocked_ = options.lookAhead && largest + std::min(most, largest) > sum;
  if (used == 0) return -1;
  const int first = next[1];
  supply = sum - std::min(most, capacity[first] - orders[first]);
  return first;
}

// NextOpenSummed: the first atom after `atom` with free valence, -1 when
// none is left, and the sums of OpenNextRowSummed over the atoms after
// `atom`, which hold every atom still open.
[[gnu::always_inline]] inline int GEN_CORE::NextOpenSummed(int atom, int& supply) {
  const int n = atomCount;
  const uint8_t* const capacity = capacity_;
  const uint8_t* const orders = orders_;
  int first = atom + 1;
  while (first <= n && capacity[first] == orders[first]) ++first;
  rowBlocked_ = false;
  if (first > n) return -1;
  const int most = maxBond;
  int sum = 0;
  int largest = 0;
  for (int a = first; a <= n; ++a) {
    const int f = capacity[a] - orders[a];
    sum += std::min(most, f);
    largest = std::max(largest, f);
  }
  rowBlocked_ = options.lookAhead && largest + std::min(most, largest) > sum;
  supply = sum - std::min(most, capacity[first] - orders[first]);
  return first;
}

template <bool lean>
[[gnu::always_inline]] inline GEN_CORE::Step GEN_CORE::NextPartner() {
  const int i = candFirst;
  int supply = supplyAfter_;
  const int size = lean ? atomCount : openCounts_[candLevel];
  const int16_t* const open = lean ? nullptr : openRows_[candLevel];
  const int need = Free(i);
  if (lean && candPosition != i) {
    // The partner at the position is passed, with the valence it keeps.
    const int f = Free(candPosition);
    const int given = std::min<int>(maxBond, f);
    passedSum_ += given;
    passedMost_ = std::max(passedMost_, f + given);
    if (passedMost_ > passedSum_ + supply && passedTests_) {
      hasCandidate = false;
      return Step::kSeek;
    }
  }
  while (candPosition < size) {
    ++candPosition;
    const int j = lean ? candPosition : open[candPosition];
    // A saturated partner takes no bond, and no multiplicity above either
    // atom's free valence fits.
    if (j == i || capacity_[j] == orders_[j] || BlockPair<lean>(i, j)) continue;
    const int most = std::min({static_cast<int>(maxBond), need, Free(j)});
    supply -= std::min<int>(maxBond, Free(j));
    // Even the largest bond to j leaves i more than the later partners take.
    if (need - most > supply) break;
    candSecond = j;
    candMultiplicity = most;
    supplyAfter_ = supply;
    hasCandidate = true;
    return Step::kSeek;
  }
  supplyAfter_ = supply;
  hasCandidate = false;
  return Step::kSeek;
}

GEN_CORE::Step GEN_CORE::Complete(bool& result, bool& done) {
  Verdict verdict = kCanonical;
  if (canonicityPaused_) {
    canonicityPaused_ = false;
    verdict = RunCanonicity(canonicityRow_, true);
  } else {
    // In canonical labelling a structure the test rejects is one the
    // caller's store has met before, so it is not returned.
    const bool tested = TestsCanonicity();
    if (tested) {
      RefineLevel(candLevel + 1, candFirst);
      levelLimit = static_cast<int16_t>(candLevel + 1);
    }
    if (tested && !options.skipCanonicity) {
      ++statistics.canonicityTests;
      verdict = TestComplete(interim != nullptr);
    }
  }
  if (verdict != kPaused && recording_) EndReuse(verdict == kCanonical);
  if (verdict == kPaused) {
    // A long test goes on at the next call, where it stopped.
    canonicityPaused_ = true;
    resumeStep_ = Step::kComplete;
    *interim = true;
    ++statistics.timedReturns;
    done = true;
    result = true;
    return Step::kSeek;
  }
  const bool canonical = verdict == kCanonical;
  reached_[static_cast<std::size_t>(partial->bondCount)] |=
      canonical ? kReachedComplete | kReachedCanonical : kReachedComplete;
  if (canonical) {
    ++statistics.structures;
    if (countStructures && interim != nullptr && options.connectedOnly) {
      // The caller needs only the number: the search goes on from the
      // newest bond, as the next call would after a returned structure.
      if (components_.Connected()) ++counted;
      hasCandidate = false;
      if (counted < countLimit) return Step::kSeek;
      resumeStep_ = Step::kSeek;
      *interim = true;
      done = true;
      result = true;
      return Step::kSeek;
    }
    FillMolecule();
    done = true;
    result = true;
    return Step::kSeek;
  }
  ++statistics.canonicityFailures;
  // Every structure that keeps the bonds up to the backtrack pair fails the
  // same way: drop the bonds after it.
  bool removed = false;
  for (;;) {
    const int top = partial->bondCount;
    const int a = stackFirst_[top];
    const int b = stackSecond_[top];
    if (a < backtrackFirst || (a == backtrackFirst && b <= backtrackSecond)) break;
    // A share of the pass keeps its root: the bonds below it go, which the
    // structures that fail hold too.
    if (top <= options.subtreeDepth) break;
    PopBond();
    removed = true;
    if (partial->bondCount == 0) {
      passOver = true;
      done = true;
      result = false;
      return Step::kSeek;
    }
  }
  if (!removed) PopBond();
  pushed = true;
  return Step::kAdvance;
}

// Makes the first block pair after (a, b) that can still take a bond the
// candidate; false when the pairs run out.
bool GEN_CORE::StepBlockPairs(int a, int b) {
  for (;;) {
    const int f = nextPairFirst(KPOS, a, b);
    const int s = nextPairSecond(KPOS, a, b);
    if (f == 0) return false;
    a = f;
    b = s;
    const int m = std::min<int>(maxBond, Free(a));
    if (m > 0) {
      candFirst = a;
      candSecond = b;
      candMultiplicity = m;
      hasCandidate = true;
      return true;
    }
  }
}

void GEN_CORE::OpenRowOne() {
  int32_t& used = openCounts_[1];
  int16_t* const open = openRows_[1];
  used = 0;
  for (int a = 1; a <= atomCount; ++a)
    if (Free(a) > 0) open[++used] = static_cast<int16_t>(a);
}

void GEN_CORE::PushBond() { PlaceBond(); }

template <bool lean>
[[gnu::always_inline]] inline bool GEN_CORE::PlaceBond() {
  const int i = candFirst;
  const int j = candSecond;
  const int m = candMultiplicity;
  const bool block = BlockPair<lean>(i, j);
  ++statistics.placements;
  if constexpr (lean)
    components_.AddBondFramed(i, j, m);
  else if (options.connectedOnly)
    components_.AddBond(i, j, m);
  reached_[static_cast<std::size_t>(partial->bondCount) + 1] = 0;
  if (block) {
    partial->AddBond(i, j, m);
  } else {
    // The candidate's partner comes from the row of its level: the level
    // of the newest bond, one more when that bond's first atom is another
    // one, and 1 after the block pairs.
    const int level = candLevel;
    // A level is opened per atom that is filled: n of them, and the row
    // after the last. More would mean an atom was filled twice.
    if (level > atomCount) [[unlikely]]
      LevelOverflowStop(level);
    if (lean || leanPlacing_) [[likely]]
      partial->PushLean(i, j, m, level, candPosition);
    else if (fastPlacing_)
      partial->PushTop(i, j, m, level, candPosition);
    else
      partial->PushBond(i, j, m, level, candPosition);
    supplyAt_[static_cast<std::size_t>(partial->bondCount)] = static_cast<int16_t>(supplyAfter_);
    if constexpr (lean) {
      const std::size_t h = static_cast<std::size_t>(partial->bondCount);
      twinEqual_[h] = twinEqualNext_;
      passedSumAt_[h] = static_cast<int16_t>(passedSum_);
      passedMostAt_[h] = static_cast<int16_t>(passedMost_);
    }
    // The manager's modules read the next row as soon as they hear of the bond.
    if (!lean && !managerIdle_ && Free(i) == 0) OpenNextRow(level);
  }
  if (!lean && !managerIdle_) manager->AddBond(i, j, m, !block && method == 2);
  placedOrders = static_cast<int16_t>(placedOrders + m);
  if (++interimCounter == 10) [[unlikely]] {
    interimCounter = 0;
    if (interim != nullptr) {
      *interim = true;
      resumeStep_ = Step::kAfterPush;
      return true;
    }
  }
  return false;
}

void GEN_CORE::PopBond() {
  if (leanPass_)
    RemoveTopBond<true>();
  else
    RemoveTopBond<false>();
}

// The newest bond a-b leaves the partial structure.
template <bool lean>
[[gnu::always_inline]] inline void GEN_CORE::RemoveFromPartial(int a, int b) {
  if (lean || leanPlacing_) [[likely]]
    partial->PopLean();
  else if (fastPlacing_)
    partial->PopTop();
  else
    partial->RemoveBond(a, b);
}

template <bool lean>
[[gnu::always_inline]] inline void GEN_CORE::RemoveTopBond() {
  const int k = partial->bondCount;
  const int a = stackFirst_[k];
  const int b = stackSecond_[k];
  const int m = stackMultiplicity_[k];
  fillValid_ = std::min(fillValid_, k - 1);
  CountRemoval(k);
  if constexpr (lean) {
    passedSum_ = passedSumAt_[static_cast<std::size_t>(k)];
    passedMost_ = passedMostAt_[static_cast<std::size_t>(k)];
  }
  if (a < changedFrom_) changedFrom_ = static_cast<int16_t>(a);
  placedOrders = static_cast<int16_t>(placedOrders - m);
  const bool block = BlockPair<lean>(a, b);
  if (m > 1) {
    candFirst = a;
    candMultiplicity = m - 1;
    if (block) {
      candSecond = b;
    } else {
      candLevel = stackLevel_[k];
      candPosition = stackPosition_[k];
      candSecond = lean ? b : openRows_[candLevel][candPosition];
    }
    RemoveFromPartial<lean>(a, b);
    hasCandidate = true;
    if (!block) {
      supplyAfter_ = supplyAt_[static_cast<std::size_t>(k)];
      // The smaller multiplicity leaves a more than the later partners take.
      if (Free(a) - candMultiplicity > supplyAfter_) hasCandidate = false;
    }
  } else if (block) {
    RemoveFromPartial(a, b);
    if (!StepBlockPairs(a, b)) {
      OpenRowOne();
      InitClasses();
      candLevel = 1;
      candFirst = openRows_[1][1];
      candPosition = 1;
      supplyAfter_ = SupplyAfter(1, 1, candFirst);
      NextPartner();
      if (!hasCandidate) candSecond = candFirst;
    }
  } else {
    candLevel = stackLevel_[k];
    candPosition = stackPosition_[k];
    candFirst = a;
    RemoveFromPartial<lean>(a, b);
    supplyAfter_ = supplyAt_[static_cast<std::size_t>(k)];
    NextPartner<lean>();
    if (!hasCandidate) candSecond = candFirst;
  }
  if constexpr (lean)
    components_.RemoveBondFramed();
  else if (options.connectedOnly)
    components_.RemoveBond(m);
  if (!lean && !managerIdle_) manager->RemoveBond(a, b, m);
}
