// The workbench's spectra: opening a Transpec file of 10,000 records (time, and the process's peak resident
// memory afterwards), and drawing a spectrum of 600 peaks with every block shown on an image through
// QPainter.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/spectra_document.h"
#include "app/transpec_win.h"
#include "gui/painter_canvas.h"
#include "kernel/foundation/ms_paths.h"
#include "spectra/program_tables.h"

namespace {

// Main sets this temporary directory before any benchmark runs and deletes it afterwards; the
// generated spectrum file lives there. Both benchmarks take their spectra from Record. The Qt
// application, the paths and the atom table are set up in main first, and a failure in the
// directory, path or table step ends the program with status 1 before anything is measured.
std::filesystem::path g_dir;

// A spectrum of `n` peaks over the masses 12..12 + n - 1 with a name and a formula.
TranSpecWin Record(uint32_t ident, int n) {
  VEK_1D<int32_t> m;
  VEK_1D<float> in;
  m.ReAlloc(KPOS, n);
  in.ReAlloc(KPOS, n);
  m.x1_used = in.x1_used = n;
  for (int i = 1; i <= n; ++i) {
    m(KPOS, i) = 11 + i;
    // Intensities run from 0.0 to 99.9; ident 1 and peak 1 give 38 % 1000 / 10 = 3.8.
    in(KPOS, i) = static_cast<float>((i * 37 + static_cast<int>(ident)) % 1000) / 10.0f;
  }
  TranSpecWin t;
  t.SetPeaks(ident, m, in, 1, static_cast<uint32_t>(n));
  t.name = ("benchmark spectrum " + std::to_string(ident)).c_str();
  // Equals the mass of the last peak: 600 peaks end at 611.
  t.molWeight = 11 + static_cast<uint32_t>(n);
  t.formulaSymbols.ReAlloc(KPOS, 2);
  t.formulaCounts.ReAlloc(KPOS, 2);
  t.formulaSymbols.x1_used = t.formulaCounts.x1_used = 2;
  t.formulaSymbols(KPOS, 1) = "C";
  t.formulaSymbols(KPOS, 2) = "H";
  t.formulaCounts(KPOS, 1) = 10;
  t.formulaCounts(KPOS, 2) = 22;
  return t;
}

void BM_OpenTranspec(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  const std::string path = (g_dir / ("spectra" + std::to_string(records) + ".tra")).string();
  {
    // The inner block closes the stream, which flushes the file before it is opened for reading.
    std::ofstream out(path, std::ios::binary);
    // Idents in rising order, as a saved document holds them.
    for (int i = 1; i <= records; ++i) {
      // Peak counts vary from 60 to 139.
      TranSpecWin t = Record(static_cast<uint32_t>(i), 60 + i % 80);
      // The reference cast selects the output operator of the base class without copying the
      // record.
      out << static_cast<TranSpec&>(t);
    }
  }
  for (auto _ : state) {
    // A new document for each pass keeps every open independent, and its construction and
    // destruction are part of the time.
    SpectraDocument doc;
    if (!doc.Open(path) || doc.count() != static_cast<uint32_t>(records)) state.SkipWithError("open failed");
  }
  struct rusage usage {};
  // The peak covers the whole process so far, including the writing of the file, and never falls
  // again.
  getrusage(RUSAGE_SELF, &usage);
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
  state.counters["peak_rss_kib"] = static_cast<double>(usage.ru_maxrss);
}
BENCHMARK(BM_OpenTranspec)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DrawOnImage(benchmark::State& state) {
  TranSpecWin t = Record(1, static_cast<int>(state.range(0)));
  t.FindGroupMaxima();
  // These switches are static, so they stay set for later drawing in this process.
  TranSpecWin::showPeakMasses = 1;
  TranSpecWin::showSolution = 1;
  TranSpecWin::showAesData = 1;
  TranSpecWin::showGcData = 1;
  QImage image(t.GetWidth() + 20, 600, QImage::Format_RGB32);
  for (auto _ : state) {
    image.fill(Qt::white);
    QPainter painter(&image);
    PainterCanvas canvas(&painter, LogicalMapping(0, image.height() - 1, image.width() - 1, 0, image.size()));
    canvas.SetFont("DejaVu Sans", 12);
    t.Draw(canvas);
  }
}
BENCHMARK(BM_DrawOnImage)->Arg(600)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // This has to precede the application object, which reads the variable when it picks its
  // platform; a value set by the caller is kept.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  char pattern[] = "/tmp/karven-bench-app-XXXXXX";
  // The template must be a writable array because mkdtemp replaces the X characters in place.
  if (mkdtemp(pattern) == nullptr) return 1;
  g_dir = pattern;
  std::filesystem::create_directories(g_dir / "bin");
  if (!ms_paths.Init(g_dir.string(), "bench")) return 1;
  ms_paths.continue_fl = true;
  if (!program_atoms.read_default()) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  // The error code overload keeps a failed clean-up from throwing.
  std::filesystem::remove_all(g_dir, ignored);
  return 0;
}
