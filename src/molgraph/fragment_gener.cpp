/*
 * Enumerates the charged fragments of a molecule one at a time, like an iterator that stops at
 * each new find. A source graph is taken from a stack of pending graphs, each active reaction is
 * applied to it, each product is split into connected components, and a charged component whose
 * canonical string is new becomes the current fragment. That fragment also goes onto the stack, so
 * the search runs depth first until the stack is empty. The position is kept in member flags and
 * counters, so the search must be started before it can be advanced.
 */
#include "molgraph/fragment_gener.h"

#include <algorithm>

namespace karven4 {

// Flood fill with an explicit stack, where 0 marks an atom not yet reached. With atoms 0, 1, 2 and
// the single bond 0-2 the numbers become 1, 2, 1.
void ComponentGraph::Assign(const MolecularGraph<Atom, Bond>& graph) {
  graph_ = graph;
  const int n = graph_.AtomCount();
  component_.assign(static_cast<size_t>(n), 0);
  count_ = 0;
  for (int i = 0; i < n; ++i) {
    if (component_[static_cast<size_t>(i)] != 0) continue;
    ++count_;
    component_[static_cast<size_t>(i)] = count_;
    stack_.clear();
    stack_.push_back(i);
    while (!stack_.empty()) {
      const int x = stack_.back();
      stack_.pop_back();
      for (int y : graph_.Neighbours(x)) {
        if (component_[static_cast<size_t>(y)] != 0) continue;
        // Numbered when pushed, not when popped, so that a ring atom reachable from two sides
        // enters the stack once.
        component_[static_cast<size_t>(y)] = count_;
        stack_.push_back(y);
      }
    }
  }
}

void ComponentGraph::Extract(MolecularGraph<Atom, Bond>& out, const std::vector<int>& atoms) const {
  out.Clear();
  out.Reserve(static_cast<int>(atoms.size()));
  for (int a : atoms) out.AddAtom(graph_.GetAtom(a));
  for (size_t k = 0; k < atoms.size(); ++k) {
    // Visiting pairs in ascending order gives the new graph ascending neighbour rows, whatever the
    // order in the source graph. The indices in atoms must be distinct.
    for (size_t l = k + 1; l < atoms.size(); ++l) {
      const Bond& bond = graph_.GetBond(atoms[k], atoms[l]);
      if (bond.Value() != 0) out.AddBond(static_cast<int>(k), static_cast<int>(l), bond);
    }
  }
}

// Opposite charges cancel: a graph with one +1 and one -1 atom sums to 0 and is treated as neutral
// by the generator.
int32_t TotalCharge(const MolecularGraph<Atom, Bond>& graph) {
  int32_t sum = 0;
  for (int i = 0; i < graph.AtomCount(); ++i) sum += graph.GetAtom(i).Charge();
  return sum;
}

uint32_t CanonicalStringSet::Hash(const std::string& s) {
  static constexpr int32_t kWeights[5] = {12345, -12748, 7, 900001, -55555};
  uint32_t h = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<int32_t>(static_cast<signed char>(s[i]));
    // Position 0 takes the weight at index 1, so "A" gives 65 * -12748 = -828620, which wraps to
    // 4294138676. Each product fits 32 signed bits; only the unsigned sum wraps.
    h += static_cast<uint32_t>(c * kWeights[(i + 1) % 5]);
  }
  return h;
}

void CanonicalStringSet::Reset(int buckets) {
  buckets_.clear();
  buckets_.resize(static_cast<size_t>(std::max(buckets, 1)));
  count_ = 0;
}

// Leaves no buckets at all, so lookups test for that before the hash is reduced modulo the bucket
// count.
void CanonicalStringSet::RemoveAll() {
  buckets_.clear();
  count_ = 0;
}

int CanonicalStringSet::Contains(const std::string& s) const {
  if (buckets_.empty()) return 0;
  const std::list<std::string>& bucket = buckets_[BucketOf(s)];
  return static_cast<int>(std::count(bucket.begin(), bucket.end(), s));
}

void CanonicalStringSet::Insert(const std::string& s) {
  if (buckets_.empty()) buckets_.resize(1);
  buckets_[BucketOf(s)].push_back(s);
  ++count_;
}

FragmentGener::FragmentGener() = default;

void FragmentGener::First() {
  active_ = &ionisationReactions;
  pending_.clear();
  pending_.push_back(molecule);
  seen_.Reset(100);
  done_ = false;
  haveSource_ = false;
  applierStarted_ = false;
  haveProduct_ = false;
  nextComponent_ = 0;
  nextReaction_ = 0;
  // Moves straight to the first fragment, so after this call either the current fragment is valid
  // or the generator is done.
  Next();
}

void FragmentGener::Clear() {
  seen_.RemoveAll();
  pending_.clear();
  ionisationReactions.clear();
  fragmentationReactions.clear();
  active_ = &ionisationReactions;
  haveSource_ = false;
  applierStarted_ = false;
  haveProduct_ = false;
  done_ = true;
}

// True when the component was a new fragment.
bool FragmentGener::ExamineComponent() {
  const int wanted = nextComponent_ + 1;
  // Advanced before the early returns, so that a rejected component is not examined again.
  ++nextComponent_;
  const MolecularGraph<Atom, Bond>& product = components_.Graph();
  atoms_.clear();
  for (int i = 0; i < product.AtomCount(); ++i) {
    if (components_.ComponentOf(i) == wanted) atoms_.push_back(i);
  }
  components_.Extract(fragment_, atoms_);
  // Neutral components are dropped before the labelling and serialising work.
  if (TotalCharge(fragment_) == 0) return false;
  labeller_.Compute(fragment_);
  labeller_.ApplyTo(current_);
  current_.SetName(std::string());
  // Emptying the text does not reset the stream's state flags; that takes the separate clear.
  serialised_.str(std::string());
  serialised_.clear();
  current_.Serialize(serialised_);
  const std::string canonical = serialised_.str();
  if (seen_.Contains(canonical) != 0) return false;
  seen_.Insert(canonical);
  pending_.push_back(current_);
  return true;
}

// Each pass does the innermost work still open: a component, then a product, then a reaction, then
// a new source. Returning in the middle is possible because the members hold the position.
void FragmentGener::Next() {
  for (;;) {
    if (nextComponent_ < components_.ComponentCount() && haveProduct_) {
      if (ExamineComponent()) return;
      continue;
    }
    if (!applier_.IsDone() && applierStarted_) {
      // A reaction whose product has atoms the educt lacks gives nothing.
      haveProduct_ = applier_.TryProduct(product_);
      // After a failed attempt the old components stay in place, and the cleared flag keeps them
      // from being examined again.
      if (haveProduct_) components_.Assign(product_);
      applier_.Next();
      nextComponent_ = 0;
      continue;
    }
    if (nextReaction_ < static_cast<int32_t>(active_->size()) && haveSource_) {
      applier_.SetReaction((*active_)[static_cast<size_t>(nextReaction_)]);
      ++nextReaction_;
      applierStarted_ = true;
      // The molecule is handed over once per source, with its first reaction; later reactions
      // reuse it.
      if (nextReaction_ == 1) applier_.SetMolecule(source_);
      applier_.Start();
      continue;
    }
    if (pending_.empty()) {
      done_ = true;
      return;
    }
    source_ = pending_.back();
    pending_.pop_back();
    // The switch lasts for the rest of the run: what follows on the stack are charged fragments. A
    // starting molecule that is already charged skips ionisation altogether.
    if (TotalCharge(source_) != 0) active_ = &fragmentationReactions;
    haveSource_ = true;
    nextReaction_ = 0;
  }
}

}  // namespace karven4
