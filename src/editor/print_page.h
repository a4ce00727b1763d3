// The printed page of one molecule: the printable area is 2 cells across and 3 down, each the 1750 x 1750
// drawing square; the molecule, framed on white with its grey title band, fills the top-left cell.
#pragma once

#include <QSize>

class Canvas;
class LogicalMapping;
class Molecule;

namespace print_page {

inline constexpr int kWidth = 3500;   // 2 x 1750 across
inline constexpr int kHeight = 5250;  // 3 x 1750 down

// The page's logical area (0, 0) at the top left to (3500, -5250), y up, over the printable pixels.
LogicalMapping PageMapping(QSize pixels);
// Draws the page on a canvas of that mapping; `units_per_pixel` sizes the fonts.
void DrawPage(Canvas& canvas, double units_per_pixel, const Molecule& molecule, int flags);

}  // namespace print_page
