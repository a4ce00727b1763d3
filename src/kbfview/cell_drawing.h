// One cell of the list viewer drawn on a canvas in the structure drawing's square (-875 .. 875 on both axes,
// y up): the record laid out for its cell with its 1-based number, or the empty square with a note for a
// record that cannot be read.
#pragma once

class Canvas;

namespace kbfview {

class KbfList;

// `units_per_pixel` is the square's size in logical units over its size in pixels.
void DrawCell(Canvas& canvas, KbfList& list, int cell, int flags, double units_per_pixel);

}  // namespace kbfview
