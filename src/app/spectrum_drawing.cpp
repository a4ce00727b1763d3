// The picture of a spectrum: bars over the mass axis, mass labels, the comparison with a fitted spectrum,
// the AES, GC and solution blocks and the sketch of the known structure.
#include <QString>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "workbench/fixed_text.h"
#include "workbench/logical_units.h"
#include "app/transpec_win.h"
#include "kernel/foundation/ms_paths.h"
#include "spectra/program_tables.h"

namespace {

constexpr int kAxisY = 320;
constexpr int kAxisX = 30;
constexpr int kLineStep = 20;

const Qt::Alignment kLeftBaseline = Qt::AlignLeft | Qt::AlignBaseline;

using app_units::Trunc;

// Mass 0 lies at 30 and each mass unit takes 4 units, so mass 100 lands at 430.
int X(double m) { return Trunc(30.0 + 4.0 * m); }
// Intensity is measured upwards from the axis at 320 while y grows downwards: 0 gives 320, 50
// gives 170 and 100 gives 20.
int Y(double intensity) { return Trunc(320.0 - 3.0 * intensity); }

QPointF P(int x, int y) { return QPointF(x, y); }

void Line(Canvas& c, int x1, int y1, int x2, int y2) { c.Line(P(x1, y1), P(x2, y2)); }

void Text(Canvas& c, int x, int y, const std::string& text, Qt::Alignment alignment) {
  c.Text(P(x, y), QString::fromStdString(text), alignment);
}

// A null c_str() becomes empty text, because std::string must not be built from a null pointer.
std::string Str(const STRING_TG& s) { return s.c_str() != nullptr ? std::string(s.c_str()) : std::string(); }

}  // namespace

// Carries the baseline y down through the text blocks; each block that is shown also sets
// drawHeight anew, so callers can read the full extent from drawWidth and drawHeight once this
// returns.
void TranSpecWin::Draw(Canvas& canvas, const CanvasPen& pen) {
  canvas.SetPen(pen);
  const int n = std::min(masses.x1_used, intensities.x1_used);
  for (int i = 1; i <= n; ++i) {
    const int x = X(masses(KPOS, i));
    Line(canvas, x, kAxisY, x, Y(intensities(KPOS, i)));
  }

  if (showPeakMasses != 0 && groupMaxMass.x1_used != 0 && groupMaxMass.x1_dim != 0) {
    const int k = std::min(groupMaxMass.x1_used, groupMaxIntensity.x1_used);
    for (int g = 1; g <= k; ++g) {
      const unsigned m = groupMaxMass(KPOS, g);
      Text(canvas, X(m), Y(groupMaxIntensity(KPOS, g)), std::to_string(m), Qt::AlignHCenter | Qt::AlignBottom);
    }
  }

  if (showMatchvalue != 0 && fitSpectrum.x1_used != 0 && fitSpectrum.x1_dim != 0) DrawComparison(canvas, pen);

  const int top = TopMass();
  DrawAxes(canvas, top);
  // The mass axis ends at 30 + 4 * top, which leaves 30 units for the "m/z" text; top 200 gives a
  // width of 860.
  drawWidth = 4 * top + 60;
  drawHeight = 340;

  int y = DrawTextBlocks(canvas, 330);
  if (showSolution != 0) {
    y += 10;
    y += kLineStep;
    const std::string name_text = Str(name);
    Text(canvas, 15, y, "Compound name: " + (name_text.empty() ? std::string("no entry") : name_text), kLeftBaseline);
    y += kLineStep;
    const std::string cas = Str(casNumber);
    Text(canvas, 15, y, "CAS-number: " + (cas.empty() ? std::string("no entry") : cas), kLeftBaseline);
    y += kLineStep;
    Text(canvas, 15, y,
         "Molecular weight: " + (molWeight == 0 ? std::string("no entry") : std::to_string(molWeight)),
         kLeftBaseline);
    y += kLineStep;
    std::string formula = "Molecular formula: ";
    if (formulaSymbols.x1_used == 0) {
      formula += "no entry";
    } else {
      for (int i = 1; i <= formulaSymbols.x1_used && i <= formulaCounts.x1_used; ++i)
        formula += Str(formulaSymbols(KPOS, i)) + std::to_string(formulaCounts(KPOS, i)) + " ";
    }
    Text(canvas, 15, y, formula, kLeftBaseline);
    y += kLineStep;
    if (conTab.valid && conTab.atomCount > 0) {
      Text(canvas, 15, y, "Structural formula:", kLeftBaseline);
      // Set before the call because DrawSketch starts from drawHeight and returns a larger value
      // only if a label lies lower.
      drawHeight = y + 20;
      drawHeight = DrawSketch(canvas, pen, y + 20);
    } else {
      Text(canvas, 15, y, "Structural formula: no entry", kLeftBaseline);
      drawHeight = y + 20;
    }
    drawWidth = 4 * top + 60;
    drawHeight += 20;
  }
  canvas.SetPen(pen);
}

void TranSpecWin::DrawComparison(Canvas& canvas, const CanvasPen& pen) const {
  const int nf = fitSpectrum.x1_used;
  // Measured intensities indexed by mass, 1..nf, slot 0 unused; a mass without a peak keeps 0, and
  // a peak above nf is not compared.
  std::vector<float> w(static_cast<std::size_t>(nf) + 1, 0.0f);
  const int n = std::min(masses.x1_used, intensities.x1_used);
  for (int i = 1; i <= n; ++i) {
    const int m = masses(KPOS, i);
    if (m >= 1 && m <= nf) w[static_cast<std::size_t>(m)] = intensities(KPOS, i);
  }
  const CanvasPen green{QColor(0, 255, 0), 2.0, Qt::SolidLine};
  const CanvasPen red{QColor(255, 0, 0), 2.0, Qt::SolidLine};

  canvas.SetPen(green);
  Text(canvas, 35, 20, "optimized: " + optFormula.ToString(), Qt::AlignLeft | Qt::AlignBottom);
  canvas.SetPen(red);
  // The stored value is subtracted from 100, so 12.5 shows as a match of 87.5.
  Text(canvas, 35, 20, "matchvalue: " + app_text::Fixed(100.0 - static_cast<double>(optFormula.value), 2),
       Qt::AlignLeft | Qt::AlignTop);

  canvas.SetPen(green);
  for (int k = 1; k <= nf; ++k) {
    const float f = fitSpectrum(KPOS, k);
    const float wk = w[static_cast<std::size_t>(k)];
    if (3.0f * f < 1.0f) continue;
    const float d = 3.0f * (f - wk);
    // Fitted bars stand 2 units right of the measured ones. When the heights differ by less than
    // one unit the bar takes the measured height, so the two look equal.
    const int end = (d > -1.0f && d < 1.0f) ? Y(wk) : Y(f);
    Line(canvas, 32 + 4 * k, kAxisY, 32 + 4 * k, end);
  }
  canvas.SetPen(red);
  for (int k = 1; k <= nf; ++k) {
    const float f = fitSpectrum(KPOS, k);
    const float wk = w[static_cast<std::size_t>(k)];
    const float d = 3.0f * (f - wk);
    if (d >= 1.0f) {
      // The fit is higher: the missing piece is drawn on top of the measured bar. Measured 40 and
      // fitted 50 give d = 30 and a red line from 200 to 170.
      Line(canvas, X(k), Y(wk), X(k), Y(f));
    } else if (d <= -1.0f) {
      // The measured peak is higher: the excess stands on the green bar, and where the fit is 0
      // the red line starts at the axis.
      Line(canvas, 32 + 4 * k, Y(f), 32 + 4 * k, Y(wk));
    }
  }
  canvas.SetPen(pen);
}

void TranSpecWin::DrawAxes(Canvas& canvas, int top) const {
  Text(canvas, 25, 20, "100", Qt::AlignRight | Qt::AlignTop);
  Text(canvas, 25, 170, "50", Qt::AlignRight | Qt::AlignTop);
  Text(canvas, 25, 20, "Int", Qt::AlignRight | Qt::AlignBottom);
  const int end = kAxisX + 4 * top;
  Text(canvas, end, 325, " m/z", Qt::AlignLeft | Qt::AlignTop);
  Line(canvas, kAxisX, 20, kAxisX, kAxisY);
  Line(canvas, kAxisX, kAxisY, end, kAxisY);
  for (int v = 10; v <= 100; v += 10) Line(canvas, 25, Y(v), 30, Y(v));
  for (int m = 10; m <= top; m += 10) {
    Line(canvas, X(m), 325, X(m), kAxisY);
    // The label at the end of the axis is left out because " m/z" stands there; top 200 gets 50,
    // 100 and 150.
    if (m % 50 == 0 && m < top) Text(canvas, X(m), 325, std::to_string(m), Qt::AlignHCenter | Qt::AlignTop);
  }
}

// Returns the last baseline used, from which the caller goes on; with both blocks off y comes back
// unchanged.
int TranSpecWin::DrawTextBlocks(Canvas& canvas, int y) {
  if (showAesData != 0) {
    // The AES block starts at 350 whatever y came in; GC data alone reaches the same line as 330 +
    // 20.
    y = 350;
    const int k = aesSymbols.x1_used;
    Text(canvas, 15, y, k != 0 ? "AES Data:" : "AES Data: no entry", kLeftBaseline);
    for (int j = 1; j <= k && j <= aesAverages.x1_used && j <= aesDeviations.x1_used; ++j) {
      y += kLineStep;
      Text(canvas, 45, y,
           "Element: " + app_text::Right(Str(aesSymbols(KPOS, j)), 2) +
               "  average: " + app_text::Fixed(aesAverages(KPOS, j), 2, 5) +
               " deviation: " + app_text::Fixed(aesDeviations(KPOS, j), 2, 5),
           kLeftBaseline);
    }
    drawHeight = y + 20;
  }
  if (showGcData != 0) {
    y += kLineStep;
    Text(canvas, 15, y, hasGcData ? "GC Data:" : "GC Data: no entry", kLeftBaseline);
    if (hasGcData) {
      for (int row = 0; row < 2; ++row) {
        y += kLineStep;
        // The values lie row after row, three to a row; the columns end at 75, 135 and 195.
        for (int c = 0; c < 3; ++c)
          Text(canvas, 75 + 60 * c, y, app_text::Fixed(gcData[3 * row + c], 2, 7), Qt::AlignRight | Qt::AlignBaseline);
      }
    }
    drawHeight = y + 20;
  }
  return y;
}
