// The walk of a worker over the units of work of a run: whole formulas, or
// the start of each formula, its passes, and the shares of the subtrees of
// a large pass.
#include <algorithm>
#include <cstdint>

#include "kernel/generator/gen_driver.h"
#include "kernel/foundation/messages.h"

namespace {

// Shares: the roots of the subtrees lie at this stack height; a pass of
// fewer atoms is not shared (its complete structures must lie deeper).
constexpr int kShareDepth = 3;
constexpr int kShareMinAtoms = 8;
// A pass with fewer roots at that height has them one height further down,
// at most at kShareDepthMost: a few large subtrees would leave the last of
// them to run alone, too large to split for the workers that wait.
constexpr int64_t kRootsWanted = 96;
constexpr int kShareDepthMost = 4;
// The shares of one pass, each a run of consecutive subtrees: as many as
// there are workers, and this many at least. Every share sets up a core of
// its own, walks the top of its pass to its first subtree and starts on cold
// caches, so more shares cost more; the workers that run out of work at the
// end take parts of the shares still searched instead.
constexpr int64_t kSharesPerPass = 8;
// Within the last subtree of a share, parts are split off at most this
// many heights below the roots: enough to end the tail of a large subtree,
// and a bound on the parts a search that splits wherever it can makes.
constexpr int kSubtreeSplitHeights = 4;

}  // namespace

void GEN_DRIVER::EndOwnUnit() {
  if (own_unit_ != 0) {
    FORMULA_TOTALS t;
    t.counts = finished_counts_;
    t.fixed_placements = fixed_placements;
    t.fixed_placements_skipped = fixed_placements_skipped;
    t.fixed_group_passes = fixed_group_passes;
    t.formula_tests_passed = formula_tests_passed;
    sink_->EndFormula(t);
    own_unit_ = 0;
    // Another worker may wait for room for its tables.
    DropCoreTables();
  }
  // What the walk adds from here on belongs to the next unit.
  finished_counts_ = GEN_CORE_STATISTICS{};
  fixed_placements = 0;
  fixed_placements_skipped = 0;
  fixed_group_passes = 0;
  formula_tests_passed = 0;
}

bool GEN_DRIVER::EnterUnit(bool formulaHead) {
  EndOwnUnit();
  ++sink_position_;
  if (part_unit_ != 0) {
    // A walk to a part of a share computes that part alone.
    if (sink_position_ < part_position_) return false;
    if (sink_position_ > part_position_ || part_begun_ || formulaHead) {
      walk_over_ = true;
      return false;
    }
    part_begun_ = true;
    own_unit_ = part_unit_;
    sink_->BeginFormula(own_unit_, false);
    return true;
  }
  // The next unit to compute: later than every unit this walk has passed.
  if (claimed_unit_ == 0) claimed_unit_ = sink_->Claim();
  if (sink_position_ != claimed_unit_) {
    if (sink_position_ == fail_walk_at) ok = false;
    return false;
  }
  own_unit_ = claimed_unit_;
  claimed_unit_ = 0;
  sink_->BeginFormula(own_unit_, formulaHead);
  if (own_unit_ == fatal_stop_at) FatalStop(KPOS, "Injected fatal stop in a unit of the run !\n");
  return true;
}

bool GEN_DRIVER::NextOwnFormula() {
  EndOwnUnit();
  if (claimed_unit_ == 0) claimed_unit_ = sink_->Claim();
  // Whole formulas are units: the formulas before the claimed one are
  // passed over. Passes as units: every pass is walked, computing only the
  // worker's own.
  const int before = split_passes_ ? sink_position_ + 1 : claimed_unit_;
  for (;;) {
    if (brutto.Next()) {
      if (sink_position_ + 1 >= before) break;
      ++sink_position_;
      continue;
    }
    // The run is being abandoned: nothing more to report.
    if (brutto.stopped || sink_->Stopping()) return false;
    // A long walk over candidates without a formula goes on.
    if (brutto.paused) continue;
    sink_->NoFormula(sink_position_, !brutto.ok);
    return false;
  }
  EnterUnit(true);
  if (!ok) return false;
  ++formulas;
  new_formula = true;
  interim = true;
  return true;
}

bool GEN_DRIVER::SharesPass() const {
  // A pass filtered by the canonicity test returns one structure per
  // isomorphism class, which a store of canonical forms keeps whatever the
  // subtrees it saw: no aromatic forms, no blocks.
  if (!core.WillFilterCanonical() || core.blockSizes.x1_used != 0 || restr.aromaticFilterOn ||
      z_beschr.atomCount < kShareMinAtoms)
    return false;
  // Tables so large that no two searches may hold them side by side: the
  // shares would run one after another, each walking the top of the pass
  // again, after a count of their subtrees.
  if (sink_ != nullptr && !sink_->TablesSideBySide(GEN_CORE::TableBytes(z_beschr.atomCount))) return false;
  return DeepestShareHeight() >= kShareDepth;
}

int GEN_DRIVER::DeepestShareHeight() const {
  // Complete structures hold n - 1 bonds at least: the roots stay above them.
  int deepest = std::min(kShareDepthMost, z_beschr.atomCount - 2);
  if (core.method == 1) return deepest;
  // Canonical labelling filling in number order returns the structures of
  // orderly generation, every class once: its store of the partial
  // structures met at the check positions drops only partial structures
  // below which no structure it returns lies. A share's store, which saw
  // the partial structures of its own subtrees only, drops a part of what
  // the pass's store drops, and the share returns what the pass returns
  // there. The roots are numbered alike in every share as long as no check
  // position lies at their height or above it.
  for (int p = 1; p <= deepest && p <= core.checkPositions.Dim(); ++p)
    if (core.checkPositions(KPOS, p)) return p - 1;
  return deepest;
}

GEN_DRIVER::Step GEN_DRIVER::WorkerPass() {
  // Most passes a walk meets are other workers' units: the core's tables are
  // made only for a search.
  ConfigureCore();
  if (!ok) return Step::kHybrid;
  if (!SharesPass()) {
    // The pass is one unit.
    in_shares_ = false;
    if (!EnterUnit(false)) return Step::kHybrid;
    InitCore();
    return Step::kCore;
  }
  // A walk that refuses every root counts the subtrees; every worker would
  // count the same ones, and the first count told stands. Where the tables
  // of the pass are large (counted against the run's budget), the worker
  // that computes the first unit from here on counts them, with the tables
  // it searches that unit with, and tells the others, which wait for the
  // count without tables. Small passes are counted by every worker that
  // meets them before the count is told: that takes less time than a wait
  // for another thread. (A part's walk meets only passes counted before.)
  // The unit before ends first: the consumer need not wait for the count.
  EndOwnUnit();
  if (part_unit_ == 0 && claimed_unit_ == 0) claimed_unit_ = sink_->Claim();
  const bool counts = part_unit_ != 0 || claimed_unit_ == sink_position_ + 1 ||
                      !sink_->TracksTables(GEN_CORE::TableBytes(z_beschr.atomCount));
  if (!counts) DropCoreTables();
  const int shared_pass = ++shared_passes_met_;
  share_roots_ = sink_->KnownSubtrees(shared_pass, share_depth_, !counts);
  if (share_roots_ < 0) {
    if (StopRequested()) return Step::kHybrid;
    const int deepest = DeepestShareHeight();
    for (share_depth_ = kShareDepth;; ++share_depth_) {
      if (share_depth_ > kShareDepth) ConfigureCore();
      if (ok) InitCore();
      if (!ok) return Step::kHybrid;
      if (StopRequested()) return Step::kHybrid;
      core.options.subtreeDepth = share_depth_;
      core.options.subtreeFrom = INT64_MAX;
      core.options.subtreeTo = INT64_MAX;
      while (core.Next()) {
      }
      if (!core.ok) {
        ok = false;
        return Step::kHybrid;
      }
      share_roots_ = core.SubtreesMet();
      if (share_roots_ >= kRootsWanted || share_depth_ >= deepest) break;
    }
    sink_->TellSubtrees(shared_pass, share_roots_, share_depth_);
  }
  share_count_ = std::min(share_roots_, std::max<int64_t>(kSharesPerPass, sink_->Workers()));
  share_next_ = 0;
  in_shares_ = true;
  return Step::kShare;
}

GEN_DRIVER::Step GEN_DRIVER::NextShare() {
  if (part_unit_ != 0 && own_unit_ != 0) {
    // The part is searched.
    EndOwnUnit();
    walk_over_ = true;
    return Step::kShare;
  }
  if (share_next_ == share_count_) {
    in_shares_ = false;
    return Step::kHybrid;
  }
  const int64_t u = share_next_++;
  if (!EnterUnit(false)) return Step::kShare;
  SetUpCore();
  if (!ok) return Step::kShare;
  core.options.subtreeDepth = share_depth_;
  if (part_unit_ != 0) {
    core.options.subtreeFrom = part_from_;
    core.options.subtreeTo = part_to_;
    core.options.resumeAfter = part_after_;
    core.options.resumeEnd = part_end_;
  } else {
    core.options.subtreeFrom = 1 + u * share_roots_ / share_count_;
    core.options.subtreeTo = 1 + (u + 1) * share_roots_ / share_count_;
  }
  return Step::kCore;
}

void GEN_DRIVER::SplitShare() {
  // Only at an interim point of the search of a share of its own.
  if (sink_ == nullptr || !in_shares_ || own_unit_ == 0 || walk_over_) return;
  // The part's worker would make tables as large: only where they fit beside these.
  if (sink_->TablesHeld() > 0 && !sink_->TablesRoom(sink_->TablesHeld())) return;
  const int64_t to = core.options.subtreeTo;
  // The subtree being searched (or the first of the share, before it) stays.
  const int64_t at = std::max(core.SubtreesMet(), core.options.subtreeFrom);
  const int64_t give = (to - at) / 2;
  if (give < 1) {
    SplitSubtree();
    return;
  }
  // Below a root the search never looks at the roots after it: the share
  // may end earlier than it was set up to.
  PASS_SINK::Part part;
  part.position = sink_position_;
  part.from = to - give;
  part.to = to;
  if (sink_->OfferPart(std::move(part))) core.options.subtreeTo = to - give;
}

void GEN_DRIVER::SplitSubtree() {
  // The search stands in the share's last subtree, past the path it resumed
  // after, if any. Below the subtree it ends with, it keeps the subtree of
  // the bond it stands on at some height; what follows that subtree, in the
  // search's order, goes to the part: the later bonds at that height and at
  // every height above it, with their subtrees. The least height at which
  // another bond may follow is taken: the part gets the subtrees nearest the
  // root, the largest left, and the search keeps its own. A part of nothing
  // (a guess that failed) only costs its walk.
  const int root = share_depth_;
  const int64_t to = core.options.subtreeTo;
  if (core.Resuming() || core.SubtreesMet() != to - 1 || core.SubtreesMet() < core.options.subtreeFrom) return;
  const int end = std::max(core.SubtreeEnd(), root);
  const int deepest = std::min(root + kSubtreeSplitHeights, core.StackHeight());
  int height = end + 1;
  while (height <= deepest && !core.MayBranchAt(height)) ++height;
  if (height > deepest) return;
  PASS_SINK::Part part;
  part.position = sink_position_;
  part.from = to - 1;
  part.to = to;
  part.after.reserve(static_cast<std::size_t>(height - root));
  for (int h = root + 1; h <= height; ++h) part.after.push_back(core.StackBond(h));
  part.end = end;
  if (sink_->OfferPart(std::move(part))) core.EndWithSubtree(height);
}

bool GEN_DRIVER::StartPart(const PASS_SINK::Part& part) {
  const int position = part.position;
  const int unit = part.unit;
  const int64_t from = part.from;
  const int64_t to = part.to;
  // Every walk meets the same units in the same order: this one stops at
  // the share and searches the part of it.
  brutto.Init();
  if (!brutto.ok) {
    ok = false;
    return false;
  }
  ok = true;
  first_call = true;
  interim = false;
  new_formula = false;
  formula_walk_paused_ = false;
  ending_ = Ending::kNone;
  stop_seen = false;
  in_shares_ = false;
  EndOwnUnit();
  sink_position_ = 0;
  shared_passes_met_ = 0;
  claimed_unit_ = position;
  part_unit_ = unit;
  part_position_ = position;
  part_from_ = from;
  part_to_ = to;
  part_after_ = part.after;
  part_end_ = part.end;
  part_begun_ = false;
  walk_over_ = false;
  return true;
}
