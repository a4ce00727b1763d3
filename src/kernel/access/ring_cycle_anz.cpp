/*
 * Counts rings and cycles per size entry and compares the counts with the entry's minimum and
 * maximum. An entry is one row number shared by a limits table and a counts table. Once all
 * entries are in, Prepare derives the smallest closable size, drops entries the bond test makes
 * superfluous and builds the size sets for the ring search, so it must run before any structure is
 * counted. The input and formula tests compare atom numbers only; the partial and final structure
 * tests share one counting loop.
 */
#include "kernel/access/ring_cycle_anz.h"

#include <algorithm>

#include "kernel/foundation/messages.h"
#include "kernel/partial/actual_fill.h"
#include "kernel/input/brutto_weich.h"

namespace {

template <class T>
void AppendRow(VEK_2D<T>& table, T first, T second) {
  const int row = table.X1Used() + 1;
  table.ReAlloc(KPOS, row);
  table.ReAlloc(KPOS, row, 2);
  table(KPOS, row, 1) = first;
  table(KPOS, row, 2) = second;
  table.X2Used(KPOS, row) = 2;
  table.X1Used() = row;
}

// Keeps the rows whose `keep` is true, in order.
template <class Keep>
void Compact(VEK_2D<int16_t>& limits, VEK_2D<int32_t>& counts, Keep keep) {
  int kept = 0;
  // The write position never passes r, so row r still holds its own values when keep reads it.
  for (int r = 1; r <= limits.X1Used(); ++r) {
    if (!keep(r)) continue;
    ++kept;
    if (kept == r) continue;
    limits(KPOS, kept, 1) = limits(KPOS, r, 1);
    limits(KPOS, kept, 2) = limits(KPOS, r, 2);
    counts(KPOS, kept, 1) = counts(KPOS, r, 1);
    counts(KPOS, kept, 2) = counts(KPOS, r, 2);
  }
  limits.X1Used() = kept;
  counts.X1Used() = kept;
}

void MarkSizes(BITVEK& set, const VEK_2D<int16_t>& limits, int n) {
  for (int r = 1; r <= limits.X1Used(); ++r) {
    // The set has only n bits: a range 5 to 20 with n = 12 marks 5 to 12.
    const int top = std::min<int>(limits(KPOS, r, 2), n);
    for (int L = limits(KPOS, r, 1); L <= top; ++L) set.Set(KPOS, L);
  }
}

int LargestSize(const VEK_2D<int16_t>& limits) {
  int largest = 0;
  for (int r = 1; r <= limits.X1Used(); ++r) largest = std::max<int>(largest, limits(KPOS, r, 2));
  return largest;
}

void ZeroCounters(VEK_1D<int32_t>& counters, int entries) {
  counters.ReAlloc(KPOS, entries);
  counters.x1_used = entries;
  counters.Clear();
}

[[noreturn, gnu::cold, gnu::noinline]] void NoPartialStructure() {
  FatalStop(KPOS, "RING_CYCLE_ANZ::TesteTeilstruktur ohne Teilstruktur !\n");
}

}  // namespace

void RING_CYCLE_ANZ::ClearEntries() {
  ring_limits.X1Used() = 0;
  ring_anz.X1Used() = 0;
  cycle_limits.X1Used() = 0;
  cycle_anz.X1Used() = 0;
}

void RING_CYCLE_ANZ::AddRingEntry(int16_t smallest, int16_t largest, int32_t min_count, int32_t max_count) {
  AppendRow<int16_t>(ring_limits, smallest, largest);
  AppendRow<int32_t>(ring_anz, min_count, max_count);
}

void RING_CYCLE_ANZ::AddCycleEntry(int16_t smallest, int16_t largest, int32_t min_count, int32_t max_count) {
  AppendRow<int16_t>(cycle_limits, smallest, largest);
  AppendRow<int32_t>(cycle_anz, min_count, max_count);
}

// The ring search has an access base of its own, so both must point at the same records, or the
// size bounds and the search would see different structures.
void RING_CYCLE_ANZ::Init(ACTUAL_FILL* partial, BRUTTO_WEICH* brutto, Z_BESCHR* atoms) {
  AttachGenerator(partial, brutto, atoms);
  ring_search.AttachGenerator(partial, brutto, atoms);
}

void RING_CYCLE_ANZ::Prepare(int n, bool bondsTested) {
  // Sizes that some entry allows no ring or cycle of at all.
  BITVEK forbidden;
  forbidden.ReAlloc(KPOS, n);
  forbidden.Clear();
  for (int r = 1; r <= ring_limits.X1Used(); ++r)
    if (ring_anz(KPOS, r, 2) == 0) {
      const int top = std::min<int>(ring_limits(KPOS, r, 2), n);
      for (int L = ring_limits(KPOS, r, 1); L <= top; ++L) forbidden.Set(KPOS, L);
    }
  for (int r = 1; r <= cycle_limits.X1Used(); ++r)
    if (cycle_anz(KPOS, r, 2) == 0) {
      const int top = std::min<int>(cycle_limits(KPOS, r, 2), n);
      for (int L = cycle_limits(KPOS, r, 1); L <= top; ++L) forbidden.Set(KPOS, L);
    }
  int s = 3;
  if (n > 3 && bondsTested) {
    // The stop at n comes before bit n is read. Forbidding 3 and 4 with n = 10 gives 5; forbidding
    // 3 to 9 with n = 5 also gives 5, although 5 itself is forbidden.
    while (forbidden(KPOS, s)) {
      ++s;
      if (s >= n) break;
    }
  }
  min_ring_size = static_cast<int16_t>(s);

  // Rings below min_ring_size are refused by the bond test, so an entry that
  // forbids only such sizes is no longer needed. An entry that also forbids
  // min_ring_size itself (possible only when min_ring_size stopped at n) stays:
  // the bond test does not refuse that size, the count must.
  if (min_ring_size > 3) {
    // With entries 3 to 4 and 6 to 6 both forbidding, min_ring_size is 5: the first entry goes,
    // the second stays because 6 is not below 5.
    Compact(ring_limits, ring_anz,
            [&](int r) { return !(ring_anz(KPOS, r, 2) == 0 && ring_limits(KPOS, r, 2) < min_ring_size); });
    Compact(cycle_limits, cycle_anz,
            [&](int r) { return !(cycle_anz(KPOS, r, 2) == 0 && cycle_limits(KPOS, r, 2) < min_ring_size); });
  }

  ring_size_set.ReAlloc(KPOS, n);
  ring_size_set.Clear();
  cycle_size_set.ReAlloc(KPOS, n);
  cycle_size_set.Clear();
  MarkSizes(ring_size_set, ring_limits, n);
  MarkSizes(cycle_size_set, cycle_limits, n);
  max_ring_size = static_cast<int16_t>(std::max(LargestSize(ring_limits), LargestSize(cycle_limits)));
}

// Takes the maximum, not the sum, because rings may share atoms: minima for sizes 5 and 6 demand 6
// atoms, not 11.
int RING_CYCLE_ANZ::RequiredRingAtoms() {
  int required = 0;
  for (int r = 1; r <= ring_limits.X1Used(); ++r)
    if (ring_anz(KPOS, r, 1) > 0) required = std::max<int>(required, ring_limits(KPOS, r, 1));
  for (int r = 1; r <= cycle_limits.X1Used(); ++r)
    if (cycle_anz(KPOS, r, 1) > 0) required = std::max<int>(required, cycle_limits(KPOS, r, 1));
  return required;
}

// Of the methods here only TesteInput sets max_state back to 2, so entries changed after this ran
// need another TesteInput before the partial test.
void RING_CYCLE_ANZ::UpdateUnbounded() {
  max_state = 1;
  for (int r = 1; r <= ring_anz.X1Used(); ++r)
    if (ring_anz(KPOS, r, 2) < kUnbounded) max_state = 0;
  for (int r = 1; r <= cycle_anz.X1Used(); ++r)
    if (cycle_anz(KPOS, r, 2) < kUnbounded) max_state = 0;
}

bool RING_CYCLE_ANZ::TesteInput() {
  max_state = 2;
  const int required = RequiredRingAtoms();
  // Atoms of valence 2 or more are the only ones that can lie on a ring.
  int available = 0;
  if (formula != nullptr) {
    const BRUTTO_WEICH& f = *formula;
    for (int i = 1; i <= f.atomnamen.x1_used; ++i) {
      // Types of one atom name share that name's maximum: type maxima 4 and 3 under a name maximum
      // of 5 count as 5.
      int sum = 0;
      for (int j = 1; j <= f.atomtypen.X2Used(KPOS, i); ++j)
        if (f.atomtypen(KPOS, i, j).valence >= 2) sum += f.atomtyp_max(KPOS, i, j);
      available += std::min<int>(sum, f.atom_max_anz(KPOS, i));
    }
  }
  if (available >= required) return true;
  AppendWarningFile("There are not enough atoms\tfor prescribed cycles in the molecular formula !\n");
  return false;
}

bool RING_CYCLE_ANZ::TesteFormel() {
  int available = 0;
  if (formula != nullptr) {
    const BRUTTO_WEICH& f = *formula;
    for (int k = 1; k <= f.atomtypen_h.x1_used; ++k)
      if (f.atomtypen_h(KPOS, k).valence >= 2) available += f.atomtypen_h_anz(KPOS, k);
  }
  return available >= RequiredRingAtoms();
}

// A new bond between atoms whose shortest path has d bonds closes a ring of d + 1 atoms, chordless
// because the path is shortest. The spheres are set up anew on each call since the neighbour lists
// change between calls.
bool RING_CYCLE_ANZ::TesteBindung(int a, int b) {
  if (min_ring_size <= 3) return true;
  spheres.Init(NB(KPOS), MolDim(KPOS));
  return spheres.IsFarther(a, b, min_ring_size - 1);
}

bool RING_CYCLE_ANZ::TesteTeilstruktur() {
  if (ring_limits.X1Used() == 0 && cycle_limits.X1Used() == 0) return true;
  if (max_state == 2) UpdateUnbounded();
  // The partial test can fail on maxima only, so with none bounded there is nothing to count.
  if (max_state == 1) return true;
  return ZaehleRinge(false);
}

bool RING_CYCLE_ANZ::TesteStruktur() {
  if (ring_limits.X1Used() == 0 && cycle_limits.X1Used() == 0) return true;
  return ZaehleRinge(true);
}

bool RING_CYCLE_ANZ::ZaehleRinge(bool final) {
  const int n = MolDim(KPOS);
  int placed = 0, units = 0;
  if (!final) {
    if (fill == nullptr) NoPartialStructure();
    placed = fill->bondCount;
    units = fill->stackCapacity;
    // A skipped count only delays a refusal, because the final test counts in full.
    if (placed % 3 != 0) return true;
  }
  const int ring_entries = ring_limits.X1Used();
  const int cycle_entries = cycle_limits.X1Used();
  ZeroCounters(rings_per_entry, ring_entries);
  ZeroCounters(cycles_per_entry, cycle_entries);

  VEK_2D<int16_t>& nb = NB(KPOS);
  // Atoms numbered j or higher that can lie on a ring bound the size of any
  // ring found from j on.
  int ring_capable = 0;
  for (int j = 1; j <= n; ++j)
    if (nb.X2Used(KPOS, j) >= 2) ++ring_capable;

  for (int j = 1; j <= n; ++j) {
    const bool capable = nb.X2Used(KPOS, j) >= 2;
    // Each cycle is counted once, from its lowest-numbered atom, so at most n - j + 1 atoms are
    // left for it: with n = 10 and j = 9 the bound is 2 and the start is skipped.
    int s = std::min({static_cast<int>(max_ring_size), n - j + 1, ring_capable});
    if (capable) --ring_capable;
    if (!final) {
      // Larger rings only at every ninth bond and while fewer than 70 % of
      // the bond units are placed; otherwise sizes 3 and 4.
      s = std::min(s, n / 2);
      // With 30 units, 18 placed bonds allow sizes up to n / 2; 12 miss the ninth-bond rule and 27
      // exceed 70 %, so both stop at 4.
      if (10 * placed >= 7 * units) s = std::min(s, 4);
      if (placed % 9 != 0) s = std::min(s, 4);
    }
    if (s < 3 || !capable) continue;

    ring_search.Start(ring_size_set, cycle_size_set, j, s, nullptr, true);
    for (int L = ring_search.Next(); L > 0; L = ring_search.Next()) {
      if (cycle_size_set(KPOS, L)) {
        for (int e = 1; e <= cycle_entries; ++e) {
          // Ranges may overlap: a cycle of size 6 counts for 5 to 6 and for 6 to 7.
          if (L < cycle_limits(KPOS, e, 1) || L > cycle_limits(KPOS, e, 2)) continue;
          if (++cycles_per_entry(KPOS, e) > cycle_anz(KPOS, e, 2)) return false;
        }
      }
      if (ring_size_set(KPOS, L) && ring_search.chordless) {
        for (int e = 1; e <= ring_entries; ++e) {
          if (L < ring_limits(KPOS, e, 1) || L > ring_limits(KPOS, e, 2)) continue;
          // A partial structure is held to the cycle maxima only.
          if (++rings_per_entry(KPOS, e) > ring_anz(KPOS, e, 2) && final) return false;
        }
      }
    }
  }

  // Minima are judged only here, since a partial structure may still gain the missing rings.
  if (final) {
    for (int e = 1; e <= ring_entries; ++e)
      if (rings_per_entry(KPOS, e) < ring_anz(KPOS, e, 1)) return false;
    for (int e = 1; e <= cycle_entries; ++e)
      if (cycles_per_entry(KPOS, e) < cycle_anz(KPOS, e, 1)) return false;
  }
  return true;
}
