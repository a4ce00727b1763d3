// The picture of the 3D viewer, painted offscreen as a held button repaints it at every step: molecules of
// 200, 1000 and 2000 points in balls with hydrogens; the bonds taken from the scene's list or found by
// looking at every pair of heavy atoms. Before the timings, both ways are recorded and must draw the same.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "gui/logical_mapping.h"
#include "gui/painter_canvas.h"
#include "gui/recording_canvas.h"
#include "kbf/kbf_molecule.h"
#include "viewer/molecule_picture.h"
#include "viewer/molecule_scene.h"

namespace {

// An alkane chain wound on a helix, with its hydrogens around each carbon: 3 n + 2 points.
Molecule Chain(int n) {
  Molecule m;
  m.allocate(2, n, 2 * n + 2);
  m.setTypeC(2);
  m.setAtomC(n);
  m.setHC(2 * n + 2);
  m.atomType(0).set("C", 4, 0, static_cast<uint32_t>(n));
  m.atomType(1).set("H", 1, 0, static_cast<uint32_t>(2 * n + 2));
  m.clearCtab();
  m.init3D();
  int k = 0;
  for (int i = 0; i < n; ++i) {
    const int h = i == 0 || i == n - 1 ? 3 : 2;
    m.atom(i).set(0, h, 0);
    if (i > 0) m.Ctab(i, i - 1).order = 1;
    const double t = i * 0.35;
    const float x = static_cast<float>(6 * std::cos(t)), y = static_cast<float>(6 * std::sin(t)),
                z = static_cast<float>(0.4 * i);
    m.atom3D(i).set(x, y, z);
    for (int j = 0; j < h; ++j) {
      const double a = j * 2.1;
      m.HFV3D(k++).set(x + static_cast<float>(std::cos(a)), y + static_cast<float>(std::sin(a)), z + 0.5f);
    }
  }
  return m;
}

int Carbons(int points) { return (points - 2) / 3; }

PictureOptions Options(bool scan) {
  PictureOptions options;
  options.display.showBalls = true;
  options.display.hideHydrogens = false;
  options.scanAllPairs = scan;
  return options;
}

void Paint(benchmark::State& state, bool scan) {
  MoleculeScene scene;
  if (scene.Load(Chain(Carbons(static_cast<int>(state.range(0))))) != 0) {
    state.SkipWithError("no scene");
    return;
  }
  QImage image(800, 600, QImage::Format_RGB32);
  const QRectF box = ViewBox(image.size());
  const LogicalMapping mapping(box.left(), box.top(), box.right(), box.bottom(), image.size());
  PictureOptions options = Options(scan);
  options.unitsPerPixel = mapping.UnitsPerPixelX();
  for (auto _ : state) {
    // One step of a held rotate button: turn, then repaint the whole view.
    scene.Rotate(1, 1);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(image.rect(), Qt::black);
    PainterCanvas canvas(&painter, mapping);
    benchmark::DoNotOptimize(PaintMolecule(scene, options, canvas));
  }
  state.counters["points"] = scene.pointCount();
}

void BM_PaintBondList(benchmark::State& state) { Paint(state, false); }
void BM_PaintScanAllPairs(benchmark::State& state) { Paint(state, true); }

// Both ways of finding the bonds draw the same picture.
bool SameDrawings() {
  for (int points : {200, 1000, 2000}) {
    MoleculeScene scene;
    if (scene.Load(Chain(Carbons(points))) != 0) return false;
    RecordingCanvas listed, scanned;
    PaintMolecule(scene, Options(false), listed);
    PaintMolecule(scene, Options(true), scanned);
    if (listed.ops.size() != scanned.ops.size()) return false;
    for (size_t k = 0; k < listed.ops.size(); ++k) {
      if (listed.ops[k].kind != scanned.ops[k].kind || listed.ops[k].points != scanned.ops[k].points ||
          listed.ops[k].pen.color != scanned.ops[k].pen.color) {
        return false;
      }
    }
    std::printf("%d points: %zu drawing calls, the same with the bond list and the scan of all pairs\n",
                scene.pointCount(), listed.ops.size());
  }
  return true;
}

}  // namespace

BENCHMARK(BM_PaintBondList)->Arg(200)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintScanAllPairs)->Arg(200)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (!SameDrawings()) {
    std::fprintf(stderr, "the bond list and the scan of all pairs draw differently\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
