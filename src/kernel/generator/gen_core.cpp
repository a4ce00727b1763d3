// Pass set-up of the generator core and the molecule record it fills.
#include <algorithm>
#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

#include "kernel/foundation/one_based.h"
#include "kernel/foundation/messages.h"
#include "kernel/generator/gen_core.h"
#include "kernel/partial/actual_fill.h"
#include "kernel/partial/z_beschr.h"

namespace {

constexpr int kPartialStoreBuckets = 20000;
constexpr const char* kEqualAtomsApart = "GEN_CORE::Init mit nicht aufeinanderfolgenden gleichen Atomen !!\n";
constexpr const char* kRecordTooSmall = "GEN_CORE::FillMolecule: Molekuel zu klein fuer die Bindungen !!\n";

template <class T>
void SizeSquare(VEK_2D<T>& t, int rows, int columns) {
  t.REALLOC(KPOS, rows, columns);
  if (!t.ok) return;
  t.X1Used() = rows;
  for (int z = 1; z <= rows; ++z) t.X2Used(KPOS, z) = 0;
}

}  // namespace

void GEN_CORE::Init() {
  const int n = atomCount;
  ok = true;
  passOver = false;
  passStarted_ = false;
  resuming_ = false;
  resumedPast_ = false;
  subtreeEnd_ = 0;
  shallowWatch_ = 0;
  singlePending = true;
  placedOrders = 0;
  hasCandidate = false;
  pushed = false;
  moved = 0;
  levelLimit = 1;
  interimCounter = 0;
  counted = 0;
  resumeStep_ = Step::kAfterPush;
  canonicityPaused_ = false;
  canonicityRow_ = 1;
  statistics = GEN_CORE_STATISTICS{};
  viewsTaken_ = false;
  preparedRows_ = 0;
  managerIdle_ = false;  // until the pass starts and asks the manager
  leanPass_ = false;
  if (n < 1) return;

  CheckEqualAtomsConsecutive();
  // The views and the component forest are sized here, so that a pass
  // allocates nothing once it runs.
  const std::size_t levels = static_cast<std::size_t>(n) + 2;
  for (std::vector<int16_t*>* rows : {&openRows_, &classOfRows_, &classPositionRows_, &classMembersRows_,
                                      &classStartRows_, &classSizeRows_, &classFirstRows_, &classLastRows_})
    rows->assign(levels, nullptr);
  multiplicityRows_.assign(static_cast<std::size_t>(n) + 1, nullptr);
  components_.Size(n);
  reached_.assign(static_cast<std::size_t>(std::max<int>(totalOrders, 0)) + 2, 0);
  supplyAt_.assign(reached_.size(), 0);
  twinEqual_.assign(reached_.size(), 0);
  passedSumAt_.assign(reached_.size(), 0);
  passedMostAt_.assign(reached_.size(), 0);
  twinAt_.assign(static_cast<std::size_t>(n) + 2, 0);
  fillRows_.assign(reached_.size(), 0);
  fillMaxima_.assign(reached_.size(), 0);
  fillFresh_ = true;

  // Only canonical labelling reads the store, and emptying it costs a
  // table of buckets, so orderly passes leave it alone.
  if (method == 2) partialStore.Init(kPartialStoreBuckets);
  if (partialStore.ok)
    molecule.ReAlloc(static_cast<int16_t>(n + hydrogenCount), static_cast<int16_t>(hydrogenCount));
  if (!partialStore.ok || !molecule.ok) {
    ok = false;
    return;
  }
  if (!SizeTables()) {
    ok = false;
    return;
  }
  FillFormulaPart();
  if (!ok) return;
  // Canonical labelling runs the test when it fills the atoms in number order.
  if (method == 1) automorphisms.Init(n);
  if (!automorphisms.ok || !SizeCanonicityTables()) ok = false;
  // With an odd capacity sum no structure saturates every atom; the search
  // would stop one order short and return unsaturated atoms as complete.
  int capacitySum = 0;
  for (int a = 1; a <= n; ++a) capacitySum += atomStates->capacities(KPOS, a);
  if (n > 1 && capacitySum != 2 * totalOrders) passOver = true;
  // An atom that takes no bond stays a component of its own: nothing connected.
  if (n > 1 && options.connectedOnly)
    for (int a = 1; a <= n; ++a)
      if (atomStates->capacities(KPOS, a) == 0) passOver = true;
}

std::size_t GEN_CORE::TableBytes(int atoms) {
  const std::size_t n = static_cast<std::size_t>(std::max(atoms, 0));
  return 50 * n * n;
}

void GEN_CORE::ReleaseTables() {
  const auto drop = [](auto&... tables) { ((tables = std::decay_t<decltype(tables)>()), ...); };
  drop(sameBlock, nextPairFirst, nextPairSecond, classMembers, classStart, classSize, classOf, classPosition,
       classFirst_, classLast_, buckets, swapColumns, swapPartners, foundAutomorphisms, molecule.nb, molecule.mult);
  automorphisms.Release();
  std::vector<std::vector<int16_t>>().swap(entryStates_);
  // The views point into the tables: Init takes them again.
  viewsTaken_ = false;
  swapUsed_ = nullptr;
  canonViews_ = CanonViews{};
}

void GEN_CORE::TakeViews() {
  const int n = atomCount;
  const std::size_t levels = static_cast<std::size_t>(n) + 2;
  blocks_ = blockSizes.x1_used > 0;
  capacity_ = OneBased(atomStates->capacities);
  orders_ = OneBased(partial->bondOrderSum);
  if (openRows_.size() < levels) {
    for (std::vector<int16_t*>* rows : {&openRows_, &classOfRows_, &classPositionRows_, &classMembersRows_,
                                        &classStartRows_, &classSizeRows_, &classFirstRows_, &classLastRows_})
      rows->assign(levels, nullptr);
  }
  if (multiplicityRows_.size() < static_cast<std::size_t>(n) + 1)
    multiplicityRows_.assign(static_cast<std::size_t>(n) + 1, nullptr);
  for (int level = 1; level <= n + 1; ++level) {
    const std::size_t l = static_cast<std::size_t>(level);
    openRows_[l] = OneBased(partial->openAtoms, level);
    classOfRows_[l] = OneBased(classOf, level);
    classPositionRows_[l] = OneBased(classPosition, level);
    classMembersRows_[l] = OneBased(classMembers, level);
    classStartRows_[l] = OneBased(classStart, level);
    classSizeRows_[l] = OneBased(classSize, level);
    classFirstRows_[l] = OneBased(classFirst_, level);
    classLastRows_[l] = OneBased(classLast_, level);
  }
  classCounts_ = OneBased(classCount);
  for (int a = 1; a <= n; ++a) multiplicityRows_[static_cast<std::size_t>(a)] = OneBased(partial->multiplicity, a);
  swapUsed_ = nullptr;
  canonViews_ = CanonViews{};
  if (perm.x1_dim >= n && swapColumns.X1Dim() >= n && matrixRows.x1_dim >= n) {
    swapUsed_ = OneBasedUsed(swapColumns);
    canonViews_.rows = OneBased(matrixRows);
    canonViews_.perm = OneBased(perm);
    canonViews_.permPosition = OneBased(permPosition);
    canonViews_.bucketSlot = OneBased(bucketSlot);
    canonViews_.choice = OneBased(choice);
    canonViews_.lastChoice = OneBased(lastChoice);
    canonViews_.bucketUsed = OneBased(bucketUsed);
    canonViews_.bucketRows = OneBased(bucketRows);
    canonViews_.savedAtoms = OneBased(savedAtoms);
  }
  openCounts_ = OneBasedUsed(partial->openAtoms);
  const bool stack = partial->stackCapacity > 0;
  stackFirst_ = stack ? OneBased(partial->stackFirst) : nullptr;
  stackSecond_ = stack ? OneBased(partial->stackSecond) : nullptr;
  stackMultiplicity_ = stack ? OneBased(partial->stackMultiplicity) : nullptr;
  stackLevel_ = stack ? OneBased(partial->stackLevel) : nullptr;
  stackPosition_ = stack ? OneBased(partial->stackPosition) : nullptr;
  // The canonicity test reads the structure's rows where they stand.
  if (matrixRows.x1_dim >= n)
    for (int row = 1; row <= n; ++row) matrixRows(KPOS, row) = OneBased(partial->multiplicity, row);
  partialGeneration_ = partial->generation;
  statesGeneration_ = atomStates->generation;
  CheckFastPlacing();
  fillFresh_ = true;  // the partial structure may be another one
  preparedRows_ = 0;  // the rows point into the class tables
  permIdentity_ = false;
  viewsTaken_ = true;
}

void GEN_CORE::CheckFastPlacing() {
  int most = 0;
  for (int a = 1; a <= atomCount; ++a) most = std::max<int>(most, capacity_[a]);
  fastPlacing_ = partial->FitsUnchecked(totalOrders, most);
  leanPlacing_ = fastPlacing_ && managerIdle_;
}

void GEN_CORE::AtomOutOfRangeStop(int i, int j) const {
  const std::string text = "GEN_CORE: Atom " + std::to_string(i) + " oder " + std::to_string(j) + " nicht in 1.." +
                           std::to_string(atomCount) + " !!\n";
  FatalStop(KPOS, text.c_str());
}

void GEN_CORE::LevelOverflowStop(int level) const {
  const std::string text =
      "GEN_CORE: Ebene " + std::to_string(level) + " bei " + std::to_string(atomCount) + " Atomen !!\n";
  FatalStop(KPOS, text.c_str());
}

// Interchangeable atoms outside the blocks must form runs of consecutive
// numbers; the classes and the canonicity test are built on that.
void GEN_CORE::CheckEqualAtomsConsecutive() {
  int first = 1;
  for (int k = 1; k <= blockSizes.x1_used; ++k) first += blockSizes(KPOS, k);
  // Once a run ends, no later atom may be equivalent to it again. Equal
  // states are an equivalence: the first atom of a run stands for it, and
  // only an atom that begins a run can be equivalent to an earlier one.
  runFirsts_.clear();
  for (int a = first; a <= atomCount; ++a) {
    if (a > first && IsEquivalent(a - 1, a)) continue;
    for (const int16_t b : runFirsts_)
      if (IsEquivalent(b, a)) FatalStop(KPOS, kEqualAtomsApart);
    runFirsts_.push_back(static_cast<int16_t>(a));
  }
}

bool GEN_CORE::SizeTables() {
  const int n = atomCount;
  SizeSquare(sameBlock, n, n);
  if (!sameBlock.ok) return false;
  for (int z = 1; z <= n; ++z) sameBlock.Clear(KPOS, z);
  firstPairFirst = 0;
  firstPairSecond = 0;
  if (blockSizes.x1_used > 0) {
    SizeSquare(nextPairFirst, n, n);
    SizeSquare(nextPairSecond, n, n);
    if (!nextPairFirst.ok || !nextPairSecond.ok) return false;
    for (int z = 1; z <= n; ++z) {
      nextPairFirst.Clear(KPOS, z);
      nextPairSecond.Clear(KPOS, z);
    }
    int lastFirst = 0;
    int lastSecond = 0;
    int start = 0;
    for (int k = 1; k <= blockSizes.x1_used; ++k) {
      const int size = blockSizes(KPOS, k);
      for (int a = 1; a < size; ++a) {
        for (int b = a + 1; b <= size; ++b) {
          const int f = start + a;
          const int s = start + b;
          sameBlock(KPOS, f, s) = 1;
          sameBlock(KPOS, s, f) = 1;
          if (lastFirst == 0) {
            firstPairFirst = f;
            firstPairSecond = s;
          } else {
            nextPairFirst(KPOS, lastFirst, lastSecond) = static_cast<int16_t>(f);
            nextPairSecond(KPOS, lastFirst, lastSecond) = static_cast<int16_t>(s);
          }
          lastFirst = f;
          lastSecond = s;
        }
      }
      start += size;
    }
  }

  // Levels run up to n: one per atom that is filled, the first included.
  classCount.ReAlloc(KPOS, n + 1);
  if (!classCount.ok) return false;
  classCount.x1_used = n + 1;
  classCount.Clear();
  SizeSquare(classMembers, n + 1, std::max(n, 1));
  SizeSquare(classStart, n + 1, n / 2 + 1);
  SizeSquare(classSize, n + 1, n / 2 + 1);
  if (!classMembers.ok || !classStart.ok || !classSize.ok) return false;
  SizeSquare(classOf, n + 1, n);
  SizeSquare(classPosition, n + 1, n);
  SizeSquare(classFirst_, n + 1, n / 2 + 1);
  SizeSquare(classLast_, n + 1, n / 2 + 1);
  if (!classOf.ok || !classPosition.ok || !classFirst_.ok || !classLast_.ok) return false;
  // A refinement clears only the atoms its level's previous classes held:
  // every level starts with none.
  for (int z = 1; z <= n + 1; ++z) classOf.Clear(KPOS, z);
  classSlotsUsed_.assign(static_cast<std::size_t>(n) + 2, 0);
  return true;
}

bool GEN_CORE::SizeCanonicityTables() {
  const int n = atomCount;
  for (VEK_1D<int16_t>* v : {&choice, &lastChoice, &perm, &savedAtoms, &permPosition, &bucketSlot}) {
    v->ReAlloc(KPOS, n + 1);
    if (!v->ok) return false;
    v->x1_used = n;
  }
  labelled.ReAlloc(KPOS, n);
  matrixRows.ReAlloc(KPOS, n);
  if (!labelled.ok || !matrixRows.ok) return false;
  const int bucketCount = std::max<int>(n, maxBond) + 1;
  SizeSquare(buckets, bucketCount, n);
  bucketUsed.ReAlloc(KPOS, bucketCount);
  bucketRows.ReAlloc(KPOS, bucketCount);
  if (!buckets.ok || !bucketUsed.ok || !bucketRows.ok) return false;
  for (int h = 1; h <= bucketCount; ++h) bucketRows(KPOS, h) = OneBased(buckets, h);
  SizeSquare(swapColumns, n, n);
  SizeSquare(swapPartners, n, n);
  rowClasses_.assign(static_cast<std::size_t>(n) + 1, RowClasses{});
  levelOfRow_.assign(static_cast<std::size_t>(n) + 1, 0);
  lastChoiceUpTo_.assign(static_cast<std::size_t>(n) + 1, 0);
  entryStates_.resize(static_cast<std::size_t>(n) + 1);
  for (std::vector<int16_t>& entries : entryStates_) entries.clear();
  entriesTop_ = 0;
  entryRow_.assign(static_cast<std::size_t>(n) + 1, 0);
  statesValidUpTo_ = 0;
  replayFloor_ = 0;
  recording_ = false;
  preparedRows_ = 0;
  // An automorphism is kept only when it labels a point not labelled
  // before, so a test keeps at most n - 1 of them.
  const int rows = std::max(10, n);
  SizeSquare(foundAutomorphisms, rows, n);
  firstMoved.ReAlloc(KPOS, rows);
  if (!buckets.ok || !swapColumns.ok || !swapPartners.ok || !foundAutomorphisms.ok ||
      !firstMoved.ok)
    return false;
  foundAutomorphisms.X1Used() = 0;
  savedAtoms.Clear();
  return true;
}

// The per-formula part of the molecule record: everything but the bonds.
void GEN_CORE::FillFormulaPart() {
  const int n = atomCount;
  MOLECULE& mol = molecule;
  mol.name = "";
  int chargeSum = 0;
  bool anyCharge = false;
  bool anyRadical = false;
  int maxCapacity = 0;
  mol.radicals.Clear();
  for (int a = 1; a <= n; ++a) {
    mol.atom_names(KPOS, a) = atomStates->names(KPOS, a);
    const int8_t charge = atomStates->charges(KPOS, a);
    mol.charges(KPOS, a) = charge;
    chargeSum += charge;
    anyCharge = anyCharge || charge != 0;
    if (atomStates->radicals(KPOS, a)) {
      mol.radicals.Set(KPOS, a);
      anyRadical = true;
    }
    const int capacity = atomStates->capacities(KPOS, a);
    mol.valenz(KPOS, a) = static_cast<int8_t>(capacity);
    maxCapacity = std::max(maxCapacity, capacity);
    mol.hanz(KPOS, a) = static_cast<int8_t>(atomStates->hydrogens(KPOS, a));
  }
  if (!mol.name.ok || !mol.atom_names.ok) {
    ok = false;
    return;
  }
  mol.charge = static_cast<int8_t>(chargeSum);
  mol.with_charges = anyCharge;
  mol.with_radicals = anyRadical;
  mol.max_valenz = static_cast<int16_t>(maxCapacity);
  mol.max_bond = 0;
  // Atoms per capacity, the hydrogens counted as atoms of capacity 1.
  const int histSize = std::max(maxCapacity, 1);
  mol.valence_hist.ReAlloc(KPOS, histSize);
  if (!mol.valence_hist.ok) {
    ok = false;
    return;
  }
  mol.valence_hist.Clear();
  mol.valence_hist.x1_used = histSize;
  for (int a = 1; a <= n; ++a)
    if (const int capacity = atomStates->capacities(KPOS, a); capacity > 0) ++mol.valence_hist(KPOS, capacity);
  mol.valence_hist(KPOS, 1) = static_cast<int16_t>(mol.valence_hist(KPOS, 1) + hydrogenCount);
  mol.with_2d = false;
  mol.with_3d = false;
  for (int a = 1; a <= n; ++a) {
    mol.nb.X2Used(KPOS, a) = 0;
    mol.mult.X2Used(KPOS, a) = 0;
  }
}

void GEN_CORE::TakeFillViews() {
  // The record holds n + hydrogens slots per row; a row lists the bonds
  // towards later atoms, n - 1 at most.
  MOLECULE& mol = molecule;
  const int n = atomCount;
  if (mol.nb.X1Dim() < n || mol.mult.X1Dim() < n) FatalStop(KPOS, kRecordTooSmall);
  fillNeighbours_.assign(static_cast<std::size_t>(n) + 1, nullptr);
  fillMultiplicities_.assign(static_cast<std::size_t>(n) + 1, nullptr);
  for (int a = 1; a <= n; ++a) {
    if (mol.nb.X2Dim(KPOS, a) < n - 1 || mol.mult.X2Dim(KPOS, a) < n - 1) FatalStop(KPOS, kRecordTooSmall);
    fillNeighbours_[static_cast<std::size_t>(a)] = OneBased(mol.nb, a);
    fillMultiplicities_[static_cast<std::size_t>(a)] = OneBased(mol.mult, a);
  }
  fillNeighbourCounts_ = OneBasedUsed(mol.nb);
  fillMultiplicityCounts_ = OneBasedUsed(mol.mult);
}

void GEN_CORE::FillMolecule() {
  // Runs for every structure the core returns. Structures returned one
  // after the other share the bonds below the lowest stack height removed
  // in between, and each row of the record lists its bonds in stack order:
  // only the bonds above that height leave their rows' ends, and the new
  // ones are appended. The record's bond rows are the core's between fills,
  // so their views are taken when the record is filled from nothing.
  MOLECULE& mol = molecule;
  const int n = atomCount;
  mol.extra_lists.X1Used() = 0;
  const int count = partial->bondCount;
  if (count > 0) EnsureViews();
  const std::size_t needed = static_cast<std::size_t>(std::max(count, 0)) + 1;
  if (fillRows_.size() < needed) [[unlikely]] {
    // Only a stack larger than the pass's bond orders gets here.
    fillRows_.resize(needed, 0);
    fillMaxima_.resize(needed, 0);
  }
  if (fillFresh_) {
    TakeFillViews();
    std::fill(fillNeighbourCounts_ + 1, fillNeighbourCounts_ + n + 1, 0);
    std::fill(fillMultiplicityCounts_ + 1, fillMultiplicityCounts_ + n + 1, 0);
    filledCount_ = 0;
    fillValid_ = 0;
    fillFresh_ = false;
  }
  int32_t* const neighbourCounts = fillNeighbourCounts_;
  int32_t* const multiplicityCounts = fillMultiplicityCounts_;
  int16_t* const* const neighbourRows = fillNeighbours_.data();
  int8_t* const* const multiplicityRows = fillMultiplicities_.data();
  const int keep = std::min(fillValid_, count);
  int16_t* const rows = fillRows_.data();
  uint8_t* const maxima = fillMaxima_.data();
  for (int t = filledCount_; t > keep; --t) {
    const int a = rows[t];
    --neighbourCounts[a];
    --multiplicityCounts[a];
  }
  for (int t = keep + 1; t <= count; ++t) {
    int a = stackFirst_[t];
    int b = stackSecond_[t];
    if (b < a) std::swap(a, b);
    const int m = stackMultiplicity_[t];
    const int k = ++neighbourCounts[a];
    multiplicityCounts[a] = k;
    neighbourRows[a][k] = static_cast<int16_t>(b);
    multiplicityRows[a][k] = static_cast<int8_t>(m);
    rows[t] = static_cast<int16_t>(a);
    maxima[t] = static_cast<uint8_t>(std::max<int>(maxima[t - 1], m));
  }
  filledCount_ = count;
  fillValid_ = count;
  mol.max_bond = maxima[count];
}
