// A spectrum of the workbench's document together with what its picture needs: the formula of the last
// match-value fit with the fitted intensities, and the maxima of the peak groups that carry mass labels.
// The display settings are shared by every spectrum window of the program.
#pragma once

#include <cstdint>
#include <string>

#include "gui/canvas.h"
#include "kernel/foundation/vek_1d.h"
#include "spectra/empform.h"
#include "spectra/transpec.h"

class TranSpecWin : public TranSpec {
 public:
  // Pen of the bars, axes, ticks and plain bonds unless the caller gives another.
  static constexpr double kPenWidth = 2.0;
  // Extent of an empty spectrum's mass axis.
  static constexpr int kEmptyTopMass = 100;

  EmpForm optFormula;                    // value: fit deviation in percent; 1e6 when none was computed
  VEK_1D<float> fitSpectrum;             // fitted intensity by nominal mass, 1..x1_used
  VEK_1D<float> groupMaxIntensity;       // per peak group: the measured intensity at its maximum
  VEK_1D<unsigned int> groupMaxMass;     // per peak group: the nominal mass of its maximum

  static int showPeakMasses;
  static int showMatchvalue;
  static int showSolution;
  static int showAesData;
  static int showGcData;
  // Extent of the last drawing, in logical units.
  static int drawWidth;
  static int drawHeight;

  TranSpecWin() = default;
  TranSpecWin(const TranSpecWin& other);
  // Copies the spectrum, the fit and the group maxima; self-assignment changes nothing.
  TranSpecWin& operator=(const TranSpecWin& other);
  ~TranSpecWin() = default;

  // Switches every display setting off and forgets the extent of the last drawing.
  static void ResetDisplay();

  // The next multiple of 10 above the last peak's mass; 100 without peaks.
  int TopMass() const;
  // Width of the picture: 4 T + 60.
  int GetWidth() const { return 4 * TopMass() + 60; }

  // Splits the peaks into peak groups and keeps the mass and intensity of each group's maximum. Without
  // peaks there are no groups.
  void FindGroupMaxima();

  // Draws the spectrum in logical units (one unit a pixel, y pointing down) and sets drawWidth and
  // drawHeight. `pen` draws the bars, axes, ticks, plain bonds and the texts; it is in force again when
  // Draw returns.
  void Draw(Canvas& canvas, const CanvasPen& pen = CanvasPen{Qt::black, kPenWidth, Qt::SolidLine});

 private:
  void DrawComparison(Canvas& canvas, const CanvasPen& pen) const;
  void DrawAxes(Canvas& canvas, int top) const;
  int DrawTextBlocks(Canvas& canvas, int y);
  int DrawSketch(Canvas& canvas, const CanvasPen& pen, int top);

  // Set once a mass of the connection table was found missing from the atom table and logged, so that
  // repaints of the same spectrum do not log it again.
  bool unknownMassLogged_ = false;
};
