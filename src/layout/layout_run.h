// One layout run over one connected heavy-atom graph: the state every phase
// reads and writes, and the phases themselves. Internal to the layout.
#pragma once

#include <cstdint>

#include "layout/arena.h"
#include "layout/trig.h"

namespace layout {

constexpr int kRunPool = 2;      // lives until the run ends
constexpr int kScratchPool = 0;  // given back before a routine returns

struct Ring {
  uint32_t size;
  uint32_t weight;
  uint32_t* atoms;  // cyclic order
  double cx;
  double cy;
  uint32_t* set;  // over n atoms
  Ring* next;
};

struct RingSystem {
  Ring** rings;  // the shared array; this system owns [first, end)
  uint32_t first;
  uint32_t end;
  uint32_t ring_count;
  uint32_t* set;
  uint32_t atom_count;
  int32_t excess;
  uint8_t kind;  // 0 fused, 1 bridged, 2 complex
  uint32_t triple[3];
  uint32_t bridge_weight[3];
  uint32_t heads[2];
  uint32_t total_weight;
  uint8_t* tree;  // ring_count x ring_count, relative to first
  Ring** removed;
  uint32_t removed_count;
  int32_t* ops;
  uint32_t op_count;
  uint32_t op_capacity;
  RingSystem* next;
};

// Thrown when a pool cannot meet a request; the entry abandons the run.
struct ArenaExhausted {};

class LayoutRun {
 public:
  // index: offsets 0..n then the neighbour lists; hydrogens: n counts.
  LayoutRun(LayoutArena& arena, const uint32_t* index, const uint32_t* hydrogens, uint32_t n,
            const double* sin_table);

  // Every phase below, from the ring closures to the removal of overlaps,
  // into x and y (n + sum of hydrogens entries). Result 1, 3 (weight
  // overflow) or 5 (irreducible complex system); throws ArenaExhausted.
  int Run(double* x, double* y, uint32_t points);

  // Phases, in run order; public so tests can look at what each leaves.
  int layout_find_ring_closures();
  int layout_find_rings_few();
  int layout_find_rings_many();
  int layout_count_ring_membership();
  int layout_rank_atoms();
  int layout_build_ring_systems_few();
  int layout_build_ring_systems_many();
  int layout_classify_ring_systems_few();
  int layout_classify_ring_systems_many();
  int PlaceRingSystems();
  int layout_place_chains();
  int layout_place_extra_points();
  int layout_resolve_overlaps(uint32_t points);
  int SeparateCrowdedAtoms();

  // Ring systems, one by one.
  int layout_prepare_fused_system(RingSystem* sys);
  int layout_place_fused_system(RingSystem* sys);
  int layout_attach_ring(RingSystem* sys, Ring* parent, uint32_t k, int flag, uint8_t share, uint8_t* ring_flags);
  int layout_walk_ring_polygon(Ring* q, uint32_t start, Vec2 d, int flag, double side, uint32_t count,
                               uint32_t polygon);
  int layout_prepare_bridged_system(RingSystem* sys);
  int layout_place_bridged_system(RingSystem* sys);
  int layout_prepare_complex_system(RingSystem* sys);
  int layout_place_complex_system(RingSystem* sys);

  // Read access for tests.
  uint32_t n() const { return n_; }
  uint32_t closures() const { return c_; }
  bool fast() const { return fast_; }
  uint32_t ring_count() const { return ring_count_; }
  Ring* const* ring_array() const { return ring_array_; }
  const uint32_t* membership() const { return member_; }
  const uint32_t* weights_a() const { return A_; }
  const uint32_t* weights_s() const { return S_; }
  RingSystem* systems() const { return systems_; }
  Vec2 RingPos(uint32_t i) const { return {rx_[i], ry_[i]}; }

  static uint32_t Popcount(const uint32_t* set, uint32_t words);
  static bool Intersects(const uint32_t* a, const uint32_t* b, uint32_t words);
  // 2 when the sets share two or more elements, 1 for one, 0 for none.
  uint8_t ShareType(const uint32_t* a, const uint32_t* b) const;

 private:
  friend class ScratchScope;
  template <class T>
  T* Alloc(int pool, uint64_t count);
  uint32_t* Set(int pool, uint64_t m, bool zeroed);

  uint32_t Degree(uint32_t i) const { return idx_[i + 1] - idx_[i]; }
  const uint32_t* Nbr(uint32_t i) const { return idx_ + idx_[i]; }
  bool Usable(uint32_t a, uint32_t b) const { return bit_test(usable_, static_cast<uint64_t>(a) * n_ + b); }
  void MakeUsable(uint32_t a, uint32_t b);
  Vec2 Pos(uint32_t i) const { return {rx_[i], ry_[i]}; }
  void SetPos(uint32_t i, Vec2 p) {
    rx_[i] = p.x;
    ry_[i] = p.y;
  }
  Vec2 Out(uint32_t i) const { return {x_[i], y_[i]}; }
  void SetOut(uint32_t i, Vec2 p) {
    x_[i] = p.x;
    y_[i] = p.y;
  }
  Ring* PushRing(const uint32_t* atoms, uint32_t size, const uint32_t* set);
  void ExtendRingPath(uint32_t x);  // layout_extend_ring_path
  void layout_sort_rings(Ring** rings, uint32_t low, uint32_t high);
  RingSystem* GroupRings();
  bool FindBridgedTriple(RingSystem* sys, const uint8_t* removed, bool count_by_walk);
  void ClassifyFast(RingSystem* sys, const uint8_t* removed, uint32_t removed_count);

  // Fused and bridged helpers.
  Ring* RingAt(const RingSystem* sys, uint32_t k) const { return sys->rings[sys->first + k]; }
  uint8_t& Tree(RingSystem* sys, uint32_t i, uint32_t k) { return sys->tree[i * sys->ring_count + k]; }
  double PolygonRadius(double side, uint32_t polygon) const;
  Ring* FirstRingWith(const RingSystem* sys, uint32_t a1, uint32_t a2) const;
  Vec2 Probe(const Ring* t, uint32_t a);
  uint32_t PositionIn(const Ring* r, uint32_t atom) const;
  void PlaceArc(Ring* q, uint32_t from, uint32_t to, Vec2 away);
  void AttachChildren(RingSystem* sys, uint32_t k, int flag, uint8_t* ring_flags);
  uint8_t BridgeAttachType(const RingSystem* sys, const uint32_t* x, const uint32_t* q) const;
  void layout_collect_bridge_rings(RingSystem* sys, uint32_t i, const uint32_t* const bridges[3], uint8_t* used,
                                   uint32_t* queue, uint32_t* queue_len);
  void layout_attach_bridgehead_rings(RingSystem* sys, uint32_t i, uint8_t* used, uint32_t* queue,
                                      uint32_t* queue_len);

  // Complex helpers.
  int layout_pick_atom_to_remove(RingSystem* sys, const uint8_t* overlap, uint8_t* removed);
  int layout_test_atom_removal(RingSystem* sys, const uint8_t* overlap, uint32_t atom, uint8_t* removed,
                               uint32_t* list);
  int layout_remove_atom(RingSystem* sys, uint32_t atom, uint32_t degree, uint8_t* removed);
  void layout_compact_rings(RingSystem* sys, const uint8_t* removed);
  void PushOp(RingSystem* sys, int32_t op);
  void layout_reinsert_ring(RingSystem* sys, Ring* q);
  void layout_score_ring_insertion(const RingSystem* sys, const uint32_t* fresh, uint32_t count, uint32_t* clashes,
                                   double* closeness) const;
  void layout_reinsert_atom(RingSystem* sys, uint32_t v);
  uint32_t InSystemDegree(const RingSystem* sys, uint32_t a) const;

  // Chains.
  void layout_insert_by_rank(uint32_t atom, uint32_t* list, uint32_t* len) const;
  void layout_attach_system(RingSystem* sys, uint32_t u, uint32_t v, Vec2 target, uint8_t* placed);

  LayoutArena& arena_;
  const uint32_t* idx_;
  const uint32_t* h_;
  uint32_t n_;
  uint32_t words_;  // of a set over n
  const double* sin_;
  uint32_t c_ = 0;  // ring closures
  bool fast_ = false;

  uint32_t* usable_ = nullptr;
  uint32_t* closure_pairs_ = nullptr;
  uint32_t closure_count_ = 0;
  Ring* ring_list_ = nullptr;
  uint32_t ring_count_ = 0;
  Ring** ring_array_ = nullptr;
  uint32_t* member_ = nullptr;
  uint32_t* A_ = nullptr;
  uint32_t* R_ = nullptr;
  uint32_t* S_ = nullptr;
  RingSystem* systems_ = nullptr;
  double* rx_ = nullptr;
  double* ry_ = nullptr;
  uint8_t* placed_ = nullptr;
  double* x_ = nullptr;
  double* y_ = nullptr;

  // Ring search state.
  uint32_t* path_ = nullptr;
  uint32_t path_len_ = 0;
  uint32_t* path_set_ = nullptr;
  uint32_t closure_index_ = 0;
  uint32_t closure_v_ = 0;
  Ring* older_limit_ = nullptr;

  // Complex placement state.
  uint32_t* stretch_ = nullptr;
  double* override_x_ = nullptr;
  double* override_y_ = nullptr;
  uint8_t* freed_ = nullptr;
};

// Marks the scratch pool on entry and gives it back on every way out.
class ScratchScope {
 public:
  explicit ScratchScope(LayoutArena& arena, int pool = kScratchPool) : arena_(arena), pool_(pool) {
    arena_.arena_mark(pool_, &position_, &block_);
  }
  ~ScratchScope() { arena_.arena_release(pool_, position_, block_); }
  ScratchScope(const ScratchScope&) = delete;
  ScratchScope& operator=(const ScratchScope&) = delete;

 private:
  LayoutArena& arena_;
  int pool_;
  char* position_ = nullptr;
  uint32_t block_ = 0;
};

template <class T>
T* LayoutRun::Alloc(int pool, uint64_t count) {
  if (count == 0) return nullptr;
  void* p = arena_.arena_alloc(pool, static_cast<size_t>(count * sizeof(T)));
  if (p == nullptr) throw ArenaExhausted{};
  return static_cast<T*>(p);
}

}  // namespace layout
