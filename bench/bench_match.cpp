// The match value and the candidate formula lists on synthetic spectra built from isotope patterns of the
// built-in atom table (C H Br Cl F I N O P S Si, every element 0..255):
//   BM_RateCandidates      candidates rated per second by the match value, on a C20H30O2 spectrum with its
//                          molecular ion and 29 fragment groups; the candidates are the 20 best of the
//                          molecular-ion group's pattern rating;
//   BM_GenerateCandidates  the merged candidate list of one molecular mass (150, 300, 500) on a spectrum of
//                          that molecular ion and ten fragment groups.
// And on the longest peak groups of the shared EI spectra (KARVEN_EI_SPECTRA names another JCAMP-DX file),
// where hundreds to thousands of fragment formulas make the weights of one fit:
//   BM_FitLongGroup        one group fit (n fragment formulas over p masses) for a candidate formula;
//   BM_RateRealCandidates  candidates rated per second by the match value over all groups of spectrum 1019,
//                          the five best of its molecular-ion group's pattern rating.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "composition/candidates.h"
#include "composition/fraggen.h"
#include "../tools/eval_paths.h"
#include "composition/nlpql.h"
#include "kernel/foundation/ms_paths.h"
#include "spectra/atomtab.h"
#include "spectra/cluster.h"
#include "spectra/empform.h"
#include "spectra/peak_spectrum.h"
#include "spectra/specin.h"

namespace {

atomtab& Table() {
  static atomtab t = [] {
    std::string tmpl = eval_paths::TempTemplate("bench_match");
    if (mkdtemp(tmpl.data()) == nullptr) std::abort();
    const std::string root = tmpl + "/";
    ms_paths.Init(root, "bm");
    ms_paths.continue_fl = true;
    std::filesystem::create_directories(ms_paths.bin_dir);
    atomtab a;
    if (!a.read_default()) std::abort();
    return a;
  }();
  return t;
}

EmpForm Make(unsigned c, unsigned h, unsigned o) {
  EmpForm f(Table());
  f.CountOf("C") = c;
  f.CountOf("H") = h;
  f.CountOf("O") = o;
  f.CalcMass();
  return f;
}

// The molecular ion (C_c H_h O_o, intensity 100) and `fragments` groups nine masses apart from 27 upward,
// each the pattern of a sub-formula of that mass, with intensities between 10 and 100.
spectrum Synthetic(unsigned c, unsigned h, unsigned o, unsigned fragments) {
  std::map<int, float> peaks;
  auto add = [&](const EmpForm& f, float scale) {
    const cluster p(f);
    for (unsigned m = p.first; m <= p.last; ++m) peaks[static_cast<int>(m)] += scale * p.value(m);
  };
  const EmpForm ion = Make(c, h, o);
  add(ion, 100.0f);
  unsigned made = 0;
  for (unsigned mass = 27; made < fragments && mass + 6 < static_cast<unsigned>(ion.mass); mass += 9) {
    bool found = false;
    for (unsigned oo = 0; oo <= o && !found; ++oo)
      for (unsigned cc = 1; cc <= c && !found; ++cc) {
        const int hh = static_cast<int>(mass) - 12 * static_cast<int>(cc) - 16 * static_cast<int>(oo);
        if (hh < 0 || hh > static_cast<int>(h) || hh > 2 * static_cast<int>(cc) + 2) continue;
        add(Make(cc, static_cast<unsigned>(hh), oo), 10.0f + static_cast<float>((made * 37) % 91));
        found = true;
      }
    made += found ? 1 : 0;
  }
  std::vector<peak> list;
  for (const auto& [m, v] : peaks) list.push_back(peak{m, v});
  spectrum s;
  s.SetPeaks(list, "out of memory (bench)", spectrum::kBasePeak);
  return s;
}

void BM_RateCandidates(benchmark::State& state) {
  atomtab& t = Table();
  const spectrum s = Synthetic(20, 30, 2, 29);
  const uint32_t m = 302;
  uint32_t ionGroup = s.groupCount + 1;
  for (uint32_t g = 1; g <= s.groupCount; ++g)
    if (s.group(g).first <= m && m <= s.group(g).last) ionGroup = g;
  GroupCandidates gc(s, ionGroup, t, m, t.lower.data(), t.upper.data(), 0, GroupCandidates::kNoBound);
  gc.Generate();
  std::vector<EmpForm> cands;
  for (const ListElem<EmpForm>* e = gc.Result().getHead(); e != nullptr && cands.size() < 20; e = e->next)
    cands.push_back(e->value);
  size_t rated = 0;
  for (auto _ : state) {
    for (EmpForm& f : cands) benchmark::DoNotOptimize(matchvalue_clusters(s, f));
    rated += cands.size();
  }
  state.SetItemsProcessed(static_cast<int64_t>(rated));
  state.counters["groups"] = static_cast<double>(s.groupCount);
}
BENCHMARK(BM_RateCandidates)->Unit(benchmark::kMillisecond);

void BM_GenerateCandidates(benchmark::State& state) {
  atomtab& t = Table();
  const unsigned mass = static_cast<unsigned>(state.range(0));
  // C10H14O 150, C20H28O2 300, C33H56O3 500.
  const spectrum s = mass == 150 ? Synthetic(10, 14, 1, 10) : mass == 300 ? Synthetic(20, 28, 2, 10)
                                                                          : Synthetic(33, 56, 3, 10);
  size_t made = 0;
  for (auto _ : state) {
    std::vector<EmpForm> out;
    CandidatesForMass(s, t, mass, t.lower.data(), t.upper.data(), 0, GroupCandidates::kNoBound, EmpForm::kOEI, out);
    made = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["candidates"] = static_cast<double>(made);
  state.counters["groups"] = static_cast<double>(s.groupCount);
}
BENCHMARK(BM_GenerateCandidates)->Arg(150)->Arg(300)->Arg(500)->Unit(benchmark::kMillisecond);

// A formula in the notation of the index (symbol, optional count).
EmpForm Formula(const char* text) {
  EmpForm f(Table());
  for (const char* p = text; *p != '\0';) {
    std::string sym(1, *p++);
    while (std::islower(static_cast<unsigned char>(*p))) sym += *p++;
    unsigned count = 0;
    bool digits = false;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
      count = count * 10 + static_cast<unsigned>(*p++ - '0');
      digits = true;
    }
    f.CountOf(sym) += digits ? count : 1;
  }
  f.CalcMass();
  return f;
}

// The spectrum of that ident from the shared EI spectra; nullptr when the file or the spectrum is missing.
const spectrum* RealSpectrum(uint32_t ident) {
  static std::map<uint32_t, std::unique_ptr<spectrum>> read;
  if (read.count(ident) != 0) return read[ident].get();
  const char* env = std::getenv("KARVEN_EI_SPECTRA");
  const std::string path = env != nullptr ? env : eval_paths::SharedSpectra("spectra.jdx");
  if (!std::filesystem::exists(path)) return nullptr;
  specin reader(Table(), path);
  auto s = std::make_unique<spectrum>();
  while (reader.read(*s))
    if (s->ident == ident) return (read[ident] = std::move(s)).get();
  return nullptr;
}

struct LongGroup {
  uint32_t ident, group;
  const char* formula;
};
// The slowest fits of the first spectra: 595, 1046 and 1599 fragment formulas over 72, 72 and 222 masses.
constexpr LongGroup kLongGroups[] = {{1007, 4, "C17H7FO4Si"}, {1019, 9, "C13H16NO4PS"}, {1045, 8, "C40H56O2"}};

void BM_FitLongGroup(benchmark::State& state) {
  const LongGroup& c = kLongGroups[state.range(0)];
  const spectrum* s = RealSpectrum(c.ident);
  if (s == nullptr || c.group > s->groupCount) {
    state.SkipWithError("the shared EI spectra are not at hand");
    return;
  }
  const EmpForm f = Formula(c.formula);
  const cluster group(s->group(c.group));
  const fraggen frag(group, f);
  double residual = 0.0;
  for (auto _ : state) {
    nlpql fit;
    fit.nlpqlinit_cluster(frag);
    residual = fit.optimize();
  }
  state.counters["n"] = frag.count;
  state.counters["p"] = frag.lastMass - frag.firstMass + 1;
  state.counters["F"] = residual;
}
BENCHMARK(BM_FitLongGroup)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitLongGroup)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_RateRealCandidates(benchmark::State& state) {
  atomtab& t = Table();
  const spectrum* s = RealSpectrum(1019);
  if (s == nullptr) {
    state.SkipWithError("the shared EI spectra are not at hand");
    return;
  }
  const uint32_t m = 313;
  uint32_t ionGroup = s->groupCount + 1;
  for (uint32_t g = 1; g <= s->groupCount; ++g)
    if (s->group(g).first <= m && m <= s->group(g).last) ionGroup = g;
  GroupCandidates gc(*s, ionGroup, t, m, t.lower.data(), t.upper.data(), 0, GroupCandidates::kNoBound);
  gc.Generate();
  std::vector<EmpForm> cands;
  for (const ListElem<EmpForm>* e = gc.Result().getHead(); e != nullptr && cands.size() < 5; e = e->next)
    cands.push_back(e->value);
  size_t rated = 0;
  for (auto _ : state) {
    for (EmpForm& f : cands) benchmark::DoNotOptimize(matchvalue_clusters(*s, f));
    rated += cands.size();
  }
  state.SetItemsProcessed(static_cast<int64_t>(rated));
  state.counters["groups"] = static_cast<double>(s->groupCount);
}
BENCHMARK(BM_RateRealCandidates)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
