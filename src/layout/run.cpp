// One run over a connected heavy-atom graph: rings and ring systems, their placement, the chains, the
// hydrogen points and the removal of overlaps.
#include <cstring>

#include "layout/layout_run.h"

namespace layout {

// Runs the whole layout for one connected graph, from ring search to finished coordinates. Run
// picks the few or many path by fast_, and both leave systems_ with a kind that PlaceRingSystems
// turns into a placer call. Chains follow the ring systems, then hydrogen points, then overlap
// removal. A result of 1 means success, 3 a weight overflow and 5 a complex system that could not
// be prepared.
int LayoutRun::PlaceRingSystems() {
  for (RingSystem* sys = systems_; sys != nullptr; sys = sys->next) {
    switch (sys->kind) {
      case 0:
        layout_prepare_fused_system(sys);
        layout_place_fused_system(sys);
        break;
      case 1:
        layout_prepare_bridged_system(sys);
        layout_place_bridged_system(sys);
        break;
      default:
        if (layout_prepare_complex_system(sys) != 1) return 5;
        layout_place_complex_system(sys);
        break;
    }
  }
  return 1;
}

int LayoutRun::Run(double* x, double* y, uint32_t points) {
  x_ = x;
  y_ = y;
  layout_find_ring_closures();
  if (fast_) {
    layout_find_rings_many();
  } else {
    layout_find_rings_few();
  }
  layout_count_ring_membership();
  layout_rank_atoms();
  if (fast_) {
    layout_build_ring_systems_many();
    layout_classify_ring_systems_many();
  } else {
    if (layout_build_ring_systems_few() != 1) return 3;
    layout_classify_ring_systems_few();
  }
  rx_ = Alloc<double>(kRunPool, 2ull * n_);
  ry_ = rx_ + n_;
  std::memset(rx_, 0, 2ull * n_ * sizeof(double));
  placed_ = Alloc<uint8_t>(kRunPool, n_);
  std::memset(placed_, 0, n_);
  if (PlaceRingSystems() != 1) return 5;
  layout_place_chains();
  layout_place_extra_points();
  layout_resolve_overlaps(points);
  // Comes last because the grid step can itself move atoms close together; hydrogen points must
  // already exist to move along.
  SeparateCrowdedAtoms();
  return 1;
}

}  // namespace layout
