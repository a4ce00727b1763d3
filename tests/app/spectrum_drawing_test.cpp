#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/spectra_document.h"
#include "app/transpec_win.h"
#include "app_fixture.h"
#include "gui/painter_canvas.h"
#include "gui/recording_canvas.h"
#include "spectra/empform.h"
#include "support/shared_data.h"

namespace {

using app_testing::AppTest;
using app_testing::Spectrum;
using Op = RecordingCanvas::Op;

struct Seg {
  double x1, y1, x2, y2;
};

class SpectrumDrawingTest : public AppTest {
 protected:
  void Draw(TranSpecWin& t) {
    canvas_ = RecordingCanvas();
    t.Draw(canvas_);
  }

  std::vector<Seg> Lines(const QColor& color = Qt::black) const {
    std::vector<Seg> out;
    for (const Op& op : canvas_.ops)
      if (op.kind == Op::kLine && op.pen.color == color)
        out.push_back({op.points[0].x(), op.points[0].y(), op.points[1].x(), op.points[1].y()});
    return out;
  }
  // Vertical lines that rise from the mass axis: the bars.
  std::vector<Seg> Bars(const QColor& color = Qt::black) const {
    std::vector<Seg> out;
    for (const Seg& s : Lines(color))
      if (s.y1 == 320 && s.x1 == s.x2 && s.y2 < 320 && s.x1 > 30) out.push_back(s);
    return out;
  }
  bool HasLine(double x1, double y1, double x2, double y2) const {
    for (const Seg& s : Lines())
      if (s.x1 == x1 && s.y1 == y1 && s.x2 == x2 && s.y2 == y2) return true;
    return false;
  }
  const Op* FindText(const QString& text) const {
    for (const Op& op : canvas_.ops)
      if (op.kind == Op::kText && op.text == text) return &op;
    return nullptr;
  }
  // The text is drawn once, at (x, y).
  void ExpectText(const QString& text, double x, double y) const {
    int n = 0;
    for (const Op& op : canvas_.ops)
      if (op.kind == Op::kText && op.text == text) {
        ++n;
        EXPECT_EQ(op.points[0], QPointF(x, y)) << text.toStdString();
      }
    EXPECT_EQ(n, 1) << text.toStdString();
  }
  // Paints the spectrum onto the image, one logical unit a pixel, in the font the window uses.
  static void Paint(TranSpecWin& t, QImage& image) {
    image.fill(Qt::white);
    QPainter painter(&image);
    PainterCanvas canvas(&painter, LogicalMapping(0, image.height() - 1, image.width() - 1, 0, image.size()));
    canvas.SetFont("DejaVu Sans", 12);
    t.Draw(canvas);
  }
  void ExpectAllFinite() const {
    for (const Op& op : canvas_.ops)
      for (const QPointF& p : op.points) {
        EXPECT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y()));
        EXPECT_LT(std::fabs(p.x()), 5000);
        EXPECT_LT(std::fabs(p.y()), 5000);
      }
  }

  RecordingCanvas canvas_;
};

// A connection table: atoms (mass, x, y) and bonds (a, b, order) entered from both ends.
struct DrawnBond {
  int a, b;
  uint32_t order;
};
void SetStructure(TranSpec& t, const std::vector<std::array<uint32_t, 3>>& atoms, const std::vector<DrawnBond>& bonds) {
  ConTab& c = t.conTab;
  const int n = static_cast<int>(atoms.size());
  c.atomCount = static_cast<uint32_t>(n);
  for (VEK_1D<uint32_t>* v : {&c.atomMass, &c.x, &c.y}) {
    v->ReAlloc(KPOS, n);
    v->x1_used = n;
  }
  c.neighbours.ReAlloc(KPOS, n);
  c.multiplicities.ReAlloc(KPOS, n);
  c.neighbours.X1Used() = n;
  c.multiplicities.X1Used() = n;
  for (int a = 1; a <= n; ++a) {
    c.atomMass(KPOS, a) = atoms[static_cast<std::size_t>(a - 1)][0];
    c.x(KPOS, a) = atoms[static_cast<std::size_t>(a - 1)][1];
    c.y(KPOS, a) = atoms[static_cast<std::size_t>(a - 1)][2];
    std::vector<std::pair<uint32_t, uint32_t>> row;
    for (const DrawnBond& b : bonds) {
      if (b.a == a) row.push_back({static_cast<uint32_t>(b.b), b.order});
      if (b.b == a) row.push_back({static_cast<uint32_t>(b.a), b.order});
    }
    const int k = static_cast<int>(row.size());
    if (k > 0) {
      c.neighbours.ReAlloc(KPOS, a, k);
      c.multiplicities.ReAlloc(KPOS, a, k);
    }
    c.neighbours.X2Used(KPOS, a) = k;
    c.multiplicities.X2Used(KPOS, a) = k;
    for (int j = 1; j <= k; ++j) {
      c.neighbours(KPOS, a, j) = row[static_cast<std::size_t>(j - 1)].first;
      c.multiplicities(KPOS, a, j) = row[static_cast<std::size_t>(j - 1)].second;
    }
  }
  c.valid = true;
}

TEST_F(SpectrumDrawingTest, EmptySpectrumDrawsTheAxesOnly) {
  TranSpecWin t = Spectrum(1, {});
  EXPECT_EQ(t.GetWidth(), 460);
  Draw(t);
  EXPECT_TRUE(Bars().empty());
  EXPECT_TRUE(HasLine(30, 20, 30, 320));
  EXPECT_TRUE(HasLine(30, 320, 430, 320));
  ExpectText(" m/z", 430, 325);
  EXPECT_EQ(TranSpecWin::drawWidth, 460);
  EXPECT_EQ(TranSpecWin::drawHeight, 340);
}

TEST_F(SpectrumDrawingTest, MassAxisEndsAtTheNextTenAboveTheLastPeak) {
  struct Case {
    int last;
    int top;
    std::vector<QString> numbered;
  };
  const std::vector<Case> cases = {{120, 130, {"50", "100"}}, {125, 130, {"50", "100"}}, {150, 160, {"50", "100", "150"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last);
    TranSpecWin t = Spectrum(1, {{40, 25}, {c.last, 100}});
    EXPECT_EQ(t.GetWidth(), 4 * c.top + 60);
    Draw(t);
    const int end = 30 + 4 * c.top;
    EXPECT_TRUE(HasLine(30, 320, end, 320));
    ExpectText(" m/z", end, 325);
    EXPECT_EQ(FindText(" m/z")->alignment, Qt::AlignLeft | Qt::AlignTop);
    // Numbers under the mass axis (the intensity axis has its own "50" and "100").
    std::vector<QString> numbered;
    for (const Op& op : canvas_.ops)
      if (op.kind == Op::kText && op.points[0].y() == 325 && op.text != " m/z") {
        numbered.push_back(op.text);
        EXPECT_EQ(op.points[0].x(), 30 + 4 * op.text.toInt());
      }
    EXPECT_EQ(numbered, c.numbered);
    int ticks = 0;
    for (const Seg& s : Lines())
      if (s.y1 == 325 && s.y2 == 320) ++ticks;
    EXPECT_EQ(ticks, c.top / 10);
    // Bars at 30 + 4 m from the axis up to 320 - 3 I.
    const std::vector<Seg> bars = Bars();
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0].x1, 190);
    EXPECT_EQ(bars[0].y2, 245);
    EXPECT_EQ(bars[1].x1, 30 + 4 * c.last);
    EXPECT_EQ(bars[1].y2, 20);
    EXPECT_EQ(TranSpecWin::drawWidth, 4 * c.top + 60);
    EXPECT_EQ(TranSpecWin::drawHeight, 340);
  }
}

TEST_F(SpectrumDrawingTest, PeakMassesLabelTheGroupMaxima) {
  // Two groups: 77/78 and 91/92/93; the labels stand on the larger peak of each.
  TranSpecWin t = Spectrum(1, {{77, 40}, {78, 5}, {91, 100}, {92, 8}, {93, 1}});
  t.FindGroupMaxima();
  TranSpecWin::showPeakMasses = 1;
  Draw(t);
  ExpectText("77", 30 + 4 * 77, 320 - 3 * 40);
  ExpectText("91", 30 + 4 * 91, 20);
  EXPECT_EQ(FindText("91")->alignment, Qt::AlignHCenter | Qt::AlignBottom);
  EXPECT_EQ(FindText("78"), nullptr);

  // A library spectrum with its base peak at 999: the labels still stand on top of the bars.
  TranSpecWin library = Spectrum(2, {{77, 400}, {78, 50}, {91, 999}, {92, 80}});
  library.FindGroupMaxima();
  Draw(library);
  ExpectText("77", 30 + 4 * 77, 320 - 3 * 400);
  ExpectText("91", 30 + 4 * 91, 320 - 3 * 999);
}

TEST_F(SpectrumDrawingTest, AesAndGcBlocksStandOnTwentyUnitLines) {
  TranSpecWin t = Spectrum(1, {{50, 100}});
  t.aesSymbols.ReAlloc(KPOS, 2);
  t.aesAverages.ReAlloc(KPOS, 2);
  t.aesDeviations.ReAlloc(KPOS, 2);
  t.aesSymbols.x1_used = t.aesAverages.x1_used = t.aesDeviations.x1_used = 2;
  t.aesSymbols(KPOS, 1) = "C";
  t.aesSymbols(KPOS, 2) = "Cl";
  t.aesAverages(KPOS, 1) = 12.5f;
  t.aesAverages(KPOS, 2) = 3.25f;
  t.aesDeviations(KPOS, 1) = 0.5f;
  t.aesDeviations(KPOS, 2) = 10.75f;
  t.hasGcData = true;
  const float gc[6] = {1.5f, 22.25f, 333.3f, 0.0f, -4.5f, 1234.5f};
  std::copy(gc, gc + 6, t.gcData);
  TranSpecWin::showAesData = 1;
  TranSpecWin::showGcData = 1;
  Draw(t);
  ExpectText("AES Data:", 15, 350);
  ExpectText("Element:  C  average: 12.50 deviation:  0.50", 45, 370);
  ExpectText("Element: Cl  average:  3.25 deviation: 10.75", 45, 390);
  ExpectText("GC Data:", 15, 410);
  ExpectText("   1.50", 75, 430);
  ExpectText("  22.25", 135, 430);
  ExpectText(" 333.30", 195, 430);
  ExpectText("   0.00", 75, 450);
  ExpectText("  -4.50", 135, 450);
  ExpectText("1234.50", 195, 450);
  EXPECT_EQ(FindText("1234.50")->alignment, Qt::AlignRight | Qt::AlignBaseline);
  EXPECT_EQ(TranSpecWin::drawHeight, 470);
}

TEST_F(SpectrumDrawingTest, EmptyBlocksSayNoEntry) {
  TranSpecWin t = Spectrum(1, {{50, 100}});
  TranSpecWin::showAesData = 1;
  Draw(t);
  ExpectText("AES Data: no entry", 15, 350);
  EXPECT_EQ(TranSpecWin::drawHeight, 370);
  TranSpecWin::showGcData = 1;
  Draw(t);
  ExpectText("GC Data: no entry", 15, 370);
  EXPECT_EQ(TranSpecWin::drawHeight, 390);
}

TEST_F(SpectrumDrawingTest, SolutionBlockWithoutStructure) {
  TranSpecWin t = Spectrum(1, {{78, 100}});
  t.formulaSymbols.ReAlloc(KPOS, 2);
  t.formulaCounts.ReAlloc(KPOS, 2);
  t.formulaSymbols.x1_used = t.formulaCounts.x1_used = 2;
  t.formulaSymbols(KPOS, 1) = "C";
  t.formulaSymbols(KPOS, 2) = "H";
  t.formulaCounts(KPOS, 1) = 6;
  t.formulaCounts(KPOS, 2) = 6;
  t.name = "Benzene";
  t.molWeight = 78;
  TranSpecWin::showSolution = 1;
  Draw(t);
  ExpectText("Compound name: Benzene", 15, 360);
  ExpectText("CAS-number: no entry", 15, 380);
  ExpectText("Molecular weight: 78", 15, 400);
  ExpectText("Molecular formula: C6 H6 ", 15, 420);
  ExpectText("Structural formula: no entry", 15, 440);
  EXPECT_EQ(TranSpecWin::drawHeight, 480);
  EXPECT_EQ(TranSpecWin::drawWidth, 4 * 80 + 60);
}

TEST_F(SpectrumDrawingTest, MatchValueComparison) {
  // Mass 40: fit and measurement agree within a third; mass 45: the fit is too small to draw a bar.
  TranSpecWin t = Spectrum(1, {{40, 50}, {45, 10}, {60, 30}});
  t.optFormula = EmpForm(program_atoms, "C6H6");
  t.optFormula.value = 3.5f;
  t.fitSpectrum.ReAlloc(KPOS, 50);
  t.fitSpectrum.x1_used = 50;
  t.fitSpectrum(KPOS, 40) = 50.1f;
  t.fitSpectrum(KPOS, 45) = 0.2f;
  t.fitSpectrum(KPOS, 30) = 20.0f;  // nothing measured at 30
  TranSpecWin::showMatchvalue = 1;
  Draw(t);
  const QColor green(0, 255, 0), red(255, 0, 0);
  const std::vector<Seg> greens = Lines(green);
  ASSERT_EQ(greens.size(), 2u);
  // The bar at 30 rises to the fitted height; the bar at 40 ends on the measured one.
  EXPECT_EQ(greens[0].x1, 32 + 4 * 30);
  EXPECT_EQ(greens[0].y2, 260);
  EXPECT_EQ(greens[1].x1, 32 + 4 * 40);
  EXPECT_EQ(greens[1].y1, 320);
  EXPECT_EQ(greens[1].y2, 170);
  const std::vector<Seg> reds = Lines(red);
  ASSERT_EQ(reds.size(), 2u);
  // At 30 the fit exceeds the measurement: on the measured bar's place.
  EXPECT_EQ(reds[0].x1, 30 + 4 * 30);
  EXPECT_EQ(reds[0].y1, 320);
  EXPECT_EQ(reds[0].y2, 260);
  // At 45: from the fitted up to the measured height, beside the measured bar.
  EXPECT_EQ(reds[1].x1, 32 + 4 * 45);
  EXPECT_EQ(reds[1].y1, 319);
  EXPECT_EQ(reds[1].y2, 290);
  const Op* optimized = FindText("optimized: C6H6");
  ASSERT_NE(optimized, nullptr);
  EXPECT_EQ(optimized->pen.color, green);
  EXPECT_EQ(optimized->points[0], QPointF(35, 20));
  const Op* value = FindText("matchvalue: 96.50");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->pen.color, red);
  EXPECT_EQ(value->alignment, Qt::AlignLeft | Qt::AlignTop);
  // Black again afterwards.
  EXPECT_EQ(FindText(" m/z")->pen.color, QColor(Qt::black));

  // Without a fit, nothing of the comparison appears.
  t.fitSpectrum.x1_used = 0;
  Draw(t);
  EXPECT_TRUE(Lines(green).empty());
  EXPECT_TRUE(Lines(red).empty());
  EXPECT_EQ(FindText("optimized: C6H6"), nullptr);
}

TEST_F(SpectrumDrawingTest, SketchOfOneAtomAndOfAStraightChainIsFinite) {
  TranSpecWin::showSolution = 1;
  TranSpecWin one = Spectrum(1, {{16, 100}});
  SetStructure(one, {{16, 7, 7}}, {});
  Draw(one);
  ExpectText("Structural formula:", 15, 440);
  // A single atom stands in the middle of the box, its label 10 units above it.
  ExpectText("O", 130, 460 + 50 - 10);
  ExpectAllFinite();
  EXPECT_EQ(TranSpecWin::drawHeight, 500 + 20);

  // C-C=C-O drawn on one line: x spreads over the box, y is the middle.
  TranSpecWin chain = Spectrum(2, {{58, 100}});
  SetStructure(chain, {{12, 0, 5}, {12, 10, 5}, {12, 20, 5}, {16, 30, 5}}, {{1, 2, 1}, {2, 3, 2}, {3, 4, 4}});
  Draw(chain);
  ExpectAllFinite();
  const std::vector<Seg> lines = Lines();
  auto has = [&](double x1, double y1, double x2, double y2) {
    for (const Seg& s : lines)
      if (s.x1 == x1 && s.y1 == y1 && s.x2 == x2 && s.y2 == y2) return true;
    return false;
  };
  const double y = 510;
  EXPECT_TRUE(has(30, y, 96, y));  // single bond, x = 30 + 200/3 truncated
  EXPECT_TRUE(has(96, y, 30, y));  // and from its other end
  // The double bond: two lines 2 units off the axis, no centre line.
  EXPECT_TRUE(has(96, y - 2, 163, y - 2));
  EXPECT_TRUE(has(96, y + 2, 163, y + 2));
  EXPECT_FALSE(has(96, y, 163, y));
  // Multiplicity 4: one thick line, from each end.
  int thick = 0;
  for (const Op& op : canvas_.ops)
    if (op.kind == Op::kLine && op.pen.width == 4.0) ++thick;
  EXPECT_EQ(thick, 2);
  for (const char* label : {"C", "O"}) EXPECT_NE(FindText(label), nullptr);
  EXPECT_EQ(FindText("?"), nullptr);
}

TEST_F(SpectrumDrawingTest, UnknownAtomMassIsAQuestionMarkLoggedOnce) {
  TranSpecWin::showSolution = 1;
  TranSpecWin t = Spectrum(1, {{16, 100}});
  SetStructure(t, {{12, 0, 0}, {9999, 10, 10}}, {{1, 2, 1}});
  Draw(t);
  ASSERT_NE(FindText("?"), nullptr);
  EXPECT_EQ(FindText("?")->points[0], QPointF(230, 460 + 100 - 10));
  Draw(t);
  const std::string log = ErrorLog();
  const std::string line = "unknown atommass (get_nu_by_mass)";
  ASSERT_NE(log.find(line), std::string::npos);
  EXPECT_EQ(log.find(line), log.rfind(line));
}

TEST_F(SpectrumDrawingTest, PainterDrawsTheBarsOnAnImage) {
  TranSpecWin t = Spectrum(1, {{50, 100}, {60, 40}});
  QImage image(600, 400, QImage::Format_RGB32);
  Paint(t, image);
  // The tallest bar stands at x = 230 from y = 320 up to y = 20.
  EXPECT_EQ(image.pixelColor(230, 170), QColor(Qt::black));
  EXPECT_EQ(image.pixelColor(230, 10), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(270, 270), QColor(Qt::black));
  EXPECT_EQ(image.pixelColor(270, 200), QColor(Qt::white));
}

// 2,5-Heptanedione, CC(=O)CCC(=O)CC, drawn as a zigzag with its two oxygens.
void SetHeptanedione(TranSpec& t) {
  SetStructure(t,
               {{12, 0, 16}, {12, 10, 10}, {12, 20, 16}, {12, 30, 10}, {12, 40, 16}, {12, 50, 10}, {12, 60, 16},
                {16, 10, 0}, {16, 40, 26}},
               {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}, {5, 6, 1}, {6, 7, 1}, {2, 8, 2}, {5, 9, 2}});
}

TEST_F(SpectrumDrawingTest, RealSpectrumWithItsSolutionOnAnImage) {
  const std::string jdx = std::string(KARVEN_SHARED_DATA) + "/ei-spectra/spectra.jdx";
  if (!std::filesystem::exists(jdx)) KARVEN_SKIP_WITHOUT_SHARED_DATA("no shared spectra at " + jdx);
  SpectraDocument doc;
  ASSERT_TRUE(doc.Import(jdx));
  uint32_t index = 0;
  for (uint32_t i = 1; i <= doc.count(); ++i)
    if (doc.spectrum(i).ident == 1003) index = i;
  ASSERT_NE(index, 0u);
  ASSERT_TRUE(doc.SelectSpectrum(index));
  TranSpecWin& t = doc.current();
  SetHeptanedione(t);
  TranSpecWin::showPeakMasses = 1;
  TranSpecWin::showSolution = 1;
  Draw(t);
  // A margin to the right, as the window leaves one, for the " m/z" that starts at the axis end.
  QImage image(TranSpecWin::drawWidth + 20, TranSpecWin::drawHeight, QImage::Format_RGB32);
  Paint(t, image);
  // Every bar of at least 5 % is black halfway up, and the base peak reaches the top of the scale.
  float base = 0;
  for (int i = 1; i <= t.PeakCount(); ++i) {
    const float in = t.intensities(KPOS, i);
    base = std::max(base, in);
    if (in < 5) continue;
    const int x = 30 + 4 * t.masses(KPOS, i);
    EXPECT_EQ(image.pixelColor(x, static_cast<int>(320 - 1.5 * in)), QColor(Qt::black)) << t.masses(KPOS, i);
  }
  EXPECT_FLOAT_EQ(base, 100.0f);
  EXPECT_EQ(ErrorLog().find("unknown atommass"), std::string::npos);
  const char* shots = std::getenv("KARVEN_SHOT_DIR");
  const std::string png = (shots != nullptr ? std::string(shots) : dir().string()) + "/spectrum_1003.png";
  EXPECT_TRUE(image.save(QString::fromStdString(png)));
}

}  // namespace
