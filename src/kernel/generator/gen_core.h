// GEN_CORE: enumerates the structures of one generation pass.
//
// A pass is one concrete formula with one assignment of atom states
// (Z_BESCHR). The core builds every multigraph on the atoms 1..n whose
// bond-order sums equal the capacities, bond by bond, in the partial
// structure (ACTUAL_FILL), as a depth-first search whose whole state lives in
// the members below and in the bond stack of the partial structure, so that
// Next can return after every structure and every tenth bond and resume
// exactly where it stopped.
//
// Orderly generation (method 1) fills the atoms in number order and keeps
// only structures whose upper-triangle multiplicity matrix, read row by row,
// is maximal under the exchanges of interchangeable atoms: one structure of
// every isomorphism class. Canonical labelling (method 2) lets the
// restriction manager choose the atoms to fill and returns every structure
// for the caller's duplicate store, discarding partial structures met before
// at the check positions; where no module proposes atoms it fills them in
// number order too and returns only the structures orderly generation keeps.
//
// Interchangeable atoms (equal states and, when set, equal prescribed
// hybridisation) must carry consecutive numbers: the classes of the search
// are intervals of atom numbers, and the canonicity test depends on it.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "kernel/foundation/bitvek.h"
#include "kernel/foundation/vek_1d.h"
#include "kernel/foundation/vek_2d.h"
#include "kernel/foundation/vek_3d.h"
#include "kernel/generator/component_tracker.h"
#include "kernel/partial/actual_fill.h"
#include "kernel/partial/z_beschr.h"
#include "kernel/symmetry/can_hash.h"
#include "kernel/symmetry/labra.h"
#include "kernel/molecule/molecule.h"

class RESTR_MANAGER;

// How a pass runs beyond what the driver's inputs say; set before Init.
// A bond of the search's stack: its two atoms, the first before the
// second in the search's order, and its multiplicity.
struct GEN_CORE_BOND {
  int16_t first = 0;
  int16_t second = 0;
  int16_t multiplicity = 0;
  bool operator==(const GEN_CORE_BOND&) const = default;
};

struct GEN_CORE_OPTIONS {
  // The caller accepts connected structures only (the driver): bonds after
  // which no completion is connected are not tried, and complete structures
  // come out connected. Off, every multigraph of the pass comes out.
  bool connectedOnly = false;
  // Returns complete structures without the canonicity test, so that the
  // class rule alone decides (orderly generation only; for measurements).
  bool skipCanonicity = false;
  // Canonical labelling passes that fill the atoms in number order return
  // only the complete structures the canonicity test accepts, and drop the
  // bonds after which every completion fails it, as orderly generation
  // does: the search meets the accepted numbering of every class before
  // the others, so the caller's store would refuse the rest. Off, every
  // complete structure goes to the caller.
  bool canonicalOnly = true;
  // With an interim flag, one call of Next works at most about this long
  // before it makes an interim return, also inside a long canonicity test;
  // the clock is read every `sliceCheckEvery` steps of the search.
  double interimSlice_s = 0.1;
  int sliceCheckEvery = 1024;
  // Orderly generation tests the partial structure when an atom is
  // saturated, while at least this many bond orders remain to be placed:
  // with fewer, the test of the complete structure comes soon and costs no
  // more. Above the pass's bond orders: never.
  int earlyTestOrders = 6;
  // Orderly generation compares, whenever atoms are saturated, the complete
  // rows with the rows that exchanging a saturated atom and the equal atom
  // before it gives: where the exchange raises them, no completion is
  // canonical and the bond is dropped. It costs a few row reads per
  // saturated atom, so it runs at every one, unlike the partial test.
  bool exchangeTests = true;
  // The exchange test tries only the atom just saturated with the one before
  // it: in number order under the class rule no other exchange of the new
  // rows can raise them. Off, every atom of the new rows is tried (for tests).
  bool exchangeNewAtomOnly = true;
  // With the exchange tests, a lean search also compares the row of the
  // atom being filled, column by column as its bonds are placed, with the
  // row of the equal atom before it, and refuses a bond that makes it the
  // larger: the exchange test would drop every completion once the atom is
  // saturated. Off, the search finds out there (for measurements and tests).
  bool twinRows = true;
  // The canonicity test of a complete structure goes on from the entries
  // that the test of the one before recorded where their rows agree
  // (orderly generation). Off, every test walks all its rows.
  bool reuseEntries = true;
  // The canonicity test of a structure the search built takes an exchange
  // of two atoms whose rows agree but in their own columns, made from the
  // identity, for the automorphism it is at once. Off, it walks the rows
  // after the first of the two to find that out (for tests).
  bool twinAutomorphisms = true;
  // The canonicity test keeps the rows it prepared from the classes when
  // a refinement leaves them without classes as they were. Off, every
  // refinement makes the rows after it anew (for tests).
  bool keepClasslessRows = true;
  // When an atom is saturated and the next one is about to be filled, the
  // search asks whether every atom still open can be saturated at all: none
  // may need more than the others can give it. Off, the search finds out
  // below (for measurements and tests).
  bool lookAhead = true;
  // With the look-ahead, a lean search also asks it of the atoms that the
  // atom being filled has passed over, each time it passes one: they can no
  // longer bond to it. Off, the search finds out when the atom is saturated.
  bool passedLookAhead = true;
  // A share of the pass (orderly generation, no blocks; 0: the whole pass).
  // The bonds the search would place at this stack height, numbered from 1
  // in search order, root the subtrees of the pass; only the subtrees
  // numbered from `subtreeFrom` to before `subtreeTo` are searched, the
  // others refused as a restriction refuses a bond, and the pass ends at
  // the first one after them. Below a root the search never drops bonds
  // above it, so every share numbers the roots alike, and the shares of a
  // pass, read in order, return the structures of the whole pass in its
  // order. The height must stay below that of any complete structure.
  int subtreeDepth = 0;
  int64_t subtreeFrom = 1;
  int64_t subtreeTo = INT64_MAX;
  // The rest of a subtree of one root (subtreeTo == subtreeFrom + 1) that a
  // search of that root left to another: the bonds it stood on below the
  // root, one per stack height from subtreeDepth + 1 on. This search passes
  // over everything up to the subtree of the last of them, that subtree
  // included, and goes on after it; it ends where it leaves the subtree of
  // the bonds up to height `resumeEnd` (subtreeDepth or below: the root's).
  // Where this search never meets one of the bonds (the other stood below a
  // bond with no structure under it that this one drops), it goes on from
  // the first candidate after that bond's place in the search's order.
  std::vector<GEN_CORE_BOND> resumeAfter;
  int resumeEnd = 0;
};

// Counts of a pass for the statistics, the node counts of the search
// among them; zeroed by Init, summed over a run by the driver.
struct GEN_CORE_STATISTICS {
  int64_t candidatesTried = 0;         // candidate bonds evaluated
  int64_t placements = 0;              // bonds placed
  int64_t deadPlacements = 0;          // placed bonds below which no complete structure was met
  int64_t nonCanonicalPlacements = 0;  // placed bonds below which every complete structure failed the canonicity test
  int64_t canonicityTests = 0;         // canonicity tests run of complete structures
  int64_t canonicityFailures = 0;
  int64_t structures = 0;              // complete structures returned
  int64_t partialChecks = 0;           // partial structures looked up in the store (canonical labelling)
  int64_t partialRepeats = 0;          // of those, met before: the candidate bond was dropped
  int64_t timedReturns = 0;            // interim returns because a time slice was used up
  int64_t earlyTests = 0;              // partial structures tested when an atom was saturated (method 1)
  int64_t earlyRejections = 0;         // of those, no completion canonical: the bond was dropped
  int64_t testsTakenUp = 0;            // canonicity tests taken up from the entries an earlier test recorded
  int64_t entriesTakenUp = 0;          // entries those tests went on from, the identity not counted
  int64_t earlyTestsTakenUp = 0;       // early tests taken up from recorded entries, or answered by them
  int64_t exchangeRejections = 0;      // partial structures an exchange of two equal atoms raised: the bond was dropped

  bool operator==(const GEN_CORE_STATISTICS&) const = default;

  void Add(const GEN_CORE_STATISTICS& o) {
    candidatesTried += o.candidatesTried;
    placements += o.placements;
    deadPlacements += o.deadPlacements;
    nonCanonicalPlacements += o.nonCanonicalPlacements;
    canonicityTests += o.canonicityTests;
    canonicityFailures += o.canonicityFailures;
    structures += o.structures;
    partialChecks += o.partialChecks;
    partialRepeats += o.partialRepeats;
    timedReturns += o.timedReturns;
    earlyTests += o.earlyTests;
    earlyRejections += o.earlyRejections;
    testsTakenUp += o.testsTakenUp;
    entriesTakenUp += o.entriesTakenUp;
    earlyTestsTakenUp += o.earlyTestsTakenUp;
    exchangeRejections += o.exchangeRejections;
  }
};

class GEN_CORE {
 public:
  GEN_CORE() = default;
  GEN_CORE(const GEN_CORE&) = delete;
  GEN_CORE& operator=(const GEN_CORE&) = delete;
  ~GEN_CORE() = default;

  int16_t totalOrders = 0;   // bond orders of a complete structure (driver)
  int16_t placedOrders = 0;  // bond orders placed so far
  bool ok = true;            // cleared by an allocation failure or a failed manager or store
  CANHASH partialStore;      // partial structures met at the check positions (method 2)
  MOLECULE molecule;         // the structure last returned (bonds from FillMolecule)
  RESTR_MANAGER* manager = nullptr;
  Z_BESCHR* atomStates = nullptr;
  ACTUAL_FILL* partial = nullptr;
  int atomCount = 0;        // n (driver)
  int hydrogenCount = 0;    // hydrogens of all atoms (driver)
  VEK_1D<int16_t> blockSizes;  // sizes of the leading blocks; used count 0 without blocks (driver)
  // For a pair (a, b) inside a block, the pair that follows it; (0, 0) after the last.
  VEK_2D<int16_t> nextPairFirst;
  VEK_2D<int16_t> nextPairSecond;
  VEK_2D<uint8_t> sameBlock;  // 1 for two atoms of one block
  // The candidate bond and where its second atom comes from.
  int candFirst = 0;
  int candSecond = 0;
  int candMultiplicity = 0;
  int candLevel = 0;
  int candPosition = 0;
  bool hasCandidate = false;
  int16_t maxBond = 0;    // largest multiplicity (driver)
  BITVEK checkPositions;  // bit k: test the partial structure before bond k (method 2; driver)
  // Classes of interchangeable atoms by level. The classes of a level hold
  // each atom at most once, so their members share one row of n slots:
  // class c of a level has classSize(level, c) members, increasing, from
  // slot classStart(level, c) + 1 on. The tables grow as n^2, not n^3.
  VEK_1D<int16_t> classCount;     // (level): classes of the level
  VEK_2D<int16_t> classMembers;   // (level, slot)
  VEK_2D<int16_t> classStart;     // (level, class): slot before its first member
  VEK_2D<int16_t> classSize;      // (level, class): its number of members
  VEK_2D<int16_t> classOf;        // (level, atom): class number, 0 in none
  VEK_2D<int16_t> classPosition;  // (level, atom): 1-based position in its class
  uint8_t method = 1;             // 1 orderly generation, 2 canonical labelling (driver)
  bool accept = false;
  bool pushed = false;
  bool hybridMarks = false;               // compare prescribed hybridisations too (driver)
  BITVEK* hybridAtoms = nullptr;          // atoms with a prescribed hybridisation (driver)
  VEK_1D<int16_t>* hybridValues = nullptr;  // their prescribed values (driver)
  LABRA_TG automorphisms;                 // group of the last canonical structure (method 1)
  bool collectAutomorphisms = false;      // keep the groups (driver: the symmetry-class module is on)

  // Work tables of the canonicity test (method 1).
  VEK_1D<int16_t> choice;      // per position, the position whose atom is exchanged into it
  VEK_1D<int16_t> lastChoice;  // per position, the last position that may be exchanged into it
  VEK_1D<int16_t> perm;        // the renumbering under test: atom at each position
  VEK_2D<int16_t> buckets;     // bucket h + 1: atoms of multiplicity h towards the row's atom
  VEK_2D<int16_t> swapColumns;   // per position, exchanges made while its row was compared:
  VEK_2D<int16_t> swapPartners;  // column swapColumns(j, t) with position swapPartners(j, t)
  VEK_2D<int16_t> foundAutomorphisms;  // one renumbering per row
  VEK_1D<int16_t> firstMoved;          // per automorphism, the first position it moves
  int16_t levelLimit = 1;              // deepest level of classes of the current structure
  VEK_1D<int16_t> savedAtoms;          // per level, the atom whose saturation made its classes
  int16_t backtrackFirst = 0;          // set when the test fails: every structure that keeps the
  int16_t backtrackSecond = 0;         // bonds up to this pair is not canonical either

  // Counting in place of returning (set by the caller before each Next): a
  // complete connected structure that the caller would take whatever it
  // holds (no final test refuses it, nothing reads it) only raises
  // `counted`, the search goes on and `molecule` is not filled. Next returns
  // at the interim points and at the end of the pass as before, and with the
  // interim flag raised once `counted` reaches `countLimit`; the caller
  // takes the count and clears it. Needs the interim flag and
  // options.connectedOnly; a one-atom pass still returns its structure.
  bool countStructures = false;
  int64_t countLimit = INT64_MAX;
  int64_t counted = 0;

  bool singlePending = false;  // a one-atom pass has not yet returned its structure
  int interimCounter = 0;      // bonds placed since the last interim return
  // The driver's interim flag, raised after every tenth placed bond and when
  // a call has used up its time slice; null: the core makes no interim
  // returns (its sequence is the same either way).
  bool* interim = nullptr;

  GEN_CORE_OPTIONS options;
  GEN_CORE_STATISTICS statistics;

  // Components of the placed bonds (options.connectedOnly): whether a
  // complete structure is connected needs no search.
  const COMPONENT_TRACKER& Components() const { return components_; }

  // Prepares a pass once the inputs above are set. Clears ok when an
  // allocation fails; equal atoms out of number order are a fatal stop.
  void Init();
  // Roughly the bytes a search of a pass of `atoms` atoms makes tables of:
  // n by n entries each (the classes per level, the canonicity test, the
  // automorphism group, the structure record, and the partial structure's),
  // about 50 bytes per pair of atoms.
  static std::size_t TableBytes(int atoms);
  // Frees the tables sized by the atom count (Init sizes them again); the
  // core searches nothing until then.
  void ReleaseTables();

  // True: a complete structure stands in molecule (interim flag clear), or
  // an interim return (interim flag set). False: the pass is over, or ok was
  // cleared. Further calls after false keep returning false until Init.
  bool Next();

  void PushBond();
  void PopBond();
  void FillMolecule();

  // Next has started the pass set up by the last Init.
  bool PassStarted() const { return passStarted_; }

  // Subtree roots the current pass met so far (options.subtreeDepth).
  int64_t SubtreesMet() const { return subtreeRoots_; }
  // The bonds of the partial structure (at an interim point): how many, and
  // the one at stack height `height` (1 up to that).
  int StackHeight() const { return partial != nullptr ? partial->bondCount : 0; }
  GEN_CORE_BOND StackBond(int height) const;
  // Whether the search, once done below the bond at stack height `height`,
  // may place another bond at that height: false when the partners after
  // that bond's second atom cannot take what its first atom would lack
  // (then nothing but the bond's own subtree lies below the bonds before it).
  bool MayBranchAt(int height) const;
  // The search still passes over what lies before options.resumeAfter.
  bool Resuming() const { return resuming_; }
  // The path of options.resumeAfter stood on a bond this search never met
  // (one below which no structure lies): it went on from the first
  // candidate after that bond in its order.
  bool ResumedPastPath() const { return resumedPast_; }
  // The height whose subtree ends the search (0: none).
  int SubtreeEnd() const { return subtreeEnd_; }
  // From now on the search ends where it leaves the subtree of its bonds up
  // to height `height` (at an interim point; above the stack's top, below
  // subtreeDepth and below the end set so far, nothing changes).
  void EndWithSubtree(int height);

  // Complete structures of the pass go through the canonicity test: in
  // orderly generation, and in canonical labelling that fills in number
  // order, which meets the largest numbering of every class first.
  bool TestsCanonicity() const { return method == 1 || (numberOrder_ && options.canonicalOnly); }
  // The pass returns only complete structures the canonicity test accepts,
  // so one per isomorphism class of its atom states.
  bool FiltersCanonical() const { return TestsCanonicity() && !options.skipCanonicity; }
  // FiltersCanonical of the pass set up by the last Init before it starts
  // (the manager initialised for it).
  bool WillFilterCanonical() const;
  // Whether the pass set up by the last Init fills its atoms in number order
  // (orderly generation, or a manager that proposes no atom, without blocks).
  bool WillFillInNumberOrder() const;
  bool IsEquivalent(int a, int b) const;
  void InitClasses();
  void RefineClasses(int level, int atom);
  template <bool lean = false>
  bool OrderlyBondAllowed() const;

  // Whether the structure standing in the partial structure is canonical.
  // searchBuilt: this search built it, and its class rule already ordered
  // the rows that the identity numbering compares, so the test need not
  // walk down the identity; false for any other structure.
  bool IsCanonical(bool searchBuilt = false);
  // Whether exchanging some atom q in from..rows with atom q - 1, when the
  // two are equal, raises the rows 1..rows of the partial structure standing,
  // whose atoms 1..rows are saturated: then no completion of it is canonical.
  bool ExchangeRaisesRows(int from, int rows);
  void SetBacktrackPair(int j, int k);
  void StoreAutomorphisms();

 private:
  enum class Step { kSeek, kEvaluate, kAfterPush, kAdvance, kNextPartner, kComplete };

  int Free(int a) const;
  bool IsBlockPair(int a, int b) const;
  void StartPass();
  bool TestPartialStore();
  // The steps of the search from `step` on, until Next returns. A lean
  // search (the common pass: no blocks, the manager not asked, the bonds
  // placed lean, connected structures only) takes those settings as given,
  // so that its steps test none of them.
  template <bool lean>
  bool Search(Step step);
  // Whether the search of the pass standing can run lean; decided when the
  // pass starts and kept for it in leanPass_, since the two searches number
  // the partners differently. A lean search fills in number order, so every
  // atom still open stands, in number order, in the open-atom row of the
  // level and of every level before: it walks the atoms 1..n as the row of
  // every level, a partner's position being its number. The saturated atoms
  // it meets there take no bond and add nothing to the sums, as in the rows.
  // Its component tracker keeps the frame form.
  bool SearchesLean() const {
    return !blocks_ && managerIdle_ && leanPlacing_ && options.connectedOnly && components_.Framed();
  }
  bool leanPass_ = false;
  // The steps of the search, defined and inlined where Next runs them.
  template <bool lean>
  inline Step Evaluate(bool& result, bool& done);
  template <bool lean>
  inline Step Advance(bool& result, bool& done);
  // The next partner after candPosition, supplyAfter_ holding what the
  // partners after candPosition can still take from candFirst.
  template <bool lean = false>
  inline Step NextPartner();
  // True when it raised the interim flag: the caller returns at once.
  template <bool lean = false>
  inline bool PlaceBond();
  template <bool lean = false>
  inline void RemoveTopBond();
  // IsBlockPair, known false in a lean search.
  template <bool lean>
  bool BlockPair(int a, int b) const { return !lean && IsBlockPair(a, b); }
  // ExchangeRaisesRows(i, rows) for the search, whose views are taken at the
  // head of Next, where it has just saturated atom i, filling in number
  // order, and the atoms i + 1..rows are saturated by bonds to atoms up to
  // i: only the exchange of i with i - 1 can raise those rows, so only that
  // one is tried (options.exchangeNewAtomOnly).
  bool ExchangeRaisesNewRow(int i, int rows);
  // RefineClasses for the search, whose views are taken at the head of Next:
  // nothing within one call of Next sizes the tables anew.
  void RefineLevel(int level, int atom);
  // RefineLevel where the level or the one before has classes. Out of
  // line: most refinements have none.
  [[gnu::noinline]] void SplitClasses(int level, int atom);
  template <bool lean = false>
  inline void RemoveFromPartial(int a, int b);
  // Whether the partial structure can place and remove the search's bonds
  // without checking each: its stack holds every bond of the pass, and no
  // atom takes as many bonds as its neighbour row has slots (a bond has
  // multiplicity 1 at least, so an atom has at most its capacity of them).
  void CheckFastPlacing();
  bool fastPlacing_ = false;
  // Placing fast in a pass whose manager is not asked: no module reads the
  // neighbour lists while the search runs, so they are made only when
  // someone asks for them.
  bool leanPlacing_ = false;
  Step Complete(bool& result, bool& done);
  bool StepBlockPairs(int a, int b);
  void OpenRowOne();
  void CheckEqualAtomsConsecutive();
  std::vector<int16_t> runFirsts_;  // the check's first atom of every run met
  bool SizeTables();
  bool SizeCanonicityTables();
  void FillFormulaPart();

  // The choices and column ranges of positions 1..rows.
  void PrepareCanonicity(int rows);
  void PrepareRows(int from, int rows);
  // The classes of `level` change and it begins after `atom` (before the
  // refinement writes them): the rows that read either are made anew.
  // Asked at every refinement: inline.
  void ForgetRows(int level, int atom);
  // The canonicity test from row `j` on; with `mayPause` it stops at the head
  // of its loop when the time slice is used up (kPaused, the row kept in
  // canonicityRow_), so that Complete can resume it after an interim return.
  enum Verdict : int { kNotCanonical = 0, kCanonical = 1, kPaused = 2 };
  // A structure the search built (searchBuilt, fresh starts only) skips the
  // walk down the identity, which its class rule already passed.
  // finalRows > 0: the structure is partial, its rows 1..finalRows complete
  // (their atoms saturated); kNotCanonical then holds for every completion.
  Verdict RunCanonicity(int j, bool mayPause, bool searchBuilt = false, int finalRows = 0);
  // Its loop for rows that pass under the identity or not, all rows or the complete ones.
  template <bool ordered, bool partialRows>
  Verdict RunRows(int j, bool mayPause, bool searchBuilt, int finalRows);
  static constexpr int kPartialTestSteps = 64;
  // Whether a renumbering raises the structure above itself within its
  // complete rows 1..rows, so that no completion of it is canonical.
  bool NoCompletionCanonical(int rows);
  // How exchanging atoms p < q changes the rows 1..rows (their atoms
  // saturated, q among them): 1 raised, -1 lowered, 0 the same.
  int ExchangeOrder(int p, int q, int rows) const;
  // The test of the complete structure the search built, taking up the
  // entries of the one before.
  Verdict TestComplete(bool mayPause);
  // Whether the time slice of the current call is used up; reads the clock
  // every options.sliceCheckEvery calls, the first reading starting the slice.
  bool SliceUsedUp() {
    if (++sliceSteps_ < options.sliceCheckEvery) [[likely]]
      return false;
    return SliceClockRead();
  }
  bool SliceClockRead();
  // The classes that row j's comparison reads: those of its level. A column
  // k > j whose class is j's own or begins after j belongs to a range of
  // free exchange, which runs from there to the class's last member; every
  // other column stands alone.
  struct RowClasses {
    const int16_t* classAt = nullptr;  // [atom]: class at the row's level, 0 in none
    const int16_t* firsts = nullptr;   // [class]: its first member
    const int16_t* lasts = nullptr;    // [class]: its last member
    int own = 0;                       // the class of j itself, 0 in none
    // Whether column k > j starts or continues a range; c its class.
    bool InRange(int c, int j) const { return c != 0 && (c == own || firsts[c] > j); }
  };
  static bool IdentityRowPasses(const uint8_t* original, const RowClasses& classes, int j, int n);
  // Compares the columns k..last of row j, one range, as multisets by a
  // bucket pass that exchanges the renumbered columns into the order of
  // the original's; kRangeRaised has set the backtrack pair. Out of line:
  // most rows never need it, and the test's loop keeps its registers.
  // sameCounts: the two hold each multiplicity equally often and the
  // original's columns do not increase, so the range passes.
  enum RangeVerdict : int { kRangePasses = 0, kRangeRejected = 1, kRangeRaised = 2 };
  // Enters the renumbering standing, an automorphism that first moves
  // position `first`, among those kept for the group (collectAutomorphisms).
  void KeepAutomorphism(int first);
  [[gnu::noinline]] RangeVerdict CompareRange(int j, int k, int last, const uint8_t* renumbered,
                                              const uint8_t* original, bool sameCounts = false);

  bool passOver = false;   // Next returned false: the pass is exhausted
  bool passStarted_ = false;
  int64_t subtreeRoots_ = 0;  // roots met at options.subtreeDepth
  // A root at options.subtreeDepth is about to be placed: kAdvance refuses
  // it, kSeek (with done) ends the pass, kEvaluate lets it be placed.
  Step SubtreeRoot(bool& result, bool& done);
  // A candidate above `shallowWatch_` is about to be placed: a root, a bond
  // of the path to resume after, or one outside the subtree the search ends
  // with. Its verdict as SubtreeRoot's.
  Step ShallowCandidate(bool& result, bool& done);
  // The share is searched: back to the start of the pass, which ends.
  Step EndShare(bool& result, bool& done);
  void SetShallowWatch();
  // Candidates at stack heights up to this one go through ShallowCandidate.
  int shallowWatch_ = 0;
  // Where the candidate stands against `b`, a bond at the same stack height
  // below the same bonds, in the search's order (-1 before, 0 the same, 1 after).
  int SiblingOrder(const GEN_CORE_BOND& b) const;
  bool resuming_ = false;  // passing over what precedes options.resumeAfter
  bool resumedPast_ = false;
  int subtreeEnd_ = 0;     // the search ends where it leaves this height's subtree (0: none)
  Step resumeStep_ = Step::kAfterPush;  // where Next goes on after an interim return
  bool canonicityPaused_ = false;       // Complete resumes the canonicity test
  int canonicityRow_ = 1;
  int sliceSteps_ = 0;
  std::chrono::steady_clock::time_point sliceStart_{};
  bool sliceStarted_ = false;  // the clock has been read in this call of Next
  // Passes whose manager would refuse nothing beyond the component test,
  // keeps no state and proposes no atom: it is not asked (set at the start
  // of a pass; canonical labelling in number order without store positions
  // too).
  bool managerIdle_ = false;
  bool numberOrder_ = false;  // the atoms are filled in number order (set at the start of a pass)
  // The most bond orders the partners after the candidate's position can
  // still take from its first atom: below what that atom lacks, every
  // completion leaves it unsaturated. Outside the block pairs it always
  // equals SupplyAfter(candLevel, candPosition, candFirst): placing the
  // candidate changes no atom after its position, and the steps that move
  // the position carry the sum along.
  int supplyAfter_ = 0;
  int SupplyAfter(int level, int position, int atom) const;
  // SupplyAfter(level, 0, atom) of a pass without blocks, `atom` in the level's row.
  // Sets rowBlocked_ when an atom of the row needs more than the others give.
  inline int RowSupplyWithout(int level, int atom);
  bool rowBlocked_ = false;
  inline void OpenNextRow(int level);
  inline int OpenNextRowSummed(int level, int& supply);
  // OpenNextRowSummed for a lean pass, which reads no rows: every atom still
  // open lies after `atom`, just saturated, and a lean search walks the
  // atoms themselves as the row of every level, so nothing is written.
  inline int NextOpenSummed(int atom, int& supply);
  // Per stack height: supplyAfter_ of the bond placed there. Removing that
  // bond restores every atom after its position, so the sum holds again.
  std::vector<int16_t> supplyAt_;
  // The exchange test of the atom being filled and the atom before it,
  // asked of every candidate bond in a lean search instead of once the atom
  // is saturated. When atom i - 1 was filled at the level before i's and
  // the two still lay in one class there, every row before i - 1 bonds
  // them equally, so exchanging them raises the structure exactly when
  // row i, read from column i + 1 on, is larger than row i - 1 read alike.
  // Row i - 1 is complete, and row i grows column by column: the columns
  // before the candidate's partner that hold no bond of i never will. So
  // once row i's columns up to the partner exceed those of row i - 1, the
  // exchange test refuses every completion when i is saturated (or the
  // canonicity test the structure the bond completes, or no atom but one
  // is left open and nothing completes it): the candidate is refused now.
  // twinAt_[level]: i - 1 where the level's atom i has such a twin, else 0.
  // twinEqual_[height]: the bond placed there leaves row i equal to its
  // twin's up to the bond's column; twinEqualNext_ for the candidate.
  bool twinTests_ = false;  // set when a lean pass starts
  std::vector<int16_t> twinAt_;
  std::vector<uint8_t> twinEqual_;
  uint8_t twinEqualNext_ = 0;
  inline bool TwinRaised(int twin, int i, int j, int m);
  inline void SetTwin(int level, int atom, int filled);

  // The look-ahead of the atoms the current atom i has passed, in a lean
  // search. An atom a after i that i has passed bonds only to the atoms
  // after i but itself, each giving it at most min(maxBond, its free
  // valence): with S the sum of those minima over all atoms after i, a can
  // be saturated only if its free valence plus min(maxBond, that valence)
  // is at most S. Passed atoms keep their free valence while i is filled,
  // and every bond of i only lowers S: once a passed atom asks more than the
  // passed atoms and those after the position can give (passedSum_ plus
  // supplyAfter_), no partner after it completes anything. passedMost_ is
  // the largest such need, both kept per stack height like supplyAfter_.
  int passedSum_ = 0;
  int passedMost_ = 0;
  std::vector<int16_t> passedSumAt_;
  std::vector<int16_t> passedMostAt_;
  bool passedTests_ = false;  // set when a pass starts
  // FillMolecule's record of what the molecule holds: the stack entries
  // 1..filledCount_, entry t in the row fillRows_[t], the largest
  // multiplicity of entries 1..t fillMaxima_[t]. Entries 1..fillValid_ have
  // stood unchanged since. Fresh: the rows are filled from nothing.
  std::vector<int16_t> fillRows_;
  std::vector<uint8_t> fillMaxima_;
  int filledCount_ = 0;
  int fillValid_ = 0;
  bool fillFresh_ = true;
  // Views of the record's bond rows and their used lengths, taken when it
  // is filled from nothing.
  void TakeFillViews();
  std::vector<int16_t*> fillNeighbours_;
  std::vector<int8_t*> fillMultiplicities_;
  int32_t* fillNeighbourCounts_ = nullptr;
  int32_t* fillMultiplicityCounts_ = nullptr;
  // Per stack height: what the search met below the bond placed there
  // (kReachedComplete, kReachedCanonical), passed down as bonds are removed.
  static constexpr uint8_t kReachedComplete = 1;
  static constexpr uint8_t kReachedCanonical = 2;
  std::vector<uint8_t> reached_;
  void CountRemoval(int height) {
    const uint8_t r = reached_[static_cast<std::size_t>(height)];
    if ((r & kReachedComplete) == 0)
      ++statistics.deadPlacements;
    else if ((r & kReachedCanonical) == 0)
      ++statistics.nonCanonicalPlacements;
    reached_[static_cast<std::size_t>(height - 1)] |= r;
  }
  int firstPairFirst = 0;  // the first block pair; 0 when the blocks hold no pair
  int firstPairSecond = 0;
  int16_t moved = 0;       // canonicity test: first position the search has left the identity at
  VEK_1D<int16_t> permPosition;  // position of each atom in perm
  VEK_1D<int16_t> bucketSlot;    // slot of each atom in its bucket
  VEK_1D<int32_t> bucketUsed;    // atoms in each bucket
  VEK_1D<int16_t*> bucketRows;   // storage of each bucket row
  VEK_1D<const uint8_t*> matrixRows;  // per atom, its row of the structure's multiplicities, 1-based
  VEK_1D<uint8_t> labelled;      // points that already have an automorphism recorded
  VEK_2D<int16_t> classFirst_;   // (level, class): its first member, for the canonicity test
  VEK_2D<int16_t> classLast_;    // (level, class): its last member
  std::vector<RowClasses> rowClasses_;  // [position], sized n + 1 by Init
  // Rows 1..preparedRows_ of rowClasses_ and lastChoice stand for the current
  // classes; levelOfRow_[j] is the level row j was read from.
  int16_t preparedRows_ = 0;
  std::vector<int16_t> levelOfRow_;
  // [j]: the last of the prepared positions 1..j that has a choice, 0 when none
  // has: where a test of a structure the search built starts.
  std::vector<int16_t> lastChoiceUpTo_;
  // The renumbering stands at the identity: a test that ends canonical has
  // undone every exchange, and the next one need not set it up again.
  bool permIdentity_ = false;
  // The rows of the structure under test pass under the identity (the
  // search built it): within every range the original's columns do not
  // increase, so a row whose renumbered columns equal the original's passes,
  // and a comparison can skip to the first column where they differ.
  bool orderedRows_ = false;

  // Complete structures that the search meets one after the other differ
  // only in bonds between atoms at or after the first atom of the first bond
  // removed in between. Where every position before a row lies in a class
  // of equal atoms that ends before that atom, the rows before it read the
  // same entries in both structures, and the test of the later structure
  // walks the same renumberings of those rows to the same ends. So a test
  // records, for each row where a class of equal atoms begins (or an atom
  // without one stands), every renumbering with which it enters that row,
  // and the next test takes them up at the deepest row that is still valid
  // instead of walking the rows before it again. An automorphism lets the
  // test skip the renumberings that it maps onto ones already tried; the
  // next structure need not have it, so the rows after the position it
  // jumps back to are not taken up. The first entry of every row is the
  // identity, which a test of a structure the search built never enters
  // explicitly: it is not recorded.
  std::vector<std::vector<int16_t>> entryStates_;  // [row]: entries of n + 1: moved, perm
  int16_t entriesTop_ = 0;          // no row after this one holds entries
  std::vector<uint8_t> entryRow_;   // [position]: 1 where a level-one class begins or no class holds it
  int16_t statesValidUpTo_ = 0;     // the entries of rows up to this are complete and read as now
  int16_t changedFrom_ = 0;         // the first atom of the bonds removed since the last complete test
  int16_t replayFloor_ = 0;         // the test goes on from the entries of this row; 0: a whole test
  int32_t replayNext_ = 0;          // the next entry of that row to take up
  int16_t recordAbove_ = 0;         // entries into rows after this one are recorded
  int16_t reuseCut_ = 0;            // rows after this one have entries skipped by an automorphism
  bool recording_ = false;          // the test of a complete structure runs: entries are recorded
  bool entryLoaded_ = false;        // the renumbering has been set from an entry
  // Whether tests take up recorded entries in this pass.
  bool ReuseOn() const;
  // The deepest row whose recorded entries hold for the structure standing; 1: none.
  int ReusableRow() const;
  // Sets up the reuse for the test of the complete structure standing.
  void BeginReuse();
  // Takes up the next entry of the replayed row: false when none is left.
  bool LoadEntry();
  void RecordEntry(int row);
  // The test of the complete structure has ended: records what its entries are worth.
  void EndReuse(bool completed);
  COMPONENT_TRACKER components_;

  // Plain views of the tables the search reads at every step. The search
  // only ever uses atoms, levels and stack positions that are in range by
  // construction, so after one check of the atoms it is handed it works on
  // these. They are taken at the first use after Init, and again when the
  // partial structure or the atom states have been sized anew.
  void EnsureViews() {
    if (!viewsTaken_ || partial->generation != partialGeneration_ || atomStates->generation != statesGeneration_)
        [[unlikely]]
      TakeViews();
  }
  void TakeViews();
  [[noreturn, gnu::cold, gnu::noinline]] void AtomOutOfRangeStop(int i, int j) const;
  [[noreturn, gnu::cold, gnu::noinline]] void LevelOverflowStop(int level) const;
  bool viewsTaken_ = false;
  uint32_t partialGeneration_ = 0;
  uint32_t statesGeneration_ = 0;
  bool blocks_ = false;                  // the pass has blocks: pairs of atoms can be block pairs
  const uint8_t* capacity_ = nullptr;    // [a]: capacity of atom a
  const uint8_t* orders_ = nullptr;      // [a]: bond orders placed on atom a
  std::vector<int16_t*> openRows_;       // [level][position]: the open-atom rows
  int32_t* openCounts_ = nullptr;        // [level]: used length of each open-atom row
  std::vector<int16_t*> classOfRows_;    // [level][atom]
  std::vector<int16_t*> classPositionRows_;
  std::vector<int16_t*> classMembersRows_;  // [level][slot]
  std::vector<int16_t*> classStartRows_;    // [level][class]
  std::vector<int16_t*> classSizeRows_;
  std::vector<int16_t*> classFirstRows_;
  std::vector<int16_t*> classLastRows_;
  int16_t* classCounts_ = nullptr;          // [level]
  std::vector<int16_t> classSlotsUsed_;     // [level]: member slots its classes take (levels 2 on)
  std::vector<const uint8_t*> multiplicityRows_;  // [atom][atom]: the partial structure's multiplicities
  int32_t* swapUsed_ = nullptr;             // [position]: exchanges recorded for its row
  // The canonicity test's tables (method 1), 1-based.
  struct CanonViews {
    const uint8_t* const* rows = nullptr;
    int16_t* perm = nullptr;
    int16_t* permPosition = nullptr;
    int16_t* bucketSlot = nullptr;
    int16_t* choice = nullptr;
    int16_t* lastChoice = nullptr;
    int32_t* bucketUsed = nullptr;
    int16_t* const* bucketRows = nullptr;
    int16_t* savedAtoms = nullptr;
  } canonViews_;
  const int16_t* stackFirst_ = nullptr;  // [k]: the bond stack of the partial structure
  const int16_t* stackSecond_ = nullptr;
  const uint8_t* stackMultiplicity_ = nullptr;
  const int16_t* stackLevel_ = nullptr;
  const int16_t* stackPosition_ = nullptr;
};

// Asked at every step of the search: inline, so the search loop keeps them.
inline int GEN_CORE::Free(int a) const { return capacity_[a] - orders_[a]; }

inline bool GEN_CORE::IsBlockPair(int a, int b) const { return blocks_ && sameBlock(KPOS, a, b) != 0; }

inline void GEN_CORE::ForgetRows(int level, int atom) {
  // Level `level` gets new classes and begins after `atom`. The rows up to
  // both its old and its new beginning lie in earlier levels, whose classes
  // stay, before and after: they read the same, and only the rows after are
  // read anew. A level limit below the previous level left rows in a level
  // that no longer ends where they were read.
  int keep = atom;
  if (canonViews_.savedAtoms == nullptr)
    keep = 0;
  else if (levelLimit >= level)
    keep = std::min<int>(keep, canonViews_.savedAtoms[level]);
  else if (levelLimit < level - 1)
    keep = 0;
  if (keep < preparedRows_) preparedRows_ = static_cast<int16_t>(keep);
}

// Asked at every saturated atom: inline, so the search loop keeps it.
inline bool GEN_CORE::ExchangeRaisesNewRow(int i, int rows) {
  // The search fills in number order and its class rule places the bonds of
  // an atom to the members of one class with non-increasing multiplicities.
  // Exchanging q - 1 and q, both after i: the rows before q - 1 first differ,
  // if at all, in a row whose class rule ordered them, which the exchange
  // lowers; q is saturated by atoms up to i alone, so its row after q is
  // empty, and row q - 1 renumbered reads it: lowered or kept as well.
  // Only the exchange of i with i - 1 is left.
  if (!options.exchangeNewAtomOnly) return ExchangeRaisesRows(i, rows);
  // The twin rule of a lean search has refused every bond that made row i
  // the larger of the two, column by column: nothing is left to find here.
  if (twinTests_) return false;
  // Where i - 1 was not filled, it is saturated by atoms before it; had
  // those bonded i as they bond i - 1, i would have been saturated with it
  // and never filled: a row before i - 1 tells the two apart, and lowers.
  const int level = candLevel;
  if (level < 2) return false;
  const int filledBefore = canonViews_.savedAtoms != nullptr ? canonViews_.savedAtoms[level] : savedAtoms(KPOS, level);
  if (filledBefore != i - 1) return false;
  // i - 1 was filled at the level before: the rows before it bond i - 1 and
  // i alike exactly when the two share a class of that level. Otherwise
  // the first row that tells them apart lowers.
  const int16_t* const classAt = classOfRows_[static_cast<std::size_t>(level - 1)];
  const int c = classAt[i - 1];
  if (c == 0 || classAt[i] != c) return false;
  // Row i - 1 renumbered reads row i: column i - 1 of row i against column i
  // of row i - 1, the same bond, then the columns after i, which decide.
  // Where they agree, so does row i against row i - 1 after i.
  const uint8_t* const renumbered = multiplicityRows_[static_cast<std::size_t>(i)];
  const uint8_t* const original = multiplicityRows_[static_cast<std::size_t>(i - 1)];
  const int n = atomCount;
  int k = i + 1;
  while (k <= n && renumbered[k] == original[k]) ++k;
  if (k > n || renumbered[k] < original[k]) return false;
  ++statistics.exchangeRejections;
  return true;
}

// The class rule, asked for every candidate bond.
template <bool lean>
inline bool GEN_CORE::OrderlyBondAllowed() const {
  const int i = candFirst;
  const int j = candSecond;
  if (BlockPair<lean>(i, j)) return true;
  const int level = candLevel;
  const int c = classOfRows_[level][j];
  if (c == 0) return true;
  const int position = classPositionRows_[level][j];
  if (position == 1) return true;
  const std::size_t l = static_cast<std::size_t>(level);
  const int p = classMembersRows_[l][classStartRows_[l][c] + position - 1];
  return p == i || multiplicityRows_[static_cast<std::size_t>(i)][p] >= candMultiplicity;
}
