// Canonicity test of orderly generation and the automorphisms it finds.
//
// A complete structure is canonical when its multiplicity matrix, read row
// by row over the upper triangle, is maximal among the renumberings that
// only exchange interchangeable atoms. The search fixes one position after
// the other; the choices for a position are the members of its class at the
// level the position lies in, and within a row the columns of one class are
// matched at once by a bucket sort on multiplicities, so a class costs one
// pass instead of a branch per permutation. A renumbering that keeps the
// matrix is an automorphism; after one the search jumps back to the first
// position it moved, since the rest of that coset gives nothing new.
//
// The test runs for every complete structure, so its inner loops work on
// plain pointers into the tables that Init sized for n atoms; every index
// they use is an atom or a position in 1..n by construction.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "kernel/foundation/one_based.h"
#include "kernel/generator/gen_core.h"
#include "kernel/partial/actual_fill.h"

namespace {
// The search has not left the identity yet: above every position.
constexpr int16_t kNotMoved = std::numeric_limits<int16_t>::max();

// One count of multiplicity h (up to 3) in the packed counts of a range.
constexpr uint64_t kCountUnit[4] = {uint64_t{1}, uint64_t{1} << 16, uint64_t{1} << 32, uint64_t{1} << 48};

// Exchanges the atoms at positions p and q of the renumbering, keeping
// where each atom stands in step.
inline void ExchangeAtoms(int16_t* at, int16_t* where, int p, int q) {
  const int16_t x = at[p];
  const int16_t y = at[q];
  at[p] = y;
  at[q] = x;
  where[y] = static_cast<int16_t>(p);
  where[x] = static_cast<int16_t>(q);
}
}  // namespace

inline void GEN_CORE::PrepareCanonicity(int rows) {
  const int n = atomCount;
  foundAutomorphisms.X1Used() = 0;
  moved = kNotMoved;
  if (!permIdentity_) {
    // A test that ended otherwise than canonical may have left exchanges
    // made and atoms in the buckets.
    int16_t* const at = canonViews_.perm;
    int16_t* const where = canonViews_.permPosition;
    for (int k = 1; k <= n; ++k) {
      at[k] = static_cast<int16_t>(k);
      where[k] = static_cast<int16_t>(k);
    }
    int32_t* const fill = canonViews_.bucketUsed;
    for (int h = 1; h <= maxBond + 1; ++h) fill[h] = 0;
    permIdentity_ = true;
  }
  canonViews_.choice[1] = 0;
  if (collectAutomorphisms) labelled.Clear();
  // The rows read only the classes of their own level and where the next
  // level begins: those that no refinement has touched since the last test
  // stand as they were (RefineClasses and InitClasses cut preparedRows_).
  if (rows > preparedRows_) PrepareRows(preparedRows_ + 1, rows);
}

void GEN_CORE::PrepareRows(int from, int rows) {
  // Per position: the last position whose atom may be exchanged into it,
  // and the classes its row's comparison reads.
  const int16_t* const saved = canonViews_.savedAtoms;
  int16_t* const lastChoices = canonViews_.lastChoice;
  RowClasses* const rowClasses = rowClasses_.data();
  int16_t* const levelOfRow = levelOfRow_.data();
  int16_t* const lastChoiceUpTo = lastChoiceUpTo_.data();
  const int limit = levelLimit;
  int level = from > 1 ? levelOfRow[from - 1] : 0;
  RowClasses classes;
  if (level > 0) classes = rowClasses[from - 1];
  // Position j lies in the level of the classes made before atom j was
  // reached: the rows after `levelEnd` lie in the next level, if any.
  const auto endOf = [saved, limit](int l) {
    return l == 0 ? 0 : l < limit ? static_cast<int>(saved[l + 1]) : std::numeric_limits<int>::max();
  };
  int levelEnd = endOf(level);
  int upTo = lastChoiceUpTo[from - 1];
  for (int j = from; j <= rows; ++j) {
    if (j > levelEnd) {
      ++level;
      const std::size_t l = static_cast<std::size_t>(level);
      classes.classAt = classOfRows_[l];
      classes.firsts = classFirstRows_[l];
      classes.lasts = classLastRows_[l];
      levelEnd = endOf(level);
    }
    levelOfRow[j] = static_cast<int16_t>(level);
    const int c = classes.classAt[j];
    classes.own = c;
    rowClasses[j] = classes;
    const int lastChoice = c == 0 ? j : classes.lasts[c];
    lastChoices[j] = static_cast<int16_t>(lastChoice);
    if (lastChoice > j) upTo = j;
    lastChoiceUpTo[j] = static_cast<int16_t>(upTo);
  }
  preparedRows_ = static_cast<int16_t>(rows);
}

// Whether row j under the identity passes the comparison of IsCanonical:
// there the single columns compare equal, and a range passes when its
// columns' multiplicities do not increase.
bool GEN_CORE::IdentityRowPasses(const uint8_t* original, const RowClasses& classes, int j, int n) {
  for (int k = j + 1; k < n; ++k) {
    const int c = classes.classAt[k];
    if (classes.InRange(c, j) && classes.classAt[k + 1] == c && original[k + 1] > original[k]) return false;
  }
  return true;
}

bool GEN_CORE::IsCanonical(bool searchBuilt) {
  EnsureViews();
  // Only orderly passes size the test's tables.
  if (canonViews_.perm == nullptr) [[unlikely]]
    FatalStop(KPOS, "GEN_CORE::IsCanonical ohne Tabellen der Kanonizitaetspruefung !!\n");
  PrepareCanonicity(atomCount);
  orderedRows_ = searchBuilt;
  return RunCanonicity(1, false, searchBuilt) == kCanonical;
}

inline bool GEN_CORE::ReuseOn() const {
  // The group of every structure is needed whole, and blocks fill the atoms
  // out of number order: then every test walks all its rows.
  const int n = atomCount;
  return options.reuseEntries && !collectAutomorphisms && blockSizes.x1_used == 0 && n > 2 &&
         entryRow_.size() > static_cast<std::size_t>(n);
}

inline int GEN_CORE::ReusableRow() const {
  // The rows before the class of the first changed atom read as before.
  const int n = atomCount;
  const int changed = changedFrom_;
  int valid = 1;
  if (changed >= 1 && changed <= n) {
    const int c = classOfRows_[1][changed];
    valid = c == 0 ? changed : classFirstRows_[1][c];
  }
  int row = std::max(std::min<int>(valid, statesValidUpTo_), 1);
  while (row > 1 && entryRow_[static_cast<std::size_t>(row)] == 0) --row;
  return row;
}

bool GEN_CORE::NoCompletionCanonical(int rows) {
  ++statistics.earlyTests;
  // The atoms before the first one changed since the last complete test
  // are saturated and bond as they did there, so the recorded entries hold
  // for this structure too. Their row's test ran to its end: no renumbering
  // raised a row before it, and when every complete row lies before it,
  // none can be raised now.
  int floor = 1;
  if (ReuseOn()) {
    floor = ReusableRow();
    if (floor > rows) {
      ++statistics.earlyTestsTakenUp;
      return false;
    }
  }
  PrepareCanonicity(rows);
  orderedRows_ = true;
  Verdict verdict;
  if (floor >= 2) {
    ++statistics.earlyTestsTakenUp;
    replayNext_ = 0;
    entryLoaded_ = false;
    // No position from the floor on has a choice and the row recorded no
    // entry: there is nothing to try.
    const int last = std::max<int>(lastChoiceUpTo_[static_cast<std::size_t>(rows)], 1);
    const std::size_t stride = static_cast<std::size_t>(atomCount) + 1;
    if (last < floor && entryStates_[static_cast<std::size_t>(floor)].size() < stride) {
      permIdentity_ = true;
      return false;
    }
    replayFloor_ = static_cast<int16_t>(floor);
    verdict = RunRows<true, true>(floor, false, true, rows);
    replayFloor_ = 0;
  } else {
    verdict = RunRows<true, true>(1, false, true, rows);
  }
  if (verdict != kNotCanonical) return false;
  ++statistics.earlyRejections;
  return true;
}

inline int GEN_CORE::ExchangeOrder(int p, int q, int rows) const {
  // Every entry read lies in a row up to `rows`, or in its column: all of
  // them are final, so the order holds for every completion.
  const int n = atomCount;
  const uint8_t* const* const A = multiplicityRows_.data();
  // The rows before p change only in the columns p and q, which trade places.
  for (int j = 1; j < p; ++j) {
    const int raised = A[j][q];
    const int original = A[j][p];
    if (raised != original) return raised > original ? 1 : -1;
  }
  const auto order = [](int a, int b) { return a > b ? 1 : -1; };
  // Rows p..q-1: row p reads the row of q; each reads, in column q, its
  // entry of column p, the other columns (all after p) as they stand.
  const int beforeQ = std::min(q - 1, rows);
  for (int j = p; j <= beforeQ; ++j) {
    const uint8_t* const renumbered = j == p ? A[q] : A[j];
    const uint8_t* const original = A[j];
    for (int k = j + 1; k < q; ++k)
      if (renumbered[k] != original[k]) return order(renumbered[k], original[k]);
    if (renumbered[p] != original[q]) return order(renumbered[p], original[q]);
    for (int k = q + 1; k <= n; ++k)
      if (renumbered[k] != original[k]) return order(renumbered[k], original[k]);
  }
  // Row q reads the row of p after column q; the rows after q read only
  // columns after q, which stand as they were.
  if (q <= rows) {
    const uint8_t* const renumbered = A[p];
    const uint8_t* const original = A[q];
    for (int k = q + 1; k <= n; ++k)
      if (renumbered[k] != original[k]) return order(renumbered[k], original[k]);
  }
  return 0;
}

bool GEN_CORE::ExchangeRaisesRows(int from, int rows) {
  EnsureViews();
  // Equal atoms carry consecutive numbers, so q - 1 is equal to q exactly
  // when both lie in one class of the first level.
  const int16_t* const classAt = classOfRows_[1];
  for (int q = std::max(from, 2); q <= rows; ++q) {
    const int c = classAt[q];
    if (c != 0 && classAt[q - 1] == c && ExchangeOrder(q - 1, q, rows) > 0) {
      ++statistics.exchangeRejections;
      return true;
    }
  }
  return false;
}

bool GEN_CORE::SliceClockRead() {
  sliceSteps_ = 0;
  const auto now = std::chrono::steady_clock::now();
  if (!sliceStarted_) {
    sliceStarted_ = true;
    sliceStart_ = now;
    // A slice of no length ends at the first reading.
    return options.interimSlice_s <= 0.0;
  }
  const std::chrono::duration<double> spent = now - sliceStart_;
  return spent.count() >= options.interimSlice_s;
}

inline void GEN_CORE::BeginReuse() {
  const int n = atomCount;
  replayFloor_ = 0;
  entryLoaded_ = false;
  recording_ = ReuseOn();
  if (!recording_) return;
  int floor = ReusableRow();
  changedFrom_ = static_cast<int16_t>(n + 1);
  if (floor >= 2) {
    replayFloor_ = static_cast<int16_t>(floor);
    replayNext_ = 0;
    ++statistics.testsTakenUp;
  } else {
    floor = 1;
  }
  // Only rows up to the deepest one recorded into hold entries.
  for (int row = floor + 1; row <= entriesTop_; ++row) entryStates_[static_cast<std::size_t>(row)].clear();
  if (entriesTop_ > floor) entriesTop_ = static_cast<int16_t>(floor);
  recordAbove_ = static_cast<int16_t>(floor);
  reuseCut_ = static_cast<int16_t>(n);
}

inline bool GEN_CORE::LoadEntry() {
  const int n = atomCount;
  const std::vector<int16_t>& entries = entryStates_[static_cast<std::size_t>(replayFloor_)];
  const std::size_t stride = static_cast<std::size_t>(n) + 1;
  const std::size_t offset = static_cast<std::size_t>(replayNext_) * stride;
  if (offset + stride > entries.size()) return false;
  ++replayNext_;
  ++statistics.entriesTakenUp;
  const int16_t* const e = entries.data() + offset;
  moved = e[0];
  // Far fewer entries are taken up than recorded: the positions of the
  // atoms are read off the renumbering here instead of being recorded.
  int16_t* const at = canonViews_.perm;
  int16_t* const where = canonViews_.permPosition;
  for (int p = 1; p <= n; ++p) {
    at[p] = e[p];
    where[e[p]] = static_cast<int16_t>(p);
  }
  canonViews_.choice[replayFloor_] = static_cast<int16_t>(replayFloor_ - 1);
  entryLoaded_ = true;
  return true;
}

void GEN_CORE::RecordEntry(int row) {
  const int n = atomCount;
  std::vector<int16_t>& entries = entryStates_[static_cast<std::size_t>(row)];
  if (row > entriesTop_) entriesTop_ = static_cast<int16_t>(row);
  entries.push_back(moved);
  entries.insert(entries.end(), canonViews_.perm + 1, canonViews_.perm + 1 + n);
}

void GEN_CORE::EndReuse(bool completed) {
  // The rows up to the floor kept their entries; the rows after it hold
  // every entry when the test ran to its end and no automorphism cut them.
  const int floor = replayFloor_ > 0 ? replayFloor_ : 1;
  statesValidUpTo_ = static_cast<int16_t>(completed ? std::max<int>(reuseCut_, floor) : floor);
  if (floor == 1 && !completed) statesValidUpTo_ = 0;
  recording_ = false;
  replayFloor_ = 0;
}

GEN_CORE::Verdict GEN_CORE::TestComplete(bool mayPause) {
  const int n = atomCount;
  PrepareCanonicity(n);
  BeginReuse();
  orderedRows_ = true;
  const int floor = replayFloor_;
  if (floor > 0 && n > 1) {
    // Most often no position from the floor on has a choice and the row
    // recorded no entry: the test has nothing to try.
    const int last = std::max<int>(lastChoiceUpTo_[static_cast<std::size_t>(n - 1)], 1);
    const std::size_t stride = static_cast<std::size_t>(n) + 1;
    if (last < floor && entryStates_[static_cast<std::size_t>(floor)].size() < stride) {
      permIdentity_ = true;
      return kCanonical;
    }
  }
  return RunRows<true, false>(floor > 0 ? floor : 1, mayPause, true, 0);
}

GEN_CORE::Verdict GEN_CORE::RunCanonicity(int j, bool mayPause, bool searchBuilt, int finalRows) {
  // A resumed test goes on with the structure it began with.
  if (searchBuilt) orderedRows_ = true;
  // Each kind of test gets a loop of its own, free of the tests of the others.
  if (orderedRows_) {
    return finalRows > 0 ? RunRows<true, true>(j, mayPause, searchBuilt, finalRows)
                         : RunRows<true, false>(j, mayPause, searchBuilt, finalRows);
  }
  return finalRows > 0 ? RunRows<false, true>(j, mayPause, searchBuilt, finalRows)
                       : RunRows<false, false>(j, mayPause, searchBuilt, finalRows);
}

template <bool ordered, bool partialRows>
GEN_CORE::Verdict GEN_CORE::RunRows(int j, bool mayPause, bool searchBuilt, int finalRows) {
  const int n = atomCount;
  // The rows compared: all of them, or the complete rows of a partial
  // structure. A partial structure's comparison gives a verdict only where
  // it finds a larger entry; when its rows run out, or a renumbered entry is
  // smaller (bonds still to come may raise it), that renumbering proves
  // nothing and the next is tried. A bounded number of steps keeps the test
  // cheap where many renumberings agree on the complete rows.
  const int lastRow = partialRows ? finalRows : n - 1;
  int stepsLeft = partialRows ? kPartialTestSteps : 0;
  const uint8_t* const* const A = canonViews_.rows;
  int16_t* const at = canonViews_.perm;             // atom at each position
  int16_t* const where = canonViews_.permPosition;  // position of each atom
  int16_t* const choices = canonViews_.choice;
  const int16_t* const lastChoices = canonViews_.lastChoice;
  const RowClasses* const rowClasses = rowClasses_.data();
  const uint8_t* const entryRowAt = entryRow_.data();
  // The buckets are empty at the head of the loop below, where a paused
  // test stops and resumes: PrepareCanonicity leaves them so, and the one
  // exit that leaves atoms in them empties them.
  // Whatever this test leaves but a canonical end is set up anew.
  permIdentity_ = false;

  const auto exchange = [at, where](int p, int q) { ExchangeAtoms(at, where, p, q); };
  // The exchanges made while row j was compared, undone in reverse order.
  const auto undo = [this, &exchange](int j) {
    int32_t& used = swapUsed_[j];
    if (used == 0) return;
    const int16_t* columns = OneBased(swapColumns, j);
    const int16_t* partners = OneBased(swapPartners, j);
    for (int t = used; t >= 1; --t) exchange(columns[t], partners[t]);
    used = 0;
  };

  // A test taken up from the entries of a row never goes back above it:
  // when that row has no choice left, the next entry follows.
  const bool replay = replayFloor_ > 0;
  const bool recordEntries = recording_ && !partialRows;
  const int floor = replay ? replayFloor_ : 1;
  // Counts of multiplicities up to 3 fit 16 bits each in one word.
  const bool countRanges = maxBond <= 3 && n < 65536;
  if (searchBuilt && n > 1) {
    // The class rule placed every row of a structure the search built so
    // that the identity passes each of them: the walk down the identity
    // would only confirm that. The search starts where that walk turns
    // back, at the last position that has a choice, the rows above it left
    // at the identity.
    const int last = std::max<int>(lastChoiceUpTo_[static_cast<std::size_t>(lastRow)], 1);
    if (replay && last < floor) {
      // Below the floor the identity has no choice: only the entries are left.
      if (!LoadEntry()) {
        permIdentity_ = true;
        return kCanonical;
      }
      j = floor;
    } else {
      for (int k = floor; k <= last; ++k) {
        choices[k] = static_cast<int16_t>(k);
        swapUsed_[k] = 0;
      }
      // choices[last] stands at the identity, so the loop below moves on to
      // its first exchange.
      j = last;
    }
  }
  for (bool first = true;; first = false) {
    // One row at least is tried per call, so that a resumed test goes forward.
    if (mayPause && !first && SliceUsedUp()) [[unlikely]] {
      canonicityRow_ = j;
      return kPaused;
    }
    if (partialRows && --stepsLeft < 0) return kCanonical;
    const int cj = ++choices[j];
    swapUsed_[j] = 0;
    if (cj > lastChoices[j]) {
      if (j == floor) {
        if (replay && LoadEntry()) continue;
        if (collectAutomorphisms && !partialRows) StoreAutomorphisms();
        // Every exchange is undone and the buckets are empty; an entry
        // taken up left its own renumbering.
        permIdentity_ = !entryLoaded_ || !replay;
        return kCanonical;
      }
      --j;
      undo(j);
      if (choices[j] != j && choices[j] <= n) exchange(j, choices[j]);
      // A position without a choice only passes the way back on: its step
      // is taken here, without the head of the loop, each still counted
      // against the slice and the step bound as the head would. Its row's
      // exchanges are undone already, and its choice is set afresh when the
      // search enters it again, always from the row before.
      while (j != floor && lastChoices[j] == j) {
        if (mayPause && SliceUsedUp()) [[unlikely]] {
          canonicityRow_ = j;
          return kPaused;
        }
        if (partialRows && --stepsLeft < 0) return kCanonical;
        --j;
        undo(j);
        if (choices[j] != j && choices[j] <= n) exchange(j, choices[j]);
      }
      continue;
    }
    // Held apart from the member, which the exchanges' stores would make the
    // compiler read again.
    int movedNow = moved;
    if (cj != j) {
      if (j < movedNow) {
        movedNow = j;
        moved = static_cast<int16_t>(j);
      }
      exchange(j, cj);
    }

    // Row j of the renumbered matrix against row j of the structure.
    const uint8_t* const renumbered = A[at[j]];
    const uint8_t* const original = A[j];
    const RowClasses& classes = rowClasses[j];
    // Every test of a structure from elsewhere first walks down the
    // identity. There the single columns compare equal and a class's
    // columns pass when their multiplicities do not increase: the
    // comparison below would then find exactly that and exchange nothing,
    // so a row that passes this check skips it.
    if (movedNow == kNotMoved && (ordered || IdentityRowPasses(original, classes, j, n))) {
      if (j < lastRow) {
        choices[j + 1] = static_cast<int16_t>(j);
        ++j;
      }
      continue;
    }
    bool rejected = false;
    int k = j + 1;
    for (;;) {
      // Where the original's ranges do not increase, columns that already
      // agree pass whether they stand alone or in a range (the bucket pass
      // would take every atom where it stands): the comparison starts at the
      // first column that differs, or at the start of its range. The counts
      // of a range start at that column: the ones before add the same to both.
      int differs = k;
      if constexpr (ordered) {
        while (k <= n && renumbered[at[k]] == original[k]) ++k;
        if (k > n) break;
        differs = k;
        const int c = classes.classAt[k];
        if (classes.InRange(c, j)) k = std::max(static_cast<int>(classes.firsts[c]), j + 1);
      } else if (k > n) {
        break;
      }
      const int c = classes.classAt[k];
      if (!classes.InRange(c, j)) {
        const int a = renumbered[at[k]];
        const int b = original[k];
        if (a > b) {
          SetBacktrackPair(j, k);
          return kNotCanonical;
        }
        if (a < b) {
          rejected = true;
          break;
        }
        ++k;
        continue;
      }
      const int last = classes.lasts[c];
      bool sameCounts = false;
      // The columns k..last hold one class: compare them as a multiset.
      // Most often the renumbered columns already stand as the structure's
      // do and those do not increase: then the bucket pass below would take
      // every atom where it stands, and it is skipped.
      if (!ordered) {
        int e = k;
        while (e <= last && renumbered[at[e]] == original[e] && (e == k || original[e] <= original[e - 1])) ++e;
        if (e > last) {
          k = last + 1;
          continue;
        }
      } else if (countRanges) {
        // The original's columns do not increase, so the bucket pass below
        // compares the two multisets from the largest multiplicity down: the
        // counts of each multiplicity, packed with the largest on top, order
        // them the same way. A smaller renumbered range is rejected without
        // it (a rejected row's exchanges are undone whichever were made).
        uint64_t renumberedCounts = 0;
        uint64_t originalCounts = 0;
        for (int e = differs; e <= last; ++e) {
          renumberedCounts += kCountUnit[renumbered[at[e]]];
          originalCounts += kCountUnit[original[e]];
        }
        if (renumberedCounts < originalCounts) {
          rejected = true;
          break;
        }
        sameCounts = renumberedCounts == originalCounts;
      }
      const RangeVerdict range = CompareRange(j, k, last, renumbered, original, sameCounts);
      if (range == kRangeRaised) return kNotCanonical;
      if (range == kRangeRejected) {
        rejected = true;
        break;
      }
      k = last + 1;
    }
    if (rejected || (partialRows && j == lastRow)) {
      undo(j);
      if (cj != j) exchange(j, cj);
      continue;
    }

    if constexpr (ordered && !partialRows) {
      // The test has moved no position before j: the renumbering stood at
      // the identity before this exchange, and the exchange of j and cj left
      // row j as it stood without exchanging a column, so rows j and cj
      // agree after j. Before j they agree as well: the two share a class at
      // j's level, split by the rows of every atom filled before j, and an
      // atom before j that was not filled bonds to neither. So the two bond
      // alike to every other atom and the exchange is an automorphism: the
      // rows after j would all pass under the identity choices, down to the
      // automorphism found there, the exchange itself, and the way back from
      // it leads to j's next choice.
      if (movedNow == j && cj != j && swapUsed_[j] == 0 && options.twinAutomorphisms) {
        if (collectAutomorphisms) KeepAutomorphism(j);
        if (recordEntries && j < reuseCut_) reuseCut_ = static_cast<int16_t>(j);
        exchange(j, cj);
        continue;
      }
    }
    if (j < lastRow) {
      choices[j + 1] = static_cast<int16_t>(j);
      ++j;
      if (recordEntries && j > recordAbove_ && entryRowAt[j] != 0) RecordEntry(j);
      continue;
    }
    // Rows 1..n-1 equal: perm is an automorphism.
    if (moved == kNotMoved) continue;
    if (collectAutomorphisms) KeepAutomorphism(moved);
    if (recordEntries && moved < reuseCut_) reuseCut_ = moved;
    if (moved < floor) {
      // The automorphism maps the rest of this entry onto what was tried.
      if (LoadEntry()) {
        j = floor;
        continue;
      }
      permIdentity_ = false;
      return kCanonical;
    }
    const int back = moved;
    for (int m = n - 1; m >= back; --m) {
      undo(m);
      if (choices[m] != m) exchange(m, choices[m]);
    }
    j = back;
  }
}

void GEN_CORE::KeepAutomorphism(int first) {
  // Only an automorphism that labels a new point enters the group.
  const int16_t* const at = canonViews_.perm;
  const int point = at[first];
  if (labelled(KPOS, point) != 0) return;
  labelled(KPOS, point) = 1;
  const int n = atomCount;
  const int row = ++foundAutomorphisms.X1Used();
  for (int p = 1; p <= n; ++p) foundAutomorphisms(KPOS, row, p) = at[p];
  foundAutomorphisms.X2Used(KPOS, row) = n;
  firstMoved(KPOS, row) = static_cast<int16_t>(first);
}

GEN_CORE::RangeVerdict GEN_CORE::CompareRange(int j, int k, int last, const uint8_t* renumbered,
                                              const uint8_t* original, bool sameCounts) {
  const int topBucket = maxBond + 1;
  int16_t* const at = canonViews_.perm;
  int16_t* const where = canonViews_.permPosition;
  int16_t* const slotOf = canonViews_.bucketSlot;
  int32_t* const fill = canonViews_.bucketUsed;
  int16_t* const* const bucket = canonViews_.bucketRows;
  // Exchanges the atoms at column and position, recorded so that the row's
  // undo reverses it.
  const auto record = [this, at, where, j](int column, int position) {
    const int t = ++swapUsed_[j];
    swapColumns(KPOS, j, t) = static_cast<int16_t>(column);
    swapPartners(KPOS, j, t) = static_cast<int16_t>(position);
    ExchangeAtoms(at, where, column, position);
  };
  // Takes an atom out of its bucket: the bucket's last entry fills its slot.
  const auto take = [bucket, fill, slotOf](int h, int atom) {
    int16_t* row = bucket[h];
    const int slot = slotOf[atom];
    const int16_t moved = row[fill[h]--];
    row[slot] = moved;
    slotOf[moved] = static_cast<int16_t>(slot);
  };
  // The buckets start empty: a range that is compared to its end takes
  // every atom out again, and the exits that leave atoms in them empty them.
  for (int e = k; e <= last; ++e) {
    const int atom = at[e];
    const int h = renumbered[atom] + 1;
    const int slot = ++fill[h];
    bucket[h][slot] = static_cast<int16_t>(atom);
    slotOf[atom] = static_cast<int16_t>(slot);
  }
  // Equal counts: each column finds its multiplicity left and none larger
  // (what is left matches the original's columns still to come, which do
  // not exceed it); only the exchanges are made.
  // Column k gets an atom of multiplicity e: its own when it has that
  // multiplicity, else the first left in the bucket, exchanged into it.
  const auto settle = [&](int k, int e) {
    if (renumbered[at[k]] == e) {
      take(e + 1, at[k]);
    } else {
      const int t = bucket[e + 1][1];
      record(k, where[t]);
      take(e + 1, t);
    }
  };
  if (sameCounts) {
    for (; k <= last; ++k) settle(k, original[k]);
    return kRangePasses;
  }
  for (; k <= last; ++k) {
    const int e = original[k];
    for (int h = e + 2; h <= topBucket; ++h) {
      if (fill[h] == 0) continue;
      // An atom of a larger multiplicity is left for this column.
      const int u = bucket[h][1];
      if (at[k] != u) record(k, where[u]);
      SetBacktrackPair(j, k);
      for (int b = 1; b <= topBucket; ++b) fill[b] = 0;
      return kRangeRaised;
    }
    if (fill[e + 1] == 0) {
      for (int h = 1; h <= topBucket; ++h) fill[h] = 0;
      return kRangeRejected;
    }
    settle(k, e);
  }
  return kRangePasses;
}

void GEN_CORE::SetBacktrackPair(int j, int k) {
  EnsureViews();
  const int16_t* const at = canonViews_.perm;
  // Pairs of atoms (1..n) packed as first * 2^16 + second order as the
  // pairs do, first atoms first: the largest pair is the largest key.
  const auto key = [](int a, int b) { return (a << 16) | b; };
  const int x = at[j];
  const int y = at[k];
  int largest = x < y ? key(x, y) : key(y, x);
  const int limit = key(j, k);
  const int count = partial->bondCount;
  int t = 1;
  for (; t <= count; ++t) {
    const int a = stackFirst_[t];
    const int b = stackSecond_[t];
    if (key(a, b) >= limit) break;
    const int u = at[a];
    const int v = at[b];
    largest = std::max(largest, u < v ? key(u, v) : key(v, u));
  }
  // The first bond at or after (j, k) fixes the entry (j, k) itself; a
  // structure need not have one.
  if (t <= count) largest = std::max(largest, key(stackFirst_[t], stackSecond_[t]));
  backtrackFirst = static_cast<int16_t>(largest >> 16);
  backtrackSecond = static_cast<int16_t>(largest & 0xffff);
}

void GEN_CORE::StoreAutomorphisms() {
  automorphisms.Init(atomCount);
  const int count = foundAutomorphisms.X1Used();
  for (int row = 1; row <= count; ++row)
    automorphisms.EnterAutomorphism(KPOS, firstMoved(KPOS, row), foundAutomorphisms, row);
  automorphisms.Vervollstaendige();
}
