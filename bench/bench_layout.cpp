// 2D layouts per second over chains, fused and bridged systems and cages on
// either side of the switch to the fast ring perception.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "layout/layout.h"

namespace {

// Times layout::LayoutGraph on molecules of different shape and size. The graphs are parsed from
// text lists, as here, or computed by the chain, acene and prism builders; atoms count from 0, and
// a graph's size is fixed before bonds are added. Run receives the finished graph, so building it
// is not timed, and puts the layout's last return value in the label.
layout::PlainGraph FromList(uint32_t n, const char* hydrogens, const char* bonds) {
  layout::PlainGraph g(n);
  const char* h = hydrogens;
  for (uint32_t i = 0; i < n; ++i) {
    // strtoul moves h past the number it read. If the list ends early it returns 0 and stays put,
    // so the remaining atoms get no hydrogens.
    g.SetHydrogens(i, static_cast<uint32_t>(std::strtoul(h, const_cast<char**>(&h), 10)));
    if (*h == ',') ++h;
  }
  const char* b = bonds;
  while (*b != '\0') {
    char* end = nullptr;
    const auto a = static_cast<uint32_t>(std::strtoul(b, &end, 10));
    // end stands on the dash after the first number, so end + 1 starts the second: "13-8," gives
    // 13 and 8 and leaves end on the comma.
    const auto c = static_cast<uint32_t>(std::strtoul(end + 1, &end, 10));
    g.AddBond(a, c);
    b = *end == ',' ? end + 1 : end;
  }
  return g;
}

layout::PlainGraph Chain(uint32_t n) {
  layout::PlainGraph g(n);
  // Written as i + 1 < n because n - 1 would wrap round for an unsigned n of 0.
  for (uint32_t i = 0; i + 1 < n; ++i) g.AddBond(i, i + 1);
  for (uint32_t i = 0; i < n; ++i) g.SetHydrogens(i, (i == 0 || i + 1 == n) ? 3 : 2);
  return g;
}

// A linear acene of k rings: rungs u_i-l_i joined over and under by one atom.
layout::PlainGraph Acene(uint32_t k) {
  // 2(k + 1) rung atoms come first, upper ones even and lower ones odd, then 2k joining atoms. For
  // k = 14 that is 30 + 28 = 58, and the first top atom is 30.
  layout::PlainGraph g(4 * k + 2);
  const auto u = [](uint32_t i) { return 2 * i; };
  const auto l = [](uint32_t i) { return 2 * i + 1; };
  for (uint32_t i = 0; i <= k; ++i) g.AddBond(u(i), l(i));
  for (uint32_t i = 0; i < k; ++i) {
    const uint32_t top = 2 * (k + 1) + 2 * i;
    const uint32_t bottom = top + 1;
    g.AddBond(u(i), top);
    g.AddBond(top, u(i + 1));
    g.AddBond(l(i), bottom);
    g.AddBond(bottom, l(i + 1));
    g.SetHydrogens(top, 1);
    g.SetHydrogens(bottom, 1);
  }
  // Only the two outer rungs carry hydrogens; atoms of inner rungs already have three ring
  // neighbours.
  for (const uint32_t end : {u(0), l(0), u(k), l(k)}) g.SetHydrogens(end, 1);
  return g;
}

// Two n-rings joined rung by rung: n + 1 independent rings.
layout::PlainGraph Prism(uint32_t n) {
  // Atoms 0 to n - 1 form one ring and n to 2n - 1 the other. The 3n bonds on 2n atoms give 3n -
  // 2n + 1 = n + 1 independent rings; n must be at least 3 for real rings.
  layout::PlainGraph g(2 * n);
  for (uint32_t i = 0; i < n; ++i) {
    g.AddBond(i, (i + 1) % n);
    g.AddBond(n + i, n + (i + 1) % n);
    g.AddBond(i, n + i);
    g.SetHydrogens(i, 1);
    g.SetHydrogens(n + i, 1);
  }
  return g;
}

void Run(benchmark::State& state, const layout::PlainGraph& g) {
  layout::LayoutPoints points;
  int result = 0;
  for (auto _ : state) {
    result = layout::LayoutGraph(g, points);
    benchmark::DoNotOptimize(points.x.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  state.SetLabel("result " + std::to_string(result));
}

void BM_LayoutChain20(benchmark::State& state) { Run(state, Chain(20)); }
void BM_LayoutCoronene(benchmark::State& state) {
  // The first 23 bonds link all 24 atoms into a tree, and the last seven, from 5-0 on, each close
  // a ring.
  Run(state, FromList(24, "1,1,0,0,0,0,1,1,0,0,0,0,1,1,1,1,0,0,0,0,1,1,1,1",
                      "0-1,1-2,2-3,3-4,4-5,5-6,6-7,7-8,8-9,9-10,10-11,11-12,12-13,11-14,14-15,15-16,16-17,17-18,"
                      "18-19,19-20,20-21,19-22,22-23,5-0,21-2,18-3,9-4,13-8,17-10,23-16"));
}
void BM_LayoutTetradecacene(benchmark::State& state) { Run(state, Acene(14)); }
void BM_LayoutDodecahedrane(benchmark::State& state) {
  Run(state, FromList(20, "1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1",
                      "0-1,1-2,2-3,3-4,4-5,5-6,6-7,7-8,8-9,9-10,10-11,11-12,12-13,13-14,14-15,15-16,16-17,17-18,"
                      "18-19,4-0,7-0,9-1,11-2,13-3,14-5,16-6,17-8,18-10,19-12,19-15"));
}
// 39 bonds on 26 atoms make 14 independent rings; Prism(14) below makes 15, the other side of the
// switch.
void BM_LayoutCage14Closures(benchmark::State& state) { Run(state, Prism(13)); }
void BM_LayoutCage15Closures(benchmark::State& state) { Run(state, Prism(14)); }
void BM_LayoutChain2000(benchmark::State& state) { Run(state, Chain(2000)); }

BENCHMARK(BM_LayoutChain20);
BENCHMARK(BM_LayoutCoronene);
BENCHMARK(BM_LayoutTetradecacene);
BENCHMARK(BM_LayoutDodecahedrane);
BENCHMARK(BM_LayoutCage14Closures);
BENCHMARK(BM_LayoutCage15Closures);
BENCHMARK(BM_LayoutChain2000);

}  // namespace

BENCHMARK_MAIN();
